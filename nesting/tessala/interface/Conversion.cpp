// The input conversion (see Conversion.h).
#include "nesting/tessala/interface/Conversion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/Results.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/interface/Outlines.h"

namespace tsl {
namespace {

constexpr double kPi = 3.141592653589793;

// Compares with a tolerance, not by equality. The kNoGrain sentinel itself survives preparation in
// the parts, where ConvertParts tests it again.
bool NoGrain(double g) { return std::fabs(g - kNoGrain) < 0.0001; }

// Step 5 of the preparation for one grain direction: -999 becomes 0
// without grain; any other is reduced and, off a quarter turn, warned and 0.
void CheckGrain(double& g) {
    EngineState& e = Engine();
    if (NoGrain(g)) {
        g = 0;
        return;
    }
    g = NormalizeAngle(g);
    // The sine is 0, 1 or -1 at the quarter turns, so three tolerance tests cover them. A
    // direction of 0.3 rad has sine 0.2955, fails all three and is reset to 0 with the warning.
    const double s = std::sin(g);
    if (std::fabs(s) > 0.0001 && std::fabs(s - 1) > 0.0001 && std::fabs(s + 1) > 0.0001) {
        ReportWarning(404, "");
        g = 0;
    }
    // Reached by any direction other than the sentinel, even one just reset to 0. ConvertParts
    // reads the flag: parts are locked to their grain only when some stock stated one.
    e.grainFlag = 1;
}

// The machine orientation's turn of the start corner.
double CornerTurn(int32_t corner) {
    // Corners 2 and 4 are opposite quarter turns and corner 3 a half turn. Corner 1, like any
    // unlisted value, needs none, and the callers skip the rotation for it.
    switch (corner) {
        case 2: return kPi / 2;
        case 3: return kPi;
        case 4: return -kPi / 2;
        default: return 0;
    }
}

template <class T>
void AppendTo(T*& list, T* node) {
    // Walking the links rather than the nodes makes the empty list an ordinary case. The node's
    // own next is left alone, so a node taken from another list must have it cleared first or it
    // drags its old tail along.
    T** t = &list;
    while (*t) t = &(*t)->next;
    *t = node;
}

struct Extent {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    double Width() const { return maxX - minX; }
    double Height() const { return maxY - minY; }
};

// Measures the box of the points as if turned by the angle. The points themselves stay put, so
// many angles can be tried on one vector.
Extent TurnedExtent(const std::vector<XY>& pts, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const TurnedBox b = TurnedPointsBox(pts.data(), pts.size(), c, s);
    Extent e;
    e.minX = b.minX;
    e.minY = b.minY;
    e.maxX = b.maxX;
    e.maxY = b.maxY;
    return e;
}

// The walk is bounded by count, not by a null link. A null polygon or one without a head gives an
// empty vector.
std::vector<XY> Points(const NestPolygon* p) {
    std::vector<XY> v;
    if (!p || !p->head) return v;
    const PolyVertex* q = p->head;
    for (int32_t i = 0; i < p->count; ++i, q = q->next) v.push_back({q->x, q->y});
    return v;
}

// Whether a box fits some sheet of a fixed set, in O(log n): the sheets
// ordered by their shorter side, each prefix keeping its longest side.
class SheetFront {
public:
    // Sheets 10x4, 6x6 and 3x20 become (6,6), (4,10), (3,20) with prefix maxima 6, 10, 20. Only
    // the sizes are copied, so the sheet list may be relinked afterwards while the answers still
    // cover the whole starting set.
    explicit SheetFront(const StockSheet* sheets) {
        for (const StockSheet* s = sheets; s; s = s->next)
            sizes_.push_back({std::min(s->usableX, s->usableY), std::max(s->usableX, s->usableY)});
        std::sort(sizes_.begin(), sizes_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        double m = -1e300;
        for (auto& s : sizes_) {
            m = std::max(m, s.second);
            prefixLong_.push_back(m);
        }
    }
    // The same answer as BoxFitsSheet over every sheet of the set.
    bool Fits(double w, double h) const {
        // With both sides ordered, one comparison stands for both ways of laying the box: if it
        // fits either way, it fits short side to short side.
        const double a = std::min(w, h), b = std::max(w, h);
        // Sheets whose shorter side takes a: a prefix of the order.
        std::size_t lo = 0, hi = sizes_.size();
        // Sheets before lo take the shorter side and those from hi on do not; the descending order
        // keeps that split single. For a 9x3.5 box in the example above lo ends at 2, and the
        // prefix maximum 10 takes the 9.
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (a < sizes_[mid].first + 0.000001) lo = mid + 1;
            else hi = mid;
        }
        // lo is 0 when no sheet is wide enough or the set is empty; testing it first also keeps
        // the index in range.
        return lo > 0 && b < prefixLong_[lo - 1] + 0.000001;
    }

private:
    // Pairs of shorter and longer side, by descending shorter side.
    std::vector<std::pair<double, double>> sizes_;
    // Entry i is the longest side among the first i + 1 pairs, so it never decreases along the
    // vector.
    std::vector<double> prefixLong_;
};

}  // namespace

// Tries the box both as given and turned a quarter. The tolerance lets a box exactly as large as
// the sheet pass: 5 < 5.000001.
bool BoxFitsSheet(double w, double h, double x, double y) {
    return (w < x + 0.000001 && h < y + 0.000001) || (w < y + 0.000001 && h < x + 0.000001);
}

// ---- Before the control files ---------------------------------------------------

void CheckFiniteInput() {
    // Comparisons with NaN are false, so the tolerance tests further on would let one through: a
    // NaN sine passes CheckGrain as a quarter turn. For parts and irregular stocks, ok stops the
    // remaining checks at the first bad value, giving one report each.
    InputStore& in = Input();
    for (InputPart* p = in.parts; p; p = p->next) {
        bool ok = std::isfinite(p->grainDirection);
        for (int32_t i = 0; ok && i < p->angleCount; ++i) ok = std::isfinite(p->angles[i]);
        for (const ProfileSet* s = p->outline; ok && s; s = s->next) ok = ElementsFinite(s->elements);
        for (const ProfileSet* s = p->leadins; ok && s; s = s->next) ok = ElementsFinite(s->elements);
        if (!ok) ReportError(306, p->name);
    }
    for (IrStockInput* s = in.irStocks; s; s = s->next) {
        bool ok = std::isfinite(s->grainDirection);
        for (const ProfileSet* o = s->outline; ok && o; o = o->next) ok = ElementsFinite(o->elements);
        if (!ok) ReportError(306, s->name);
    }
    for (const StockSheet* s = in.stockSheets; s; s = s->next)
        if (!std::isfinite(s->usableX) || !std::isfinite(s->usableY) || !std::isfinite(s->grainAngle))
            ReportError(306, FormatText("stock sheet %g x %g", s->usableY, s->usableX));
    for (const NestClamp* c = in.clamps; c; c = c->next)
        if (!std::isfinite(c->xmin) || !std::isfinite(c->xmax) || !std::isfinite(c->ymin) ||
            !std::isfinite(c->ymax) || !std::isfinite(c->xstk))
            ReportError(306, "clamp");
    for (const NestTool* t = in.tools; t; t = t->next)
        if (!ElementsFinite(t->elements)) ReportError(306, std::string("tool ") + t->number);
    for (const InputCluster* c = in.clusters; c; c = c->next)
        for (const NestPlacement* p = c->memberPlacements; p; p = p->next)
            if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->angle))
                ReportError(306, c->name);
}

