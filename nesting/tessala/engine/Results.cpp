// Result finishing (see Results.h).
#include "nesting/tessala/engine/Results.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"

namespace tsl {
namespace {

// Carries finished layouts from the engine's frame, turned for the start corner and measured
// without the borders, into the host's frame, then groups, counts and numbers them. FinishResults
// rewrites placements, rectangles, boxes and sheet sizes in place, so a second run would shift and
// turn them again. MergeLayoutEntries copies the placements as they stand when it is called, so
// its grids are in the host's frame if FinishResults came first. The walk in number order keeps
// its progress in the layouts' taken marks, which the maximum functions clear.
constexpr double kPi = 3.14159265358979323846;

// The turn in radians that the start corner stands for; corner 1 and unknown values give 0.
// TurnBack undoes it by rotating through the negative angle.
double CornerTurnOf(int32_t corner) {
    switch (corner) {
        case 2: return kPi / 2;
        case 3: return kPi;
        case 4: return -kPi / 2;
        default: return 0;
    }
}

// Engine point (already offset into the full sheet) back into the host's frame.
void TurnBack(double* x, double* y, double turn, double fullX, double fullY) {
    // Without a turn the point keeps its exact value. Example for a turn of pi/2 and full extents
    // 100 x 50: (30, 10) rotates to (10, -30), and adding fullX gives (10, 70) on a host sheet 50
    // wide and 100 high.
    if (std::fabs(turn) < 1e-12) return;
    const double c = std::cos(-turn), s = std::sin(-turn);
    double hx = *x * c - *y * s, hy = *x * s + *y * c;
    // The turned sheet is moved back so that its lower-left corner is the origin.
    if (std::fabs(turn - kPi / 2) < 1e-9) hy += fullX;
    else if (std::fabs(turn - kPi) < 1e-9) hx += fullX, hy += fullY;
    else if (std::fabs(turn + kPi / 2) < 1e-9) hx += fullY;
    *x = hx;
    *y = hy;
}

// Engine point of a turned irregular stock back into the host's frame: the
// stock was turned about its pivot, and stays where that turn put it.
void TurnBackAbout(double* x, double* y, double turn, double px, double py) {
    // The pivot is the fixed point of the rotation, so no sheet extent has to be added afterwards
    // as in TurnBack.
    if (std::fabs(turn) < 1e-12) return;
    const double c = std::cos(-turn), s = std::sin(-turn);
    const double dx = *x - px, dy = *y - py;
    *x = px + dx * c - dy * s;
    *y = py + dx * s + dy * c;
}

// Converts the placements in place. `back` maps a point into the host's frame and `turn` must be
// the angle that it undoes, since the angles of mirrored parts depend on it. Entries without a
// part type or outline keep their engine values.
template <class Back>
void PlacementsToHost(PartEntry* entries, double dx, double dy, double turn, const Back& back) {
    for (PartEntry* e = entries; e; e = e->next) {
        const PartType* pt = e->partType;
        if (!pt || !pt->outline) continue;
        // An outline whose entry has placements needs at least one vertex, as this corner is read
        // for every one of them.
        const PolyVertex* v0 = pt->outline->head;
        for (NestPlacement* p = e->placements; p; p = p->next) {
            // Example: first corner (10, 0), angle 90 degrees, placement and offsets 0. The corner
            // rotates to (0, 10), so the part's origin lands at (10 - 0, 0 - 10) = (10, -10).
            const double c = std::cos(p->angle), s = std::sin(p->angle);
            // Where the part's own origin lands: the outline turns about its
            // first corner, and the origin turns with it.
            double x = v0->x - (v0->x * c - v0->y * s) + p->x + dx;
            double y = v0->y - (v0->x * s + v0->y * c) + p->y + dy;
            back(&x, &y);
            p->x = x;
            p->y = y;
            // Mirroring reverses the sense of a rotation made before it, hence the opposite sign
            // of appliedRotation. Writing appliedRotation as r - turn shows how the two cases
            // agree: they become angle - r - turn and angle + r - turn.
            if (p->mirrored) p->angle = p->angle - pt->appliedRotation - 2 * turn;
            else p->angle = p->angle + pt->appliedRotation;
            p->angle = NormalizeAngle(p->angle);
        }
    }
}

}  // namespace

// One instance for the whole process, zero until CountLayouts fills it.
LayoutCounts& Counts() {
    static LayoutCounts c;
    return c;
}

double SnapResultAngle(double a) {
    a = NormalizeAngle(a);
    const double q = std::round(a / (kPi / 2));
    // Works in radians first. The second test, in degrees, has the tighter tolerance (0.0001
    // degrees is about 0.0000017 radians).
    if (std::fabs(a - q * kPi / 2) < 0.00001) a = q * kPi / 2;
    const double deg = a * 180 / kPi;
    const double d90 = std::round(deg / 90) * 90;
    if (std::fabs(deg - d90) < 0.0001) a = d90 * kPi / 180;
    // Snapping can round up to a full turn: 6.28318 is within 0.00001 of 2 pi, gives q = 4 and
    // becomes 2 pi, which has to be 0 to stay in the range.
    if (a >= 2 * kPi - 1e-12) a = 0;
    return a;
}

void ToHostPlacements(PartEntry* entries, double dx, double dy, double turn, double fullX, double fullY) {
    PlacementsToHost(entries, dx, dy, turn, [&](double* x, double* y) { TurnBack(x, y, turn, fullX, fullY); });
}

void TurnBoxToHost(NestBox* box, int32_t corner, double fullX, double fullY) {
    const double turn = CornerTurnOf(corner);
    // Two opposite corners are enough because the turns are multiples of 90 degrees; min and max
    // then restore their order. Example for corner 2 and extents 100 x 50: (0, 0)-(20, 10) maps to
    // (0, 100) and (10, 80), giving the box (0, 80)-(10, 100).
    double x0 = box->minX, y0 = box->minY, x1 = box->maxX, y1 = box->maxY;
    TurnBack(&x0, &y0, turn, fullX, fullY);
    TurnBack(&x1, &y1, turn, fullX, fullY);
    SetBox(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), box);
}

