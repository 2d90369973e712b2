// Private profile files: whatever a file holds, writing one key changes no
// other entry, and the key written reads back as written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Ascii.h"
#include "platform/core/Profile.h"

namespace {

using Entries = std::vector<std::pair<std::pair<std::string, std::string>, std::string>>;

Entries Read(const std::filesystem::path& path) {
    Entries out;
    for (const std::string& section : plat::ListProfileSections(path))
        for (const std::string& key : plat::ListProfileKeys(path, section))
            out.push_back({{section, key}, win::GetPrivateProfileString(section, key, "<none>", path.string())});
    return out;
}

void Check(const std::filesystem::path& path, const std::string& section, const std::string& key) {
    // A name holding a NUL cannot be passed to the C calls at all.
    if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos) return;
    const Entries before = Read(path);
    const std::string value = "written value";
    if (!win::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str())) return;
    if (win::GetPrivateProfileString(section, key, "<none>", path.string()) != value) {
        std::fprintf(stderr, "[%s] %s does not read back as written\n", section.c_str(), key.c_str());
        std::abort();
    }
    for (const auto& [entry, old] : before) {
        if (plat::EqualsNoCase(entry.first, section) && plat::EqualsNoCase(entry.second, key)) continue;
        const std::string now = win::GetPrivateProfileString(entry.first, entry.second, "<none>", path.string());
        if (now != old) {
            std::fprintf(stderr, "writing [%s] %s changed [%s] %s from \"%s\" to \"%s\"\n", section.c_str(),
                         key.c_str(), entry.first.c_str(), entry.second.c_str(), old.c_str(), now.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = fuzzsupport::WriteInput("profile.ini", data, size);
    const std::vector<std::string> sections = plat::ListProfileSections(path);
    // A listed key, a new key of a listed section, a key of a new section.
    if (!sections.empty()) {
        const std::string& section = sections[size % sections.size()];
        const std::vector<std::string> keys = plat::ListProfileKeys(path, section);
        if (!keys.empty()) Check(path, section, keys[size % keys.size()]);
        Check(path, section, "FuzzNewKey");
    }
    Check(path, "Fuzz New Section", "Key");
    return 0;
}