void PrepareInputOutlines() {
    // The finite check comes first because all later steps do arithmetic on these values. The
    // tools are processed before the parts, whose profile boxes are computed with them.
    EngineState& e = Engine();
    InputStore& in = Input();
    CheckFiniteInput();
    ProcessTools(in.tools);
    // Cleared before the sheets and irregular stocks are checked, as CheckGrain only ever sets it.
    // Parts do not set it.
    e.grainFlag = 0;
    for (StockSheet* s = in.stockSheets; s; s = s->next) CheckGrain(s->grainAngle);
    for (InputPart* p = in.parts; p; p = p->next) {
        // A part whose profile sets are all without elements counts as having no outline, just
        // like one with no set at all.
        bool any = false;
        for (const ProfileSet* s = p->outline; s; s = s->next)
            if (s->elements) any = true;
        if (!any) ReportError(306, p->name);
        ChainLoops(p->outline, p->looseElements);
        ComputeProfileBox(p->outline, in.tools);
        SplitToolhitRuns(p->outline);
        // Unlike the stocks, a part keeps the sentinel, and its direction need not be a quarter
        // turn: ConvertParts turns the part itself until its grain lies at 0.
        if (!NoGrain(p->grainDirection)) p->grainDirection = NormalizeAngle(p->grainDirection);
    }
    for (IrStockInput* s = in.irStocks; s; s = s->next) {
        bool any = false;
        for (const ProfileSet* o = s->outline; o; o = o->next)
            if (o->elements) any = true;
        if (!any) ReportError(306, s->name);
        ChainLoops(s->outline, s->looseElements);
        ComputeProfileBox(s->outline, nullptr);
        CheckGrain(s->grainDirection);
    }
    if (e.params.intermediateFiles) {
        if (in.stockSheets || in.irStocks || in.parts) FillJobRecord();
        if (in.tools) WriteToolsFile(in.tools);
    }
}

