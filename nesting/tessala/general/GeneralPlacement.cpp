// The general placement on the engine's records (see GeneralPlacement.h).
#include "nesting/tessala/general/GeneralPlacement.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/general/GeneralRoads.h"
#include "nesting/tessala/general/detail/BottomLeft.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/BoxFreeArea.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/SheetRemainder.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

using general::Orientation;
using general::Poly;
using general::Problem;

constexpr double kPi = 3.14159265358979323846;

struct RemnantModule {
    PlaceBudget budget;
    int64_t trialRecords = 0;
    double lastSheetSeconds = 0;
    int road = 0;              // 1 or 2 while the two roads of a sheet share its time
    double sheetSeconds = -1;  // the sheet's time, once set
    bool roadASearched = false;  // road A ran its own placement search
    int longPartsFirst = 0;    // set while the long-part pass places
};

RemnantModule& Module() {
    static RemnantModule m;
    return m;
}

// The fill of what the searches did not lay (fillers, left-over areas) may
// run a little past the limit the searches take whole: a twentieth of it, an
// eighth of a second at least. A share taken from the searches instead
// costs density where the fill has nothing left to do.
double FillGrace(double limit) { return std::max(0.125, 0.05 * limit); }
// The clock time at which the run's time and the grace of its fill are
// spent (it may have passed).
double RunGraceEnd() {
    const PlaceBudget& b = Module().budget;
    const double start = b.runBegan > 0 ? b.runBegan : b.runStart > 0 ? b.runStart : general::Now();
    const double limit = Geo().control.placeTimeLimit;
    return start + limit + FillGrace(limit);
}

// Road A's share of a sheet's time (road B, which usually wins, the rest).
constexpr double kRoadAShare = 0.15;

// Seconds from now until the run's time limit is used, counted
// from the start of the run (negative past it).
double RunSecondsLeft() {
    const PlaceBudget& b = Module().budget;
    const double start = b.runBegan > 0 ? b.runBegan : b.runStart > 0 ? b.runStart : general::Now();
    return start + Geo().control.placeTimeLimit - general::Now();
}

Poly FromPolygon(const NestPolygon* p, bool swap) {
    Poly out;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) out.v.push_back({swap ? v->y : v->x, swap ? v->x : v->y});
    general::Normalise(out);
    return out;
}

double NormaliseAngle(double a) {
    a = std::fmod(a, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    if (a > 2 * kPi - 1e-9) a = 0;
    return a;
}

void AddAngle(std::vector<double>& list, double a) {
    a = NormaliseAngle(a);
    for (double b : list) {
        const double d = std::fabs(a - b);
        if (d < 1e-6 || std::fabs(d - 2 * kPi) < 1e-6) return;
    }
    list.push_back(a);
}

// The angles a part type may take: its list, or for a part free to turn
// every angle that lays one of its longer edges along an axis and 24 even
// steps.
std::vector<double> AnglesOf(const PartType* pt) {
    std::vector<double> out;
    if (pt->angleMode == 8 && !pt->grainLocked) {
        struct Edge {
            double length, angle;
        };
        std::vector<Edge> edges;
        const PolyVertex* v = pt->outline->head;
        for (int32_t i = 0; i < pt->outline->count; ++i, v = v->next) {
            const double dx = v->next->x - v->x, dy = v->next->y - v->y;
            edges.push_back({std::hypot(dx, dy), -std::atan2(dy, dx)});
        }
        std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.length > b.length; });
        if (edges.size() > 6) edges.resize(6);
        for (int k = 0; k < 24; ++k) AddAngle(out, k * 2 * kPi / 24);
        for (const Edge& e : edges)
            for (int q = 0; q < 4; ++q) AddAngle(out, e.angle + q * kPi / 2);
        return out;
    }
    // A grain-locked part lies with its grain along the x axis at the
    // angles of its list; on a stock whose grain runs along y it takes them
    // a quarter turn on.
    const double turn = pt->grainLocked ? GrainLockTurn() : 0;
    for (const ValueNode* a = pt->angles; a; a = a->next) AddAngle(out, a->value + turn);
    if (out.empty()) out.push_back(turn);
    return out;
}

