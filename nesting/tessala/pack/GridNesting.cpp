// Grid nesting of a stock (see GridNesting.h).
#include "nesting/tessala/pack/GridNesting.h"
#include "nesting/tessala/pack/GridGaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/Results.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/pack/ClusterParts.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/pack/FreeRects.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// Nests one stock in grid mode as rectangular blocks that stand a diagonal gap apart.
// GridNestStock walks the stock in zones along the clamp edge; in each zone it fills free
// rectangles or lays strips, fills the band between the clamps, presses the blocks together and
// has the irregular gaps filled last. A rectangle is filled by trying ordered part types on a
// temporary sheet of its size, moving the block into the zone and splitting the rest into new
// rectangles. Shared state ties the steps together: the zone's corner, the long parts that act as
// obstacles, the smallest width still to nest and the clamps' positions. The last three must be
// refreshed or moved in step with the zone, or tests would compare different frames.
constexpr double kSqrt2 = 1.4142135623730951;

double Gap() { return Engine().params.partSpacing * kSqrt2; }
bool Dir2() { return Engine().activeDirection == 2; }
// This is a reference into the shared geometry limits. The fillers write to it as quantities run
// out, and GridNestStock puts the earlier value back at its end.
double& SmallestWidth() { return Geo().limits.smallestPartWidth; }

// Start of the zone being nested, on the stock (only its zone-axis
// coordinate moves).
struct ZoneCorner {
    double x = 0, y = 0;
};
// RectSheetEdges adds this corner to rectangles in the zone's frame to find which stock edges they
// touch. GridNestStock advances it from zone to zone and resets it before and after a stock.
ZoneCorner& FillCorner() {
    static ZoneCorner c;
    return c;
}

NestBox Box(double x0, double y0, double x1, double y1) {
    NestBox b;
    SetBox(x0, y0, x1, y1, &b);
    return b;
}

BoxNode* NodeOf(const NestBox& b) {
    BoxNode* n = NewBoxNode();
    n->box = b;
    return n;
}

// The split rectangles are taken from the front of the list, so this order makes the fill advance
// along the nesting direction.
void InsertOrdered(BoxNode** list, BoxNode* node) {
    node->next = nullptr;
    if (Dir2()) InsertBoxByX(list, node);
    else InsertBoxByY(list, node);
}

PlacedItem* LastItem(PlacedItem* l) {
    while (l && l->next) l = l->next;
    return l;
}

// Several item lists linked one behind the other for the length of a test,
// and unlinked again.
class LinkedItems {
public:
    // Null lists are skipped. The lists must be distinct: the same one given twice would be linked
    // to itself and its walk would not end.
    LinkedItems(std::initializer_list<PlacedItem*> lists) {
        PlacedItem* tail = nullptr;
        for (PlacedItem* l : lists) {
            if (!l) continue;
            if (!head_) head_ = l;
            else {
                tail->next = l;
                joints_.push_back(tail);
            }
            tail = LastItem(l);
        }
    }
    ~LinkedItems() {
        // Only the joints made here are cut. While the object lives, an item put behind a joint's
        // tail would be lost from its list, but items put in front of the head are harmless.
        for (PlacedItem* t : joints_) t->next = nullptr;
    }
    PlacedItem* head() const { return head_; }

private:
    PlacedItem* head_ = nullptr;
    std::vector<PlacedItem*> joints_;
};

// Copies still to nest; those bound in clusters wait for their cluster.
int32_t Available(const PartType* pt, int32_t qtyMode) {
    // With 10 left, 4 of them held by clusters, and 3 extra, this gives 6 in quantity mode 0 and 9
    // in mode 1. While the cluster itself is being nested nothing is held back.
    const int32_t held = IsActiveClusterPart(pt) ? 0 : PartQtyInClusters(pt);
    return pt->quantityLeft - held + (qtyMode ? pt->extraLeft : 0);
}

NestBox ItemsBox(PlacedItem* items) {
    NestBox b;
    GetPlacedItemsBoxA(items, &b);
    return b;
}

// A temporary sheet standing for a rectangle in the placement search.
StockSheet* RectSheet(const NestBox& r, StockSheet* keep) {
    // With `keep` the same sheet is refitted for each rectangle, which saves an allocation; its
    // reach fields are not touched here and come from StretchWithReach.
    StockSheet* s = keep ? keep : NewStockSheet();
    s->width = s->usableX = r.width;
    s->length = s->usableY = r.height;
    s->freshMark = RectSheetEdges(r, Engine().currentSheet);
    s->grainAngle = Engine().currentSheet ? Engine().currentSheet->grainAngle : kNoGrain;
    return s;
}

// The search of one part type in the rectangle's temporary sheet, with the
// single-copy fallback; the block comes back in result's items.
bool PlaceCandidateIn(PartType* pt, StockSheet* tmp, SheetNest* result, const NestBox& r, int32_t qtyMode) {
    PlaceRunState& run = PlaceRun();
    // The part list of the run is narrowed to one local entry, so the search sees this type alone.
    // The entry lives on the stack, so the pointer must be restored before the return.
    PartRef one;
    one.partType = pt;
    PartRef* keep = run.sheetPartList;
    run.sheetPartList = &one;
    MarkProgressBase(EstimateRectCount(r, pt, qtyMode));
    Engine().params.searchStage = 1;
    ResetPlaceState();
    UsedExtent() = NestBox();
    PlacePartType(tmp, result);
    // A common-cut part that gives a single copy shares no cut: the copy is
    // given back and the search runs once more without common cut.
    const bool cc = pt->commonCutMode == 1 && pt->commonCutType != 0;
    // The copy is given back in full: its quantity, its item and its number. Otherwise the second
    // search would start with one copy too few.
    if (cc && result->items && CountPartPlacements(result->items, pt) == 1) {
        for (PlacedItem* it = result->items; it; it = it->next)
            for (int32_t k = 0; k < it->copies; ++k) ReturnShapeParts(it->shape);
        FreePlacedItemList(result->items);
        result->items = nullptr;
        --run.nextItemNumber;
    }
    if (cc && !result->items) {
        // The second search runs with the part's common-cut settings cleared. They belong to the
        // part type, not to this rectangle, and are restored at once.
        const int32_t type = pt->commonCutType, flag = pt->commonCutFlag;
        pt->commonCutType = 0;
        pt->commonCutFlag = 0;
        ResetPlaceState();
        PlacePartType(tmp, result);
        pt->commonCutType = type;
        pt->commonCutFlag = flag;
    }
    const bool grainFree = !Engine().grainFlag || std::fabs(pt->grainAngle - kNoGrain) < 0.0001;
    // The fallback may tilt the copy to an odd angle, so it is kept for parts without a grain
    // direction or runs without the grain flag.
    if (!result->items && grainFree) PlaceOneInRect(result, r, pt, qtyMode);
    run.sheetPartList = keep;
    return result->items != nullptr;
}

// A rectangle that took a single copy: a mixed pair takes its place, or
// the rest of its box is nested.
void FillAroundSingleCopy(PartType* pt, const NestBox& r, SheetNest* result, int32_t qtyMode) {
    // The order of the tests matters: PairBlockFill runs only for a lone single copy, and when it
    // returns 0 the result is unchanged, so result->items is still the block that FillRectLeftover
    // expects.
    if (result->items && !result->items->next && CountPlacedParts(result->items) == 1 &&
        !PairBlockFill(result, r, pt, qtyMode))
        FillRectLeftover(pt, r, result, result->items);
}

// How well whole rows of the part type's spaced box use the rectangle
// (both ways where it may turn), from 0 to 1.
double FitScore(const NestBox& r, const PartType* pt) {
    if (!pt->shapesByKind[0] || r.area <= 0) return 0;
    const NestBox& b = pt->shapesByKind[0]->spacedBox;
    auto grid = [&](double w, double h) {
        if (w <= 0 || h <= 0) return 0.0;
        // For a rectangle 100 by 50 and a box 30 by 20, 3 times 2 boxes cover 3600 of 5000, which
        // gives 0.72. Turned, 5 times 1 give 0.6, so a part that may turn scores 0.72.
        return std::floor((r.width + 0.0001) / w) * std::floor((r.height + 0.0001) / h) * w * h / r.area;
    };
    double s = grid(b.width, b.height);
    if (CanRotate90(pt)) s = std::fmax(s, grid(b.height, b.width));
    return s;
}

// Candidates for a rectangle: part types whose box fits it about three
// times or more after the others, each group by falling fit score; each
// cluster part type in front of the first of its members (left out when
// none is a candidate); then stably by priority.
std::vector<PartType*> OrderedCandidates(PartRef* parts, const NestBox& r) {
    std::vector<std::pair<double, PartType*>> few, many;
    std::vector<PartType*> clusters;
    for (PartRef* p = parts; p; p = p->next) {
        PartType* pt = p->partType;
        if (!pt || !pt->outline) continue;
        if (pt->clusterWork2 == 1) {
            clusters.push_back(pt);
            continue;
        }
        const NestBox b = pt->shapesByKind[0] ? pt->shapesByKind[0]->spacedBox : NestBox();
        // Area alone is not enough: a box must also lie within the rectangle's depth or repeat
        // three times across it. In a rectangle 100 by 50, a box 60 by 40 covers 2400, so three
        // need 7200 of the 5000 there is, and the part goes to the first group.
        const bool three = b.area > 0 && r.area >= 3 * b.area &&
                           (Dir2() ? (r.height >= b.width || r.width >= 3 * b.width)
                                   : (r.width >= b.height || r.height >= 3 * b.height));
        (three ? many : few).push_back({FitScore(r, pt), pt});
    }
    auto byScore = [](const auto& a, const auto& b) { return a.first > b.first; };
    std::stable_sort(few.begin(), few.end(), byScore);
    std::stable_sort(many.begin(), many.end(), byScore);
    std::vector<PartType*> out;
    // Parts that fit only a few times come first, as later and smaller rectangles are less likely
    // to take them; the parts that fit many times can use what is left.
    for (const auto& f : few) out.push_back(f.second);
    for (const auto& f : many) out.push_back(f.second);
    for (PartType* c : clusters) {
        const NestCluster* cl = FindCluster(c);
        // Cluster types inserted earlier are skipped in the search, so a cluster is placed by its
        // real members only. The insertion ends the loop, which keeps each cluster in the list
        // once at most.
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i]->clusterWork2 != 1 && ClusterMemberCount(cl, out[i]) > 0) {
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), c);
                break;
            }
    }
    // The stable sort puts lower priority values first and keeps the order built above among
    // equals.
    std::stable_sort(out.begin(), out.end(), [](const PartType* a, const PartType* b) { return a->priority < b->priority; });
    return out;
}

}  // namespace

