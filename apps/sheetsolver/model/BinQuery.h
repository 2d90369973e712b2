// BinQuery: the callbacks through which a caller searches the bin tree.
// Mode 0 hands over each bin, mode 1 each element of each bin, mode 2 the
// bin and then, when VisitBinRecord answers non-zero, its elements. The box
// tests prune whole regions; their step argument is the Step of the bin
// whose son is tested, so a query can pass by regions it has finished.
#pragma once

#include <cstdint>

class BinRecord;
class Box2d;
class Box3d;

class BinQuery {
public:
    BinQuery() = default;

    void SetMode(std::int32_t mode) { mode_ = mode; }
    std::int32_t Mode() const { return mode_; }

    // Quadtree (flat model) regions.
    virtual int TestBox2d(const Box2d* region, std::uint16_t step);
    // Octree (3D model) regions.
    virtual int TestBox(const Box3d* region, std::uint16_t step);
    // region: a Box3d in an octree, a Box2d in a quadtree. 0 stops.
    virtual int VisitBinRecord(BinRecord* bin, const void* region);
    // 0 stops.
    virtual int VisitBinElement(std::int32_t elementId);
    // Queries are also model operations and are deleted through either base.
    virtual ~BinQuery() = default;

private:
    std::int32_t mode_ = 1;
};