// ---- The conversion -----------------------------------------------------------------

void GroupClamps() {
    // Clamps whose xstk agrees within 0.0001 share a group. The group's width and height come from
    // its first clamp and later ones add only a corner, so the clamps of one group are taken to be
    // of equal size.
    EngineState& e = Engine();
    NestParameters& p = e.params;
    for (const NestClamp* c = Input().clamps; c; c = c->next) {
        ClampGroup* g = e.clampGroups;
        for (; g; g = g->next)
            if (std::fabs(g->xstk - c->xstk) <= 0.0001) break;
        if (!g) {
            g = NewClampGroup();
            g->xstk = c->xstk;
            g->width = c->xmax - c->xmin;
            g->height = c->ymax - c->ymin;
            AppendTo(e.clampGroups, g);
        }
        NestPlacement* corner = NewPlacement();
        corner->x = c->xmin;
        corner->y = c->ymin;
        AppendTo(g->corners, corner);
    }
    // The clamps stand along the host's lower edge, whichever corner the
    // nesting starts from: the frame border on that side keeps parts off them.
    double& border = ClampSideBorder(p);
    // Keeps the border as it was, since the reference lets the lines below raise the parameter
    // itself. ConvertStockSheets and ConvertIrStocks read the borders afterwards, so they must run
    // later.
    e.bottomBorderBeforeClamps = border;
    // A part keeps half the part gap off a clamp as it keeps the other
    // half off its neighbour: the border reaches that far past the clamp.
    const NestClamp* first = Input().clamps;
    // A clamp 30 high with a part gap of 10 needs 30 + 5 = 35: a border of 20 is raised to 35, one
    // of 40 stays. A negative gap counts as 0, and a nonzero gridOption leaves the border alone.
    const double clear = first ? first->ymax - first->ymin + std::max(p.partGap, 0.0) / 2 : 0;
    if (first && p.gridOption == 0 && clear > border + 0.0001) border = clear;
}

void ConvertStockSheets() {
    EngineState& e = Engine();
    const NestParameters& p = e.params;
    InputStore& in = Input();
    int32_t count = 0;
    for (const StockSheet* s = in.stockSheets; s; s = s->next) ++count;
    if (count == 0) return;
    if (count > 500) ReportError(203, "");
    // The list changes owner here: the engine holds it from now on, and the store's pointer is
    // cleared so that ReleaseInput does not free sheets still in use.
    e.stockSheets = in.stockSheets;
    in.stockSheets = nullptr;
    const bool quarter = p.startCorner == 2 || p.startCorner == 4;
    for (StockSheet* s = e.stockSheets; s; s = s->next) {
        // The full sizes are saved first, because usableX and usableY are overwritten below with
        // the sizes inside the borders.
        s->width = s->usableX;
        s->length = s->usableY;
        // The usable sizes are those of the nesting frame: a quarter turn
        // lays the sheet's y size along x. The left and right borders
        // narrow the frame's x extent, bottom and top its y extent.
        const double alongX = quarter ? s->length : s->width;
        const double alongY = quarter ? s->width : s->length;
        // A sheet 100 along x with borders of 5 and 5 and a part gap of 2 gets 100 - 10 + 2 = 92.
        // For start corner 2 or 4, a 100 x 200 sheet starts from 200 here instead.
        s->usableX = alongX - (p.borderLeft + p.borderRight) + p.partGap;
        s->usableY = alongY - (p.borderBottom + p.borderTop) + p.partGap;
        s->quantityLeft = s->quantity;
        // ConvertParts drops parts larger than this from the run, so both kinds of stock must be
        // converted before the parts.
        e.largestStockArea = std::max(e.largestStockArea, s->usableX * s->usableY);
    }
}