int32_t CopiesAvailable(const PartType* pt) {
    int32_t n = pt->quantityLeft;
    if (Engine().useSecondQuantity) n += pt->extraLeft;
    n -= PartQtyInClusters(pt);
    return std::max(0, n);
}

// The outline of every placement of every member of the items: what a new
// part must keep clear of.
void AddItemOutlines(const PlacedItem* items, bool swap, std::vector<Poly>& out) {
    for (const PlacedItem* it = items; it; it = it->next) {
        const NestShape* s = it->shape;
        if (!s) continue;
        for (const NestPlacement* ip = it->placements; ip; ip = ip->next)
            for (const PartEntry* m = s->members; m; m = m->next) {
                if (!m->partType || !m->partType->outline) continue;
                for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                    NestPolygon* c = PlaceMemberInItem(m->partType, m->partType->outline, mp, s, ip);
                    if (c && c->count >= 3) out.push_back(FromPolygon(c, swap));
                    FreePolygonList(c);
                }
            }
    }
}

void AddClampStrips(const StockSheet*, bool swap, std::vector<Poly>& out) {
    const SheetNestingState& st = SheetState();
    if (!st.haveClampStrip) return;
    const ClampStrip& c = st.clampStrip;
    for (const PointNode* p = c.points; p; p = p->next) {
        const double x0 = p->x, y0 = p->y, x1 = p->x + c.width, y1 = p->y + c.depth;
        Poly r;
        r.v = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        if (swap)
            for (general::Pt& q : r.v) std::swap(q.x, q.y);
        general::Normalise(r);
        out.push_back(std::move(r));
    }
}

// A copy of the type's pair shape turned by `angle` about its box corner:
// the members' placements and the joint outline turn together. None when a
// member would lie at an angle its part does not allow, or is mirrored.
NestShape* TurnedPair(const NestShape* pair, double angle) {
    if (!pair || !pair->outline || pair->outline->count < 3 || !pair->members) return nullptr;
    for (const PartEntry* e = pair->members; e; e = e->next) {
        if (!e->partType || !e->partType->outline) return nullptr;
        for (const NestPlacement* p = e->placements; p; p = p->next)
            if (p->mirrored || !PartAllowsAngle(e->partType, NormaliseAngle(p->angle + angle))) return nullptr;
    }
    NestShape* t = DupNestShape(pair);
    const double cx = pair->box.minX, cy = pair->box.minY;
    const double c = std::cos(angle), sn = std::sin(angle);
    for (PartEntry* e = t->members; e; e = e->next) {
        // A member placement moves the outline's first corner by (x, y).
        const PolyVertex* v0 = e->partType->outline->head;
        for (NestPlacement* p = e->placements; p; p = p->next) {
            const double px = v0->x + p->x - cx, py = v0->y + p->y - cy;
            p->x = cx + px * c - py * sn - v0->x;
            p->y = cy + px * sn + py * c - v0->y;
            p->angle = NormaliseAngle(p->angle + angle);
        }
    }
    RotatePolygonXY(t->outline, cx, cy, angle);
    FreeHoleList(t->holes);
    t->holes = nullptr;
    UpdateShapeBox(t);
    return t;
}

struct Prepared {
    Problem problem;
    std::vector<PartType*> types;
    std::vector<NestShape*> shapes;  // one per orientation
    bool swap = false;
    // A nest in a part's hole turns with the host: set, with the host's
    // angles (none: any angle), when the parts' angles must allow that.
    bool turnsWithHost = false;
    const ValueNode* hostAngles = nullptr;
};

// Whether a part laid at `angle` in a host's hole keeps to its own angles on
// every copy of the host.
bool AngleSurvivesHostTurns(const PartType* pt, double angle, bool mirrored, const Prepared& pr) {
    if (!pr.turnsWithHost) return true;
    if (!pr.hostAngles) return pt->angleMode == 8;
    for (const ValueNode* a = pr.hostAngles; a; a = a->next) {
        const double turned = NormaliseAngle(angle + a->value);
        if (!(mirrored ? PartAllowsMirroredAngle(pt, turned) : PartAllowsAngle(pt, turned))) return false;
    }
    return true;
}