void MoveRectangles(NestLayout* layout, double dx, double dy, int32_t corner, double fullX, double fullY) {
    for (BoxNode* b = layout->rectangles; b; b = b->next) {
        // The margins are added before the turn, because fullX and fullY describe the sheet with
        // its borders in engine axes.
        SetBox(b->box.minX + dx, b->box.minY + dy, b->box.maxX + dx, b->box.maxY + dy, &b->box);
        TurnBoxToHost(&b->box, corner, fullX, fullY);
    }
}

void FinishResults() {
    EngineState& e = Engine();
    const NestParameters& p = e.params;
    bool anyLayout = false, rejected = false;
    for (const StockSheet* s = e.stockSheets; s; s = s->next) {
        if (s->layouts) anyLayout = true;
        if (s->rejected) rejected = true;
    }
    for (const IrStock* s = e.irStocks; s; s = s->next)
        if (s->layouts) anyLayout = true;
    if (!anyLayout) ReportError(rejected ? 205 : 201, "");

    // The engine nests the outlines widened by half the part gap on the
    // sheet less its borders grown by the gap, so the host's sheet corner
    // lies half a gap inside each border.
    const double h = p.partGap / 2;
    // Example: a 1000 wide sheet with borders of 10 and a gap of 4 is nested as 1000 - 20 + 4 =
    // 984. Here h = 2 and dl = dr = 8, so 984 + 8 + 8 gives the 1000 back.
    const double dl = p.borderLeft - h, db = p.borderBottom - h, dr = p.borderRight - h, dt = p.borderTop - h;
    const int32_t corner = p.startCorner;
    const double turn = CornerTurnOf(corner);
    for (StockSheet* s = e.stockSheets; s; s = s->next) {
        // Taken before usableX and usableY are overwritten below; the layouts need the full size
        // in engine axes.
        const double fullX = s->usableX + dl + dr, fullY = s->usableY + db + dt;
        for (NestLayout* l = s->layouts; l; l = l->next) {
            const NestBox x = l->extent;
            // The extent encloses widened outlines, half a gap too far on either side, so a whole
            // gap comes off: 0 to 104 with a gap of 4 is 100 wide. The minimum and maximum corners
            // keep their engine values.
            l->extent.width = std::fmax(x.maxX - x.minX - p.partGap, 0);
            l->extent.height = std::fmax(x.maxY - x.minY - p.partGap, 0);
            l->extent.area = l->extent.width * l->extent.height;
            // Its width and height as the host sees the sheet.
            if (corner == 2 || corner == 4) std::swap(l->extent.width, l->extent.height);
            ToHostPlacements(l->entries, dl, db, turn, fullX, fullY);
            MoveRectangles(l, dl, db, corner, fullX, fullY);
        }
        if (corner == 2 || corner == 4) std::swap(s->usableX, s->usableY);
        // After the swap usableX holds the engine's height, so it takes the bottom and top
        // margins. The fields now hold the full sheet size in host axes.
        s->usableX += corner == 2 || corner == 4 ? db + dt : dl + dr;
        s->usableY += corner == 2 || corner == 4 ? dl + dr : db + dt;
    }
    for (IrStock* s = e.irStocks; s; s = s->next) {
        // A stock turned for the start corner is turned back about its
        // pivot, its layouts with it: their used extent becomes the
        // turned-back box of what they hold, its size that box's.
        const double back = s->rotated ? turn : 0;
        auto toHost = [&](double* x, double* y) { TurnBackAbout(x, y, back, s->pivotX, s->pivotY); };
        auto boxToHost = [&](NestBox* b) {
            // All four corners are turned, so the enclosing box is right for any angle.
            double xs[4] = {b->minX, b->maxX, b->maxX, b->minX}, ys[4] = {b->minY, b->minY, b->maxY, b->maxY};
            for (int k = 0; k < 4; ++k) toHost(&xs[k], &ys[k]);
            SetBox(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                   *std::max_element(ys, ys + 4), b);
        };
        for (NestLayout* l = s->layouts; l; l = l->next) {
            if (s->rotated) {
                NestBox used = l->extent;
                boxToHost(&used);
                l->extent = used;
            }
            // For an unturned stock the corners stay and just the size is derived from them again.
            l->extent.width = l->extent.maxX - l->extent.minX;
            l->extent.height = l->extent.maxY - l->extent.minY;
            PlacementsToHost(l->entries, 0, 0, back, toHost);
        }
        if (s->rotated) boxToHost(&s->box);
    }
    // Runs after the conversions, since adding and normalizing angles leaves small rounding errors
    // that would keep quarter turns from being exact.
    auto snap = [](NestLayout* l) {
        for (PartEntry* en = l->entries; en; en = en->next)
            for (NestPlacement* pl = en->placements; pl; pl = pl->next) pl->angle = SnapResultAngle(pl->angle);
    };
    for (StockSheet* s = e.stockSheets; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next) snap(l);
    for (IrStock* s = e.irStocks; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next) snap(l);

    // The remnant sheet sizes back along the host's axes.
    if (corner == 2 || corner == 4) std::swap(e.params.remnantSheetX, e.params.remnantSheetY);
    if (e.quantityExchange) {
        // Relies on a part type being listed once in allParts; a second reference would swap its
        // quantities back.
        for (PartRef* r = e.allParts; r; r = r->next) {
            PartType* pt = r->partType;
            if (!pt) continue;
            std::swap(pt->quantity, pt->extraQuantity);
            std::swap(pt->quantityLeft, pt->extraLeft);
        }
    }
}