// Turns each irregular stock into an outline list whose first entries come from its geometry and
// whose later ones are rectangles for clamps and borders. The rectangles are added before the
// start corner's turn so that they turn with the stock.
void ConvertIrStocks() {
    EngineState& e = Engine();
    const NestParameters& p = e.params;
    std::vector<IrStock*> stocks;
    for (IrStockInput* in = Input().irStocks; in; in = in->next) {
        IrStock* s = NewIrStock();
        s->quantity = s->quantityLeft = in->quantity;
        CopyBounded(s->name, sizeof s->name, in->name);
        s->priority = in->priority;
        s->grainAngle = in->grainDirection;
        BuildIrStockGeometry(in, s);
        if (!s->outline) ReportError(306, in->name);
        // Clamps standing at either end of the stock block it there.
        for (const ClampGroup* g = e.clampGroups; g; g = g->next) {
            // Only groups at xstk 0 or at the stock's box width count as standing at an end; those
            // in between are passed over. This relies on the box before it is replaced by the
            // turned one.
            if (!(std::fabs(g->xstk) <= 0.0001 || std::fabs(g->xstk - s->box.width) <= 0.0001)) continue;
            for (const NestPlacement* c = g->corners; c; c = c->next) {
                NestBox b;
                SetBox(c->x, c->y, c->x + g->width, c->y + g->height, &b);
                NestPolygon* r = BoxToPolygon(&b);
                // Gives the rectangle a positive signed area whatever direction BoxToPolygon winds
                // it, before its area is computed.
                if (PolygonSignedArea2(r) < 0) ReversePolygon(r);
                ComputePolygonArea(r);
                AppendPolygon(&s->outline, r);
            }
        }
        // Borders become strips only while edgeAllowance holds the sentinel. The box is taken
        // once, before the first strip is appended.
        if (std::fabs(p.edgeAllowance - kNoGrain) < 0.0001) {
            NestBox box;
            GetPolygonListBox(s->outline, &box);
            auto strip = [&](double x0, double y0, double x1, double y1) {
                NestBox b;
                SetBox(x0, y0, x1, y1, &b);
                NestPolygon* r = BoxToPolygon(&b);
                if (PolygonSignedArea2(r) < 0) ReversePolygon(r);
                ComputePolygonArea(r);
                AppendPolygon(&s->outline, r);
            };
            // With a box of 0..100 by 0..50 and a left border of 5, the strip covers x 0..5 over
            // the full height. Strips overlap in the corners, and borders of 0.0001 or less add
            // none.
            if (p.borderLeft > 0.0001) strip(box.minX, box.minY, box.minX + p.borderLeft, box.maxY);
            if (p.borderRight > 0.0001) strip(box.maxX - p.borderRight, box.minY, box.maxX, box.maxY);
            if (p.borderBottom > 0.0001) strip(box.minX, box.minY, box.maxX, box.minY + p.borderBottom);
            if (p.borderTop > 0.0001) strip(box.minX, box.maxY - p.borderTop, box.maxX, box.maxY);
        }
        if (p.startCorner != 1) {
            const double a = CornerTurn(p.startCorner);
            s->rotated = 1;
            for (NestPolygon* q = s->outline; q; q = q->next) RotatePolygonXY(q, s->pivotX, s->pivotY, a);
            for (NestContour* c = s->contours; c; c = c->next) RotateContour(c, s->pivotX, s->pivotY, a);
            // A turned box is not the box of the turned shape, so it is measured anew from the
            // contours. The first one is assigned rather than united, as there is nothing valid to
            // unite it with yet.
            NestBox box;
            bool first = true;
            for (const NestContour* c = s->contours; c; c = c->next) {
                NestBox b;
                GetContourBox(c, &b);
                if (first) box = b;
                else UnionBox(&box, &b, &box);
                first = false;
            }
            s->box = box;
        }
        e.largestStockArea = std::max(e.largestStockArea, s->outlineArea);
        stocks.push_back(s);
    }
    // Lower priority numbers come first, then smaller outline areas. The stable sort keeps the
    // input order among equals.
    std::stable_sort(stocks.begin(), stocks.end(), [](const IrStock* a, const IrStock* b) {
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->outlineArea < b->outlineArea;
    });
    e.irStocks = nullptr;
    for (IrStock* s : stocks) {
        // The old link must go before the append, or the list would follow the order from before
        // the sort.
        s->next = nullptr;
        AppendTo(e.irStocks, s);
    }
}

