/*
 * Turns a request to pack or unpack into one call of the loaded module. Both functions hold a
 * Loaded object, look up a single entry point through it and map its int result to a PackResult.
 * The module name is shared state, read afresh at each load, so a changed name takes effect from
 * the next call.
 */
#include "tooling/foldpack/FoldPackClient.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/Module.h"
#include "platform/core/Paths.h"
#include "tooling/foldpack/FoldPack.h"

namespace foldpack {
namespace {

std::string& Name() {
    static std::string name = "FoldPack.dll";
    return name;
}

// Loads the module for one call and frees it afterwards.
class Loaded {
public:
    Loaded() : m_module(win::LoadLibrary(Name())) {}
    ~Loaded() {
        if (m_module) win::FreeLibrary(m_module);
    }
    // A copy would free the same module handle twice.
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    template <class F>
    F Get(const char* symbol) const {
        return m_module ? plat::GetProc<F>(m_module, symbol) : nullptr;
    }

private:
    win::HMODULE m_module;
};

}  // namespace

PrivateFolder::PrivateFolder() {
    std::string pattern = (plat::TempFolder() / "foldpack-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) m_path = buf.data();
}

PrivateFolder::~PrivateFolder() {
    if (m_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

PackResult PackFile(const std::string& pack, const std::filesystem::path& file) {
    Loaded m;
    auto append = m.Get<AppendFileFn>("AppendFile");
    if (append == nullptr) return PackResult::NoModule;
    // The list record: one name in the first of 255 buffers of 260 characters.
    std::vector<std::vector<char>> buffers(kFileListEntries, std::vector<char>(kFileNameChars, '\0'));
    std::vector<char*> names;
    for (auto& b : buffers) names.push_back(b.data());
    const std::string path = file.string();
    // The terminator needs a place too: 259 characters fit, 260 are refused before anything is
    // copied.
    if (path.size() >= static_cast<std::size_t>(kFileNameChars)) return PackResult::Failed;
    std::memcpy(buffers[0].data(), path.c_str(), path.size() + 1);
    FileList list{1, names.data()};
    return append(pack.c_str(), &list, 1) == 1 ? PackResult::Done : PackResult::Failed;
}

PackResult Unpack(const std::string& pack, const std::filesystem::path& folder) {
    Loaded m;
    auto extract = m.Get<ExtractFn>("Extract");
    if (extract == nullptr) return PackResult::NoModule;
    // The temporary folder string lives until the whole expression ends, so its pointer stays
    // valid during the call.
    return extract(pack.c_str(), folder.string().c_str()) == 1 ? PackResult::Done : PackResult::Failed;
}

void SetModuleName(const std::string& name) { Name() = name; }
const std::string& ModuleName() { return Name(); }

}  // namespace foldpack
