// ImpBlocks: the placed blocks of a drawing (DXF inserts, IGES subfigure
// instances): a name, the geometry list and the run of its records the
// instance produced, and whether the importer shows it.
#pragma once

#include <string>
#include <vector>

namespace imp {

class GeomList;

struct ImpBlock {
    ImpBlock() = default;
    // At most 19 characters of the name are kept.
    ImpBlock(const std::string& name, GeomList* geometry, int start, int count, int shown);
    char name[20] = {};
    GeomList* geometry = nullptr;  // not owned
    int start = 0;
    int count = 0;
    int shown = 1;
};

class ImpBlocks {
public:
    int Append(const ImpBlock& b) {
        blocks_.push_back(b);
        return Count();
    }
    int Count() const { return static_cast<int>(blocks_.size()); }
    // Entry n (1-based), null outside the list.
    const ImpBlock* At(int n) const {
        return n >= 1 && n <= Count() ? &blocks_[static_cast<std::size_t>(n - 1)] : nullptr;
    }
    ImpBlock* MutableAt(int n) {
        return n >= 1 && n <= Count() ? &blocks_[static_cast<std::size_t>(n - 1)] : nullptr;
    }
    // Sets the shown switch of the first entry with this run; 0 when none
    // has it.
    int SetShown(int start, int count, int shown);

private:
    std::vector<ImpBlock> blocks_;
};

}  // namespace imp