void ConvertParts() {
    EngineState& e = Engine();
    const NestParameters& p = e.params;
    InputStore& in = Input();
    int32_t n = 0;
    // Start values for running minima over the parts that enter the run; they stay at 1e32 if none
    // does.
    e.smallestBoxSide = e.smallestCutBoxSide = e.smallestConvertedArea = 1e32;
    for (InputPart* part = in.parts; part; part = part->next) {
        ++n;
        PartType* pt = NewPartType();
        PartRef* ref = NewPartRef();
        ref->partType = pt;
        pt->quantity = pt->quantityLeft = part->quantity;
        pt->extraQuantity = pt->extraLeft = part->fillerQuantity;
        pt->commonCutType = part->commonCutType;
        pt->priority = part->priority;
        pt->grainAngle = part->grainDirection;
        pt->mirrorAllowed = part->mirror;
        CopyBounded(pt->name, sizeof pt->name, part->name);
        CopyBounded(pt->displayName, sizeof pt->displayName, part->name);
        // Cycles through 1 to 6, beginning at 2: the first part gets 2, the fifth 6, the sixth 1.
        pt->colour = (n % 6) + 1;
        pt->smallDistance = 0.0001;
        if (part->angleCount > 0) {
            for (int32_t i = 0; i < part->angleCount; ++i) {
                // Snapped as the results' angles are: a copy laid at an angle
                // a hair off a quarter turn and reported at the quarter turn
                // would stand where the engine never checked it.
                const double a = SnapResultAngle(part->angles[i]);
                // Tested after snapping, so two input angles that snap to the same value are
                // entered once.
                if (!AngleNotInList(pt->angles, a)) continue;
                ValueNode* v = NewValueNode();
                v->value = a;
                InsertAngleSorted(&pt->angles, v);
            }
        } else {
            // Without listed angles the part is marked as freely turnable; FilterUsableSheets then
            // tries the direction of each of its edges.
            pt->angleMode = 8;
        }
        BuildPartGeometry(part, in.tools, pt);
        double r = 0;
        bool turn = false;
        // The part is turned back by its grain direction so that the grain lies at 0, and only 0
        // and a half turn remain allowed. With grain at a quarter turn r is -pi/2. Any angles from
        // the input are discarded.
        if (e.grainFlag == 1 && !NoGrain(pt->grainAngle)) {
            r = -pt->grainAngle;
            pt->grainAngle = 0;
            FreeAngleList(pt->angles);
            pt->angles = nullptr;
            for (double a : {0.0, kPi}) {
                ValueNode* v = NewValueNode();
                v->value = a;
                AppendAngleNode(&pt->angles, v);
            }
            pt->angleMode = 5;
            pt->grainLocked = 1;
            // Rebases the list so that its first angle is 0 and puts the difference into the
            // geometry: angles pi/2 and pi become 0 and pi/2 on a part turned by pi/2. The
            // resulting positions are the same.
            turn = true;
        } else if (pt->angleMode != 8 && pt->angles && pt->angles->value > 0.0001) {
            const double a = pt->angles->value;
            for (ValueNode* v = pt->angles; v; v = v->next) v->value -= a;
            pt->angles->value = 0;
            r = a;
            turn = true;
        }
        if (turn) {
            // Recorded because ConvertClusters must take this turn off the placements given for
            // the unturned part. The start corner's turn below is not included.
            pt->appliedRotation = r;
            RotatePartType(pt, r);
        }
        if (p.startCorner != 1) {
            RotatePartType(pt, CornerTurn(p.startCorner));
            pt->rotated = 1;
            // Only the quarter turns exchange types 2 and 3; the half turn of corner 3 leaves
            // them. This has to precede the copy into commonCutMode.
            if (p.startCorner == 2 || p.startCorner == 4) {
                if (pt->commonCutType == 2) pt->commonCutType = 3;
                else if (pt->commonCutType == 3) pt->commonCutType = 2;
            }
        }
        // The common-cut rules apply to a part that asks for them in a run
        // that cuts in common; its type is the mode of its arrays.
        pt->commonCutMode = pt->commonCutType;
        pt->commonCutFlag = p.commonCut && pt->commonCutType != 0 ? 1 : 0;
        AppendTo(e.allParts, ref);
        // A part larger in area than every stock stays in allParts but not in the run list, and
        // does not affect the smallest sizes. Both lists refer to the same PartType through
        // separate refs.
        if (pt->outlineArea <= e.largestStockArea + 0.0001) {
            PartRef* run = NewPartRef();
            run->partType = pt;
            AppendTo(e.runPartList, run);
            NestBox b, c;
            GetPolygonBox(pt->outline, &b);
            GetPolygonBox(pt->cutOutline, &c);
            e.smallestBoxSide = std::min(e.smallestBoxSide, std::min(b.width, b.height));
            e.smallestCutBoxSide = std::min(e.smallestCutBoxSide, std::min(c.width, c.height));
            e.smallestConvertedArea = std::min(e.smallestConvertedArea, pt->outlineArea);
        }
    }
    // Parts were given, but not one passed the area test above.
    if (in.parts && !e.runPartList) ReportError(201, "");
    if (n > 1000) ReportError(202, "");
}

