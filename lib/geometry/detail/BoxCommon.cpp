// The frame of a box dump row.
#include "lib/geometry/detail/BoxCommon.h"

#include "lib/geometry/DebugFile.h"
#include "platform/core/Crt.h"

namespace geometry_detail {

std::FILE* BeginBoxDumpRow(std::FILE* f, long index, const char* header) {
    std::FILE* out = f ? f : OpenDebugFile();
    if (out == nullptr) return nullptr;
    if (index <= 1) plat::FPrintfC(out, "%s", header);
    if (index != 0) {
        // Magnitude without overflow for the most negative index.
        const unsigned long magnitude =
            index < 0 ? 0UL - static_cast<unsigned long>(index) : static_cast<unsigned long>(index);
        plat::FPrintfC(out, "%4lu) ", magnitude);
    } else {
        plat::FPrintfC(out, "      ");
    }
    return out;
}

void EndBoxDumpRow(std::FILE* f, std::FILE* out) {
    if (f == nullptr) std::fclose(out);
}

}  // namespace geometry_detail