// These items stay here for the length of one stock. The fillers treat them as obstacles,
// GridNestStock moves them into each zone's frame and back, and at the end they go into the
// sheet's items.
PlacedItem*& LongPartItems() {
    static PlacedItem* items = nullptr;
    return items;
}

int32_t& GridStockCounter() {
    static int32_t n = 0;
    return n;
}

// ---- Small tests -------------------------------------------------------------

NestBox ExtendRectTenth(const NestBox& r, double limitX, double limitY) {
    // A rectangle from 0 to 100 reaches 110, or 105 when the limit is 105. The extension runs only
    // along the nesting direction; the other side stays.
    if (Dir2()) return Box(r.minX, r.minY, std::fmin(limitX, r.maxX + 0.1 * r.width), r.maxY);
    return Box(r.minX, r.minY, r.maxX, std::fmin(limitY, r.maxY + 0.1 * r.height));
}

double SmallestWidthLeft(int32_t qtyMode) {
    // When nothing is left the result stays at 1e32. BoxFitsSmallestPart then refuses a box of
    // usual size, and GridNestStock's zone loop ends by the same value.
    double least = 1e32;
    auto scan = [&](const PartRef* list) {
        for (const PartRef* r = list; r; r = r->next) {
            const PartType* pt = r->partType;
            if (!pt || !pt->outline || Available(pt, qtyMode) <= 0) continue;
            least = std::fmin(least, Engine().gridNesting ? MinGapEdgeWidth(pt) : MinEdgeWidth(pt));
        }
    };
    scan(Engine().allParts);
    scan(ClusterPartTypes());
    return least;
}

int BoxFitsSmallestPart(const NestBox& box, int32_t qtyMode) {
    return std::fmin(box.width, box.height) >= SmallestWidthLeft(qtyMode) - 0.0001 ? 1 : 0;
}

int32_t RectSheetEdges(const NestBox& r, const StockSheet* sheet) {
    if (!sheet) return 0;
    // The rectangle is in the zone's frame, so the zone's corner is added before it is compared
    // with the stock's edges.
    const ZoneCorner& c = FillCorner();
    int32_t bits = 0;
    // One bit group stands for each edge: 0x1 low y, 0x10 low x, 0x100 high y, 0x1000 high x. A
    // rectangle that covers the whole stock gives 0x1111, which PartTypeFitsRect looks for.
    if (std::fabs(r.minY + c.y) < 0.0001) bits |= 0x1;
    if (std::fabs(r.minX + c.x) < 0.0001) bits |= 0x10;
    if (std::fabs(r.maxY + c.y - sheet->usableY) < 0.0001) bits |= 0x100;
    if (std::fabs(r.maxX + c.x - sheet->usableX) < 0.0001) bits |= 0x1000;
    return bits;
}

int PartTypeFitsRect(const NestBox& r, const PartType* pt) {
    if (!pt->outline) return 0;
    const StockSheet* sheet = Engine().currentSheet;
    // A rectangular part of exactly the stock's size needs no spacing around it. It is compared by
    // its plain outline here, since its spaced outline would be larger than the stock and fail the
    // test below.
    if (sheet && RectSheetEdges(r, sheet) == 0x1111) {
        NestPolygon* p = CopyPolygon(pt->outline);
        RotatePolygon(p, p->head, -pt->referenceAngle);
        ComputePolygonArea(p);
        NestBox b;
        GetPolygonBox(p, &b);
        const bool rect = std::fabs(p->area - b.area) < 0.01;
        FreePolygonList(p);
        if (rect && ((std::fabs(b.width - r.width) < 0.0001 && std::fabs(b.height - r.height) < 0.0001) ||
                     (CanRotate90(pt) && std::fabs(b.width - r.height) < 0.0001 &&
                      std::fabs(b.height - r.width) < 0.0001)))
            return 1;
    }
    const NestPolygon* o = Engine().gridNesting && pt->spacedOutline ? pt->spacedOutline : pt->outline;
    NestPolygon* c = CopyPolygon(o);
    ComputePolygonArea(c);
    int fits = 0;
    // The area is tested first, as it rules a part out before the outline is turned to its
    // reference angle. A part that may turn is then compared shorter side with shorter and longer
    // with longer.
    if (r.width * r.height + 0.0001 >= c->area) {
        RotatePolygon(c, c->head, -pt->referenceAngle);
        NestBox b;
        GetPolygonBox(c, &b);
        if (CanRotate90(pt))
            fits = std::fmin(r.width, r.height) >= std::fmin(b.width, b.height) - 0.0001 &&
                   std::fmax(r.width, r.height) >= std::fmax(b.width, b.height) - 0.0001;
        else fits = b.width - 0.0001 <= r.width && b.height - 0.0001 <= r.height;
    }
    FreePolygonList(c);
    return fits;
}

