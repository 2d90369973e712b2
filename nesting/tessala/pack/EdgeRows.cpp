// Rows along the edges of an area (see EdgeRows.h).
#include "nesting/tessala/pack/EdgeRows.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/AreaBlocks.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/detail/AreaGeometry.h"

namespace tsl {
namespace {

using area_detail::ClockwiseCopy;
using area_detail::WithinRing;

// Fills an area with rows of copies laid along its edges. For each usable edge the container and
// the outlines already placed are turned so that the edge runs along x. Copies come in from the
// right, slide left until the container or another copy stops them, and the finished row sinks as
// far as it can. Each copy is held in the edge frame and in the sheet frame, and both have to move
// together. New items go to the front of the result's list and use up part quantities, first the
// main ones, in a second pass the extra ones too.
constexpr double kTenDegrees = 0.174532925199;

// The lists of the current edge own these outlines and free them when the edge is done.
struct Placed {
    NestPolygon* outline;  // in the current edge frame
};

// The outlines of a copy: the shape's own outline, or, where shapes carry
// none (grid mode, group packing), the spaced outlines of its members. The
// caller frees every polygon.
std::vector<NestPolygon*> CopyOutlinesAt(const NestShape* s, const NestPlacement* at) {
    std::vector<NestPolygon*> out;
    // One outline when the shape has its own, otherwise up to two from its members; an empty
    // result means that there is nothing to lay.
    if (s->outline) {
        out.push_back(PlacedShapeOutline(s, at));
        return out;
    }
    NestPolygon *o1 = nullptr, *o2 = nullptr;
    ShapeOutlinesAt(s, &o1, &o2, at);
    if (o1) out.push_back(o1);
    if (o2) out.push_back(o2);
    return out;
}

void FreeAll(std::vector<NestPolygon*>& v) {
    for (NestPolygon* p : v) FreePolygonList(p);
    v.clear();
}

NestBox BoxOfAll(const std::vector<NestPolygon*>& v) {
    // The box gets its first value from the first polygon, so the list must not be empty.
    NestBox box;
    for (std::size_t i = 0; i < v.size(); ++i) {
        NestBox b;
        GetPolygonBox(v[i], &b);
        if (i == 0) box = b;
        else UnionBox(&box, &b, &box);
    }
    return box;
}

bool Overlaps(NestPolygon* a, NestPolygon* b) {
    NestBox ab, bb;
    GetPolygonBox(a, &ab);
    GetPolygonBox(b, &bb);
    if (BoxesApart(&ab, &bb)) return false;
    NestSweep* s = NewSweep();
    LoadSweep(1, s, a, b);
    const int r = TestPolygonRelation(0, s, a, b);
    FreeSweep(s);
    // Only an overlap counts; copies that merely touch may lie side by side.
    return r == 1;
}

// How far o can move toward -x (axis 1) or -y (axis 2) before it meets one
// of the placed outlines; 1e300 when none lies in the way.
double FreeSlideOne(NestPolygon* o, const std::vector<Placed>& placed, int axis) {
    double best = 1e300;
    NestBox ob;
    GetPolygonBox(o, &ob);
    for (const Placed& p : placed) {
        NestBox pb;
        GetPolygonBox(p.outline, &pb);
        // Outlines that are not level with o, or that begin beyond its far side, cannot stop it;
        // the 0.0001 lets neighbours graze each other.
        if (axis == 1 && (pb.minY >= ob.maxY - 0.0001 || pb.maxY <= ob.minY + 0.0001 || pb.minX >= ob.maxX)) continue;
        if (axis == 2 && (pb.minX >= ob.maxX - 0.0001 || pb.maxX <= ob.minX + 0.0001 || pb.minY >= ob.maxY)) continue;
        double d = 0;
        const int found = axis == 1 ? ClearanceShiftX(p.outline, o, &d) : ClearanceShiftY(p.outline, o, &d);
        if (found) best = std::min(best, d);
    }
    return best;
}

double FreeSlide(const std::vector<NestPolygon*>& os, const std::vector<Placed>& placed, int axis) {
    // The outlines of a copy move as one, so the shortest free way among them holds for all.
    double best = 1e300;
    for (NestPolygon* o : os) best = std::min(best, FreeSlideOne(o, placed, axis));
    return best;
}

bool Clear(NestPolygon* o, const std::vector<Placed>& placed) {
    for (const Placed& p : placed)
        if (Overlaps(p.outline, o)) return false;
    return true;
}

// The largest candidate shift toward -x (-y) of o, at most limit, that
// leaves o inside k and clear of the placed outlines and the guards.
bool InsideShift(NestPolygon* k, std::vector<NestPolygon*>& os, const std::vector<Placed>& placed,
                 const std::vector<Placed>& guards, int axis, double limit, double* shift) {
    std::vector<double> cands;
    for (NestPolygon* o : os) {
        NestSweep* s = NewSweep();
        LoadSweep(axis == 1 ? 1 : 2, s, k, o);
        ResetSweep(s);
        ValueNode* list = TakeSweepCandidates();
        FreeSweep(s);
        // Shifts past the limit are cut down to it: a limit of 40 with the values 25 and 60 leads
        // to the trials 40, 25 and 0, in that order.
        for (ValueNode* c = list; c; c = c->next)
            if (c->value >= 0) cands.push_back(std::min(c->value, limit));
        FreeAngleList(list);
    }
    // A limit of 1e300 means that no outline is in the way; it is no shift to try, and k alone
    // bounds the slide.
    if (limit < 1e299) cands.push_back(limit);
    cands.push_back(0);
    std::sort(cands.begin(), cands.end(), std::greater<double>());
    cands.erase(std::unique(cands.begin(), cands.end()), cands.end());
    std::vector<NestPolygon*> base;
    for (NestPolygon* o : os) base.push_back(CopyPolygon(o));
    bool ok = false;
    for (double c : cands) {
        bool good = true;
        for (std::size_t i = 0; i < os.size(); ++i) {
            if (axis == 1) MovePolygonX(os[i], -c);
            else MovePolygonY(os[i], -c);
            if (good) good = WithinRing(k, os[i]) && Clear(os[i], placed) && Clear(os[i], guards);
            // Coordinates are copied back rather than shifted back, so each trial starts from
            // exactly the same position.
            CopyPolygonCoords(os[i], base[i]);
        }
        if (good) {
            *shift = c;
            ok = true;
            break;
        }
    }
    FreeAll(base);
    // The outlines are back at their starting place either way, so the caller has to apply the
    // shift; when no trial was good, *shift is untouched.
    return ok;
}

bool ShapeQualifies(const NestShape* s, const ValueNode* angles) {
    if (!s || !ShapeAllowsAngle(s, 0)) return false;
    if (!s->outline && !(s->members && (Engine().gridNesting || Engine().groupPacking))) return false;
    // An empty list of allowed angles means that the shape may turn freely; when the caller gives
    // no angles, only such shapes qualify.
    if (!angles) {
        ValueNode* allowed = ShapeAllowedAngles(s);
        const bool free = !allowed;
        FreeAngleList(allowed);
        return free;
    }
    return ShapeAnglesAllowed(s, angles) != 0;
}

bool ShapeHasPassQuantity(const NestShape* s, int pass) {
    // The quantity is judged through the part type of the shape's first member: pass 1 asks for
    // the main quantity, pass 2 for main and extra together.
    const PartType* pt = s->members ? s->members->partType : nullptr;
    if (!pt) return false;
    return pass == 1 ? ShapeHasQuantity(s, pt) != 0 : ShapeHasQuantityBoth(s, pt) != 0;
}

// The shapes rows try for a part type, with their grain slots: the shapes
// of its clusters first, then its own in search order, pairs of two part
// types left out.
std::vector<std::pair<NestShape*, int>> RowShapes(const PartType* pt) {
    std::vector<std::pair<NestShape*, int>> out;
    for (const NestCluster* c = pt->clusters; c; c = c->next)
        if (c->shape) out.push_back({c->shape, 10});
    for (int i = 0; i < 10; ++i) {
        const int kind = pt->shapeOrder[i];
        // Kinds from 6 on are the pairs of two part types, and an entry equal to the one before it
        // is a repeat: the order 2, 2, 5, 7 gives the kinds 2 and 5.
        if (kind >= 6 || (i > 0 && pt->shapeOrder[i] == pt->shapeOrder[i - 1])) continue;
        if (pt->shapesByKind[kind]) out.push_back({pt->shapesByKind[kind], kind});
    }
    return out;
}

// The box of a copy's outlines before it is turned: its own outline's, or
// its members' spaced box where the members' outlines stand for it.
NestBox RowBox(const NestShape* s) {
    if (!s->outline) return s->spacedBox;
    NestBox b;
    GetPolygonBox(s->outline, &b);
    return b;
}

// The members of a shape that cut in common take their alternate outlines
// while a copy is laid; the destructor puts the own ones back.
class CommonCutOutlines {
public:
    explicit CommonCutOutlines(const NestShape* s) {
        for (const PartEntry* m = s->members; m; m = m->next) {
            PartType* pt = m->partType;
            // Part types with active lead-ins keep their outlines. Only those swapped here are
            // remembered, so the destructor undoes nothing else.
            if (!pt || pt->commonCutFlag != 1 || pt->leadinsActive) continue;
            SwapToAltOutlines(pt);
            swapped_.push_back(pt);
        }
    }
    ~CommonCutOutlines() {
        for (PartType* pt : swapped_) SwapBackOutlines(pt);
    }
    // A copy would swap the same part types back a second time.
    CommonCutOutlines(const CommonCutOutlines&) = delete;
    CommonCutOutlines& operator=(const CommonCutOutlines&) = delete;

private:
    std::vector<PartType*> swapped_;
};

// The union of a copy's outlines (each taken over, turned counter-clockwise
// first); outlines that lie apart follow one another in the list.
NestPolygon* UnitedOutlines(std::vector<NestPolygon*>& os) {
    NestPolygon* united = nullptr;
    for (NestPolygon* o : os) {
        if (IsPolygonClockwise(o)) ReversePolygon(o);
        if (!united) {
            united = o;
            continue;
        }
        // Merging is tried only while there is one united polygon; once two stand side by side,
        // the rest just joins the list.
        if (!united->next) {
            NestPolygon* a = CopyPolygon(united);
            NestPolygon* b = CopyPolygon(o);
            int status = 0;
            NestPolygon* m = MergePolygons(&a, &b, 1, &status);
            // The merge counts only with status 2 and a counter-clockwise result. It worked on
            // copies, so otherwise the originals are still there to be listed one after the other.
            if (m && status == 2 && !IsPolygonClockwise(m)) {
                FreePolygonList(united);
                FreePolygonList(o);
                united = m;
                continue;
            }
            FreePolygonList(m);
        }
        AppendPolygon(&united, o);
    }
    os.clear();
    return united;
}

}  // namespace

void NestAlongEdges(const NestPolygon* aIn, const NestPolygon* bIn, const NestPolygon* kIn, const ValueNode* angles,
                    SheetNest* result, const NestPolygon* obstacles) {
    if (!aIn || !bIn || !kIn || !result || IsSmallPolygon(kIn)) return;
    EngineState& e = Engine();
    // Copies, because both rings have to be clockwise and the head of a is moved; a supplies the
    // edges, k the room the copies must stay inside.
    NestPolygon* a = ClockwiseCopy(aIn);
    NestPolygon* k = ClockwiseCopy(kIn);
    // Starting the ring here makes the longest edge the first one tried in each pass.
    if (PolyVertex* le = LongestEdge(a)) a->head = le;
    // Placed outlines in the sheet frame, with their items.
    struct Done {
        NestPolygon* outline;
    };
    // Holds the outlines of the copies laid so far, those already in result included; each edge
    // works on turned duplicates of them.
    std::vector<NestPolygon*> placedSheet;
    for (const PlacedItem* it = result->items; it; it = it->next)
        for (const NestPlacement* p = it->placements; p; p = p->next)
            if (it->shape)
                for (NestPolygon* o : CopyOutlinesAt(it->shape, p)) placedSheet.push_back(o);
    // The obstacles only judge where a copy comes to lie: a copy enters k
    // from beyond it, across whatever lies outside k, and must not stop there.
    std::vector<NestPolygon*> guardSheet;
    for (const NestPolygon* o = obstacles; o; o = o->next) {
        NestPolygon* c = CopyPolygon(o);
        c->next = nullptr;
        if (IsPolygonClockwise(c)) ReversePolygon(c);
        guardSheet.push_back(c);
    }
    PartRef* list = AreaPartList();
    for (int pass = 1; pass <= 2; ++pass) {
        double lastAngle = 0;
        bool used = false;
        PolyVertex* v = a->head;
        const int n = a->count;
        // After the n edges one more round takes the longest chord of the area in place of an
        // edge.
        for (int j = 1; j <= n + 1; ++j, v = v->next) {
            double theta = 0;
            double px = v->x, py = v->y;
            const PolyVertex* start = v;
            if (j <= n) {
                theta = SegmentAngle(v, v->next);
            } else {
                PolyVertex* c = LongestChordAngle(a, &theta);
                if (!c) break;
                px = c->x, py = c->y;
                start = c;
            }
            // Rows start only from the area's convex corners (on its
            // clockwise ring they turn against the counter-clockwise sense).
            if (!IsReflexVertex(start)) continue;
            // An edge within ten degrees of the last used one is skipped. The remainder folds full
            // turns away, so 359 degrees and 1 degree are 2 apart, not 358.
            if (used && std::fabs(std::remainder(theta - lastAngle, 2 * M_PI)) < kTenDegrees) continue;
            // The edge frame: k turned so that the edge runs along x.
            NestPolygon* kt = CopyPolygon(k);
            // The turn is about the edge's start point, which keeps its coordinates and serves
            // again for the way back into the sheet frame.
            RotatePolygonXY(kt, px, py, theta);
            NestBox kb;
            GetPolygonBox(kt, &kb);
            std::vector<Placed> placed, guards;
            for (NestPolygon* o : placedSheet) {
                NestPolygon* c = CopyPolygon(o);
                RotatePolygonXY(c, px, py, theta);
                placed.push_back({c});
            }
            for (NestPolygon* o : guardSheet) {
                NestPolygon* c = CopyPolygon(o);
                RotatePolygonXY(c, px, py, theta);
                guards.push_back({c});
            }
            bool any = false;
            // The top of all outlines in this frame after the previous shape; the huge negative
            // value means that none has been recorded yet.
            double recordedTop = -1e300;
            for (PartRef* r = list; r; r = r->next) {
                PartType* pt = r->partType;
                if ((pass == 1 ? pt->quantityLeft : pt->quantityLeft + pt->extraLeft) <= 0) continue;
                // With keepAngle a copy has angle 0 on the sheet and so lies at theta in the edge
                // frame; otherwise it lies straight along the edge and gets -theta on the sheet.
                // For an edge at 30 degrees that is 0 against 330 on the sheet.
                bool keepAngle = !(pt->outsideContour && pt->outsideContour->count >= 2 && pt->angleMode == 8);
                for (const auto& [s, slot] : RowShapes(pt)) {
                    if (!ShapeQualifies(s, angles) || !ShapeGrainAllows(s, slot)) continue;
                    const NestBox box3 = RowBox(s);
                    if (!BoxFitsEitherWay(&box3, &kb)) continue;
                    // Turned with the edge, the shape must still be allowed.
                    const double turn = keepAngle ? 0 : -theta;
                    if (!keepAngle && !ShapeAllowsAngle(s, turn)) continue;
                    double base = kb.minY;
                    bool lowered = false;
                    int rows = 0;
                    while (ShapeHasPassQuantity(s, pass) && rows < 10000) {
                        ++rows;
                        int inRow = 0;
                        double rowTop = base;
                        // Marks where this row begins in both lists, which is needed when the
                        // whole row is lowered.
                        const std::size_t rowPlaced = placed.size(), rowSheet = placedSheet.size();
                        while (ShapeHasPassQuantity(s, pass)) {
                            const CommonCutOutlines alt(s);
                            // A copy one width of k beyond k's right side, on the base.
                            NestPlacement at;
                            at.angle = keepAngle ? theta : 0;
                            std::vector<NestPolygon*> os = CopyOutlinesAt(s, &at);
                            if (os.empty()) break;
                            NestBox ob = BoxOfAll(os);
                            // For k from x 0 to 100 the copy's left side starts at x 200. The
                            // placement takes the same move as the outlines, so the two keep
                            // agreeing.
                            const double dx = 2 * kb.maxX - kb.minX - ob.minX, dy = base - ob.minY;
                            double area = 0;
                            for (NestPolygon* o : os) {
                                MovePolygon(o, dx, dy);
                                ComputePolygonArea(o);
                                area += o->area;
                            }
                            at.x += dx;
                            at.y += dy;
                            ob = BoxOfAll(os);
                            ComputePolygonArea(kt);
                            // A copy that would stand above k's top, or that has a larger area
                            // than k, cannot fit, and that ends the row.
                            if (ob.maxY > kb.maxY + 0.0001 || area >= kt->area + 0.0001) {
                                FreeAll(os);
                                break;
                            }
                            // The free way up to the other copies is the limit; within it
                            // InsideShift finds the farthest position that also respects k and the
                            // guards.
                            const double slide = FreeSlide(os, placed, 1);
                            double shift = 0;
                            if (!InsideShift(kt, os, placed, guards, 1, slide, &shift)) {
                                FreeAll(os);
                                break;
                            }
                            for (NestPolygon* o : os) MovePolygonX(o, -shift);
                            at.x -= shift;
                            // Back into the sheet frame.
                            const double c = std::cos(-theta), sn = std::sin(-theta);
                            // The low corner of the shape's box is turned about the edge's start
                            // point by -theta. With theta 90 degrees and both the start point and
                            // the box's own corner at the origin, (30, 10) becomes (10, -30).
                            const double qx = s->box.minX + at.x - px, qy = s->box.minY + at.y - py;
                            NestPlacement sheetAt;
                            sheetAt.x = px + qx * c - qy * sn - s->box.minX;
                            sheetAt.y = py + qx * sn + qy * c - s->box.minY;
                            sheetAt.angle = NormalizeAngle(at.angle - theta);
                            // An angle within 1e-9 of a full turn is stored as 0, so rounding does
                            // not make two values of one direction.
                            if (std::fabs(sheetAt.angle - kFullTurn) < 1e-9) sheetAt.angle = 0;
                            PlacedItem* item = MakePlacedItem(s);
                            *item->placements = sheetAt;
                            item->placements->next = nullptr;
                            item->strategy = 5;
                            std::vector<NestPolygon*> sheetOutlines = CopyOutlinesAt(s, &sheetAt);
                            // Each outline bars later copies; the item keeps their union.
                            for (NestPolygon* o : sheetOutlines) placedSheet.push_back(CopyPolygon(o));
                            item->outline = UnitedOutlines(sheetOutlines);
                            // Both loops ask for the quantity again before they go on, so the
                            // parts are taken off with each copy.
                            ConsumeShapeParts(s);
                            // As new items go to the front, the first inRow items of the list are
                            // this row; lowering the row relies on that.
                            item->next = result->items;
                            result->items = item;
                            ob = BoxOfAll(os);
                            rowTop = std::max(rowTop, ob.maxY);
                            // The outlines pass to placed, so they block the next copy and must
                            // not be freed here.
                            for (NestPolygon* o : os) placed.push_back({o});
                            ++inRow;
                            any = true;
                        }
                        if (inRow) {
                            // The finished row goes down as far as k and the
                            // copies placed before it let it.
                            std::vector<NestPolygon*> row;
                            std::vector<Placed> before(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(rowPlaced));
                            for (std::size_t i = rowPlaced; i < placed.size(); ++i) row.push_back(placed[i].outline);
                            const NestBox rb = BoxOfAll(row);
                            // The row sinks at most to k's lowest point, and less when an earlier
                            // copy lies below it.
                            const double limit = std::min(FreeSlide(row, before, 2), rb.minY - kb.minY);
                            double drop = 0;
                            if (limit > 0.0001 && InsideShift(kt, row, before, guards, 2, limit, &drop) && drop > 0.0001) {
                                // The outlines in the edge frame, the items with their outlines,
                                // and the sheet-frame outlines all take the same move, or later
                                // copies would be tested against wrong positions. At theta 90
                                // degrees a drop of 5 is (-5, 0) on the sheet.
                                for (NestPolygon* o : row) MovePolygonY(o, -drop);
                                // The same move in the sheet frame.
                                const double mx = -drop * std::sin(theta), my = -drop * std::cos(theta);
                                PlacedItem* it = result->items;
                                for (int k2 = 0; k2 < inRow && it; ++k2, it = it->next) {
                                    for (NestPlacement* q = it->placements; q; q = q->next) {
                                        q->x += mx;
                                        q->y += my;
                                    }
                                    if (it->outline) MovePolygon(it->outline, mx, my);
                                }
                                for (std::size_t i = rowSheet; i < placedSheet.size(); ++i) MovePolygon(placedSheet[i], mx, my);
                                rowTop -= drop;
                            }
                        }
                        // A filled row passes its top on as the next base; an empty one steps up
                        // by the shape's height.
                        const double next = inRow ? rowTop : base + box3.height;
                        // A next row that would begin below the recorded top and end above it
                        // starts on that top instead: top 50, next 40 and height 20 give base 50.
                        // This happens at most once per shape.
                        if (!lowered && recordedTop > -1e299 && next + box3.height > recordedTop && next < recordedTop) {
                            base = recordedTop;
                            lowered = true;
                        } else {
                            base = next;
                        }
                        if (base + box3.height > kb.maxY + 0.0001) break;
                        if (!inRow && base > kb.maxY) break;
                    }
                    NestBox tb;
                    bool have = false;
                    for (const Placed& p : placed) {
                        NestBox b;
                        GetPolygonBox(p.outline, &b);
                        if (!have) tb = b, have = true;
                        else UnionBox(&tb, &b, &tb);
                    }
                    // The next shape is measured against the top of all outlines, those of items
                    // laid before this edge included.
                    if (have) recordedTop = tb.maxY;
                    if (keepAngle == false && s->members && s->members->next &&
                        s->members->next->partType->angleMode != 8)
                        keepAngle = true;
                }
            }
            for (Placed& p : placed) FreePolygonList(p.outline);
            for (Placed& p : guards) FreePolygonList(p.outline);
            FreePolygonList(kt);
            // The longest edge, once tried, counts as used even when nothing fitted, so the nearly
            // parallel edges right after it are skipped too.
            if (any || j == 1) {
                used = true;
                lastAngle = theta;
            }
        }
    }
    for (NestPolygon* o : placedSheet) FreePolygonList(o);
    for (NestPolygon* o : guardSheet) FreePolygonList(o);
    FreePolygonList(a);
    FreePolygonList(k);
    (void)e;
}

}  // namespace tsl