// The part types of the list with copies left, their orientations as engine
// shapes and as plain polygons in the placer's frame.
void PrepareParts(PartRef* parts, bool swap, double area, Prepared& pr) {
    // Grid-mode parts keep their plain outline; they are laid by the spaced one.
    const bool grid = Engine().gridNesting != 0;
    for (PartRef* r = parts; r; r = r->next) {
        PartType* pt = r->partType;
        if (!pt || !pt->outline || pt->outline->count < 3) continue;
        const NestPolygon* laid = grid && pt->spacedOutline ? pt->spacedOutline : pt->outline;
        if (std::find(pr.types.begin(), pr.types.end(), pt) != pr.types.end()) continue;
        int32_t copies = CopiesAvailable(pt);
        if (copies <= 0) continue;
        ComputePolygonArea(pt->outline);
        const double a = pt->outline->area;
        if (a <= 0) continue;
        copies = static_cast<int32_t>(std::min<double>(copies, std::floor(area / a) + 1));
        general::TypeInfo ti;
        ti.area = a;
        ti.priority = pt->priority;
        ti.count = copies;
        const int type = static_cast<int>(pr.types.size());
        for (int mirrored = 0; mirrored <= (pt->mirrorAllowed ? 1 : 0); ++mirrored)
            for (double listed : AnglesOf(pt)) {
                const double angle = mirrored && pt->angleMode != 8 ? NormaliseAngle(MirroredAngleOf(pt, listed)) : listed;
                if (!AngleSurvivesHostTurns(pt, angle, mirrored != 0, pr)) continue;
                NestShape* s = mirrored ? MakeMirroredShape(pt) : MakeItemShape(pt);
                NestPlacement* mp = s->members->placements;
                mp->angle = angle;
                mp->mirrored = mirrored;
                FreePolygonList(s->outline);
                s->outline = PlacedMemberOutline(pt, laid, mp);
                if (!s->outline) continue;
                UpdateShapeBox(s);
                Orientation o;
                o.type = type;
                o.angle = angle;
                o.mirrored = mirrored;
                o.poly = FromPolygon(s->outline, swap);
                if (o.poly.v.size() < 3) continue;
                ti.orientations.push_back(static_cast<int>(pr.problem.orientations.size()));
                pr.problem.orientations.push_back(std::move(o));
                pr.shapes.push_back(s);
            }
        if (ti.orientations.empty()) continue;
        // The type's pairs (two copies fitted together by the pair search)
        // are candidates too, at every angle both copies allow.
        if (copies >= 2 && !grid && !pt->grainLocked)
            for (NestShape* pair : {pt->pairShapes[2][0], pt->pairShapes[2][1]}) {
                if (!pair || pair->kind != 2) continue;
                for (double angle : AnglesOf(pt)) {
                    if (!AngleSurvivesHostTurns(pt, angle, false, pr)) continue;
                    NestShape* s = TurnedPair(pair, angle);
                    if (!s) continue;
                    Orientation o;
                    o.type = type;
                    o.angle = angle;
                    o.copies = 2;
                    o.poly = FromPolygon(s->outline, swap);
                    if (o.poly.v.size() < 3) {
                        FreeNestShape(s);
                        continue;
                    }
                    ti.pairs.push_back(static_cast<int>(pr.problem.orientations.size()));
                    pr.problem.orientations.push_back(std::move(o));
                    pr.shapes.push_back(s);
                }
            }
        pr.types.push_back(pt);
        pr.problem.types.push_back(std::move(ti));
    }
}

// The seconds of `left` a sheet of `sheetArea` gets: its share of the area
// still to nest.
double SheetSeconds(double sheetArea, double left) {
    const RemnantModule& m = Module();
    double toNest = 0;
    for (const PartRef* r = Engine().runPartList; r; r = r->next) {
        const PartType* pt = r->partType;
        if (pt && pt->outline) toNest += std::fabs(pt->outline->area) * CopiesAvailable(pt);
    }
    // The area left fills as many sheets as it takes at the fill the
    // sheets so far reached, not as many as its area alone: sheets that
    // come out part full would otherwise leave the last ones no time.
    const double full = m.budget.sheetArea > 0 ? std::clamp(m.budget.laidArea / m.budget.sheetArea, 0.05, 1.0) : 1.0;
    const double share = toNest > 0 ? std::min(1.0, sheetArea * full / toNest) : 1;
    return std::max(0.0, left) * share;
}