// Needs the run list from ConvertParts, with its parts already turned, since members are looked up
// there and measured on the converted outlines.
void ConvertClusters() {
    EngineState& e = Engine();
    for (const InputCluster* ic = Input().clusters; ic; ic = ic->next) {
        NestCluster* cl = NewCluster();
        CopyBounded(cl->name, sizeof cl->name, ic->name);
        cl->type = ic->type;
        cl->quantity = ic->quantity;
        cl->nestedCount = 0;
        cl->quantityLeft = cl->secondLeft = ic->quantity;
        NestShape* shape = NewNestShape();
        shape->kind = 10;
        cl->shape = shape;
        std::vector<PartType*> members;
        const NestPlacement* mp = ic->memberPlacements;
        // Names and placements are parallel lists walked in step; the walk ends with the shorter
        // one.
        for (const NameNode* nm = ic->memberNames; nm && mp; nm = nm->next, mp = mp->next) {
            PartType* pt = nullptr;
            for (PartRef* r = e.runPartList; r; r = r->next)
                if (EqualsNoCase(r->partType->name, nm->name)) {
                    pt = r->partType;
                    break;
                }
            if (!pt) continue;
            NestPlacement* pl = DupPlacement(mp);
            pl->next = nullptr;
            // The outline already carries the applied rotation, so the placement gives up that
            // much: a member placed at pi/2 whose part was turned by pi/2 ends at angle 0. The
            // cosine test leaves whole turns alone.
            if (std::fabs(std::cos(pt->appliedRotation) - 1) > 0.0001) pl->angle -= pt->appliedRotation;
            NestPlacement zero;
            const PolyVertex* v0 = pt->outline->head;
            // The host places a member about its own origin, the engine about
            // the outline's first corner.
            ComposePlacementInto(&zero, pl, v0->x, v0->y, pt->pivotX, pt->pivotY);
            PartEntry* entry = MakePartEntry(pt, 1, pl);
            shape->members = LinkPartEntry(shape->members, entry);
            members.push_back(pt);
            PolyVertex pivot;
            pivot.x = pt->pivotX;
            pivot.y = pt->pivotY;
            // Places a temporary copy of the polygon as the member stands, grows the box by its
            // extent and frees the copy. The part's own polygon is not moved, and a null one adds
            // nothing.
            auto widen = [&](NestBox& box, const NestPolygon* poly, bool mirrorIt) {
                if (!poly) return;
                NestPolygon* c = mirrorIt ? MirrorPolygon(poly, &pivot) : CopyPolygon(poly);
                PlacePolygonAbout(c, v0, pl);
                NestBox b;
                GetPolygonBox(c, &b);
                FreePolygonList(c);
                // A box with neither width nor height counts as not yet set, so the first member
                // replaces it rather than being united with a box at the origin.
                if (box.width < 0.0001 && box.height < 0.0001) box = b;
                else UnionBox(&box, &b, &box);
            };
            const bool m = pl->mirrored != 0;
            // A mirrored member uses the part's prepared mirrored outline when there is one;
            // otherwise the plain outline is mirrored about the pivot here. The cut and spaced
            // outlines are mirrored on the spot.
            widen(shape->box, m && pt->mirroredOutline ? pt->mirroredOutline : pt->outline,
                  m && !pt->mirroredOutline);
            widen(shape->cutBox, pt->cutOutline, m);
            widen(shape->spacedBox, pt->spacedOutline, m);
        }
        // For its outline the cluster is represented by the rectangle around its spaced members,
        // not by their shapes.
        FreePolygonList(shape->outline);
        shape->outline = BoxToPolygon(&shape->spacedBox);
        ComputePolygonArea(shape->outline);
        // Adds a copy of the cluster to a list unless the name is there already, ignoring case.
        // The copies share one shape. The part lists' copies hold -1 in their counters; the real
        // quantities are kept in the engine's list.
        auto enter = [&](NestCluster*& list, bool counters) {
            for (NestCluster* k = list; k; k = k->next)
                if (EqualsNoCase(k->name, cl->name)) return;
            NestCluster* copy = NewCluster();
            CopyBounded(copy->name, sizeof copy->name, cl->name);
            copy->type = cl->type;
            copy->shape = shape;
            if (counters) {
                copy->quantity = cl->quantity;
                copy->nestedCount = 0;
                copy->quantityLeft = copy->secondLeft = cl->quantity;
            } else {
                copy->quantity = copy->nestedCount = copy->quantityLeft = copy->secondLeft = -1;
            }
            // Largest cluster box first; a new one after equal ones.
            NestCluster** at = &list;
            while (*at && (*at)->shape && (*at)->shape->box.area >= shape->box.area) at = &(*at)->next;
            copy->next = *at;
            *at = copy;
        };
        // Runs once per member, so a part used twice or a cluster with several members relies on
        // the name test to be entered once. A cluster without a matched member enters no list.
        for (PartType* pt : members) {
            enter(pt->clusters, false);
            enter(e.clusters, true);
        }
    }
    for (PartRef* r = e.runPartList; r; r = r->next) {
        PartType* pt = r->partType;
        SortClustersByArea(&pt->clusters);
        // Sums over all clusters the copies of this part they require: a cluster of quantity 10
        // with three of the part needs 30, and a part quantity of 29 is an error. The 64-bit sum
        // keeps large products from overflowing.
        int64_t need = 0;
        for (const NestCluster* c = e.clusters; c; c = c->next) {
            if (c->quantity <= 0 || !c->shape) continue;
            need += static_cast<int64_t>(c->quantity) * ShapeMemberCount(c->shape, pt);
        }
        if (pt->quantity < need) ReportError(115, pt->name);
    }
}

