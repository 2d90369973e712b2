// Free area from boxes (see BoxFreeArea.h). The sheet is cut into the cells
// of the distinct box coordinates; the covered cells are marked from the
// boxes and the boundary between free and covered cells is walked into
// rings with the free side on the right.
#include "nesting/tessala/pack/BoxFreeArea.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "nesting/tessala/geometry/Primitives.h"

namespace tsl {
namespace {

constexpr double kMerge = 0.001;

// Sorted values with those within 0.001 of the previous kept one dropped.
std::vector<double> Merged(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    for (double x : v)
        if (out.empty() || x - out.back() > kMerge) out.push_back(x);
    return out;
}

int32_t IndexOf(const std::vector<double>& axis, double v) {
    auto it = std::lower_bound(axis.begin(), axis.end(), v - kMerge);
    int32_t i = static_cast<int32_t>(it - axis.begin());
    if (i >= static_cast<int32_t>(axis.size())) i = static_cast<int32_t>(axis.size()) - 1;
    return i;
}

}  // namespace

NestPolygon* BoxFreeAreaPolygons(const NestBox* sheet, BoxNode* boxes) {
    std::vector<double> xs{sheet->minX, sheet->maxX}, ys{sheet->minY, sheet->maxY};
    std::vector<const NestBox*> used;
    for (BoxNode* b = boxes; b; b = b->next) {
        NestBox& k = b->box;
        SetBox(std::max(k.minX, sheet->minX), std::max(k.minY, sheet->minY), std::min(k.maxX, sheet->maxX),
               std::min(k.maxY, sheet->maxY), &k);
        if (k.maxX - k.minX <= kMerge || k.maxY - k.minY <= kMerge) continue;
        used.push_back(&k);
        xs.push_back(k.minX);
        xs.push_back(k.maxX);
        ys.push_back(k.minY);
        ys.push_back(k.maxY);
    }
    xs = Merged(xs);
    ys = Merged(ys);
    const int32_t nx = static_cast<int32_t>(xs.size()) - 1, ny = static_cast<int32_t>(ys.size()) - 1;
    if (nx <= 0 || ny <= 0) return nullptr;
    // Covered cells by a two-dimensional difference table.
    std::vector<int32_t> diff(static_cast<std::size_t>(nx + 1) * (ny + 1), 0);
    auto at = [&](int32_t i, int32_t j) -> int32_t& { return diff[static_cast<std::size_t>(j) * (nx + 1) + i]; };
    for (const NestBox* k : used) {
        const int32_t i0 = IndexOf(xs, k->minX), i1 = IndexOf(xs, k->maxX);
        const int32_t j0 = IndexOf(ys, k->minY), j1 = IndexOf(ys, k->maxY);
        if (i1 <= i0 || j1 <= j0) continue;
        ++at(i0, j0);
        --at(i1, j0);
        --at(i0, j1);
        ++at(i1, j1);
    }
    // Prefix sums along y, then along x: the number of boxes over a cell.
    for (int32_t j = 1; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) at(i, j) += at(i, j - 1);
    std::vector<char> covered(static_cast<std::size_t>(nx) * ny, 0);
    for (int32_t j = 0; j < ny; ++j) {
        int32_t run = 0;
        for (int32_t i = 0; i < nx; ++i) {
            run += at(i, j);
            covered[static_cast<std::size_t>(j) * nx + i] = run > 0;
        }
    }
    auto isFree = [&](int32_t i, int32_t j) {
        return i >= 0 && j >= 0 && i < nx && j < ny && !covered[static_cast<std::size_t>(j) * nx + i];
    };
    // Boundary edges with the free cell on the right, keyed by start point.
    struct Edge {
        int32_t x0, y0, x1, y1;
        bool used = false;
    };
    std::vector<Edge> edges;
    std::multimap<std::pair<int32_t, int32_t>, std::size_t> from;
    auto add = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        from.insert({{x0, y0}, edges.size()});
        edges.push_back({x0, y0, x1, y1});
    };
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            if (!isFree(i, j)) continue;
            if (!isFree(i, j - 1)) add(i + 1, j, i, j);
            if (!isFree(i, j + 1)) add(i, j + 1, i + 1, j + 1);
            if (!isFree(i - 1, j)) add(i, j, i, j + 1);
            if (!isFree(i + 1, j)) add(i + 1, j + 1, i + 1, j);
        }
    NestPolygon* result = nullptr;
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (edges[start].used) continue;
        std::vector<std::pair<int32_t, int32_t>> ring;
        std::size_t e = start;
        while (!edges[e].used) {
            edges[e].used = true;
            ring.push_back({edges[e].x0, edges[e].y0});
            const int32_t dx = edges[e].x1 - edges[e].x0, dy = edges[e].y1 - edges[e].y0;
            // At a corner shared by two free cells the right turn keeps the
            // regions apart.
            std::size_t best = edges.size();
            int bestRank = 9;
            auto range = from.equal_range({edges[e].x1, edges[e].y1});
            for (auto it = range.first; it != range.second; ++it) {
                const Edge& n = edges[it->second];
                if (n.used && it->second != start) continue;
                const int32_t ex = n.x1 - n.x0, ey = n.y1 - n.y0;
                const int64_t turn = static_cast<int64_t>(dx) * ey - static_cast<int64_t>(dy) * ex;
                const int rank = turn < 0 ? 0 : (turn == 0 ? 1 : 2);
                if (rank < bestRank) {
                    bestRank = rank;
                    best = it->second;
                }
            }
            if (best == edges.size() || best == start) break;
            e = best;
        }
        // Corners only: drop points where the ring runs straight on.
        std::vector<std::pair<int32_t, int32_t>> corners;
        const std::size_t n = ring.size();
        for (std::size_t k = 0; k < n; ++k) {
            const auto& p = ring[(k + n - 1) % n];
            const auto& c = ring[k];
            const auto& q = ring[(k + 1) % n];
            const int64_t cross = static_cast<int64_t>(c.first - p.first) * (q.second - c.second) -
                                  static_cast<int64_t>(c.second - p.second) * (q.first - c.first);
            if (cross != 0) corners.push_back(c);
        }
        if (corners.size() < 4) continue;
        NestPolygon* poly = NewPolygon();
        for (const auto& c : corners) {
            PolyVertex* v = NewVertex();
            v->x = xs[c.first];
            v->y = ys[c.second];
            AppendVertex(poly, v);
        }
        poly->count = static_cast<int32_t>(corners.size());
        ComputePolygonArea(poly);
        AppendPolygon(&result, poly);
    }
    return result;
}