general::SearchLimits LimitsForSheet(double sheetArea) {
    const SystemControl& c = Geo().control;
    RemnantModule& m = Module();
    general::SearchLimits lim;
    lim.trials = c.placeTrialLimit;
    lim.seed = static_cast<uint64_t>(static_cast<int64_t>(c.placeSeed)) * 1000003ull +
               static_cast<uint64_t>(m.budget.sheets);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    lim.threads = c.placeThreads > 0 ? c.placeThreads : static_cast<int32_t>(cores);
    if (c.placeTimeLimit > 0) {
        // The run's time is shared among its sheets by the area still to
        // nest: this sheet gets its share of what is left.
        if (m.budget.runStart <= 0) m.budget.runStart = general::Now();
        // Counted on the run's clock, whatever the work between the searches
        // took.
        const double left = RunSecondsLeft();
        lim.seconds = SheetSeconds(sheetArea, left);
        if (m.road > 0) {
            // Road A places the main list alone, road B everything: B, which
            // usually wins, gets the larger share.
            // When road A had nothing for the placer (only fillers on the
            // sheet), B gets the whole of the sheet's time.
            if (m.sheetSeconds < 0) m.sheetSeconds = lim.seconds;
            if (m.road == 1 && !m.longPartsFirst) m.roadASearched = true;
            lim.seconds = m.sheetSeconds * (m.road == 1 ? kRoadAShare : m.roadASearched ? 1 - kRoadAShare : 1.0);
        }
        // The long parts placed ahead of the rest get a tenth.
        if (m.longPartsFirst) lim.seconds *= 0.1;
        // The sheet's time was set when its first search began: what came
        // since (the long parts, road A) may leave less of the run.
        lim.seconds = std::min(lim.seconds, std::max(0.0, left));
        // Nothing left of the budget: the base trial alone.
        if (lim.seconds <= 0.001) lim.seconds = 0, lim.trials = std::max<int32_t>(lim.trials, 1);
        // A search by trials still ends with the run's time, and even its
        // base trial with the grace beyond it.
        lim.finishBy = general::Now() + std::max(0.0, RunSecondsLeft());
        lim.baseBy = RunGraceEnd();
        // The run's first search lays copies however late it begins (its
        // outlines may take the whole limit to make): a run ends with a
        // layout, not with none as though no part fitted.
        if (m.budget.sheets == 0) lim.baseBy = std::max(lim.baseBy, general::Now() + FillGrace(c.placeTimeLimit));
    }
    return lim;
}

// Books the trial: one item per placed copy, the parts taken from the
// quantities; then the free area is rebuilt from the boxes of everything on
// the sheet (the part of it that reaches the far corner). Cutting each
// outline from the free area in turn leaves slivers as thin as the
// clearance the placer keeps between parts, which the cut cannot always
// simplify.
void BookTrial(StockSheet* sheet, const Prepared& pr, const general::Trial& t, SheetNest* nest) {
    EngineState& e = Engine();
    bool booked = false;
    for (const general::Placed& q : t.placed) {
        const Orientation& o = pr.problem.orientations[q.orientation];
        NestShape* s = pr.shapes[q.orientation];
        PartType* pt = pr.types[o.type];
        if (CopiesAvailable(pt) < o.copies) continue;
        PlacedItem* item = MakePlacedItem(s);
        // The shape lies as turned; its item placement is a translation.
        item->placements->x = pr.swap ? q.y : q.x;
        item->placements->y = pr.swap ? q.x : q.y;
        item->itemNo = PlaceRun().nextItemNumber++;
        item->copies = 1;
        item->strategy = 6;
        ConsumeShapeParts(s);
        AppendPlacedItem(&nest->items, item);
        booked = true;
    }
    if (!booked || !sheet || !e.freeArea) return;
    NestBox whole;
    SetBox(0, 0, sheet->usableX, sheet->usableY, &whole);
    BoxNode* boxes = nullptr;
    for (const PlacedItem* it = nest->items; it; it = it->next) {
        BoxNode* b = NewBoxNode();
        GetPlacedItemBox(it, &b->box);
        b->next = boxes;
        boxes = b;
    }
    NestPolygon* pieces = BoxFreeAreaWithoutIslands(&whole, boxes, pr.swap ? 2 : 1);
    FreeBoxList(boxes);
    FreePolygonList(e.freeArea);
    e.freeArea = nullptr;
    TakeFreeAreaPiece(sheet, &pieces);
    FreePolygonList(pieces);
}

