// List and placement utilities (see Placements.h).
#include "nesting/tessala/engine/Placements.h"

#include <cmath>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Pool.h"

namespace tsl {
namespace {

// Tie rules of the ordered inserts: coordinates differing by more than
// 0.000199 are ordered, closer ones are equal; angles within 1e-6 are equal.
constexpr double kAngleTie = 0.000001;
constexpr double kCoordOrder = 0.000199;
// Slightly wider than kCoordOrder, so two coordinates that the sort treats as equal (at most
// 0.000199 apart) also pass the Tied test when rows are joined.
constexpr double kCoordTie = 0.000201;
// A grid stands for its placements at x0 + i stepX, y0 + j stepY, and the
// host reads nothing else of them: every copy must stay this close to its
// spot, so that the layout read back keeps the spacing within 0.001.
constexpr double kGridDrift = 0.0005;

// Equality does not chain: 0 ties with 0.00015 and 0.00015 with 0.0003, yet 0 comes before 0.0003.
// The linear inserts below can work with that, but std::sort requires a strict weak ordering and
// must not be given these comparisons.
int CompareCoord(double a, double b) {
    const double d = a - b;
    if (d > kCoordOrder) return 1;
    if (d < -kCoordOrder) return -1;
    return 0;
}

int CompareAngle(double a, double b) {
    const double d = a - b;
    if (d > kAngleTie) return 1;
    if (d < -kAngleTie) return -1;
    return 0;
}

// The first difference decides, unmirrored before mirrored. With yFirst the placements of one row
// end up side by side in ascending x, which BuildPlacementGrids relies on.
int ComparePlacements(const NestPlacement* a, const NestPlacement* b, bool yFirst) {
    if (a->mirrored != b->mirrored) return a->mirrored > b->mirrored ? 1 : -1;
    if (int c = CompareAngle(a->angle, b->angle)) return c;
    if (yFirst) {
        if (int c = CompareCoord(a->y, b->y)) return c;
        return CompareCoord(a->x, b->x);
    }
    if (int c = CompareCoord(a->x, b->x)) return c;
    return CompareCoord(a->y, b->y);
}

void InsertSorted(NestPlacement*& list, NestPlacement* p, bool yFirst) {
    NestPlacement** link = &list;
    while (*link && ComparePlacements(*link, p, yFirst) <= 0) link = &(*link)->next;
    p->next = *link;
    *link = p;
}

// Clearing next first means that a record taken from another list does not bring its old
// successors along, so this appends one record and not a chain.
template <class T>
void AppendTail(T*& list, T* record) {
    record->next = nullptr;
    T** link = &list;
    while (*link) link = &(*link)->next;
    *link = record;
}

bool Tied(double a, double b, double tie) { return std::fabs(a - b) < tie; }

// A row or stack whose steps drift within the tie is joined as the steps
// measured from the last copy allow; its step is then the mean one from
// its first copy to its last, which keeps every copy near the spot it is
// read back at. The join holds only while that is within kGridDrift for
// every copy (at(i) the coordinate of copy i of n).
template <class At>
bool EvenWithinDrift(int32_t n, At at, double* step) {
    // The mean step of n copies spans n - 1 gaps, so the first and last copy fit by construction
    // and the loop tests the inner ones. Copies at 0, 10.0001 and 20.0003 give a step of 10.00015
    // and leave the middle one 0.00005 off, which passes. On failure step is not written, so the
    // row keeps the one it had.
    const double s = n > 1 ? (at(n - 1) - at(0)) / (n - 1) : 0;
    for (int32_t i = 1; i + 1 < n; ++i)
        if (!Tied(at(i), at(0) + i * s, kGridDrift)) return false;
    *step = s;
    return true;
}

// Ordering by x before y puts rows that start at the same x next to each other in ascending y, as
// the stacking pass needs.
int CompareRuns(const PlacementRun* a, const PlacementRun* b) {
    if (a->mirrored != b->mirrored) return a->mirrored > b->mirrored ? 1 : -1;
    if (int c = CompareAngle(a->angle, b->angle)) return c;
    if (int c = CompareCoord(a->x, b->x)) return c;
    return CompareCoord(a->y, b->y);
}

int CompareGrids(const PlacementGrid* a, const PlacementGrid* b) {
    if (int c = CompareCoord(a->x, b->x)) return c;
    return CompareCoord(a->y, b->y);
}

template <class T, class Compare>
void InsertOrdered(T*& list, T* node, Compare compare) {
    T** link = &list;
    while (*link && compare(*link, node) <= 0) link = &(*link)->next;
    node->next = *link;
    *link = node;
}

}  // namespace

NestPlacement* AppendPlacement(NestPlacement* list, NestPlacement* placement) {
    AppendTail(list, placement);
    return list;
}

// The records of more are linked in, not copied, so they must not be freed separately afterwards.
// With an empty list the head changes, so callers must keep the returned pointer.
NestPlacement* ConcatPlacements(NestPlacement* list, NestPlacement* more) {
    if (!list) return more;
    NestPlacement* tail = list;
    while (tail->next) tail = tail->next;
    tail->next = more;
    return list;
}

void ClearPlacement(NestPlacement* p) {
    p->x = 0;
    p->y = 0;
    p->angle = 0;
    p->mirrored = 0;
}

void CopyPlacement(NestPlacement* to, const NestPlacement* from) {
    to->x = from->x;
    to->y = from->y;
    to->angle = from->angle;
    to->mirrored = from->mirrored;
}

NestPlacement* DupPlacement(const NestPlacement* from) {
    if (!from) ReportError(652, "W6-1");
    NestPlacement* p = NewPlacement();
    CopyPlacement(p, from);
    return p;
}

// The last copy's next is not written here, so the list ends properly only if NewPlacement
// delivers records with next empty.
NestPlacement* DupPlacementList(const NestPlacement* list) {
    NestPlacement* head = nullptr;
    NestPlacement** link = &head;
    for (; list; list = list->next) {
        *link = DupPlacement(list);
        link = &(*link)->next;
    }
    return head;
}

void OffsetPoint(NestPlacement* p, double dx, double dy) {
    p->x += dx;
    p->y += dy;
}

namespace {

// With both reference points at 0, p at (1, 0) and q at (10, 5) turned a quarter, h = 1 and m = 0
// turn into (0, 1), and the result is (10, 6). The summed angle is not brought back into one turn.
NestPlacement Composed(const NestPlacement* p, const NestPlacement* q, double ax, double ay,
                       double ex, double ey) {
    const double t = q->angle;
    const double h = ax + p->x - ex;
    const double m = ay + p->y - ey;
    NestPlacement r;
    r.angle = p->angle + q->angle;
    r.x = ex + (h * std::cos(t) - m * std::sin(t) - ax) + q->x;
    r.y = ey + (m * std::cos(t) + h * std::sin(t) - ay) + q->y;
    r.mirrored = (p->mirrored == 1 || q->mirrored == 1) ? 1 : 0;
    return r;
}

}  // namespace

// The result is complete before p is written, because p's own x, y and angle go into it. The
// mirror mark is set but not cleared.
void ComposePlacement(NestPlacement* p, const NestPlacement* q, double ax, double ay, double ex,
                      double ey) {
    const NestPlacement r = Composed(p, q, ax, ay, ex, ey);
    p->x = r.x;
    p->y = r.y;
    p->angle = r.angle;
    if (r.mirrored) p->mirrored = 1;
}

void ComposePlacementInto(const NestPlacement* p, NestPlacement* q, double ax, double ay,
                          double ex, double ey) {
    const NestPlacement r = Composed(p, q, ax, ay, ex, ey);
    q->x = r.x;
    q->y = r.y;
    q->angle = r.angle;
    if (r.mirrored) q->mirrored = 1;
}

// q must not be a record of the list: once composed itself, it would move the records after it by
// its new values.
void ComposeEachPlacement(NestPlacement* list, const NestPlacement* q, double ax, double ay,
                          double ex, double ey) {
    for (; list; list = list->next) ComposePlacement(list, q, ax, ay, ex, ey);
}

void ComposePlacementList(const NestPlacement* p, NestPlacement* list, double ax, double ay,
                          double ex, double ey) {
    for (; list; list = list->next) ComposePlacementInto(p, list, ax, ay, ex, ey);
}

void InsertPlacementSorted(NestPlacement*& list, NestPlacement* p) { InsertSorted(list, p, false); }
void InsertPlacementSortedY(NestPlacement*& list, NestPlacement* p) { InsertSorted(list, p, true); }

// Sorts by the share of the way from (a, b) to (c, d), measured in x unless the line is upright,
// then in y. From x = 0 to 10, with the head at x = 2, a placement at x = 7 has key 0.5. Dividing
// by the signed length makes a line running backwards reverse the order. Without a direction, or
// with an empty list, the placement goes to the end.
void InsertPlacementAlongLine(NestPlacement*& list, NestPlacement* p, double a, double b, double c,
                              double d) {
    if ((std::fabs(c - a) < 0.0001 && std::fabs(d - b) < 0.0001) || !list) {
        AppendTail(list, p);
        return;
    }
    const double x0 = list->x;
    const double y0 = list->y;
    auto key = [&](const NestPlacement* q) {
        return std::fabs(c - a) > 0.0001 ? (q->x - x0) / (c - a) : (q->y - y0) / (d - b);
    };
    const double own = key(p);
    NestPlacement** link = &list;
    while (*link && !(key(*link) > own + 0.0001)) link = &(*link)->next;
    p->next = *link;
    *link = p;
}

void InsertPointByX(PointNode*& list, PointNode* node) {
    PointNode** link = &list;
    while (*link && (*link)->x <= node->x + 0.0001) link = &(*link)->next;
    node->next = *link;
    *link = node;
}

void InsertPointByY(PointNode*& list, PointNode* node) {
    PointNode** link = &list;
    while (*link && (*link)->y <= node->y + 0.0001) link = &(*link)->next;
    node->next = *link;
    *link = node;
}

// Works in two passes: sorted copies are gathered into rows, then rows into grids. Both compare a
// newcomer with the latest row or grid alone, so the sort orders decide what can join. Placements
// at x = 0, 10, 20 on y = 0 and again on y = 5 give two rows of 3 with stepX 10, then one grid of
// 3 by 2 with stepY 5. The caller owns the grids.
PlacementGrid* BuildPlacementGrids(const NestPlacement* list) {
    NestPlacement* sorted = nullptr;
    for (const NestPlacement* p = list; p; p = p->next) InsertPlacementSortedY(sorted, DupPlacement(p));

    // Rows of equal angle, mirror mark and y, evenly spaced in x.
    PlacementRun* runs = nullptr;
    PlacementRun* run = nullptr;
    double firstStep = 0;    // the current run's first step, that every step joins by
    std::vector<double> xs;  // x of the current run's placements
    for (const NestPlacement* p = sorted; p; p = p->next) {
        bool joined = false;
        if (run && Tied(p->angle, run->angle, kAngleTie) && p->mirrored == run->mirrored &&
            Tied(p->y, run->y, kCoordTie)) {
            // Each step is measured from the last placement, so a row whose
            // steps drift by less than the tie stays one row.
            if (run->count == 1) {
                // The second placement joins at whatever distance it has and fixes the step. For x
                // = 0, 3, 13, 23 the row 0, 3 takes step 3, so 13 starts a new row that 23 joins
                // with step 10.
                firstStep = p->x - run->x;
                run->stepX = firstStep;
                run->count = 2;
                joined = true;
            } else if (Tied(p->x - xs.back(), firstStep, kCoordTie)) {
                // The candidate is added just for the drift test and taken off again, because an
                // accepted placement is added below for both ways of joining.
                xs.push_back(p->x);
                joined = EvenWithinDrift(
                    run->count + 1, [&](int32_t i) { return xs[static_cast<std::size_t>(i)]; }, &run->stepX);
                xs.pop_back();
                if (joined) ++run->count;
            }
        }
        if (joined) {
            xs.push_back(p->x);
            continue;
        }
        xs.assign(1, p->x);
        run = NewPlacementRun();
        run->x = p->x;
        run->y = p->y;
        run->angle = p->angle;
        run->mirrored = p->mirrored;
        run->count = 1;
        // A run is listed while it can still grow. Later joins change count and stepX, which
        // CompareRuns does not read, so the order holds.
        InsertOrdered(runs, run, CompareRuns);
    }

    // Rows of equal length stacked evenly in y.
    PlacementGrid* grids = nullptr;
    PlacementGrid* grid = nullptr;
    double firstRowStep = 0;  // the current grid's first step in y
    std::vector<double> ys;   // y of the current grid's rows
    for (const PlacementRun* r = runs; r; r = r->next) {
        bool joined = false;
        // A row joins only where its last copy lies where the grid puts
        // it too: rows whose steps differ within the tie part along them.
        if (grid && Tied(r->angle, grid->angle, kAngleTie) && r->mirrored == grid->mirrored &&
            Tied(r->x, grid->x, kCoordTie) && r->count == grid->countX &&
            Tied(r->stepX, grid->stepX, kCoordTie) &&
            Tied(r->x + (r->count - 1) * r->stepX, grid->x + (grid->countX - 1) * grid->stepX, kCoordTie)) {
            if (grid->countY == 1) {
                firstRowStep = r->y - grid->y;
                grid->stepY = firstRowStep;
                grid->countY = 2;
                joined = true;
            } else if (Tied(r->y - ys.back(), firstRowStep, kCoordTie)) {
                ys.push_back(r->y);
                joined = EvenWithinDrift(
                    grid->countY + 1, [&](int32_t j) { return ys[static_cast<std::size_t>(j)]; }, &grid->stepY);
                ys.pop_back();
                if (joined) ++grid->countY;
            }
        }
        if (joined) {
            ys.push_back(r->y);
            continue;
        }
        ys.assign(1, r->y);
        grid = NewPlacementGrid();
        grid->x = r->x;
        grid->y = r->y;
        grid->angle = r->angle;
        grid->stepX = r->stepX;
        grid->countX = r->count;
        grid->mirrored = r->mirrored;
        grid->countY = 1;
        InsertOrdered(grids, grid, CompareGrids);
    }
    FreePlacementList(sorted);
    FreePlacementRuns(runs);
    return grids;
}

// The first and last column are given whole, the inner ones by their two end rows: a grid of 4 by
// 3 yields 3 + 2 + 2 + 3 = 10 of its 12 placements. Positions are recomputed from the steps, so
// they can differ slightly from those in the list.
NestPlacement* PatternPlacements(const NestPlacement* list) {
    PlacementGrid* grids = BuildPlacementGrids(list);
    NestPlacement* result = nullptr;
    NestPlacement** tail = &result;
    auto emit = [&](const PlacementGrid* g, int32_t i, int32_t j) {
        NestPlacement* p = NewPlacement();
        p->x = g->x + i * g->stepX;
        p->y = g->y + j * g->stepY;
        p->angle = g->angle;
        p->mirrored = g->mirrored;
        *tail = p;
        tail = &p->next;
    };
    for (const PlacementGrid* g = grids; g; g = g->next) {
        for (int32_t i = 0; i < g->countX; ++i) {
            if (i == 0 || i == g->countX - 1) {
                for (int32_t j = 0; j < g->countY; ++j) emit(g, i, j);
            } else {
                emit(g, i, 0);
                // With a single row the last row is row 0, which would otherwise be given twice.
                if (g->countY > 1) emit(g, i, g->countY - 1);
            }
        }
    }
    FreePlacementGrids(grids);
    return result;
}

PlacementGrid* AppendGrids(PlacementGrid* list, PlacementGrid* more) {
    if (!list) return more;
    PlacementGrid* tail = list;
    while (tail->next) tail = tail->next;
    tail->next = more;
    return list;
}

// Insertion sort that moves the records themselves, smaller areas first within a priority.
// Priority and area (2, 100), (1, 300), (1, 200) become (1, 200), (1, 300), (2, 100). Stopping
// only at a strictly greater record keeps equal sheets in order.
void SortStockSheets(StockSheet*& list) {
    if (!list) return;
    StockSheet* rest = list->next;
    list->next = nullptr;
    while (rest) {
        StockSheet* s = rest;
        rest = rest->next;
        const double area = s->usableX * s->usableY;
        StockSheet** link = &list;
        while (*link) {
            const StockSheet* r = *link;
            if (r->priority > s->priority) break;
            if (r->priority == s->priority && r->usableX * r->usableY > area) break;
            link = &(*link)->next;
        }
        s->next = *link;
        *link = s;
    }
}

void AppendTool(NestTool*& list, NestTool* tool) { AppendTail(list, tool); }
void AppendInputPart(InputPart*& list, InputPart* part) { AppendTail(list, part); }
void AppendInputCluster(InputCluster*& list, InputCluster* cluster) { AppendTail(list, cluster); }
void AppendNameNode(NameNode*& list, NameNode* node) { AppendTail(list, node); }
void AppendClamp(NestClamp*& list, NestClamp* clamp) { AppendTail(list, clamp); }
void AppendIrStockInput(IrStockInput*& list, IrStockInput* stock) { AppendTail(list, stock); }
void AppendToolhit(Toolhit*& list, Toolhit* hit) { AppendTail(list, hit); }
void AppendProfileElement(ProfileSet* set, ProfileElement* element) {
    AppendTail(set->elements, element);
}

void PushProfileElement(ProfileSet* set, ProfileElement* element) {
    element->next = set->elements;
    set->elements = element;
}

// The element must belong to this set: its next is cleared even when it is not found, which would
// cut the list that really holds it.
void UnlinkProfileElement(ProfileSet* set, ProfileElement* element) {
    ProfileElement** link = &set->elements;
    while (*link && *link != element) link = &(*link)->next;
    if (*link) *link = element->next;
    element->next = nullptr;
}

void SwapDoubles(double& a, double& b) { std::swap(a, b); }

// Takes y before x, like atan2. Negative results are raised by a turn, so (x, y) = (0, -1) gives
// about 4.712.
double VectorAngle(double y, double x) {
    if (std::fabs(y) < 0.0001 && std::fabs(x) < 0.0001) return 0;
    double a = std::atan2(y, x);
    if (a < 0) a += kFullTurn;
    if (std::fabs(a) < 0.0001) a = 0;
    return a;
}

// From 6 to 1 the difference of -5 becomes about 1.283. The limit in the loop is kFullTurn less
// 0.0001, so a turn that is nearly full counts as none and can come out a hair below zero.
double TurnAngle(double a, double b) {
    double t = b - a;
    if (a > b) t += kFullTurn;
    while (t > 6.283085307179601) t -= kFullTurn;
    return t;
}

// Angles down to -0.0001 skip the loop so that the last test can make them 0 instead of nearly a
// full turn. The factor is one over a full turn: 7.0 holds one whole turn and leaves about 0.717,
// while -1 is first raised to about 5.283.
double NormalizeAngle(double angle) {
    while (angle < -0.0001) angle += kFullTurn;
    double r = angle - std::trunc(angle * 0.15915494309189498) * kFullTurn;
    if (std::fabs(r) < 0.0001) r = 0;
    return r;
}

}  // namespace tsl
