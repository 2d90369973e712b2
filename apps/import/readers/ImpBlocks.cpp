/*
 * Fills in the record of one placed block, and changes the shown switch of a recorded block found
 * by its exact start and count.
 */
#include "apps/import/readers/ImpBlocks.h"

#include <cstring>

namespace imp {

ImpBlock::ImpBlock(const std::string& n, GeomList* g, int s, int c, int sh)
    : geometry(g), start(s), count(c), shown(sh) {
    // name starts zero-filled, so byte 20 stays the closing null.
    std::memcpy(name, n.data(), n.size() < 19 ? n.size() : 19);
}

int ImpBlocks::SetShown(int start, int count, int shown) {
    for (ImpBlock& b : blocks_)
        if (b.start == start && b.count == count) {
            b.shown = shown;
            return 1;
        }
    return 0;
}

}  // namespace imp