// The part of the polygon's box, grown by m, that lies outside the polygon,
// as trapezoids between the polygon's corner columns: convex obstacles, so
// the placer's column bands stay exact.
void AddOutsideOf(const Poly& area, double m, std::vector<Poly>& out) {
    std::vector<double> xs = {-m, area.maxX + m};
    for (const general::Pt& p : area.v) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end(), [](double a, double b) { return b - a < 1e-9; }), xs.end());
    const std::size_t n = area.v.size();
    const double bottom = -m, top = area.maxY + m;
    for (std::size_t s = 0; s + 1 < xs.size(); ++s) {
        const double a = xs[s], b = xs[s + 1], mid = (a + b) / 2;
        // The polygon's edges across this column, by height at its middle.
        struct Cut {
            double at;
            std::size_t edge;
        };
        std::vector<Cut> cuts;
        for (std::size_t i = 0; i < n; ++i) {
            const general::Pt& p = area.v[i];
            const general::Pt& q = area.v[(i + 1) % n];
            if ((p.x < mid) == (q.x < mid)) continue;
            cuts.push_back({p.y + (q.y - p.y) * (mid - p.x) / (q.x - p.x), i});
        }
        std::sort(cuts.begin(), cuts.end(), [](const Cut& u, const Cut& v) { return u.at < v.at; });
        auto yAt = [&](std::size_t e, double x) {
            const general::Pt& p = area.v[e];
            const general::Pt& q = area.v[(e + 1) % n];
            return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
        };
        // Outside runs: below the first cut, between pairs, above the last.
        for (std::size_t k = 0; k <= cuts.size(); k += 2) {
            const bool hasLo = k > 0, hasHi = k < cuts.size();
            const double la = hasLo ? yAt(cuts[k - 1].edge, a) : bottom, lb = hasLo ? yAt(cuts[k - 1].edge, b) : bottom;
            const double ha = hasHi ? yAt(cuts[k].edge, a) : top, hb = hasHi ? yAt(cuts[k].edge, b) : top;
            if (ha - la <= 1e-9 && hb - lb <= 1e-9) continue;
            Poly t;
            t.v = {{a, la}, {b, lb}, {b, hb}, {a, ha}};
            general::Normalise(t);
            if (t.v.size() >= 3) out.push_back(std::move(t));
        }
    }
}

// Part-in-part: the holes of the parts just placed that the hole nesting
// ahead of the sheets left empty (no nest of their own) and that pass the
// hole rules take the smaller parts of the run, laid where the holes lie.
void FillEmptyHolesOfPlaced(PlacedItem* placed, SheetNest* nest) {
    const NestParameters& p = Engine().params;
    if (!p.partInPart) return;
    SheetNest* inHoles = NewSheetNest();
    for (PlacedItem* it = placed; it; it = it->next) {
        const NestShape* s = it->shape;
        if (!s || !s->members) continue;
        for (const PartEntry* m = s->members; m; m = m->next)
            for (NestHole* h = m->partType ? m->partType->holes : nullptr; h; h = h->next) {
                if (h->nests || !h->outline || h->outline->count < 3) continue;
                NestBox hb;
                GetPolygonBox(h->outline, &hb);
                if (std::max(hb.width, hb.height) < p.minHoleSize - 0.0001) continue;
                for (const NestPlacement* mp = m->placements; mp; mp = mp->next)
                    for (const NestPlacement* ip = it->placements; ip; ip = ip->next) {
                        NestPolygon* q = PlaceMemberInItem(m->partType, h->outline, mp, s, ip);
                        SheetNest* made = PlaceListInPolygon(Engine().runPartList, q);
                        FreePolygonList(q);
                        if (!made) continue;
                        for (PlacedItem* hi = made->items; hi; hi = hi->next) {
                            hi->owner = it->itemNo;
                            hi->inHole = 1;
                        }
                        MergeSheetNestInto(inHoles, made);
                    }
            }
    }
    PlacedItem* items = inHoles->items;
    inHoles->items = nullptr;
    FreeSheetNestList(inHoles);
    if (items) AppendPlacedItem(&nest->items, items);
}

}  // namespace

