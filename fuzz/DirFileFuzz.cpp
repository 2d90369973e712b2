// The directory file: listing, looking up, adding and removing on whatever
// the file holds. A name the listing shows is found, and an added name is
// found with the short name it was given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "lib/geometry/VirtualDirFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = fuzzsupport::Scratch() / "dir";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "virtual.dir").string();
    fuzzsupport::WriteText(path, std::string_view(reinterpret_cast<const char*>(data), size));
    VirtualDirFile dir(path.c_str());
    std::vector<std::string> names;
    if (dir.Open()) {
        std::string n, f;
        while (dir.ReadRecord(&n, &f) == 1) names.push_back(n);
        dir.Close();
    }
    std::string file;
    for (const std::string& n : names) {
        if (dir.Lookup(n.c_str(), &file) != 1) {
            std::fprintf(stderr, "listed name \"%s\" is not found\n", n.c_str());
            std::abort();
        }
    }
    const std::string added = names.empty() ? "fuzz part" : names.front() + "x";
    std::string given, found;
    if (added.size() <= 20 && dir.AddEntry(added.c_str(), &given) == 1) {
        if (dir.Lookup(added.c_str(), &found) != 1 || found != given) {
            std::fprintf(stderr, "added \"%s\" as %s, found as %s\n", added.c_str(), given.c_str(), found.c_str());
            std::abort();
        }
        dir.RemoveEntry(added.c_str(), &found);
    }
    return 0;
}
