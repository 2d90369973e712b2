// BoxTree: a region quadtree (flat drawing) or octree (3-D) over a fixed
// root box, indexing ranges of geometry-list records (one chain, or one
// isolated point) by their boxes. An item sits in the deepest node whose
// cell holds its box with a margin of the coordinate tolerance, so boxes on a
// mid-plane stay in the parent rather than letting rounding decide.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/importgeom/Space.h"
#include "lib/importgeom/detail/RecordStore.h"

namespace imp {

struct TreeNode {
    std::uint32_t packed = 0;  // bits 0-2 Son (0..7), 3-6 Level, 7 End
    std::int32_t S = 0;        // first item of the node's chain
    std::int32_t F = 0;        // last item (the figure list calls it the tail)
    std::int32_t L = 0;        // parent node
    std::int32_t N[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    int Son() const { return static_cast<int>(packed & 7u); }
    int Level() const { return static_cast<int>((packed >> 3) & 15u); }
    int End() const { return static_cast<int>((packed >> 7) & 1u); }
    void SetSon(int s) { packed = (packed & ~7u) | (static_cast<std::uint32_t>(s) & 7u); }
    void SetLevel(int l) { packed = (packed & ~(15u << 3)) | ((static_cast<std::uint32_t>(l) & 15u) << 3); }
    void SetEnd(int e) { packed = (packed & ~(1u << 7)) | ((static_cast<std::uint32_t>(e) & 1u) << 7); }
};

struct TopRecord {
    std::int32_t adress = 0;      // first record of the item's chain
    std::int32_t end_adress = 0;  // the record after its last one
    std::int32_t Next = 0;        // next item of the node's chain (or of the free chain)
    std::int32_t Vertex = 0;      // holding node; negative when appended at the tail; 0 free
};

class BoxTree {
public:
    using NodeCallback = std::function<int(TreeNode&)>;
    using ItemCallback = std::function<int(TopRecord&)>;

    BoxTree(const Point3d& rootMin, const Point3d& rootMax, int is3d, int maxLevel);

    int Insert(int adress, int endAdress, const Point3d& bmin, const Point3d& bmax, const ItemCallback& ic = {},
               const NodeCallback& nc = {});
    int Query(const Point3d& bmin, const Point3d& bmax, const NodeCallback& nc = {});
    int VisitNear(const Space& view, const Point3d& centre, double radius, const Point3d& excludedCentre,
                  double excludedRadius, const NodeCallback& nc);
    int Remove(int item);
    int Rewind();
    TreeNode ReadNode(int n);
    int WriteNode(int n, const TreeNode* node);
    TopRecord ReadTop(int n);
    int WriteTop(int n, const TopRecord* item);
    int Classify(int level, const Point3d& bmin, const Point3d& bmax);
    void ChildCell(int level, int son);
    static double PlaneDistance(const Space& view, const Point3d& a, const Point3d& b);
    int DumpTop();
    int DumpTree();

    int NodeCount() const { return nodes_.Count(); }
    int ItemCount() const { return items_.Count(); }
    int MaxLevel() const { return maxLevel_; }
    int SonCount() const { return sons_; }
    Point3d RootMin() const { return cellMin_[0]; }
    Point3d RootMax() const { return cellMax_[0]; }
    const TreeNode* Node(int n) const { return nodes_.At(n); }
    const TopRecord* Item(int n) const { return items_.At(n); }
    // Nodes of the subtree below n (n included), each after its sons.
    std::vector<int> Subtree(int n) const;

private:
    void VisitSubtree(int n, const NodeCallback& nc);
    bool Near(int n, int level, const Space& view, const Point3d& c, double r, const Point3d& x, double rx,
              const NodeCallback& nc);

    detail::RecordStore<TreeNode> nodes_;
    detail::RecordStore<TopRecord> items_;
    TreeNode nodeBuffer_;
    int nodeCursor_ = 1;
    TopRecord itemBuffer_;
    int itemCursor_ = 0;
    int freeHead_ = 0;
    int maxLevel_;
    int sons_;
    std::vector<Point3d> cellMin_;
    std::vector<Point3d> cellMax_;
};

}  // namespace imp