PlaceBudget& PlaceBudgetState() { return Module().budget; }

void MarkRunBegan() { Module().budget.runBegan = general::Now(); }

bool RunTimeSpent() {
    const double limit = Geo().control.placeTimeLimit;
    const PlaceBudget& b = Module().budget;
    const double start = b.runBegan > 0 ? b.runBegan : b.runStart;
    if (!(limit > 0 && start > 0)) return false;
    const double now = general::Now();
    return now > RunGraceEnd() || (b.fillUntil > 0 && now > b.fillUntil);
}

bool RunLimitPassed() {
    const double limit = Geo().control.placeTimeLimit;
    const PlaceBudget& b = Module().budget;
    const double start = b.runBegan > 0 ? b.runBegan : b.runStart;
    return limit > 0 && start > 0 && general::Now() > start + limit;
}

void BoundRoadFill(StockSheet* sheet, bool on) {
    RemnantModule& m = Module();
    m.budget.fillUntil = 0;
    if (!on || !sheet || Geo().control.placeTimeLimit <= 0) return;
    if (m.budget.runStart <= 0) m.budget.runStart = general::Now();
    const double seconds =
        m.sheetSeconds >= 0 ? m.sheetSeconds : SheetSeconds(sheet->usableX * sheet->usableY, RunSecondsLeft());
    m.budget.fillUntil = general::Now() + kRoadAShare * seconds;
}

void ResetRemnantModule() {
    Module().budget = PlaceBudget{};
    Module().road = 0;
    Module().sheetSeconds = -1;
    Module().roadASearched = false;
    Module().longPartsFirst = 0;
}
void ResetRemnantCounters() { Module().trialRecords = 0; }
void ResetRemnantWork() { Module().lastSheetSeconds = 0; }
void ResetRemnantValues() {}

int GeneralPlacementBuilt() { return 1; }

void MarkLongPartPass(int on) { Module().longPartsFirst = on; }

void SplitSheetSearchTime(int road) {
    Module().road = road;
    if (road != 2) Module().sheetSeconds = -1, Module().roadASearched = false;
}

void FillSheetWithPartList(PartRef* parts, StockSheet* sheet, SheetNest* nest) {
    if (!parts || !sheet || !nest) return;
    const bool swap = SheetNestDirection(sheet) == 2;
    Prepared pr;
    pr.swap = swap;
    const double w = sheet->usableX, l = sheet->usableY;
    pr.problem.width = swap ? l : w;
    pr.problem.length = swap ? w : l;
    PrepareParts(parts, swap, w * l, pr);
    if (pr.problem.types.empty()) return;
    AddItemOutlines(nest->items, swap, pr.problem.obstacles);
    AddClampStrips(sheet, swap, pr.problem.obstacles);
    for (const NestPolygon* k = SheetState().keepOut; k; k = k->next)
        if (k->count >= 3) pr.problem.obstacles.push_back(FromPolygon(k, swap));
    // Copies may be moved apart in a shorter strip where the outlines alone
    // decide the layout: not where holes of the parts take other parts, nor
    // in grid mode, whose blocks follow rules of their own.
    pr.problem.separate = Engine().gridNesting == 0 &&
                          std::none_of(pr.types.begin(), pr.types.end(), [](const PartType* t) { return t->holes != nullptr; });

    RemnantModule& m = Module();
    const general::SearchLimits lim = LimitsForSheet(w * l);
    const double began = general::Now();
    ProgressSink* sink = Engine().progressWindow;
    const general::SearchOutcome out = general::Search(pr.problem, lim, [sink]() {
        return StopRequested() || (sink && sink->StopArrived());
    });
    m.budget.spent += general::Now() - began;
    m.budget.trials += out.trials;
    ++m.budget.sheets;
    // Road A's layout is laid again by road B; the long parts only open a sheet.
    if (m.road != 1 && !m.longPartsFirst) {
        for (const general::Placed& q : out.best.placed) {
            const general::Orientation& o = pr.problem.orientations[q.orientation];
            const PartType* pt = pr.types[o.type];
            if (pt && pt->outline) m.budget.laidArea += std::fabs(pt->outline->area) * o.copies;
        }
        m.budget.sheetArea += w * l;
    }
    m.trialRecords += out.trials;
    // A stop during the trials ends the run here, on the engine's thread.
    if (out.stopped) PumpMessages();
    if (out.stopped) throw EngineAbort{0};

    PlacedItem* before = nest->items;
    while (before && before->next) before = before->next;
    BookTrial(sheet, pr, out.best, nest);
    FillEmptyHolesOfPlaced(before ? before->next : nest->items, nest);
    ExtendUsedExtent(nest->items);
    StoreUsedExtent(nest);
    if (PointNode* fs = SheetState().fillStart) {
        const NestBox& u = UsedExtent();
        if (swap) fs->x = u.maxX, fs->y = 0;
        else fs->x = 0, fs->y = u.maxY;
    }
    // The band beyond the placed parts goes to the remainder blocks and the
    // free-area nesting; not in the long-part pass, which only opens a sheet.
    if (!m.longPartsFirst && Engine().freeArea) FillSheetRemainder(parts, sheet, nest);
}

