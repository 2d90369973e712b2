/*
 * Holds the crossings of a cutting line with a flange outline and puts them in order along that
 * line. Three parallel lists share one index: the point, the element crossed and the element where
 * the outline comes back to the line. The setters replace the first two lists, and SortCrossings
 * then reads both, works out the third and rewrites all of them together. Replacing a list
 * therefore leaves the successors stale until SortCrossings runs again.
 */
#include "apps/sheetsolver/fold/FoldWorkSet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "apps/sheetsolver/fold/detail/ContourStep.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"

// The model is kept as a plain pointer and not deleted here; the three lists are owned and start
// empty.
FoldWorkSet::FoldWorkSet(ModelDb* model)
    : model_(model),
      points_(std::make_unique<Point2dList>()),
      elements_(std::make_unique<IntLst>()),
      successors_(std::make_unique<IntLst>()) {}

FoldWorkSet::~FoldWorkSet() = default;

// Ownership passes to this object, so the list must come from new and pointers got earlier from
// PointList() dangle. After a null, SortCrossings returns at once.
void FoldWorkSet::SetPointList(Point2dList* list) {
    if (list)
        points_.reset(list);
    else
        points_.reset();
}

void FoldWorkSet::SetIndexList(IntLst* list) {
    if (list)
        elements_.reset(list);
    else
        elements_.reset();
}

// Works on copies and refills the lists only at the end. The point list needs an entry for each
// element, as the element count drives both reads.
void FoldWorkSet::SortCrossings(const Entity2d& line) {
    if (!points_ || !elements_ || !successors_ || !line.StartPoint() || !line.EndPoint()) return;
    const int n = elements_->Count();
    if (n < 2) return;
    std::vector<std::int32_t> el(static_cast<std::size_t>(n));
    std::vector<::Point2d> pt(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        elements_->Read(&el[static_cast<std::size_t>(i)], i + 1);
        points_->Read(&pt[static_cast<std::size_t>(i)], i + 1);
    }
    const ::Point2d o = *line.StartPoint();
    double dx = line.EndPoint()->x() - o.x(), dy = line.EndPoint()->y() - o.y();
    const double len = std::hypot(dx, dy);
    // A line of zero length keeps a zero direction, so every abscissa is 0 and the stable sort
    // leaves the order alone.
    if (len > 0) {
        dx /= len;
        dy /= len;
    }
    // Signed distance along the line from its start: from (2,1) towards (6,1), the point (5,1)
    // gives 3.
    auto abscissa = [&](const ::Point2d& p) { return (p.x() - o.x()) * dx + (p.y() - o.y()) * dy; };

    // Paired two by two in their present order.
    std::vector<std::int32_t> succ(static_cast<std::size_t>(n), 0);
    // These are defaults, kept where the contour walk finds nothing. An odd last crossing takes
    // its predecessor: elements 7, 9, 4 get successors 9, 7, 9.
    for (int i = 0; i < n; i += 2) {
        if (i + 1 < n) {
            succ[static_cast<std::size_t>(i)] = el[static_cast<std::size_t>(i + 1)];
            succ[static_cast<std::size_t>(i + 1)] = el[static_cast<std::size_t>(i)];
        } else {
            succ[static_cast<std::size_t>(i)] = el[static_cast<std::size_t>(i - 1)];
        }
    }
    auto carries = [&](std::int32_t e) { return e != 0 && std::find(el.begin(), el.end(), e) != el.end(); };
    const std::uint32_t bound = model_ ? model_->Count(1) + 2 : 0;
    for (int i = 0; i < n && model_; ++i) {
        const std::int32_t e = el[static_cast<std::size_t>(i)];
        if (e <= 0) continue;
        ElementHandle h(model_, e);
        if (h.Id() <= 0) continue;
        const int type = h.Buffer().Type();
        EntityRef up = h.Buffer().Parent();
        h.Release(0);
        std::int32_t figure = up.Table() == 2 ? static_cast<std::int32_t>(up.Index()) : 0;
        // Climbs from nested polylines to the figure that holds the whole contour; the guard ends
        // the climb if parent links form a loop.
        for (std::uint32_t guard = 0; figure && guard <= model_->Count(2); ++guard) {
            FigureHandle f(model_, figure);
            if (f.Id() <= 0 || !fold_detail::IsPolylineType(f.Buffer().Type())) break;
            const EntityRef p = f.Buffer().Parent();
            if (p.Table() != 2) break;
            figure = static_cast<std::int32_t>(p.Index());
        }
        if (type >= 3 && type <= 5) {
            int j = -1;
            for (int k = n - 1; k >= 0; --k)
                if (k != i && el[static_cast<std::size_t>(k)] == e) {
                    j = k;
                    break;
                }
            if (j >= 0) {
                if (abscissa(pt[static_cast<std::size_t>(i)]) < abscissa(pt[static_cast<std::size_t>(j)])) {
                    succ[static_cast<std::size_t>(i)] = e;
                    continue;
                }
                if (j < i) std::swap(pt[static_cast<std::size_t>(i)], pt[static_cast<std::size_t>(j)]);
            }
        }
        if (!figure) continue;
        // Along the contour from e, round from its end to its start.
        ModelCursor c(1);
        std::int32_t at = e;
        // The walk may come back to e itself, which then is its own successor. The bound stops a
        // contour that never closes.
        for (std::uint32_t step = 0; step < bound; ++step) {
            const std::int32_t next = fold_detail::ContourStep(model_, figure, at, true, &c);
            if (next <= 0) break;
            if (carries(next)) {
                succ[static_cast<std::size_t>(i)] = next;
                break;
            }
            at = next;
        }
    }
    // Ascending abscissa; equal ones keep the order they were reported in.
    std::vector<int> order(static_cast<std::size_t>(n));
    // Positions are sorted, not values, so one order serves all three lists: abscissas 5, 2, 9
    // give 1, 0, 2.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return abscissa(pt[static_cast<std::size_t>(a)]) < abscissa(pt[static_cast<std::size_t>(b)]);
    });
    points_->Clear();
    elements_->Clear();
    successors_->Clear();
    for (int k : order) {
        points_->Append(&pt[static_cast<std::size_t>(k)]);
        elements_->Append(&el[static_cast<std::size_t>(k)]);
        successors_->Append(&succ[static_cast<std::size_t>(k)]);
    }
}