NestPolygon* BoxFreeAreaWithoutIslands(const NestBox* sheet, BoxNode* boxes, int32_t direction) {
    NestPolygon* pieces = BoxFreeAreaPolygons(sheet, boxes);
    // Rings run with the free side on the right: a free region's boundary
    // clockwise, a covered island's counter-clockwise.
    BoxNode* shadows = nullptr;
    for (const NestPolygon* p = pieces; p; p = p->next) {
        if (PolygonSignedArea2(p) <= 0) continue;
        NestBox b;
        GetPolygonBox(p, &b);
        BoxNode* s = NewBoxNode();
        if (direction == 2) SetBox(sheet->minX, b.minY, b.maxX, b.maxY, &s->box);
        else SetBox(b.minX, sheet->minY, b.maxX, b.maxY, &s->box);
        s->next = shadows;
        shadows = s;
    }
    if (!shadows) return pieces;
    FreePolygonList(pieces);
    // A reached-back box touches the sheet's edge, so nothing joined to it
    // is an island any more.
    BoxNode* tail = shadows;
    while (tail->next) tail = tail->next;
    tail->next = boxes;
    pieces = BoxFreeAreaPolygons(sheet, shadows);
    tail->next = nullptr;
    FreeBoxList(shadows);
    return pieces;
}

}  // namespace tsl