namespace {

SheetNest* PlaceListInPolygonTurned(PartRef* parts, const NestPolygon* polygon, bool turnsWithHost,
                                    const ValueNode* hostAngles) {
    if (!parts || !polygon || polygon->count < 3) return nullptr;
    Poly area = FromPolygon(polygon, false);
    if (area.v.size() < 3 || area.area <= 0) return nullptr;
    // The placer's sheet is the polygon's box moved to the origin; what of
    // the box lies outside the polygon is one obstacle: a ring round a
    // slightly larger box joined by a bridge to the polygon run backwards.
    const double ox = area.minX, oy = area.minY;
    area = general::Translated(area, -ox, -oy);
    Prepared pr;
    pr.problem.width = area.maxX;
    pr.problem.length = area.maxY;
    pr.turnsWithHost = turnsWithHost;
    pr.hostAngles = hostAngles;
    PrepareParts(parts, false, area.area, pr);
    if (pr.problem.types.empty()) return nullptr;
    AddOutsideOf(area, 1 + 0.01 * std::max(area.maxX, area.maxY), pr.problem.obstacles);
    general::SearchLimits lim;
    lim.trials = std::max<int32_t>(1, std::min<int32_t>(Geo().control.placeTrialLimit, 64));
    lim.threads = 1;
    // Within the run's time, when it has a limit.
    const RemnantModule& m = Module();
    if (Geo().control.placeTimeLimit > 0 && m.budget.runStart > 0) {
        lim.finishBy = general::Now() + std::max(0.0, RunSecondsLeft());
        lim.baseBy = RunGraceEnd();
    }
    lim.seed = static_cast<uint64_t>(static_cast<int64_t>(Geo().control.placeSeed));
    const general::SearchOutcome out = general::Search(pr.problem, lim, {});
    if (out.best.placed.empty()) return nullptr;
    SheetNest* nest = NewSheetNest();
    general::Trial moved = out.best;
    for (general::Placed& q : moved.placed) q.x += ox, q.y += oy;
    BookTrial(nullptr, pr, moved, nest);
    if (!nest->items) {
        FreeSheetNestList(nest);
        return nullptr;
    }
    return nest;
}

}  // namespace

SheetNest* PlaceListInPolygon(PartRef* parts, const NestPolygon* polygon) {
    return PlaceListInPolygonTurned(parts, polygon, false, nullptr);
}

SheetNest* NestIntoGridHole(PartRef* parts, NestHole* hole, const ValueNode* hostAngles) {
    if (!hole || !hole->cutOutline) return nullptr;
    // The parts are laid on their spaced outlines, so the hole is taken less
    // half the spacing as well.
    return PlaceListInPolygonTurned(parts, hole->spacedOutline ? hole->spacedOutline : hole->cutOutline, true,
                                    hostAngles);
}

}  // namespace tsl
