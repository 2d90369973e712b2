// EdgeSet: the scratch store of the hidden-line display: a face's edges, the
// edges still to be drawn during a redraw, the edges of faces the tree could
// not place. Lines and arcs with the point mode of the element they came
// from; kept in the order they were added.
#pragma once

#include <cstddef>
#include <vector>

#include "lib/geometry/Box3d.h"
#include "lib/geometry/Entity3d.h"

namespace sheetdisplay {

struct Edge {
    Entity3d entity;
    int pointMode = 0;
};

class EdgeSet {
public:
    void Add(const Entity3d& e, int pointMode) { edges_.push_back(Edge{e, pointMode}); }
    void Append(const EdgeSet& other) { edges_.insert(edges_.end(), other.edges_.begin(), other.edges_.end()); }
    void Clear() { edges_.clear(); }
    std::size_t Count() const { return edges_.size(); }
    bool Empty() const { return edges_.empty(); }
    const std::vector<Edge>& Edges() const { return edges_; }
    const Edge& operator[](std::size_t i) const { return edges_[i]; }
    void Swap(EdgeSet& other) { edges_.swap(other.edges_); }
    // The box of the edges' end points, centres' circles included for arcs
    // (an arc's box is grown by its radius about the centre).
    Box3d Box() const;

private:
    std::vector<Edge> edges_;
};

// The arc or line run the other way.
Entity3d Reversed(const Entity3d& e);

}  // namespace sheetdisplay
