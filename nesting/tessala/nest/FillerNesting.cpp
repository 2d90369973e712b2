// Filler nesting (NestFillerParts, declared in LaterNesting.h): what is left
// of a sheet after its main placement is filled from an ordered list of
// corner points. Every point is tried with the shapes of the current part
// type, the candidates are ranked by where they end (inside the used
// extent first) and how little they grow it, the best is slid toward the
// origin and cut out of the free area there, the points follow, and the same
// part type is tried again until no point takes it.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/nest/FillerNesting.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/StripCompaction.h"
#include "nesting/tessala/pack/detail/AreaGeometry.h"

namespace tsl {
namespace {

using area_detail::WithinRing;

struct Point {
    double x, y;
};

struct Candidate {
    FillerBest rank;
    NestShape* shape = nullptr;
    int slot = 0;  // the shape's grain slot
    NestPlacement at;
    Point from{0, 0};  // the point the shape was tried at, before its slides
    int code = 0;      // the slide that made it: 2 along x, 3 along y, 0 pressed
};

int gFillDirection = 1;
double gMarkX = 0, gMarkY = 0;  // the overhang marks

void AddPoint(std::vector<Point>& pts, double x, double y) {
    for (const Point& p : pts)
        if (std::fabs(p.x - x) < 0.0001 && std::fabs(p.y - y) < 0.0001) return;
    pts.push_back({x, y});
    // Ordered by y then x (rows) or x then y (columns).
    std::stable_sort(pts.begin(), pts.end(), [](const Point& p, const Point& q) {
        if (gFillDirection == 2) return p.x < q.x - 0.0001 || (std::fabs(p.x - q.x) <= 0.0001 && p.y < q.y - 0.0001);
        return p.y < q.y - 0.0001 || (std::fabs(p.y - q.y) <= 0.0001 && p.x < q.x - 0.0001);
    });
}

bool BoxesOverlap(const NestBox& a, const NestBox& b, double tol) {
    return a.minX + tol < b.maxX && b.minX + tol < a.maxX && a.minY + tol < b.maxY && b.minY + tol < a.maxY;
}

// The boxes of every placement of the items: for shapes of more than one
// part the placed outline and second outline first, then the shape box.
std::vector<NestBox> PlacementBoxes(const PlacedItem* items) {
    std::vector<NestBox> boxes;
    for (const PlacedItem* it = items; it; it = it->next)
        for (const NestPlacement* p = it->placements; p; p = p->next) {
            NestBox b;
            GetPlacedShapeBox(&b, it->shape, p);
            boxes.push_back(b);
        }
    return boxes;
}

// A corner is a start point only when the square of the smallest part side
// standing on it is free of every other placement's box.
bool CornerSquareFree(double x, double y, const std::vector<NestBox>& boxes, std::size_t own) {
    const double s = Geo().limits.smallestPartSide;
    NestBox sq;
    SetBox(x, y, x + s, y + s, &sq);
    for (std::size_t k = 0; k < boxes.size(); ++k)
        if (k != own && BoxesOverlap(sq, boxes[k], 0.0001)) return false;
    return true;
}

// A point whose square of the smallest part side lies inside a placed box
// beyond it can never take a shape.
bool PointBuried(const Point& p, const std::vector<NestBox>& boxes) {
    const double s = Geo().limits.smallestPartSide;
    for (const NestBox& b : boxes) {
        if (!(b.maxX - 0.0001 > p.x && b.maxY - 0.0001 > p.y)) continue;
        const double x = p.x + s, y = p.y + s;
        if (b.minX - 0.0001 < x && x < b.maxX + 0.0001 && b.minY - 0.0001 < y && y < b.maxY + 0.0001) return true;
    }
    return false;
}

// A shape whose box placed at the point would overlap a placed box beyond
// the point is not tried there.
bool BoxBlocked(const Point& p, double w, double h, const std::vector<NestBox>& boxes) {
    for (const NestBox& b : boxes) {
        if (!(b.maxX - 0.0001 > p.x && b.maxY - 0.0001 > p.y)) continue;
        if (b.minX + 0.0001 < p.x + w && b.minY + 0.0001 < p.y + h) return true;
    }
    return false;
}

// The points the placement of box (x0, y0)-(x1, y1) opens: below its right
// side on the used extent's bottom, and beside it at the right end of what
// lies above it.
void NextCornerPoints(std::vector<Point>& pts, const NestBox& placed, const std::vector<NestBox>& boxes) {
    const NestBox& u = UsedExtent();
    double lowX = u.minX, top = u.maxY;
    for (const NestBox& b : boxes) {
        if (!(b.minY > placed.maxY && b.minY < top)) continue;
        if (placed.minX < b.maxX && b.maxX < placed.maxX) {
            lowX = b.maxX;
            top = b.minY;
        }
    }
    AddPoint(pts, placed.maxX, u.minY);
    if (u.minX < lowX) AddPoint(pts, lowX, placed.maxY);
}

}  // namespace

void SetFillDirection(int32_t direction) { gFillDirection = direction == 2 ? 2 : 1; }

void FollowPointY(double x, double& y, double s, double sw, double sh, const std::vector<NestBox>& boxes) {
    if (!(s > 0)) {
        y -= s;
        return;
    }
    bool any = false;
    double top = 0;
    for (const NestBox& b : boxes) {
        if (!(b.minX + 0.0001 < x + sw && x + 0.0001 < b.maxX)) continue;
        if (!(b.minY + 0.0001 < y + sh && y - s + 0.0001 < b.maxY)) continue;
        top = any ? std::max(top, b.maxY) : b.maxY;
        any = true;
    }
    if (!any || top <= y - s) y -= s;
    else if (top < y || std::fabs(y - top) < 0.05 * sh) y = top + 0.0001;
}

void FollowPointX(double& x, double y, double s, double sw, double sh, const std::vector<NestBox>& boxes) {
    if (!(s > 0)) {
        x -= s;
        return;
    }
    bool any = false;
    double right = 0;
    for (const NestBox& b : boxes) {
        if (!(b.minY + 0.0001 < y + sh && y + 0.0001 < b.maxY)) continue;
        if (!(b.minX + 0.0001 < x + sw && x - s + 0.0001 < b.maxX)) continue;
        right = any ? std::max(right, b.maxX) : b.maxX;
        any = true;
    }
    if (!any || right <= x - s) x -= s;
    else if (right < x || std::fabs(x - right) < 0.05 * sw) x = right + 0.0001;
}

void SetFillerOverhangMarks(double x, double y) {
    gMarkX = x;
    gMarkY = y;
}

int ClassifyFillerPosition(double x2, double y2, double w, double h, double W, double L) {
    const NestBox& u = UsedExtent();
    double f, r;
    if (gFillDirection == 1) f = gMarkY - 0.1 * h, r = u.maxY + 0.1 * h;
    else f = gMarkX - 0.1 * w, r = u.maxX + 0.1 * w;
    if (y2 > L + 0.7 * h || x2 > W + 0.7 * w) return 0;
    if (!(x2 <= W) && !(y2 <= L)) return 0;
    if (gFillDirection == 2) {
        if (y2 > L) return x2 < r ? 21 : 0;
        if (x2 > W) return 20;
    } else {
        if (x2 > W) return y2 < r ? 20 : 0;
        if (y2 > L) return 21;
    }
    const double c2 = gFillDirection == 1 ? y2 : x2, s = gFillDirection == 1 ? h : w;
    if (c2 - s < f && c2 < f) return 11;
    if (c2 - s < r && c2 < r) return 14;
    return 17;
}

int IsBetterFillerCandidate(double a, double b, int32_t t, int32_t i, double px, double py, const FillerBest& best) {
    const int32_t T = best.cls;
    if (T == 25) return 1;
    const bool columns = gFillDirection == 2;
    if (columns) {
        if (t == 21 && T == 20) return 1;
        if (t == 20 && T == 21) return 0;
    } else {
        if (t == 20 && T == 21) return 1;
        if (t == 21 && T == 20) return 0;
    }
    auto inside = [](int32_t k) { return k == 11 || k == 14 || k == 17; };
    auto over = [](int32_t k) { return k == 20 || k == 21; };
    const bool mixed = (inside(t) && over(T)) || (over(t) && inside(T));
    if (t != T && !mixed) return t < T ? 1 : 0;
    if (std::fabs(px - best.px) < 0.001 && std::fabs(py - best.py) < 0.001) {
        if (i < best.order) return 1;
        if (i > best.order) return 0;
    }
    const double A = best.a, B = best.b;
    double V = 0, R = 0;
    auto growth = [&] {
        const NestBox& u = UsedExtent();
        const double M = u.maxX * u.maxY;
        R = std::max(u.maxY, B) * std::max(u.maxX, A) - M;
        V = std::max(u.maxY, b) * std::max(u.maxX, a) - M;
        if (R != 0 && A != 0 && B != 0 && std::fabs(R - V) / R < 0.25) {
            if (columns) V += ((a - A) / A) * R + 0.9 * R * ((b - B) / B);
            else V += ((b - B) / B) * R + 0.9 * R * ((a - A) / A);
        }
    };
    if (mixed) {
        growth();
    } else {
        switch (t) {
            case 11:
                if (columns) V = a, R = A;
                else V = b, R = B;
                break;
            case 14:
                if (columns) V = b + (px - best.px), R = B;
                else V = a + (py - best.py), R = A;
                break;
            case 17: growth(); break;
            case 20:
                if (columns) V = b, R = B;
                else V = b + (a - A), R = B;
                break;
            case 21:
                if (columns) V = a + (b - B), R = A;
                else V = a, R = A;
                break;
            default: ReportError(652, "PV2");
        }
    }
    return R - 0.0001 > V ? 1 : 0;
}

namespace {

// How far a shape standing at `at` slides toward -x and toward -y: in the
// free area when the fill slides against it, else past the placed items
// toward the sheet's near sides. A shape that cannot slide along x is no
// candidate. Once it could, the slide along y cannot fail unless the
// points or the free area have left the sheet (a box that no slide brings
// back inside it): then the run stops with an internal error rather than
// place a part off the sheet.
bool SlidesAtPoint(const NestShape* s, const NestPlacement& at, const PlacedItem* items, double W, double L,
                   double* sx, double* sy) {
    *sx = *sy = 0;
    if (SheetState().slideAgainstLeftover) {
        if (!SlideLeftInLeftover(s, &at, sx)) return false;
        if (!SlideDownInLeftover(s, &at, sy)) ReportError(652, "P-6");
    } else {
        if (!SlideLeftPastItems(items, s, &at, 0, W, sx)) return false;
        if (!SlideDownPastItems(items, s, &at, 0, L, sy)) ReportError(652, "P-6");
    }
    return true;
}

// Whether the shape placed at `at` lies in the free area and on the sheet.
bool StandsInFreeArea(const NestShape* s, const NestPlacement& at, double W, double L) {
    NestPolygon* free = Engine().freeArea;
    if (!free) return false;
    NestPolygon* o = PlacedShapeOutline(s, &at);
    NestBox ob;
    GetPolygonBox(o, &ob);
    const bool inside = ob.minX >= -0.0001 && ob.minY >= -0.0001 && ob.maxX <= W + 0.0001 &&
                        ob.maxY <= L + 0.0001 && WithinRing(free, o);
    FreePolygonList(o);
    return inside;
}

// A shape that sticks out over the sheet's side (class 20) slides once
// along x, one over its end (21) once along y; it is a candidate when that
// brings its far side back onto the sheet and it stands in the free area
// there, ranked by its far corner and the point moved with it.
int SlidOntoSheet(NestShape* s, const Point& p, const StockSheet* sheet, const PlacedItem* items, int cls,
                  Candidate* out) {
    const double W = sheet->usableX, L = sheet->usableY;
    const double w = s->box.width, h = s->box.height;
    const bool alongX = cls == 20;
    const NestPlacement at = PlacementAtPoint(s, p.x, p.y);
    double d = 0;
    bool ok;
    if (SheetState().slideAgainstLeftover)
        ok = alongX ? SlideLeftInLeftover(s, &at, &d) : SlideDownInLeftover(s, &at, &d);
    else
        ok = alongX ? SlideLeftPastItems(items, s, &at, 0, W, &d) : SlideDownPastItems(items, s, &at, 0, L, &d);
    if (!ok) return 0;
    const double dx = alongX ? d : 0, dy = alongX ? 0 : d;
    const double x2 = p.x + w - dx, y2 = p.y + h - dy;
    if (alongX ? x2 > W + 0.0001 : y2 > L + 0.0001) return 0;
    NestPlacement moved = at;
    moved.x -= dx;
    moved.y -= dy;
    if (!StandsInFreeArea(s, moved, W, L)) return 0;
    out->rank.cls = cls;
    out->rank.a = x2;
    out->rank.b = y2;
    out->rank.px = p.x - dx;
    out->rank.py = p.y - dy;
    out->shape = s;
    out->at = moved;
    out->from = p;
    out->code = alongX ? 2 : 3;
    return 1;
}

// The repeat step: the last shape once more at the point one box further
// along the fill. -1 when the point is off the sheet (or, sliding against
// the free area, outside it) or the shape there would lie on a placed
// shape whose box meets it or the smallest part's square at the point;
// else it slides along y and along x, the larger slide wins, and 1 when
// its far corner then lies on the sheet and it stands in the free area.
int TryRepeatStep(NestShape* s, const Point& q, const StockSheet* sheet, const PlacedItem* items, Candidate* out) {
    const double W = sheet->usableX, L = sheet->usableY;
    const double w = s->box.width, h = s->box.height;
    const bool inLeftover = SheetState().slideAgainstLeftover != 0;
    if (inLeftover && !PointInPolygonXY(Engine().freeArea, q.x, q.y)) return -1;
    if (q.y > L || q.x > W) return -1;
    const NestPlacement at = PlacementAtPoint(s, q.x, q.y);
    const double side = Geo().limits.smallestPartSide;
    auto meets = [](const NestBox& b, double x0, double y0, double x1, double y1) {
        return b.minX < x1 - 0.0001 && x0 < b.maxX - 0.0001 && b.minY < y1 - 0.0001 && y0 < b.maxY - 0.0001;
    };
    for (const PlacedItem* it = items; it; it = it->next) {
        if (!it->shape) continue;
        for (const NestPlacement* pl = it->placements; pl; pl = pl->next) {
            NestBox b;
            GetPlacedShapeBox(&b, it->shape, pl);
            if (!meets(b, q.x, q.y, q.x + side, q.y + side) && !meets(b, q.x, q.y, q.x + w, q.y + h)) continue;
            if (ShapesOverlap(s, &at, it->shape, pl)) return -1;
        }
    }
    double sx = 0, sy = 0;
    if (inLeftover) {
        if (!SlideDownInLeftover(s, &at, &sy) || !SlideLeftInLeftover(s, &at, &sx)) return -1;
    } else {
        if (!SlideDownPastItems(items, s, &at, 0, L, &sy)) sy = 0;
        if (!SlideLeftPastItems(items, s, &at, 0, W, &sx)) sx = 0;
    }
    const bool alongX = sx > sy;
    const double dx = alongX ? std::max(sx, 0.0) : 0, dy = alongX ? 0 : std::max(sy, 0.0);
    const double x2 = q.x + w - dx, y2 = q.y + h - dy;
    if (x2 > W + 0.0001 || y2 > L + 0.0001) return 0;
    NestPlacement moved = at;
    moved.x -= dx;
    moved.y -= dy;
    if (!StandsInFreeArea(s, moved, W, L)) return 0;
    out->rank.cls = ClassifyFillerPosition(x2, y2, w, h, W, L);
    out->rank.a = x2;
    out->rank.b = y2;
    out->rank.px = q.x - dx;
    out->rank.py = q.y - dy;
    out->shape = s;
    out->at = moved;
    out->from = q;
    out->code = alongX ? 2 : 3;
    return 1;
}

// The candidates of a shape at a point of the search, in the order they
// are ranked. One whose box sticks out over the sheet's side or end
// slides once back onto it (SlidOntoSheet). Any other slides from the point along x
// and along y, and each slide is a candidate of its own: the shape moved
// by it, ranked by its far corner and the point moved with it. Near the
// used extent (classes 11 and 14) a slide less than a tenth of the other
// is not tried; beyond it (17) both are. A slid shape that does not stand
// in the free area is no candidate. `items` are the placed items the
// slides past items consider.
int TryShapeAtPoint(NestShape* s, const Point& p, const StockSheet* sheet, const PlacedItem* items,
                    Candidate out[2]) {
    NestPolygon* free = Engine().freeArea;
    if (!free) return 0;
    const double W = sheet->usableX, L = sheet->usableY;
    const double w = s->box.width, h = s->box.height;
    const int cls = ClassifyFillerPosition(p.x + w, p.y + h, w, h, W, L);
    if (cls == 0) return 0;
    if (cls == 20 || cls == 21) return SlidOntoSheet(s, p, sheet, items, cls, &out[0]);
    const NestPlacement at = PlacementAtPoint(s, p.x, p.y);
    // In the free area a shape can only slide where it stands in it.
    if (SheetState().slideAgainstLeftover) {
        NestPolygon* o = PlacedShapeOutline(s, &at);
        const bool standing = WithinRing(free, o);
        FreePolygonList(o);
        if (!standing) return 0;
    }
    double sx = 0, sy = 0;
    if (!SlidesAtPoint(s, at, items, W, L, &sx, &sy)) return 0;
    const bool tryX = cls == 17 || !(sx * 10 < sy);
    const bool tryY = cls == 17 || !(sy * 10 < sx);
    int n = 0;
    auto add = [&](double dx, double dy, int code) {
        NestPlacement moved = at;
        moved.x -= dx;
        moved.y -= dy;
        if (!StandsInFreeArea(s, moved, W, L)) return;
        Candidate& c = out[n++];
        c.rank.cls = cls;
        c.rank.a = p.x + w - dx;
        c.rank.b = p.y + h - dy;
        c.rank.px = p.x - dx;
        c.rank.py = p.y - dy;
        c.shape = s;
        c.at = moved;
        c.from = p;
        c.code = code;
    };
    if (tryX) add(sx, 0, 2);
    if (tryY) add(0, sy, 3);
    return n;
}

// After the slide that made the candidate, the chosen shape slides once
// more, along the other direction, where that leaves it in the free area.
void SlideTheOtherWay(Candidate& c, const PlacedItem* items, const StockSheet* sheet) {
    if (c.code != 2 && c.code != 3) return;
    const double W = sheet->usableX, L = sheet->usableY;
    double d = 0;
    bool ok;
    if (SheetState().slideAgainstLeftover)
        ok = c.code == 2 ? SlideDownInLeftover(c.shape, &c.at, &d) : SlideLeftInLeftover(c.shape, &c.at, &d);
    else
        ok = c.code == 2 ? SlideDownPastItems(items, c.shape, &c.at, 0, L, &d)
                         : SlideLeftPastItems(items, c.shape, &c.at, 0, W, &d);
    if (!ok || !(d > 0)) return;
    NestPlacement moved = c.at;
    if (c.code == 2) moved.y -= d;
    else moved.x -= d;
    if (StandsInFreeArea(c.shape, moved, W, L)) c.at = moved;
}

// Whether the shape placed at `at` touches the first free polygon, as the
// cut by the sweep needs it to.
bool TouchesFreeArea(const NestShape* s, const NestPlacement& at) {
    NestPolygon* free = Engine().freeArea;
    if (!free) return false;
    NestPolygon* others = free->next;
    free->next = nullptr;
    NestPolygon* o = PlacedShapeOutline(s, &at);
    NestSweep* sweep = NewSweep();
    LoadSweep(2, sweep, free, o);
    const int r = RelationToFreeArea(sweep, free, o);
    FreeSweepResult();
    FreeSweep(sweep);
    FreePolygonList(o);
    free->next = others;
    return r == 2;
}

// The accepted item leaves the free area where it stands. Touching the
// free area, it is cut out of it by the sweep, whichever way the fill
// slides: the merge takes an outline that only touches the free polygon for
// one apart from it and would leave the free area whole under the part.
// Standing clear inside the free area (what is left around it would be a
// ring with a hole), it is pressed into the free area instead. False when
// neither can place it.
bool CutAcceptedItem(StockSheet* sheet, PlacedItem* item, NestRegion** regions) {
    EngineState& e = Engine();
    if (!TouchesFreeArea(item->shape, *item->placements)) {
        double dx = 0, dy = 0;
        return PressItemIntoFreeArea(item, sheet, &dx, &dy, regions, gFillDirection == 2 ? 1 : 2, 0) != 0;
    }
    const int32_t kept = e.sweepCutMode;
    e.sweepCutMode = 1;
    try {
        CutShapeFromFreeArea(sheet, item->shape, item->placements, regions);
    } catch (...) {
        e.sweepCutMode = kept;
        throw;
    }
    e.sweepCutMode = kept;
    return true;
}

bool ShapeUsable(const NestShape* s, int slot, const PartType* pt) {
    return s && s->outline && ShapeAllowsAngle(s, 0) && ShapeGrainAllows(s, slot) && ShapeHasQuantity(s, pt);
}

bool HasQuantity(const PartType* pt) {
    return pt->quantityLeft > 0 || (Engine().useSecondQuantity && pt->extraLeft > 0);
}

// The box of the smallest single shape still to place from the list (the
// followers measure the room a point keeps by it); the given box when
// none is left.
NestBox SmallestFillerShape(const PartRef* list, const NestBox& fallback) {
    NestBox best = fallback;
    bool any = false;
    for (const PartRef* r = list; r; r = r->next) {
        const PartType* pt = r->partType;
        if (!pt || !HasQuantity(pt)) continue;
        for (int i = 0; i < 10; ++i) {
            const NestShape* s = pt->shapesByKind[i];
            if (!s || !s->outline || !ShapeGrainAllows(s, i)) continue;
            if (!any || s->box.width * s->box.height < best.width * best.height) best = s->box;
            any = true;
        }
    }
    return best;
}

// Copies of single shapes turned a quarter further, made while a filler
// run tries them: the ones a placement took stay with its items, the
// others are freed when the run ends.
class TurnedCopies {
public:
    TurnedCopies() = default;
    TurnedCopies(const TurnedCopies&) = delete;
    TurnedCopies& operator=(const TurnedCopies&) = delete;
    ~TurnedCopies() {
        for (const auto& [key, shape] : made_)
            if (!placed_.count(shape)) FreeNestShape(shape);
    }
    NestShape* Of(NestShape* s) {
        auto at = made_.find(s);
        if (at != made_.end()) return at->second;
        NestShape* t = TurnShape90(s);
        made_[s] = t;
        return t;
    }
    void Placed(const NestShape* s) {
        for (const auto& [key, shape] : made_)
            if (shape == s) placed_.insert(shape);
    }

private:
    std::map<const NestShape*, NestShape*> made_;
    std::set<const NestShape*> placed_;
};

constexpr double kQuarterTurn = 1.5707963267948966;

// The shapes of one entry of the part type's order list, in the order they
// are tried: a pair row's three column pairs for the entries 2, 4 and 6,
// else the single shapes g and g + 1 and, when g + 1 may turn a quarter
// further, its turned copy last; in each pair the narrower first for
// columns and the wider first for rows. Each with its grain slot (the
// turned copy stands half a turn from g, so it has g's).
std::vector<std::pair<NestShape*, int>> EntryShapes(PartType* pt, int g, TurnedCopies& turned) {
    std::vector<std::pair<NestShape*, int>> out;
    auto pair = [&](NestShape* a, int sa, NestShape* b, int sb) {
        if (a && b && (gFillDirection == 2 ? b->box.width < a->box.width : b->box.width > a->box.width)) {
            std::swap(a, b);
            std::swap(sa, sb);
        }
        if (a) out.push_back({a, sa});
        if (b) out.push_back({b, sb});
    };
    if (g > 0 && g < 8) {
        for (int j = 0; j < 6; j += 2) pair(pt->pairShapes[g][j], j, pt->pairShapes[g][j + 1], j + 1);
    } else if (g >= 0 && g + 1 < 10) {
        NestShape* next = pt->shapesByKind[g + 1];
        pair(pt->shapesByKind[g], g, next, g + 1);
        if (next && next->outline && ShapeAllowsAngle(next, kQuarterTurn)) out.push_back({turned.Of(next), g});
    }
    return out;
}

// Whether the free area still reaches the sheet's far corner (W, L).
bool FreeAreaReachesCorner(const NestPolygon* free, double W, double L) {
    if (!free) return false;
    const PolyVertex* v = free->head;
    for (int32_t i = 0; i < free->count; ++i, v = v->next)
        if (std::fabs(v->x - W) < 0.0001 && std::fabs(v->y - L) < 0.0001) return true;
    return false;
}

}  // namespace

void NestFillerParts(PartRef* parts, StockSheet* sheet, SheetNest* nest) {
    EngineState& e = Engine();
    SheetNestingState& ss = SheetState();
    if (!parts || !sheet || !nest) return;
    if (!e.freeArea) return;
    const double W = sheet->usableX, L = sheet->usableY;
    const int32_t nd = e.params.packingDirection;
    if (!ss.areaLeftFitting) gFillDirection = nd == 1 ? 1 : nd == 2 ? 2 : (L - 0.0001 >= W ? 1 : 2);
    else gFillDirection = L - 0.0001 >= W ? 1 : 2;
    std::vector<Point> pts;
    const NestBox& u0 = UsedExtent();
    if (std::fabs(u0.maxX - u0.minX) < 0.0001) {
        pts.push_back({0, 0});
    } else {
        if (ss.fillStart) AddPoint(pts, ss.fillStart->x, ss.fillStart->y);
        AddPoint(pts, u0.minX, u0.maxY);
        AddPoint(pts, u0.maxX, u0.minY);
        const std::vector<NestBox> boxes = PlacementBoxes(nest->items);
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const NestBox& b = boxes[k];
            if (CornerSquareFree(b.minX, b.maxY, boxes, k)) AddPoint(pts, b.minX, b.maxY);
            if (CornerSquareFree(b.maxX, b.minY, boxes, k)) AddPoint(pts, b.maxX, b.minY);
        }
        for (const PointNode* p = sheet->points; p; p = p->next) AddPoint(pts, p->x, p->y);
    }
    gMarkX = gMarkY = 0;
    TurnedCopies turned;
    const int32_t secondOnEntry = e.useSecondQuantity;
    e.useSecondQuantity = 0;
    SaveRestoreState(0, e.runPartList);
    NestRegion* regions = nullptr;
    bool stopped = false;
    for (int round = 0; round < 2 && e.freeArea && !stopped; ++round) {
        if (round == 1) {
            bool mainLeft = false;
            for (const PartRef* r = e.runPartList; r; r = r->next) mainLeft |= r->partType->quantityLeft > 0;
            if (!secondOnEntry && mainLeft) break;
            e.useSecondQuantity = 1;
            SaveRestoreState(1, e.runPartList);
        }
        for (PartRef* r = parts; r && e.freeArea && !stopped; r = r->next) {
            // Sliding against the free area, the points follow it from the
            // sheet's far corner: once that corner is taken, what is left
            // goes to the area nesting (but not on a stock's inner
            // rectangle, whose leftover its stock nests).
            if (ss.slideAgainstLeftover && !FreeAreaReachesCorner(e.freeArea, W, L)) {
                if (!ss.irStockRectPass) NestIntoLeftover(nest);
                stopped = true;
                break;
            }
            PartType* pt = r->partType;
            std::vector<Point> setAside;  // points where no shape of the part type may stand
            // The repeat step: the last shape of this part type once more,
            // one box further along the fill, while its placements are kept.
            NestShape* lastShape = nullptr;
            int lastSlot = 0;
            NestBox lastBox;
            for (int guard = 0; guard < 100000 && e.freeArea && HasQuantity(pt); ++guard) {
                // Each copy is a complete placement: past the run's time the
                // copies laid so far are kept and the rest left unplaced.
                if (RunTimeSpent()) {
                    stopped = true;
                    break;
                }
                Candidate best;
                const std::vector<NestBox> boxes = PlacementBoxes(nest->items);
                if (lastShape && ShapeUsable(lastShape, lastSlot, pt)) {
                    const Point q = gFillDirection == 1 ? Point{lastBox.maxX, lastBox.minY}
                                                        : Point{lastBox.minX, lastBox.maxY};
                    Candidate c;
                    if (TryRepeatStep(lastShape, q, sheet, nest->items, &c) == 1) {
                        // Accepted in the near half of the used extent, or
                        // where it grows the extent by less than a tenth.
                        const NestBox& u = UsedExtent();
                        const double w = lastShape->box.width, h = lastShape->box.height;
                        const bool ok = gFillDirection == 2
                                            ? c.rank.px <= 0.5 * u.maxX || c.rank.py + h <= u.maxY + 0.9 * h
                                            : c.rank.py <= 0.5 * u.maxY || c.rank.px + w <= u.maxX + 0.9 * w;
                        if (ok) {
                            c.slot = lastSlot;
                            best = c;
                        }
                    }
                    lastShape = nullptr;  // a rejected step goes to the full search
                }
                const bool repeated = best.shape != nullptr;
                for (std::size_t n = 0; n < pts.size() && !repeated && !RunTimeSpent();) {
                    const Point p = pts[n];
                    if (p.x > W || p.y > L || PointBuried(p, boxes)) {
                        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(n));
                        continue;
                    }
                    ++n;
                    if (!PointInPolygonXY(e.freeArea, p.x, p.y)) continue;
                    bool enabled = false;
                    // The order list, stopping after the first entry that
                    // improved the best candidate.
                    for (int entry = 0; entry < 5; ++entry) {
                        const int g = pt->shapeOrder[2 * entry];
                        bool improved = false;
                        int32_t order = 2 * entry;
                        for (const auto& [shape, slot] : EntryShapes(pt, g, turned)) {
                            const int32_t i = order++;
                            if (!ShapeUsable(shape, slot, pt)) continue;
                            const double w = shape->box.width, h = shape->box.height;
                            if (ClassifyFillerPosition(p.x + w, p.y + h, w, h, W, L) == 0) continue;
                            if (BoxBlocked(p, w, h, boxes)) continue;
                            enabled = true;
                            Candidate tries[2];
                            const int n = TryShapeAtPoint(shape, p, sheet, nest->items, tries);
                            for (int t = 0; t < n; ++t) {
                                Candidate& c = tries[t];
                                const FillerBest& k = c.rank;
                                if (IsBetterFillerCandidate(k.a, k.b, k.cls, i, k.px, k.py, best.rank)) {
                                    c.rank.order = i;
                                    c.slot = slot;
                                    best = c;
                                    improved = true;
                                }
                            }
                        }
                        if (improved) break;
                    }
                    if (!enabled) {
                        setAside.push_back(p);
                        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(n - 1));
                        --n;
                    }
                }
                auto putBack = [&] {
                    for (const Point& q : setAside) AddPoint(pts, q.x, q.y);
                    setAside.clear();
                };
                if (!best.shape) {
                    putBack();
                    break;
                }
                SlideTheOtherWay(best, nest->items, sheet);
                PlacedItem* item = MakePlacedItem(best.shape);
                *item->placements = best.at;
                item->placements->next = nullptr;
                if (!best.shape->members || !best.shape->members->partType) ReportError(652, "PV1");
                ConsumeShapeParts(best.shape);
                // Every candidate stands in the free area where its slides
                // left it: it is cut out there.
                if (!CutAcceptedItem(sheet, item, &regions)) {
                    ReturnShapeParts(best.shape);
                    FreePlacedItemList(item);
                    // A repeat step that cannot be placed leaves the full
                    // point search to the next round.
                    if (repeated) continue;
                    putBack();
                    break;
                }
                turned.Placed(best.shape);
                if (!HasQuantity(pt)) putBack();
                NestBox b;
                GetPlacedShapeBox(&b, best.shape, item->placements);
                // A copy of the shape the filler placed last joins that
                // item; another shape starts an item of its own in front.
                PlacedItem* first = nest->items;
                if (first && first->shape == best.shape && first->strategy == 4) {
                    NestPlacement** tail = &first->placements;
                    while (*tail) tail = &(*tail)->next;
                    *tail = item->placements;
                    item->placements = nullptr;
                    ++first->copies;
                    FreePlacedItemList(item);
                } else {
                    item->strategy = 4;
                    item->next = nest->items;
                    nest->items = item;
                }
                // The two corners of the box where it was tried follow its
                // slides, along the fill's own direction first.
                {
                    const NestBox small = SmallestFillerShape(parts, b);
                    const double sx = best.from.x - b.minX, sy = best.from.y - b.minY;
                    Point corners[2] = {{best.from.x, best.from.y + b.height}, {best.from.x + b.width, best.from.y}};
                    // The slide that made the candidate first, then the other.
                    const bool xFirst = best.code == 2 || (best.code == 0 && gFillDirection == 2);
                    for (Point& c : corners) {
                        if (xFirst) {
                            FollowPointX(c.x, c.y, sx, small.width, small.height, boxes);
                            FollowPointY(c.x, c.y, sy, small.width, small.height, boxes);
                        } else {
                            FollowPointY(c.x, c.y, sy, small.width, small.height, boxes);
                            FollowPointX(c.x, c.y, sx, small.width, small.height, boxes);
                        }
                        AddPoint(pts, c.x, c.y);
                    }
                }
                // The used extent grows by the box; where it stuck out by
                // more than a tenth of its size, the overhang marks move to
                // its near side.
                NestBox& u = UsedExtent();
                if (b.maxX > u.maxX && b.maxX - u.maxX > 0.1 * b.width) gMarkX = b.minX;
                if (b.maxY > u.maxY && b.maxY - u.maxY > 0.1 * b.height) gMarkY = b.minY;
                SetBox(u.minX, u.minY, std::max(u.maxX, b.maxX), std::max(u.maxY, b.maxY), &u);
                NextCornerPoints(pts, b, PlacementBoxes(nest->items));
                lastShape = best.shape;
                lastSlot = best.slot;
                lastBox = b;
                if (regions) NestIntoRegions(&regions, nest);
            }
            for (const Point& q : setAside) AddPoint(pts, q.x, q.y);
        }
    }
    FreeRegionList(regions);
    // Pieces of the free area beyond the first are nested as regions.
    if (e.freeArea && e.freeArea->next) {
        NestPolygon* rest = e.freeArea->next;
        e.freeArea->next = nullptr;
        NestRegion* more = nullptr;
        for (NestPolygon* p = rest; p;) {
            NestPolygon* n = p->next;
            p->next = nullptr;
            if (IsSmallPolygon(p)) {
                FreePolygonList(p);
            } else {
                NestRegion* rg = NewRegion();
                rg->kind = 3;
                rg->polygons = p;
                rg->next = more;
                more = rg;
            }
            p = n;
        }
        if (more) NestIntoRegions(&more, nest);
    }
    e.useSecondQuantity = secondOnEntry;
    SaveRestoreState(secondOnEntry ? 1 : 0, e.runPartList);
}

}  // namespace tsl