// Joins runs of neighbouring entries, so the sort must come first to bring equal ones together.
// The entries keep their own placements. Grids are appended, so a second call would add them
// again.
void MergeLayoutEntries(NestLayout* layout) {
    if (Engine().gridNesting) SortPartEntriesByName(&layout->entries);
    else SortPartEntriesByNameOnly(&layout->entries);
    for (PartEntry* first = layout->entries; first;) {
        PartEntry* last = first;
        // Works on duplicates because joining the lists relinks them, and the joined list is freed
        // once the grids are built.
        NestPlacement* list = DupPlacementList(first->placements);
        auto same = [&](const PartEntry* a, const PartEntry* b) {
            const char* na = a->partType ? a->partType->name : "";
            const char* nb = b->partType ? b->partType->name : "";
            return EqualsNoCase(na, nb) && a->itemNo == b->itemNo && a->level == b->level;
        };
        while (last->next && same(first, last->next)) {
            last = last->next;
            list = ConcatPlacements(list, DupPlacementList(last->placements));
        }
        PlacementGrid* grids = BuildPlacementGrids(list);
        FreePlacementList(list);
        for (PlacementGrid* g = grids; g; g = g->next) {
            CopyCut(g->name, sizeof g->name, first->partType ? first->partType->name : "");
            g->itemNo = first->itemNo;
            g->level = first->level;
            // searchMark2 wins when set, otherwise a set searchMark1 becomes -1: marks 5 and 7
            // give 7, marks 5 and 0 give -1. Mark and extent come from the first entry of the run.
            g->mark = first->searchMark2 != 0 ? first->searchMark2 : (first->searchMark1 != 0 ? -1 : 0);
            g->extent = first->extent;
        }
        layout->grids = AppendGrids(layout->grids, grids);
        first = last->next;
    }
}