void FilterUsableSheets() {
    EngineState& e = Engine();
    // All sheets leave the engine's list and return one by one when some part fits them, in the
    // order they were first fitted rather than their original one.
    StockSheet* candidates = e.stockSheets;
    e.stockSheets = nullptr;
    const SheetFront front(candidates);
    // Longest shorter side and longest longer side among the sheets not yet moved, used to reject
    // a box without walking the list.
    double candShort = -1e300, candLong = -1e300;
    auto refreshCandidateLimits = [&] {
        candShort = candLong = -1e300;
        for (const StockSheet* s = candidates; s; s = s->next) {
            candShort = std::max(candShort, std::min(s->usableX, s->usableY));
            candLong = std::max(candLong, std::max(s->usableX, s->usableY));
        }
    };
    refreshCandidateLimits();
    auto moveFitting = [&](double w, double h) {
        if (!candidates) return;
        const double a = std::min(w, h) - 0.0001, b = std::max(w, h) - 0.0001;
        // A quick rejection only, as the two limits may come from different sheets. With 10x10 and
        // 2x50 left, the limits are 10 and 50: a box of 8x40 passes here yet fits neither sheet in
        // the loop.
        if (!(a < candShort + 0.000001 && b < candLong + 0.000001)) return;
        StockSheet** link = &candidates;
        bool moved = false;
        while (*link) {
            StockSheet* s = *link;
            if (BoxFitsSheet(w - 0.0001, h - 0.0001, s->usableX, s->usableY)) {
                *link = s->next;
                // Done after the link has skipped the sheet and before the append. The link itself
                // does not advance, as it already points at the next candidate.
                s->next = nullptr;
                AppendTo(e.stockSheets, s);
                moved = true;
            } else {
                link = &s->next;
            }
        }
        // Fewer candidates can only lower the limits, and the tighter they are, the more boxes the
        // quick test rejects.
        if (moved) refreshCandidateLimits();
    };
    double smallSide = 1e32, smallCut = 1e32;
    for (PartRef* r = e.runPartList; r; r = r->next) {
        PartType* pt = r->partType;
        const std::vector<XY> pts = Points(pt->outline);
        // The extents are taken on the points that can be extreme.
        const std::vector<XY> ext = ExtremePointCandidates(pts);
        const Extent e0 = TurnedExtent(ext, 0);
        // The unturned position is the starting choice, taken without asking whether it fits a
        // sheet.
        double keptRot = 0, keptSmall = std::min(e0.Width(), e0.Height());
        double keptLarge = std::max(e0.Width(), e0.Height());
        double smallestArea = e0.Width() * e0.Height();
        moveFitting(e0.Width(), e0.Height());
        // Asks the front rather than the remaining candidates, because the sheet that takes this
        // box may already have been moved for an earlier one. A turn that fits no sheet can
        // neither be kept nor lower the smallest area.
        auto consider = [&](double rot) {
            const Extent x = TurnedExtent(ext, rot);
            const double w = x.Width(), h = x.Height();
            if (!front.Fits(w, h)) return;
            moveFitting(w, h);
            const double sm = std::min(w, h), lg = std::max(w, h);
            // A clearly smaller short side wins; within 0.0001 the smaller long side decides. Kept
            // at 4x9, a turn giving 4x8 replaces it and one giving 5x6 does not. The smallest area
            // is tracked apart and may come from another turn.
            if (sm < keptSmall - 0.0001 || (std::fabs(sm - keptSmall) <= 0.0001 && lg < keptLarge - 0.0001)) {
                keptRot = rot;
                keptSmall = sm;
                keptLarge = lg;
            }
            if (w * h < smallestArea - 0.000001) smallestArea = w * h;
        };
        if (pt->angleMode == 8) {
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const XY& a = pts[i];
                const XY& b = pts[(i + 1) % pts.size()];
                // Turns the edge to lie along +x: from (0,0) to (1,1) that is -pi/4. The narrowest
                // box around a polygon has a side along an edge of its convex hull, so trying the
                // edges is enough for a convex part.
                consider(-std::atan2(b.y - a.y, b.x - a.x));
            }
        } else {
            for (const ValueNode* v = pt->angles; v; v = v->next) consider(v->value);
        }
        pt->gridValue1 = -keptRot;
        pt->holderValue = smallestArea;
        smallSide = std::min(smallSide, keptSmall);
        // Measured at the turn chosen for the outline, not at a best turn of its own, so both
        // sizes describe the same position.
        const Extent ce = TurnedExtent(Points(pt->cutOutline), keptRot);
        smallCut = std::min(smallCut, std::min(ce.Width(), ce.Height()));
    }
    // Replaces the values ConvertParts took from the unturned boxes. With an empty run list those
    // are left as they were.
    if (e.runPartList) {
        e.smallestBoxSide = smallSide;
        e.smallestCutBoxSide = smallCut;
    }
    // Sheets no part fits on leave the job.
    FreeStockSheetList(candidates);
}