namespace {

// Sizes of the part type's single shape: [0] its outline's box, [1] its cut
// outline's, [2] its spaced outline's. A part that may turn by a quarter
// gives each pair shorter side first (longerFirst false) or longer side
// first.
struct ShapeSizes {
    double w[3] = {}, h[3] = {};
};

ShapeSizes ShapeBoxSizes(const PartType* pt, bool longerFirst) {
    ShapeSizes z;
    const NestShape* s = pt->shapesByKind[0];
    if (!s) return z;
    const NestBox* boxes[3] = {&s->box, &s->cutBox, &s->spacedBox};
    const bool turn = CanRotate90(pt) != 0;
    for (int i = 0; i < 3; ++i) {
        z.w[i] = boxes[i]->width;
        // The three boxes are swapped one by one, so each has its chosen side first even when the
        // cut or spaced box is longer in the other direction than the outline's.
        z.h[i] = boxes[i]->height;
        if (turn && (longerFirst ? z.w[i] < z.h[i] : z.w[i] > z.h[i])) std::swap(z.w[i], z.h[i]);
    }
    return z;
}

// The part types in falling order of their size along the stretch (the
// cut box in grid mode, else the outline's; the shorter side where the
// part may turn and the rectangle is deeper than that size); equal sizes
// keep the list's order.
std::vector<PartType*> ByFit(PartRef* parts, const NestBox& r, bool alongX) {
    std::vector<std::pair<double, PartType*>> keyed;
    for (PartRef* p = parts; p; p = p->next) {
        PartType* pt = p->partType;
        if (!pt || !pt->shapesByKind[0]) continue;
        const NestShape* s = pt->shapesByKind[0];
        const NestBox& b = Engine().gridNesting ? s->cutBox : s->box;
        double key = alongX ? b.width : b.height;
        const double across = alongX ? r.height : r.width;
        // The shorter side counts only when the rectangle is deep enough for the part's size along
        // the stretch, as that size then lies across.
        if (CanRotate90(pt) && across + 0.0001 > key) key = std::fmin(b.width, b.height);
        auto at = keyed.begin();
        while (at != keyed.end() && at->first + 0.0001 >= key) ++at;
        keyed.insert(at, {key, pt});
    }
    std::vector<PartType*> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

}  // namespace

// The rectangle is the room for spaced outlines (the placement search and
// PartTypeFitsRect measure those against it), so a part's cut size counts
// with one spacing added: the rectangle grows to what the part then needs.
void StretchRect(bool alongX, NestBox* rect, double limit, PartRef* parts, int32_t qtyMode) {
    const NestParameters& p = Engine().params;
    // Both sizes carry 0.0001 in advance, so a part that matches the rectangle exactly is not
    // refused for rounding. When no part takes the stretch, the rectangle still ends up longer by
    // that amount.
    const double A = (alongX ? rect->width : rect->height) + 0.0001;
    const double Bh = (alongX ? rect->height : rect->width) + 0.0001;
    const double room = limit - (alongX ? rect->minX : rect->minY);
    const double spacing = p.partSpacing;
    double grown = A;
    for (PartType* pt : ByFit(parts, *rect, alongX)) {
        if (Available(pt, qtyMode) <= 0) continue;
        // A part in common-cut mode without a common-cut type is measured on its alternative
        // outlines. They are swapped back as soon as the sizes are read, and a part already on
        // them is left alone.
        const bool alt = pt->commonCutMode == 1 && pt->commonCutType == 0 && !pt->leadinsActive;
        if (alt) SwapToAltOutlines(pt);
        // The argument depends on the axis so that a part that may turn has its shorter side along
        // the stretch in both cases.
        const ShapeSizes z = ShapeBoxSizes(pt, !alongX);
        if (alt) SwapBackOutlines(pt);
        double along[3], across[3];
        for (int i = 0; i < 3; ++i) {
            along[i] = alongX ? z.w[i] : z.h[i];
            across[i] = alongX ? z.h[i] : z.w[i];
        }
        // The longer side does not fit across, so the part is turned if it may be and if its other
        // side then does.
        if (across[1] > Bh && PartAllowsAngle(pt, M_PI / 2) && along[1] < Bh)
            for (int i = 0; i < 3; ++i) std::swap(along[i], across[i]);
        // With a cut size of 50, a spaced size of 60 and a spacing of 10, both terms give 50, and
        // the need is 60. If the spaced outline reaches further than the spacing alone, the larger
        // value counts.
        const double need = std::fmax(along[1], along[2] - spacing) + spacing;
        const double deep = std::fmax(across[1] + spacing, across[2]);
        double W = need;
        const double distance = alongX ? p.leadinX : p.leadinY;
        if (pt->commonCutMode == 1 && pt->commonCutType != 0 && p.beamWidth + 0.0001 < distance) {
            const int32_t t = p.leadinType;
            const bool twice = (alongX ? (t == 10 || t == 9 || t == 13) : (t == 7 || t == 8 || t == 13)) ||
                               pt->commonCutType == 2 || pt->commonCutType == 3;
            // The lead-in needs the part of its distance that the beam does not cover already.
            // With a distance of 8 and a beam of 2 that is 6, or 12 when it is counted for two
            // sides.
            W = need + (distance - p.beamWidth) * (twice ? 2 : 1);
        }
        // The stretch is accepted only if it adds less than a tenth and stays within the limit:
        // from 100, a need of 106 is taken and one of 112 is not. The parts come in falling order
        // of size, so the first that takes it is the largest one.
        auto takes = [&](double w) { return w < room && w > A && deep < Bh && std::fabs(A - w) < 0.1 * A; };
        if (takes(W)) {
            grown = W + 0.0001;
            break;
        }
        if (takes(need)) {
            grown = need + 0.0001;
            break;
        }
    }
    if (alongX) SetBox(rect->minX, rect->minY, rect->minX + grown, rect->maxY, rect);
    else SetBox(rect->minX, rect->minY, rect->maxX, rect->minY + grown, rect);
}

int RectHitsItems(const NestBox& r, PlacedItem* items) {
    for (PlacedItem* it = items; it; it = it->next) {
        NestBox b;
        GetPlacedItemBoxA(it, &b);
        // Boxes that touch or overlap by no more than 0.0001 do not count as a hit, so blocks may
        // stand edge to edge with a rectangle.
        if (r.minX + 0.0001 < b.maxX && r.maxX - 0.0001 > b.minX && r.minY + 0.0001 < b.maxY &&
            r.maxY - 0.0001 > b.minY)
            return 1;
    }
    return 0;
}

int32_t EstimateRectCount(const NestBox& r, const PartType* pt, int32_t qtyMode) {
    const NestShape* single = pt->shapesByKind[0];
    if (!single) return 0;
    const bool grid = Engine().gridNesting != 0;
    const bool turn = CanRotate90(pt) != 0;
    auto copies = [&](const NestShape* s, int per) {
        const NestBox& b = grid ? s->spacedBox : s->box;
        auto lattice = [&](double w, double h) {
            if (w <= 0.0001 || h <= 0.0001) return 0.0;
            // In a rectangle of 100 by 100, a single box of 30 by 30 gives 9 copies and a pair box
            // of 50 by 30 gives 2 times 3 pairs, so 12 copies. With 10 copies left the estimate is
            // 10.
            return std::floor((r.width + 0.0001) / w) * std::floor((r.height + 0.0001) / h);
        };
        double n = lattice(b.width, b.height);
        if (turn) n = std::fmax(n, lattice(b.height, b.width));
        return n * per;
    };
    const int32_t left = std::max(0, Available(pt, qtyMode));
    double n = copies(single, 1);
    // The pair shape counts only when two copies are left, since half a pair cannot be laid.
    if (left >= 2 && pt->shapesByKind[2]) n = std::fmax(n, copies(pt->shapesByKind[2], 2));
    return static_cast<int32_t>(std::fmin(n, left));
}

namespace {

// A stretched rectangle may not bring the parts it takes closer than the
// spacing to a placed item (item boxes are of the cut outlines, the parts
// in the rectangle stand on their spaced ones) nor reach into a clamp zone.
bool StretchBlocked(const NestBox& r, PlacedItem* items) {
    const double h = Engine().params.partSpacing / 2;
    if (RectHitsItems(Box(r.minX - h, r.minY - h, r.maxX + h, r.maxY + h), items)) return true;
    BoxNode* n = NodeOf(r);
    ClipRectsByClamps(&n);
    // The clamp test works on a copy of the rectangle: if clipping leaves it in one piece of the
    // same size, no clamp zone reached into it.
    const bool whole = n && !n->next && std::fabs(n->box.width - r.width) < 1e-9 &&
                       std::fabs(n->box.height - r.height) < 1e-9;
    FreeBoxList(n);
    return !whole;
}

// The rectangle stretched toward the limits where a part type then fits
// (when `stretch`), unless that would bring it within the spacing of a
// placed item or into a clamp zone; the temporary sheet's reach (how far a
// block may grow beyond the rectangle) is a tenth more where that is clear
// of the items, else the rectangle itself.
void StretchWithReach(NestBox* rect, double limitX, double limitY, PartRef* parts, int32_t qtyMode,
                      PlacedItem* items, StockSheet* tmp, bool stretch = true) {
    // The reach is measured from the rectangle before it is stretched, so a stretch does not add
    // another tenth on top.
    const NestBox ext = ExtendRectTenth(*rect, limitX, limitY);
    const bool reachClear = !RectHitsItems(ext, items);
    const NestBox before = *rect;
    if (stretch) StretchRect(Dir2(), rect, Dir2() ? limitX : limitY, parts, qtyMode);
    // A blocked stretch is undone as a whole; there is no attempt at a smaller one.
    if (StretchBlocked(*rect, items)) *rect = before;
    const NestBox& reach = reachClear ? ext : *rect;
    tmp->reachWidth = reach.width;
    tmp->reachLength = reach.height;
}

}  // namespace

// ---- Free-rectangle filling ----------------------------------------------------

void FillFreeRects(PartRef* parts, BoxNode** rects, PlacedItem** out, PlacedItem* existing, int32_t qtyMode,
                   double limitX, double limitY, const NestBox* obstacle, double floorX, double floorY) {
    EngineState& e = Engine();
    PlaceRunState& run = PlaceRun();
    // Each candidate search narrows the run's part list for itself. The caller's list is kept
    // here, as the question whether a second pass is worth while must be asked of that list.
    PartRef* keptList = run.sheetPartList;
    run.remainderFill = 0;
    e.params.searchStage = 1;
    *out = nullptr;
    StockSheet* tmp = NewStockSheet();
    SheetNest* result = NewSheetNest();
    double reachX = 0, reachY = 0;
    for (BoxNode* n = *rects; n; n = n->next) {
        reachX = std::fmax(reachX, n->box.minX + 0.1 * n->box.width);
        reachY = std::fmax(reachY, n->box.minY + 0.1 * n->box.height);
    }
    BoxNode* leftover = nullptr;
    const double gap = Gap();
    const int32_t edge = ClampEdge();
    for (int pass = 1; pass <= 2; ++pass) {
        while (*rects) {
            BoxNode* R = *rects;
            *rects = R->next;
            R->next = nullptr;
            {
                // The obstacles are linked only for this clipping. The object must be gone before
                // a new block is put into *out, since the joints run through that list.
                LinkedItems all({existing, *out, LongPartItems()});
                ClipRectsByItems(&R, all.head());
            }
            ClipRectsByClamps(&R);
            if (!R) continue;
            if (R->next) {
                // Clipping may split a rectangle. The first piece is handled now and the others go
                // to the front of the queue, so the area is finished before the fill moves on.
                BoxNode* rest = R->next;
                R->next = nullptr;
                BoxNode* tail = rest;
                while (tail->next) tail = tail->next;
                tail->next = *rects;
                *rects = rest;
            }
            const NestBox ext = ExtendRectTenth(R->box, limitX, limitY);
            // A rectangle that is too small for the moment is not dropped: it waits in leftover,
            // for the second pass and for the caller, who gets the leftovers back in *rects.
            if (!BoxFitsSmallestPart(R->box, qtyMode) && !BoxFitsSmallestPart(ext, qtyMode)) {
                AppendBoxNode(&leftover, R);
                SmallestWidth() = SmallestWidthLeft(1);
                continue;
            }
            {
                LinkedItems all({existing, *out, LongPartItems()});
                StretchWithReach(&R->box, limitX, limitY, parts, qtyMode, all.head(), tmp);
            }
            // The box is copied after the stretch. The temporary sheet, the candidate tests and
            // the later split must all refer to this stretched size.
            const NestBox r = R->box;
            RectSheet(r, tmp);
            bool placed = false;
            for (PartType* pt : OrderedCandidates(parts, r)) {
                // Quantities are checked again for each candidate, since blocks placed for earlier
                // rectangles and pocket fills use up copies of other types as well.
                if (Available(pt, qtyMode) <= 0 || !PartTypeFitsRect(r, pt)) continue;
                if (PlaceCandidateIn(pt, tmp, result, r, qtyMode)) {
                    placed = true;
                    FillAroundSingleCopy(pt, r, result, qtyMode);
                    break;
                }
            }
            if (!placed) {
                AppendBoxNode(&leftover, R);
                SmallestWidth() = SmallestWidthLeft(1);
                continue;
            }
            PlacedItem* block = result->items;
            result->items = nullptr;
            // The search works in the rectangle's own frame with its origin at the lower left;
            // this brings the block into the zone's frame, where the obstacles are.
            MovePlacedItem(block, r.minX, r.minY);
            NestBox B = ItemsBox(block);
            // The block may slide toward the origin no further than the floor the caller gave.
            double limX = B.minX - floorX, limY = B.minY - floorY;
            if (obstacle && edge == 4 && B.maxY > obstacle->minY + 0.0001 && B.minX + 0.0001 < obstacle->maxX &&
                B.maxX - 0.0001 > obstacle->minX)
                limY = std::fmax(0, B.minY - std::fmax(obstacle->maxY, floorY));
            if (obstacle && edge == 1 && B.maxX > obstacle->minX + 0.0001 && B.minY + 0.0001 < obstacle->maxY &&
                B.maxY - 0.0001 > obstacle->minY)
                limX = std::fmax(0, B.minX - std::fmax(obstacle->maxX, floorX));
            {
                LinkedItems all({existing, *out, LongPartItems()});
                double dx = 0, dy = 0;
                if (CompactItemsXY(all.head(), block, &dx, &dy, std::fmax(0, limX), std::fmax(0, limY)) &&
                    (dx > 0 || dy > 0)) {
                    // The box is measured again after the slide, because the split below starts
                    // from where the block really stands.
                    MovePlacedItem(block, -dx, -dy);
                    B = ItemsBox(block);
                }
            }
            PrependPlacedItems(out, block);
            // A block may reach beyond R, by the reach of its sheet, so its end is cut to R before
            // the rest is worked out.
            const double bx = std::fmin(B.maxX, r.maxX), by = std::fmin(B.maxY, r.maxY);
            if (r.minX + 0.0001 <= bx + gap && r.minY + 0.0001 <= by + gap) {
                // The block sits in R: the rest of R becomes two rectangles.
                const double spw = SmallestWidth();
                if (Dir2()) {
                    BoxNode* A = nullptr;
                    if (by + gap < r.maxY) {
                        A = NodeOf(Box(std::fmax(floorX, std::fmin(B.minX, r.minX)), by + gap, bx, r.maxY));
                    }
                    // Take R from 0 to 100 by 0 to 50, a gap of 14 and a smallest width of 10. A
                    // block ending at (60, 30) leaves one rectangle above it, 0 to 60 by 44 to 50,
                    // and one behind it from 74 to 100 over the full height. Ending at x 80, it
                    // leaves too little behind it, as 100 is below 103, so the upper one is
                    // widened to 100 instead.
                    if (r.maxX <= 0.9 * spw + gap + bx) {
                        if (A) SetBox(A->box.minX, A->box.minY, r.maxX, A->box.maxY, &A->box);
                    } else {
                        // The rectangle begins at the lower of the two starts, so room that opened
                        // because the block slid past R's own start is offered too, down to the
                        // floor.
                        InsertOrdered(rects, NodeOf(Box(bx + gap, std::fmax(floorY, std::fmin(B.minY, r.minY)), r.maxX,
                                                        r.maxY)));
                    }
                    if (A) InsertOrdered(rects, A);
                } else {
                    BoxNode* A = nullptr;
                    if (bx + gap < r.maxX) {
                        A = NodeOf(Box(bx + gap, std::fmax(floorY, std::fmin(B.minY, r.minY)), r.maxX, by));
                    }
                    // This is the same split with the axes exchanged: the full-width rectangle
                    // lies above the block, and the one beside it takes over the strip above when
                    // that is too narrow.
                    if (r.maxY <= 0.9 * spw + gap + by) {
                        if (A) SetBox(A->box.minX, A->box.minY, A->box.maxX, r.maxY, &A->box);
                    } else {
                        InsertOrdered(rects, NodeOf(Box(std::fmax(floorX, std::fmin(B.minX, r.minX)), by + gap, r.maxX,
                                                        r.maxY)));
                    }
                    if (A) InsertOrdered(rects, A);
                }
                FreeBoxList(R);
                // The smallest width is taken again after each block, since the type that set it
                // may have just run out and narrower rests may then be given up.
                SmallestWidth() = SmallestWidthLeft(1);
            } else {
                // The block slid out of R: R starts beyond it and is tried again.
                if (bx + gap < r.minX + 0.0001) R->box.minX = bx + gap;
                if (by + gap < r.minY + 0.0001) R->box.minY = by + gap;
                // SetBox brings width and height in line with the moved start; the size test after
                // it relies on them.
                SetBox(R->box.minX, R->box.minY, R->box.maxX, R->box.maxY, &R->box);
                if (R->box.width > 0.0001 && R->box.height > 0.0001) {
                    R->next = *rects;
                    *rects = R;
                } else {
                    FreeBoxList(R);
                }
            }
        }
        if (pass == 2) break;
        // Without copies left in the quantities this call may use, a second pass could place
        // nothing, so the leftovers are returned as they are.
        if (!(qtyMode ? AnyFillerQtyLeft(keptList) : AnyPartLeft(keptList))) break;
        // Pass 2: the leftovers reach a tenth further.
        for (BoxNode* n = leftover; n;) {
            BoxNode* next = n->next;
            if (Dir2()) SetBox(n->box.minX, n->box.minY, std::fmin(limitX, reachX), n->box.maxY, &n->box);
            else SetBox(n->box.minX, n->box.minY, n->box.maxX, std::fmin(limitY, reachY), &n->box);
            n->next = nullptr;
            if (n->box.width > 0.0001 && n->box.height > 0.0001) {
                if (Dir2()) InsertBoxByY(rects, n);
                else InsertBoxByX(rects, n);
            } else {
                FreeBoxList(n);
            }
            n = next;
        }
        leftover = nullptr;
    }
    // What is left over, made disjoint.
    BoxNode* disjoint = nullptr;
    while (leftover) {
        BoxNode* f = leftover;
        leftover = f->next;
        f->next = nullptr;
        // Each leftover loses what the ones behind it cover, so a shared area is kept once, by the
        // last rectangle that holds it. Without this the caller would offer the same area twice.
        SubtractRects(&f, leftover);
        while (f) {
            BoxNode* next = f->next;
            f->next = nullptr;
            AppendBoxNode(&disjoint, f);
            f = next;
        }
    }
    // The caller owns the list returned here and has to free it; the blocks are returned
    // separately in *out.
    FreeBoxList(*rects);
    *rects = disjoint;
    result->items = nullptr;
    FreeSheetNestList(result);
    tmp->next = nullptr;
    FreeStockSheetList(tmp);
    run.sheetPartList = keptList;
}

// ---- Strip blocks and single copies --------------------------------------------

void PlaceStripBlock(PartRef* parts, const NestBox& strip, PlacedItem** out, int32_t qtyMode, PlacedItem* placed) {
    EngineState& e = Engine();
    PlaceRunState& run = PlaceRun();
    e.params.searchStage = 1;
    run.remainderFill = 0;
    PartRef* keptList = run.sheetPartList;
    *out = nullptr;
    BoxNode* pieces = NodeOf(strip);
    ClipRectsByItems(&pieces, LongPartItems());
    StockSheet* tmp = NewStockSheet();
    SheetNest* result = NewSheetNest();
    // The pieces between the long parts are tried in turn until one takes a block, so the call
    // lays one block at most, with what is nested around a single copy.
    for (BoxNode* n = pieces; n && !*out; n = n->next) {
        // The stretch works on a copy of the box, so the piece in the list keeps its size.
        NestBox P = n->box;
        const NestBox ext = ExtendRectTenth(P, strip.maxX, strip.maxY);
        if (!BoxFitsSmallestPart(P, qtyMode) && !BoxFitsSmallestPart(ext, qtyMode)) continue;
        {
            // A piece that already ends at the strip's end is not stretched.
            const bool open = Dir2() ? strip.maxX - 0.0001 > P.maxX : strip.maxY - 0.0001 > P.maxY;
            LinkedItems all({placed, LongPartItems()});
            StretchWithReach(&P, strip.maxX, strip.maxY, parts, qtyMode, all.head(), tmp, open);
        }
        RectSheet(P, tmp);
        for (PartType* pt : OrderedCandidates(parts, P)) {
            if (Available(pt, qtyMode) <= 0 || !PartTypeFitsRect(P, pt)) continue;
            if (PlaceCandidateIn(pt, tmp, result, P, qtyMode)) {
                FillAroundSingleCopy(pt, P, result, qtyMode);
                break;
            }
        }
        if (result->items) {
            *out = result->items;
            result->items = nullptr;
            // The block comes in the piece's own frame. The placement happens inside the loop,
            // because P is no longer known after it.
            MovePlacedItem(*out, P.minX, P.minY);
        }
    }
    if (*out) {
        // Across the strip, as far as the clamp zones and the long parts allow.
        double room = 0, d = 0;
        if (Dir2()) {
            ClampSlideDistanceY(*out, &room, -1);
            // The distance to the clamp zones is the upper bound. Long parts may shorten it, and
            // when the slide test against them fails the block stays where it is.
            if (!LongPartItems()) d = room;
            else if (!ItemSlideDistanceY(LongPartItems(), *out, &d, room)) d = 0;
            if (d > 0) MovePlacedItemY(*out, -d);
        } else {
            ClampSlideDistanceX(*out, &room, -1);
            if (!LongPartItems()) d = room;
            else if (!ItemSlideDistanceX(LongPartItems(), *out, &d, room)) d = 0;
            if (d > 0) MovePlacedItemX(*out, -d);
        }
    }
    SmallestWidth() = SmallestWidthLeft(1);
    FreeBoxList(pieces);
    FreeSheetNestList(result);
    tmp->next = nullptr;
    FreeStockSheetList(tmp);
    run.sheetPartList = keptList;
}

int TiltToFitRect(const NestShape* shape, const NestBox& rect, NestPlacement* placement) {
    const double W = shape->spacedBox.width, H = shape->spacedBox.height;
    const double w = rect.width, h = rect.height;
    *placement = NestPlacement();
    if (w + 0.0001 >= W && h + 0.0001 >= H) return 1;
    double t = 0;
    auto root = [](double a, double b, double c, double* u) {
        const double disc = b * b - 4 * a * c;
        if (disc < 0 || a == 0) return false;
        *u = (std::sqrt(disc) - b) / (2 * a);
        if (std::fabs(*u) > 1) *u = (-std::sqrt(disc) - b) / (2 * a);
        return std::fabs(*u) < 1.0001;
    };
    double u = 0;
    if (W > w + 0.0001 && h + 0.0001 > H) {
        // The unknown is the sine of the angle at which the turned width, W cos t + H sin t,
        // equals w. For W 100, H 10 and w 99 the root is about 0.269, so t is about 15.6 degrees.
        if (root(W * W + H * H, -2 * w * H, w * w - W * W, &u)) t = std::asin(std::fmax(-1.0, std::fmin(1.0, u)));
    } else if (W < w + 0.0001 && H > h + 0.0001) {
        if (root(W * W + H * H, -2 * h * W, h * h - H * H, &u)) t = std::acos(std::fmax(-1.0, std::fmin(1.0, u)));
    }
    // Without a usable angle the answer is no. This covers a shape that is too large both ways,
    // for which neither case above applies.
    if (!(t > 0.0001)) return 0;
    for (int sign : {1, -1})
        for (int i = 0; i * t / 360 < t + 0.0001; ++i) {
            NestPlacement p;
            p.angle = NormalizeAngle(sign * i * t / 360);
            NestBox b;
            GetPlacedShapeBoxB(&b, shape, &p);
            if (b.width < w + 0.0001 && b.height < h + 0.0001) {
                *placement = p;
                return 1;
            }
        }
    return 0;
}

void PlaceOneInRect(SheetNest* result, const NestBox& rect, PartType* pt, int32_t qtyMode) {
    if (pt->BoxLike || !pt->shapesByKind[0] || Available(pt, qtyMode) <= 0) return;
    // The copy must fit with its lead-ins where they join the part.
    LeadinOutlinesScope leadins(pt);
    NestShape* single = pt->shapesByKind[0];
    NestPlacement p;
    if (!TiltToFitRect(single, rect, &p)) return;
    // The shape's member may already stand at an angle, so the tilt is added to it before the
    // part's allowed angles are asked.
    const double own = single->members && single->members->placements ? single->members->placements->angle : 0;
    if (!PartAllowsAngle(pt, own + p.angle)) return;
    NestBox b;
    GetPlacedShapeBoxB(&b, single, &p);
    // The item gets a shape of its own, so the part type's single shape is not shared with an item
    // that is freed or changed later.
    NestShape* s = DupNestShape(single);
    PlacedItem* item = MakePlacedItem(s);
    // The spaced box lands on the rectangle's corner; a shape turned for
    // the start corner need not have its own box at the origin.
    item->placements->x = p.x - b.minX;
    item->placements->y = p.y - b.minY;
    item->placements->angle = p.angle;
    item->copies = 1;
    item->itemNo = PlaceRun().nextItemNumber++;
    item->strategy = 7;
    item->next = result->items;
    result->items = item;
    // The regular quantity is used up first; the extra one is drawn on only in mode 1 and when
    // nothing regular is left.
    if (qtyMode == 1 && pt->quantityLeft <= 0) --pt->extraLeft;
    else --pt->quantityLeft;
}

// ---- Clamp band ------------------------------------------------------------------

PartRef* PartsBeyondTravel(PartRef* parts, double width, double length) {
    const NestParameters& p = Engine().params;
    const int32_t edge = ClampEdge();
    const bool alongX = edge == 3 || edge == 4;
    const double travel = alongX ? p.travelX : p.travelY;
    // Without a travel there are no zones to fit into, so no part counts as too long and the
    // result is null.
    if (travel <= 0.0001) return nullptr;
    const double across = alongX ? length : width;
    PartRef* out = nullptr;
    for (PartRef* r = parts; r; r = r->next) {
        const PartType* pt = r->partType;
        if (!pt || !pt->shapesByKind[0]) continue;
        double W = pt->shapesByKind[0]->cutBox.width, H = pt->shapesByKind[0]->cutBox.height;
        if (!alongX) std::swap(W, H);
        // W is the size along the travel. A part of 1200 by 300 with a travel of 1000 and a stock
        // 1500 across is too long as it lies, but fits when turned by a quarter, so it is listed
        // only if it may not turn.
        const bool fits = (H < across + 0.0001 && W < travel + 0.0001) ||
                          (CanRotate90(pt) && W < across + 0.0001 && H < travel + 0.0001);
        if (fits) continue;
        // The result is a new list in the order of the old one; the caller frees it.
        PartRef* n = NewPartRef();
        n->partType = r->partType;
        PartRef** t = &out;
        while (*t) t = &(*t)->next;
        *t = n;
    }
    return out;
}

namespace {

struct ClampBand {
    bool any = false;
    double zx = 0, zy = 0;
    std::vector<NestPlacement> clamps;
};

// The clamps as the frame of the start corner sees them on `sheet` (the
// sheet being nested when none is named).
ClampBand Band(const StockSheet* sheet = nullptr) {
    ClampBand b;
    const EngineState& e = Engine();
    if (!sheet) sheet = e.currentSheet;
    const bool alongX = ClampEdge() == 3 || ClampEdge() == 4;
    for (const ClampGroup* g = e.clampGroups; g; g = g->next) {
        // The first group sets the size of the zone for all clamps. Corners 2 and 4 turn the frame
        // by a quarter, so its width and height change places before the clearance is added.
        if (!b.any) {
            b.zx = g->width;
            b.zy = g->height;
            if (e.params.startCorner == 2 || e.params.startCorner == 4) std::swap(b.zx, b.zy);
            (alongX ? b.zx : b.zy) += 2 * ClampClearance();
            (alongX ? b.zy : b.zx) = ClampBandDepth();
        }
        b.any = true;
        // Each clamp's corner as the frame of the start corner sees it.
        for (const NestPlacement* c = g->corners; c; c = c->next) {
            NestBox at;
            if (!ClampFrameBox(e.clampGroups, c, sheet, &at)) continue;
            NestPlacement q = *c;
            // A clamp 80 long with a clearance of 5 at 200 is kept as 195 with a zone of 90, so it
            // covers 195 to 285.
            q.x = at.minX - (alongX ? ClampClearance() : 0);
            q.y = at.minY - (alongX ? 0 : ClampClearance());
            q.next = nullptr;
            b.clamps.push_back(q);
        }
    }
    return b;
}

// A band rectangle cut back from the items that reach over its stretch of
// the band: its inner side moves to the diagonal gap before them (the first
// item sets it, the later ones narrow it).
void CutBandRect(NestBox* R, PlacedItem* items, bool* first) {
    const int32_t edge = ClampEdge();
    const bool alongX = edge == 3 || edge == 4;
    const double gap = Gap();
    for (PlacedItem* it = items; it; it = it->next) {
        NestBox b;
        GetPlacedItemBoxA(it, &b);
        const bool over = alongX ? (b.minX + 0.0001 < R->maxX && b.maxX - 0.0001 > R->minX)
                                 : (b.minY + 0.0001 < R->maxY && b.maxY - 0.0001 > R->minY);
        if (!over) continue;
        switch (edge) {
            // The first item replaces the side outright, so the rectangle can also grow deeper
            // than the band. With a gap of 14 and items starting at 80 and 70, a band of 50 goes
            // to 66 and then narrows to 56.
            case 4: R->maxY = *first ? b.minY - gap : std::fmin(R->maxY, b.minY - gap); break;
            case 3: R->minY = *first ? b.maxY + gap : std::fmax(R->minY, b.maxY + gap); break;
            case 1: R->maxX = *first ? b.minX - gap : std::fmin(R->maxX, b.minX - gap); break;
            default: R->minX = *first ? b.maxX + gap : std::fmax(R->minX, b.maxX + gap); break;
        }
        *first = false;
    }
    // The side may have moved past the opposite one, so callers test width and height before they
    // use the rectangle.
    SetBox(R->minX, R->minY, R->maxX, R->maxY, R);
}

// Moves the items from `from` to `to` (a stretch of a list) only.
void MoveStretch(PlacedItem* from, PlacedItem* to, double dx, double dy) {
    // The list is cut behind `to` for the call, since MovePlacedItem is handed a list head; the
    // stretch must run from `from` to `to` in that list.
    PlacedItem* after = to->next;
    to->next = nullptr;
    MovePlacedItem(from, dx, dy);
    to->next = after;
}

NestBox StretchBox(PlacedItem* from, PlacedItem* to) {
    PlacedItem* after = to->next;
    to->next = nullptr;
    const NestBox b = ItemsBox(from);
    to->next = after;
    return b;
}

}  // namespace

void FillClampSide(const StockSheet* sheet, PartRef* parts, PlacedItem** zoneItems, PlacedItem** clampItems,
                   BoxNode** gapRects, double lastClamp, BoxNode** savedA, BoxNode** savedB, int32_t qtyMode) {
    const ClampBand band = Band();
    if (!band.any || !*zoneItems) return;
    const int32_t edge = ClampEdge();
    const bool alongX = edge == 3 || edge == 4;
    const bool lowBand = edge == 4 || edge == 1;
    const double Lc = alongX ? sheet->usableY : sheet->usableX;
    auto lo = [&](const NestBox& b) { return alongX ? b.minX : b.minY; };
    auto hi = [&](const NestBox& b) { return alongX ? b.maxX : b.maxY; };
    auto hiC = [&](const NestBox& b) { return alongX ? b.maxY : b.maxX; };
    auto moveC = [&](PlacedItem* from, PlacedItem* to, double d) {
        MoveStretch(from, to, alongX ? 0 : d, alongX ? d : 0);
    };
    // The list is turned and sorted so that the runs rise along the band; the column search below
    // looks only at the next run. The list is turned again at the end.
    ReversePlacedItems(zoneItems);
    if (alongX) SortItemRunsByX(zoneItems);
    else SortItemRunsByY(zoneItems);
    // The runs taken in columns across the band.
    struct Column {
        PlacedItem *first, *last;
        NestBox box;
        double lifted = 0;
    };
    std::vector<Column> columns;
    for (PlacedItem* it = *zoneItems; it;) {
        Column c{it, EndOfItemRun(it), NestBox()};
        c.box = StretchBox(c.first, c.last);
        while (c.last->next) {
            PlacedItem* nextEnd = EndOfItemRun(c.last->next);
            const NestBox nb = StretchBox(c.last->next, nextEnd);
            // A run that begins before the column ends joins it. Runs over 0 to 40, 30 to 60 and
            // 70 to 90 give two columns, 0 to 60 and 70 to 90, and each can be lifted without
            // hitting the other.
            if (!(lo(nb) < hi(c.box) - 0.0001)) break;
            c.last = nextEnd;
            UnionBox(&c.box, &nb, &c.box);
        }
        columns.push_back(c);
        it = c.last->next;
    }
    const NestBox longBox = ItemsBox(LongPartItems());
    auto clearOfLong = [&](const NestBox& b) {
        return !LongPartItems() || hi(b) <= lo(longBox) + 0.0001 || lo(b) >= hi(longBox) - 0.0001;
    };
    auto inRange = [&](const NestBox& r, const NestBox& b) { return lo(r) >= lo(b) - 0.0001 && hi(r) <= hi(b) + 0.0001; };
    if (lowBand) {
        // The columns go to the far edge while the band beneath is filled.
        for (Column& c : columns) {
            // A column that shares its stretch with a long part is not lifted, since it would be
            // pushed across that part.
            if (!clearOfLong(c.box)) continue;
            c.lifted = Lc - hiC(c.box);
            moveC(c.first, c.last, c.lifted);
            for (BoxNode* r = *savedA; r; r = r->next)
                if (inRange(r->box, c.box)) {
                    NestBox& b = r->box;
                    // Rectangles kept beside the strips travel with their column, but not beyond
                    // the far edge, where they may shrink to nothing for now.
                    if (alongX) SetBox(b.minX, std::fmin(Lc, b.minY + c.lifted), b.maxX, std::fmin(Lc, b.maxY + c.lifted), &b);
                    else SetBox(std::fmin(Lc, b.minX + c.lifted), b.minY, std::fmin(Lc, b.maxX + c.lifted), b.maxY, &b);
                }
        }
    }
    const NestBox Z = ItemsBox(*zoneItems);
    auto fill = [&](NestBox G) {
        // One flag runs through both calls, so the zone's items set the band's inner side and the
        // long parts can only narrow it.
        bool first = true;
        CutBandRect(&G, *zoneItems, &first);
        CutBandRect(&G, LongPartItems(), &first);
        if (G.width <= 0.0001 || G.height <= 0.0001) return;
        BoxNode* list = NodeOf(G);
        PlacedItem* made = nullptr;
        FillFreeRects(parts, &list, &made, nullptr, qtyMode, G.maxX, G.maxY, nullptr, G.minX, G.minY);
        PrependPlacedItems(clampItems, made);
        // In mode 0 the unfilled rest is kept, because FillSavedRects tries it once more with the
        // extra quantities; in mode 1 there is no later attempt.
        if (qtyMode == 0) {
            while (list) {
                BoxNode* n = list->next;
                list->next = nullptr;
                AppendBoxNode(savedB, list);
                list = n;
            }
        } else {
            FreeBoxList(list);
        }
    };
    for (BoxNode** g = gapRects; *g;) {
        // A gap that the zone's items already span is taken out of the list and filled once. The
        // others wait until later strips reach over them.
        if (hi((*g)->box) < hi(Z) + 0.0001) {
            BoxNode* taken = *g;
            *g = taken->next;
            taken->next = nullptr;
            fill(taken->box);
            FreeBoxList(taken);
        } else {
            g = &(*g)->next;
        }
    }
    // Behind the last clamp the band has no gap rectangles, so the stretch up to the end of the
    // items is filled as one rectangle, provided a part could fit there.
    if (hi(Z) > lastClamp + SmallestWidth() + 0.0001) {
        const double d = alongX ? band.zy : band.zx;
        switch (edge) {
            case 4: fill(Box(lastClamp, 0, Z.maxX, d)); break;
            case 3: fill(Box(lastClamp, Lc - d, Z.maxX, Lc)); break;
            case 1: fill(Box(0, lastClamp, d, Z.maxY)); break;
            default: fill(Box(Lc - d, lastClamp, Lc, Z.maxY)); break;
        }
    }
    if (lowBand) {
        // And come back down onto the clamp zones and the band's items.
        for (Column& c : columns) {
            // Columns that were left in place because of a long part stay put; a column with no
            // lift but clear of long parts may still slide.
            if (c.lifted == 0 && !clearOfLong(c.box)) continue;
            PlacedItem* after = c.last->next;
            c.last->next = nullptr;
            double room = 0, d = 0;
            if (alongX) ClampSlideDistanceY(c.first, &room, -1);
            else ClampSlideDistanceX(c.first, &room, -1);
            // The clamp zones bound the slide and the band's new items can shorten it; if the
            // slide test against them fails, the column does not move.
            if (!*clampItems) d = room;
            else if (!(alongX ? ItemSlideDistanceY(*clampItems, c.first, &d, room)
                              : ItemSlideDistanceX(*clampItems, c.first, &d, room)))
                d = 0;
            c.last->next = after;
            if (d > 0) moveC(c.first, c.last, -d);
            const NestBox now = StretchBox(c.first, c.last);
            for (BoxNode* r = *savedA; r; r = r->next)
                if (inRange(r->box, now)) {
                    NestBox& b = r->box;
                    // The near side follows the column down while the far side stays, so the kept
                    // rectangles regain the room that the lift had cut off at the edge.
                    if (alongX) SetBox(b.minX, b.minY - d, b.maxX, b.maxY, &b);
                    else SetBox(b.minX - d, b.minY, b.maxX, b.maxY, &b);
                }
        }
        for (BoxNode* r = *savedB; r; r = r->next) {
            bool first = true;
            // The columns now stand lower than when the band was filled, so the rectangles kept
            // from the band are cut again to stay clear of them.
            CutBandRect(&r->box, *zoneItems, &first);
            CutBandRect(&r->box, LongPartItems(), &first);
        }
    }
    ReversePlacedItems(zoneItems);
}


BoxNode* ClampGapRects(const StockSheet* sheet) {
    const ClampBand band = Band(sheet);
    if (!band.any) return nullptr;
    const int32_t edge = ClampEdge();
    const bool alongX = edge == 3 || edge == 4;
    const double W = sheet->usableX, L = sheet->usableY;
    const double zone = alongX ? band.zx : band.zy, depth = alongX ? band.zy : band.zx;
    const double extent = alongX ? W : L;
    BoxNode* out = nullptr;
    double prev = 0;
    auto rect = [&](double from, double to) {
        switch (edge) {
            case 4: return Box(from, 0, to, depth);
            case 3: return Box(from, L - depth, to, L);
            case 1: return Box(0, from, depth, to);
            default: return Box(W - depth, from, W, to);
        }
    };
    // The gaps are found by walking from clamp to clamp, which needs them in rising order along
    // the edge.
    std::vector<NestPlacement> clamps = band.clamps;
    std::stable_sort(clamps.begin(), clamps.end(), [&](const NestPlacement& a, const NestPlacement& b) {
        return alongX ? a.x < b.x : a.y < b.y;
    });
    for (const NestPlacement& c : clamps) {
        const double at = alongX ? c.x : c.y;
        if (at > extent + 0.0001) break;
        if (prev + 0.0001 < at) AppendBoxNode(&out, NodeOf(rect(prev, at)));
        // With zones of 90 at 195 and 695 on an edge of 1000, the gaps are 0 to 195 and 285 to
        // 695. The stretch behind the last clamp is not part of the list; FillClampGaps and
        // FillClampSide add it themselves.
        prev = std::fmax(0, at + zone);
    }
    return out;
}

void FillClampGaps(const StockSheet* sheet, PartRef* parts, const BoxNode* gaps, PlacedItem** clampItems,
                   PlacedItem* existing, int32_t qtyMode) {
    const ClampBand band = Band(sheet);
    if (!band.any) return;
    const int32_t edge = ClampEdge();
    const bool alongX = edge == 3 || edge == 4;
    const double gap = Gap();
    std::vector<NestBox> todo;
    for (const BoxNode* g = gaps; g; g = g->next) todo.push_back(g->box);
    if (!Engine().params.nestAroundClamp && !todo.empty()) {
        const NestBox& last = todo.back();
        if (alongX) {
            // The last gap ends where a clamp begins, so the added stretch starts one clamp zone
            // further on: a gap ending at 695 with a zone of 90 gives 785 up to the sheet's end.
            const double from = last.maxX + band.zx;
            if (from < sheet->usableX - 0.0001) todo.push_back(Box(from, last.minY, sheet->usableX, last.maxY));
        } else {
            const double from = last.maxY + band.zy;
            if (from < sheet->usableY - 0.0001) todo.push_back(Box(last.minX, from, last.maxX, sheet->usableY));
        }
    }
    (void)gap;
    for (NestBox R : todo) {
        bool first = true;
        CutBandRect(&R, existing, &first);
        if (R.width <= 0.0001 || R.height <= 0.0001) continue;
        for (int mode = 0; mode <= qtyMode; ++mode) {
            // Each mode starts from the whole rectangle again. What the earlier mode placed is in
            // *clampItems by then and is cut out as an obstacle. Without a leftover the second
            // mode is skipped.
            BoxNode* list = NodeOf(R);
            PlacedItem* made = nullptr;
            FillFreeRects(parts, &list, &made, *clampItems, mode, R.maxX, R.maxY, nullptr, R.minX, R.minY);
            PrependPlacedItems(clampItems, made);
            const bool left = list != nullptr;
            FreeBoxList(list);
            if (!left) break;
        }
    }
}

void CompactZoneItems(PlacedItem** zoneItems, PlacedItem** clampItems) {
    const int32_t edge = ClampEdge();
    PlacedItem** list = zoneItems;
    PlacedItem** other = clampItems;
    // The list on the near side of the band is the one that moves; for edges 3 and 2 that is the
    // band's own list, and the other stays as an obstacle.
    if (edge == 3 || edge == 2) std::swap(list, other);
    // New items are put in front of their list, so turning it gives the oldest runs first. They
    // settle before the runs that lean on them.
    ReversePlacedItems(list);
    PlacedItem** slot = list;
    while (*slot) {
        PlacedItem* run = *slot;
        PlacedItem* end = EndOfItemRun(run);
        PlacedItem* rest = end->next;
        // The run is taken out of the list while it is pressed, or it would be an obstacle to
        // itself. `slot` keeps its place for putting it back.
        end->next = nullptr;
        *slot = rest;
        {
            LinkedItems fixed({LongPartItems(), *list, *other});
            double dx = 0, dy = 0;
            if (CompactItemsXY(fixed.head(), run, &dx, &dy, -1, -1) && (dx > 0 || dy > 0))
                MovePlacedItem(run, -dx, -dy);
        }
        // The run goes back only after the linked lists above have been parted again, so no joint
        // is left inside the list.
        end->next = *slot;
        *slot = run;
        slot = &end->next;
    }
    ReversePlacedItems(list);
}

namespace {

// Moves the clamps by d along the frame's x (alongX) or y. The clamps are
// kept as the host gave them, on the host's sheet, which the start corner
// turns against the frame.
void ShiftClamps(bool alongX, double d) {
    const double fx = alongX ? d : 0, fy = alongX ? 0 : d;
    double hx = fx, hy = fy;
    // The shift is turned back into the host's frame. With corner 3 a shift of -500 along x
    // becomes +500 there. Calling it again with the opposite distance restores the positions, so
    // the two calls must come in pairs.
    switch (Engine().params.startCorner) {
        case 2: hx = fy, hy = -fx; break;
        case 3: hx = -fx, hy = -fy; break;
        case 4: hx = -fy, hy = fx; break;
        default: break;
    }
    for (ClampGroup* g = Engine().clampGroups; g; g = g->next)
        for (NestPlacement* c = g->corners; c; c = c->next) c->x += hx, c->y += hy;
}

// The rectangles kept beside the strips (A) and beside the clamp band (B),
// made disjoint and filled once more with the extra quantities too; the
// lists are emptied.
void FillSavedRects(PartRef* parts, BoxNode** savedA, BoxNode** savedB, PlacedItem** zoneItems,
                    PlacedItem** clampItems) {
    // Only B is cut, so an area held by both lists stays with A and is not filled twice.
    SubtractRects(savedB, *savedA);
    const int32_t edge = ClampEdge();
    // The list on the low side goes first, so the fill runs from the origin outward.
    const bool bFirst = Engine().activeDirection == 2 ? edge == 4 : edge == 1;
    auto fill = [&](BoxNode** list, PlacedItem** into) {
        for (BoxNode* n = *list; n;) {
            BoxNode* next = n->next;
            n->next = nullptr;
            PlacedItem* made = nullptr;
            const NestBox r = n->box;
            // The limits are the rectangle's own end, so it cannot be stretched. On return n holds
            // what was left over, which is freed as this is the last attempt.
            FillFreeRects(parts, &n, &made, *into, 1, r.maxX, r.maxY, nullptr, r.minX, r.minY);
            PrependPlacedItems(into, made);
            FreeBoxList(n);
            n = next;
        }
        *list = nullptr;
    };
    if (bFirst) {
        fill(savedB, clampItems);
        fill(savedA, zoneItems);
    } else {
        fill(savedA, zoneItems);
        fill(savedB, clampItems);
    }
}

}  // namespace

// ---- The stock ---------------------------------------------------------------------

void GridNestStock(PartRef* partList, StockSheet* stock, SheetNest* sheetNest) {
    EngineState& e = Engine();
    const NestParameters& p = e.params;
    PlaceRunState& run = PlaceRun();
    run.nextItemNumber = 1;
    const double keptWidth = SmallestWidth();
    // The width is taken over both quantities, since extra copies may still be placed after the
    // regular ones.
    SmallestWidth() = SmallestWidthLeft(1);
    StockSheet* work = NewStockSheet();
    *work = *stock;
    // The copy must not share the stock's lists: work is freed at the end, and the stock still
    // needs its own.
    work->next = nullptr;
    work->nests = work->previousNests = nullptr;
    work->layouts = nullptr;
    work->points = nullptr;
    work->placements = nullptr;
    const double W = stock->usableX, L = stock->usableY;
    work->width = W;
    work->length = L;
    FillCorner() = ZoneCorner();
    LongPartItems() = nullptr;
    run.extraQtyMode = 1;
    if (AreaLeftFittingSheet(W, L) == 1) e.activeDirection = L - 0.0001 >= W ? 1 : 2;
    else e.activeDirection = p.packingDirection == 1 ? 1 : p.packingDirection == 2 ? 2 : (L - 0.0001 >= W ? 1 : 2);
    // Edges 3 and 4 put the clamps along x, so zones advance in x; with the others they advance in
    // y. This axis is independent of the nesting direction chosen above.
    const int32_t edge = ClampEdge();
    const ClampBand band = Band();
    const bool zoneAlongX = edge == 3 || edge == 4;
    const double travel = zoneAlongX ? p.travelX : p.travelY;
    const double stockExtent = zoneAlongX ? W : L;
    const double gap = Gap();

    // Part types too long for any zone go first, over the whole stock.
    PartRef* longList = PartsBeyondTravel(partList, W, L);
    if (longList) {
        NestBox r = Box(0, 0, W, L);
        if (band.any) {
            if (edge == 1) r.minX = band.zx;
            if (edge == 2) r.maxX = W - band.zx;
            if (edge == 3) r.maxY = L - band.zy;
            if (edge == 4) r.minY = band.zy;
            SetBox(r.minX, r.minY, r.maxX, r.maxY, &r);
        }
        BoxNode* rl = NodeOf(r);
        PlacedItem* made = nullptr;
        // The long parts keep clear of the band but not of zone borders. They are laid once,
        // before the zones, and then stand as obstacles in each zone they cross.
        FillFreeRects(longList, &rl, &made, nullptr, 0, W, L, nullptr, 0, 0);
        LongPartItems() = made;
        FreeBoxList(rl);
    }
    PartRef* remaining = nullptr;
    for (PartRef* r = partList; r; r = r->next) {
        bool isLong = false;
        for (PartRef* l = longList; l; l = l->next) isLong = isLong || l->partType == r->partType;
        if (isLong) continue;
        // A new list without the long parts, in the caller's order, serves the zones; the caller's
        // own list is not changed.
        PartRef* n = NewPartRef();
        n->partType = r->partType;
        PartRef** t = &remaining;
        while (*t) t = &(*t)->next;
        *t = n;
    }

    bool firstZone = true;
    for (;;) {
        // `corner` is a reference into the shared zone corner, so the advance at the end of the
        // loop is seen by RectSheetEdges as well.
        double& corner = zoneAlongX ? FillCorner().x : FillCorner().y;
        if (stockExtent - SmallestWidth() < corner) break;
        double extent = stockExtent;
        if (!firstZone) {
            // Without a travel the sheet cannot be moved on, so the first zone is also the last.
            if (travel < 0.0001) break;
            extent = stockExtent - corner;
        }
        if (travel > 0.0001) {
            const double margin = (edge == 4 || edge == 2) ? p.borderLeft : p.borderRight;
            // The first zone loses the border on its side. With a travel of 1000 and a border of
            // 10 it is 990 long, and later ones up to 1000.
            extent = std::fmin(extent, firstZone ? travel - margin : travel);
        }
        if (zoneAlongX) work->usableX = work->width = extent;
        else work->usableY = work->length = extent;
        const double zoneW = work->usableX, zoneL = work->usableY;
        MovePlacedItem(LongPartItems(), zoneAlongX ? -corner : 0, zoneAlongX ? 0 : -corner);
        // The clamps are measured in the zone's frame for its time.
        const double zoneStart = corner;
        ShiftClamps(zoneAlongX, -zoneStart);
        BoxNode* gapRects = ClampGapRects(work);
        PlacedItem* zoneItems = nullptr;
        PlacedItem* clampItems = nullptr;
        bool compaction = false;
        const bool dir2 = e.activeDirection == 2;
        // Here the band lies at the beginning or the end of the nesting direction, so the zone is
        // one rectangle in front of or behind it. Otherwise the band runs beside the strips and is
        // filled along with them.
        const bool wholeZone = (dir2 && (edge == 1 || edge == 2)) || (!dir2 && (edge == 3 || edge == 4));
        if (wholeZone) {
            // The clamp edge that comes first is filled before the zone.
            const int32_t before = dir2 ? 1 : 4, after = dir2 ? 2 : 3;
            if (band.any && edge == before) FillClampGaps(work, remaining, gapRects, &clampItems, nullptr, 0);
            NestBox r = Box(0, 0, zoneW, zoneL);
            if (band.any) {
                const NestBox cb = ItemsBox(clampItems);
                if (edge == 2) r.maxX = zoneW - band.zx;
                if (edge == 3) r.maxY = zoneL - band.zy;
                // The band's items may stand deeper than the clamps, so the zone's rectangle
                // begins behind whichever reaches further.
                if (edge == 1) r.minX = clampItems ? std::fmax(band.zx, cb.maxX + gap) : band.zx;
                if (edge == 4) r.minY = clampItems ? std::fmax(band.zy, cb.maxY + gap) : band.zy;
                SetBox(r.minX, r.minY, r.maxX, r.maxY, &r);
            }
            NestBox ob;
            const NestBox* obstacle = nullptr;
            if (clampItems) {
                ob = ItemsBox(clampItems);
                // The obstacle is grown by the gap on its far sides, so a block slid up to it
                // keeps the diagonal distance.
                SetBox(ob.minX, ob.minY, ob.maxX + gap, ob.maxY + gap, &ob);
                obstacle = &ob;
            }
            BoxNode* rl = NodeOf(r);
            FillFreeRects(remaining, &rl, &zoneItems, nullptr, 0, r.maxX, r.maxY, obstacle, 0, 0);
            if (rl) {
                PlacedItem* more = nullptr;
                // The second fill takes the rectangles left by the first and allows the extra
                // quantities, with the blocks already laid as obstacles.
                FillFreeRects(remaining, &rl, &more, zoneItems, 1, r.maxX, r.maxY, obstacle, 0, 0);
                PrependPlacedItems(&zoneItems, more);
            }
            FreeBoxList(rl);
            const bool left = AnyPartLeft(remaining) || AnyFillerQtyLeft(remaining);
            if (band.any && edge == after && left) FillClampGaps(work, remaining, gapRects, &clampItems, zoneItems, 1);
            if (band.any && edge == before && left && zoneItems) {
                // The zone's blocks go to the far side; the band, widened
                // into the room they leave, is filled again with the extra
                // quantities too, and the blocks come back onto it.
                const NestBox Z = ItemsBox(zoneItems);
                const double depth = dir2 ? band.zx : band.zy;
                const double d = dir2 ? zoneW - Z.maxX : zoneL - Z.maxY;
                // With a band of 100, a zone of 1000 and blocks ending at 950, there is room of
                // 50, more than a tenth of the band, so the attempt is made.
                if (d > depth * 0.1) {
                    MovePlacedItem(zoneItems, dir2 ? d : 0, dir2 ? 0 : d);
                    const NestBox moved = ItemsBox(zoneItems);
                    for (BoxNode* g = gapRects; g; g = g->next) {
                        NestBox& b = g->box;
                        if (dir2) SetBox(b.minX, b.minY, std::fmax(depth, moved.minX - gap), b.maxY, &b);
                        else SetBox(b.minX, b.minY, b.maxX, std::fmax(depth, moved.minY - gap), &b);
                    }
                    // The old band items are given back before the refill, so their copies are
                    // available again for the wider gaps.
                    for (PlacedItem* it = clampItems; it; it = it->next)
                        for (int32_t k = 0; k < it->copies; ++k) ReturnShapeParts(it->shape);
                    FreePlacedItemList(clampItems);
                    clampItems = nullptr;
                    FillClampGaps(work, remaining, gapRects, &clampItems, zoneItems, 1);
                    if (!clampItems) {
                        // Nothing fitted into the wider band, so the blocks return by exactly the
                        // distance they were moved.
                        MovePlacedItem(zoneItems, dir2 ? -d : 0, dir2 ? 0 : -d);
                    } else {
                        double room = 0, back = 0;
                        if (dir2) ClampSlideDistanceX(zoneItems, &room, -1);
                        else ClampSlideDistanceY(zoneItems, &room, -1);
                        // On the way back the clamp zones bound the slide and the new band items
                        // can shorten it; if the test fails, the blocks stay at the far side.
                        const int ok = dir2 ? ItemSlideDistanceX(clampItems, zoneItems, &back, room)
                                            : ItemSlideDistanceY(clampItems, zoneItems, &back, room);
                        if (ok && back > 0) MovePlacedItem(zoneItems, dir2 ? -back : 0, dir2 ? 0 : -back);
                    }
                }
            }
            compaction = edge == before && clampItems;
        } else {
            // Strips across the zone, one block each, with the area beside
            // every strip filled; the clamp band is filled against them.
            const double lastClamp = [&] {
                // When there is no band or parts are nested around the clamps, the limit is the
                // whole zone, so the band is kept free along its full length.
                if (!band.any || p.nestAroundClamp) return dir2 ? zoneW : zoneL;
                double end = 0;
                for (const NestPlacement& c : Band().clamps)
                    end = std::fmax(end, dir2 ? c.x + band.zx : c.y + band.zy);
                return end;
            }();
            auto firstRect = [&] {
                NestBox r = Box(0, 0, zoneW, zoneL);
                if (band.any) {
                    if (edge == 3) r.maxY = zoneL - band.zy;
                    if (edge == 4) r.minY = band.zy;
                    if (edge == 2) r.maxX = zoneW - band.zx;
                    if (edge == 1) r.minX = band.zx;
                    SetBox(r.minX, r.minY, r.maxX, r.maxY, &r);
                }
                return r;
            };
            BoxNode* savedA = nullptr;
            BoxNode* savedB = nullptr;
            NestBox rect = firstRect();
            bool haveRect = true;
            // The first round uses the regular quantities. When no strip can be laid any more, the
            // second one goes on from the same rectangle with the extra ones, after the kept
            // rectangles have had their turn.
            for (int32_t qtyMode = 0; qtyMode <= 1 && haveRect; ++qtyMode) {
                if (qtyMode == 1) FillSavedRects(remaining, &savedA, &savedB, &zoneItems, &clampItems);
                while (haveRect) {
                    const bool beforeLast = (dir2 ? rect.minX : rect.minY) < lastClamp - 0.0001;
                    PlacedItem* strip = nullptr;
                    {
                        LinkedItems placed({zoneItems, clampItems});
                        PlaceStripBlock(remaining, rect, &strip, qtyMode, placed.head());
                    }
                    if (!strip) break;
                    const NestBox sb = ItemsBox(strip);
                    PrependPlacedItems(&zoneItems, strip);
                    const double lo = dir2 ? rect.minX : rect.minY, hi = dir2 ? sb.maxX : sb.maxY;
                    // The area beside the strip is used only if the block reaches at least one
                    // smallest width past the strip's start.
                    if (lo + SmallestWidth() - 0.0001 < hi) {
                        NestBox beside = dir2 ? Box(rect.minX, sb.maxY + gap, sb.maxX, rect.maxY)
                                              : Box(sb.maxX + gap, rect.minY, rect.maxX, sb.maxY);
                        if (beside.width > 0.0001 && beside.height > 0.0001) {
                            BoxNode* bl = NodeOf(beside);
                            PlacedItem* made = nullptr;
                            FillFreeRects(remaining, &bl, &made, zoneItems, qtyMode, zoneW, zoneL, nullptr,
                                          beside.minX, beside.minY);
                            PrependPlacedItems(&zoneItems, made);
                            if (qtyMode == 0) {
                                while (bl) {
                                    BoxNode* n = bl->next;
                                    // The unfilled rest is kept for the extra quantities in mode
                                    // 0; each node is unlinked first, as AppendBoxNode is to add a
                                    // single rectangle.
                                    bl->next = nullptr;
                                    AppendBoxNode(&savedA, bl);
                                    bl = n;
                                }
                            } else {
                                FreeBoxList(bl);
                            }
                        }
                    }
                    // The band under the strips, while they reach over clamps.
                    if (band.any && beforeLast &&
                        (gapRects || lastClamp + SmallestWidth() + 0.0001 < (dir2 ? ItemsBox(zoneItems).maxX
                                                                                    : ItemsBox(zoneItems).maxY)))
                        FillClampSide(work, remaining, &zoneItems, &clampItems, &gapRects, lastClamp, &savedA, &savedB,
                                      qtyMode);
                    // The next strip starts behind all items of the zone, including those laid
                    // beside the block, and not just behind the block itself.
                    const NestBox zb = ItemsBox(zoneItems);
                    NestBox next = dir2 ? Box(std::fmax(rect.minX, zb.maxX + gap), 0, zoneW, zoneL)
                                        : Box(0, std::fmax(rect.minY, zb.maxY + gap), zoneW, zoneL);
                    // The band is spared only while the strip begins before the end of the last
                    // clamp; further on the strip takes the full depth of the zone.
                    if (band.any && (dir2 ? next.minX : next.minY) < lastClamp - 0.0001) {
                        if (edge == 4) next.minY = band.zy;
                        if (edge == 3) next.maxY = zoneL - band.zy;
                        if (edge == 1) next.minX = band.zx;
                        if (edge == 2) next.maxX = zoneW - band.zx;
                    }
                    SetBox(next.minX, next.minY, next.maxX, next.maxY, &next);
                    rect = next;
                    haveRect = next.width > 0.0001 && next.height > 0.0001 && BoxFitsSmallestPart(next, 1);
                }
            }
            FillSavedRects(remaining, &savedA, &savedB, &zoneItems, &clampItems);
            compaction = true;
        }
        if (clampItems || compaction) CompactZoneItems(&zoneItems, &clampItems);
        PrependPlacedItems(&zoneItems, clampItems);
        clampItems = nullptr;
        if (zoneItems && (AnyPartLeft(run.sheetPartList) || AnyFillerQtyLeft(run.sheetPartList))) {
            // The gaps between the blocks; the long parts count as obstacles.
            LinkedItems linked({zoneItems, LongPartItems()});
            PlacedItem* all = linked.head();
            FillZoneGaps(work, &all);
            zoneItems = all;
        }
        // Both lists go back into the stock's frame while `corner` still holds this zone's start.
        MovePlacedItem(zoneItems, zoneAlongX ? corner : 0, zoneAlongX ? 0 : corner);
        MovePlacedItem(LongPartItems(), zoneAlongX ? corner : 0, zoneAlongX ? 0 : corner);
        BoxNode* region = NewBoxNode();
        if (!zoneItems) {
            region->box = zoneAlongX ? Box(corner, 0, corner + extent, work->usableY)
                                     : Box(0, corner, work->usableX, corner + extent);
            // An empty zone is skipped as a whole. This also guarantees that the loop gets on.
            corner += extent;
        } else {
            PrependPlacedItems(&sheetNest->items, zoneItems);
            const NestBox all = ItemsBox(sheetNest->items);
            region->box = zoneAlongX ? Box(corner, 0, all.maxX, all.maxY) : Box(0, corner, all.maxX, all.maxY);
            // The next zone begins right behind the parts, not at the end of the travel: with
            // items ending at 940 and a spacing of 10 it starts at 950.
            corner = (zoneAlongX ? all.maxX : all.maxY) + p.partSpacing;
        }
        AppendBoxNode(&sheetNest->rectangles, region);
        FreeBoxList(gapRects);
        ShiftClamps(zoneAlongX, zoneStart);
        firstZone = false;
    }
    AppendPlacedItem(&sheetNest->items, LongPartItems());
    LongPartItems() = nullptr;
    UsedExtent() = ItemsBox(sheetNest->items);
    if (!sheetNest->items) {
        *work = *stock;
        work->next = nullptr;
        work->nests = work->previousNests = nullptr;
        work->layouts = nullptr;
        work->points = nullptr;
        work->placements = nullptr;
        work->width = W;
        work->length = L;
        PlacedItem* made = nullptr;
        PlaceSheetSizedFirst(remaining, work, &made, 1);
        AppendPlacedItem(&sheetNest->items, made);
        UsedExtent() = ItemsBox(sheetNest->items);
    }
    // The sort gives rising order, and the second reversal turns it round, so the items end in
    // falling order along the nesting direction.
    ReversePlacedItems(&sheetNest->items);
    if (e.activeDirection == 2) SortItemRunsByX(&sheetNest->items);
    else SortItemRunsByY(&sheetNest->items);
    ReversePlacedItems(&sheetNest->items);
    StoreUsedExtent(sheetNest);
    sheetNest->mode = e.activeDirection == 2 ? 2 : 1;
    FreePartRefList(longList);
    FreePartRefList(remaining);
    // The shared width and corner are reset, so that code running after this stock does not work
    // with values that belong to it.
    SmallestWidth() = keptWidth;
    FreeStockSheetList(work);
    FillCorner() = ZoneCorner();
    ++GridStockCounter();
}

}  // namespace tsl
