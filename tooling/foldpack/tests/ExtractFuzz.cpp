// Pack files of any bytes: Extract writes only inside its folder or refuses.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tooling/foldpack/FoldPack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char dir[] = "/tmp/foldpack-fuzz-XXXXXX";
    if (::mkdtemp(dir) == nullptr) return 0;
    const std::string pack = std::string(dir) + "/in.pck";
    if (FILE* f = std::fopen(pack.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
        Extract(pack.c_str(), (std::string(dir) + "/out").c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