void MergeAllLayoutEntries() {
    EngineState& e = Engine();
    for (StockSheet* s = e.stockSheets; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next) MergeLayoutEntries(l);
    for (IrStock* s = e.irStocks; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next) MergeLayoutEntries(l);
}

void CountLayouts() {
    // Counted in a fresh local and stored at the end, so repeated calls do not add up.
    LayoutCounts c;
    auto copies = [&c](const NestLayout* l) {
        // Widened before the multiplication: 50000 copies x 50000 repeats is 2.5 billion, beyond
        // 32 bits.
        for (const PartEntry* en = l->entries; en; en = en->next) c.partCopies += int64_t{en->copies} * l->repeat;
    };
    for (const StockSheet* s = Engine().stockSheets; s; s = s->next)
        for (const NestLayout* l = s->layouts; l; l = l->next) {
            ++c.sheetLayouts;
            copies(l);
        }
    for (const IrStock* s = Engine().irStocks; s; s = s->next)
        for (const NestLayout* l = s->layouts; l; l = l->next) {
            ++c.irStockLayouts;
            copies(l);
        }
    Counts() = c;
}

namespace {

// Numbers layouts from 1 by stock priority, then by old number; equal numbers follow list order.
// Example: old numbers 3 and 5 at priority 1 and old number 1 at priority 2 become 1, 2 and 3.
// Layouts of stocks with a priority below 1 keep their number.
template <class Stock>
void Renumber(Stock* list) {
    int32_t top = 0;
    for (Stock* s = list; s; s = s->next) {
        top = std::max(top, s->priority);
        for (NestLayout* l = s->layouts; l; l = l->next) l->renumber = 0;
    }
    int32_t next = 1;
    for (int32_t p = 1; p <= top; ++p) {
        for (;;) {
            NestLayout* pick = nullptr;
            for (Stock* s = list; s; s = s->next) {
                if (s->priority != p) continue;
                for (NestLayout* l = s->layouts; l; l = l->next)
                    if (l->renumber == 0 && (!pick || l->number < pick->number)) pick = l;
            }
            if (!pick) break;
            pick->renumber = next++;
        }
    }
    // Copied over at the end because the selection above still compares old numbers.
    for (Stock* s = list; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next)
            if (l->renumber > 0) l->number = l->renumber;
}

}  // namespace