// Frees what the conversion has only read or copied. The sheet pointer is already null after
// ConvertStockSheets, and clearing the others leaves no pointer to freed lists in the store.
void ReleaseInput() {
    InputStore& in = Input();
    FreeIrStockInputs(in.irStocks);
    FreeClampList(in.clamps);
    FreeToolList(in.tools);
    FreeInputParts(in.parts);
    FreeInputClusters(in.clusters);
    FreeStockSheetList(in.stockSheets);
    in.irStocks = nullptr;
    in.clamps = nullptr;
    in.tools = nullptr;
    in.parts = nullptr;
    in.clusters = nullptr;
    in.stockSheets = nullptr;
}

// The order matters: clamps may raise a border the sheets subtract, the stocks set the area limit
// for the parts, clusters look up converted parts, and the sheet filter needs the run list. The
// input is released last, since every step before the filter reads it.
void ConvertInput() {
    EngineState& e = Engine();
    GroupClamps();
    ConvertStockSheets();
    ConvertIrStocks();
    ConvertParts();
    ConvertClusters();
    FilterUsableSheets();
    if (e.stockSheets && e.stockSheets->next) SortStockSheets(e.stockSheets);
    // Checked after the filter, so it also covers a job whose sheets were all too small. Irregular
    // stocks are not filtered and suffice on their own.
    if (!e.stockSheets && !e.irStocks) ReportError(201, "");
    ReleaseInput();
}

}  // namespace tsl
