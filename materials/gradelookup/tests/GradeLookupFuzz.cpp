// GradeLookup's word scan on any bytes, as the material file of its tree.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "materials/gradelookup/GradeLookup.h"
#include "platform/core/Paths.h"

// Writes the input as the AL-1 Air file and scans it twice, for the first column and for the last,
// the second time with the type in lower case. The codes are ignored, since any answer is
// acceptable.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = [] {
        const auto p = plat::ExecutableFolder() / "Material" / "AL-1" / "Air" / "AL-1.FEL";
        std::filesystem::create_directories(p.parent_path());
        return p;
    }();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the lookups open it.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    double r = 0;
    GradeLookup("AL-1", "Air", 1.0, 4, 90, &r);
    GradeLookup("al-1", "Air", 30, 125, 150, &r);
    return 0;
}