void RenumberSheetLayouts() { Renumber(Engine().stockSheets); }
void RenumberIrStockLayouts() { Renumber(Engine().irStocks); }

void RemnantTag(const std::string& name, int32_t* n, int32_t* m) {
    *n = *m = 0;
    const std::string up = UpperCase(name);
    const std::size_t at = up.find("$REM");
    if (at == std::string::npos) return;
    // atoi stops at the first character that is no digit and gives 0 without digits: "A$rem3-2"
    // gives 3 and 2, "A$REM4" gives 4 and 0.
    const std::string rest = up.substr(at + 4);
    const std::size_t dash = rest.find('-');
    *n = std::atoi(rest.substr(0, dash).c_str());
    if (dash != std::string::npos) *m = std::atoi(rest.substr(dash + 1).c_str());
}

// Numbers by n, then m: single layouts tagged 2-1, 1-2 and 1-1 become 3, 2 and 1. Both parts must
// be at least 1, so layouts of a stock tagged plain n, or untagged, keep their number.
void RenumberRemnantLayouts() {
    IrStock* list = Engine().irStocks;
    int32_t topN = 0;
    for (IrStock* s = list; s; s = s->next) {
        int32_t n, m;
        RemnantTag(s->name, &n, &m);
        topN = std::max(topN, n);
    }
    int32_t next = 1;
    for (int32_t n = 1; n <= topN; ++n) {
        int32_t topM = 0;
        for (IrStock* s = list; s; s = s->next) {
            int32_t tn, tm;
            RemnantTag(s->name, &tn, &tm);
            if (tn == n) topM = std::max(topM, tm);
        }
        for (int32_t m = 1; m <= topM; ++m)
            for (IrStock* s = list; s; s = s->next) {
                int32_t tn, tm;
                RemnantTag(s->name, &tn, &tm);
                if (tn != n || tm != m) continue;
                for (NestLayout* l = s->layouts; l; l = l->next) l->number = next++;
            }
    }
}

namespace {

// Call before a walk with NextWith, as marks left from an earlier walk would hide layouts. Gives 0
// for a list without layouts.
template <class Stock>
int32_t MaxNumber(Stock* list) {
    int32_t top = 0;
    for (Stock* s = list; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next) {
            l->taken = 0;
            top = std::max(top, l->number);
        }
    return top;
}

// Layouts sharing a number come out one per call in list order, so a caller repeats a number until
// null. The owner may be null and is not written when nothing is found.
template <class Stock>
NestLayout* NextWith(Stock* list, int32_t number, Stock** owner) {
    for (Stock* s = list; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next)
            if (!l->taken && l->number == number) {
                l->taken = 1;
                if (owner) *owner = s;
                return l;
            }
    return nullptr;
}

}  // namespace

int32_t MaxSheetLayoutNumber() { return MaxNumber(Engine().stockSheets); }
NestLayout* NextSheetLayout(int32_t number, StockSheet** stock) { return NextWith(Engine().stockSheets, number, stock); }
int32_t MaxIrStockLayoutNumber() { return MaxNumber(Engine().irStocks); }
NestLayout* NextIrStockLayout(int32_t number, IrStock** stock) { return NextWith(Engine().irStocks, number, stock); }

// FinishResults may exchange quantityLeft and extraLeft, so this and AnyFillerQtyLeft trade
// meaning after it ran with quantityExchange set.
int AnyPartLeft(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType && list->partType->quantityLeft > 0) return 1;
    return 0;
}

int AnyFillerQtyLeft(const PartRef* list) {
    for (; list; list = list->next)
        if (list->partType && list->partType->extraLeft > 0) return 1;
    return 0;
}

// Compares pointers, not names; a null pt matches a reference without a part type.
int PartRefListHas(const PartRef* list, const PartType* pt) {
    for (; list; list = list->next)
        if (list->partType == pt) return 1;
    return 0;
}

}  // namespace tsl
