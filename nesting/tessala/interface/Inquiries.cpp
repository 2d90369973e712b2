// Result inquiries (see Inquiries.h).
#include "nesting/tessala/interface/Inquiries.h"

#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/TextUtil.h"

namespace tsl {
namespace {

// Grid angles are held in radians and LayoutGridText prints them in degrees: 1.5707963 comes out
// as 90.000000.
constexpr double kDegreesPerRadian = 57.295779513082;
// Upper limit for LayoutZones, which holds even when the caller asks for more.
constexpr int32_t kZoneSlots = 100;

// Counts the placements of a single sheet. The layout's repeat is left out, so NestedSheet and
// NestedPart give figures per sheet, while TotalNestedPart multiplies by the repeat itself.
int32_t CountPlacements(const PartEntry* e) {
    int32_t n = 0;
    for (const NestPlacement* p = e->placements; p; p = p->next) ++n;
    return n;
}

// An entry without a part type gets the empty text, so the name comparisons need no null check and
// all such entries fall together as one name.
const char* EntryName(const PartEntry* e) { return e->partType ? e->partType->name : ""; }

// The different part names of a layout's entries, in entry order.
std::vector<const PartEntry*> DistinctNames(const NestLayout* layout) {
    // The first entry of a name stands for all that follow, compared without regard to case:
    // entries A, b, a give the list A, b. The j of NestedPart is a 1-based place in this list, so
    // its order must stay stable.
    std::vector<const PartEntry*> firsts;
    for (const PartEntry* e = layout->entries; e; e = e->next) {
        bool seen = false;
        for (const PartEntry* f : firsts)
            if (EqualsNoCase(EntryName(f), EntryName(e))) seen = true;
        if (!seen) firsts.push_back(e);
    }
    return firsts;
}

}  // namespace

// Walks the same lists as FindLayout. Both must count alike, since TotalNestedPart uses what
// FindLayout returns for every n up to this total without a null check.
int32_t TotalLayouts() {
    const EngineState& e = Engine();
    int32_t n = 0;
    for (const StockSheet* s = e.stockSheets; s; s = s->next)
        for (const NestLayout* l = s->layouts; l; l = l->next) ++n;
    for (const IrStock* s = e.irStocks; s; s = s->next)
        for (const NestLayout* l = s->layouts; l; l = l->next) ++n;
    return n;
}

// The number k runs on from the sheets to the irregular stocks: with two sheets holding 2 and 1
// layouts, n = 4 is the first irregular layout. When nothing is found the outputs are left
// untouched.
const NestLayout* FindLayout(int32_t n, std::string* stockName, double* xExtent, double* yExtent) {
    if (n < 1) return nullptr;
    const EngineState& e = Engine();
    int32_t k = 0;
    for (const StockSheet* s = e.stockSheets; s; s = s->next) {
        for (const NestLayout* l = s->layouts; l; l = l->next) {
            if (++k != n) continue;
            if (stockName) stockName->clear();
            if (xExtent) *xExtent = s->usableX;
            if (yExtent) *yExtent = s->usableY;
            return l;
        }
    }
    for (const IrStock* s = e.irStocks; s; s = s->next) {
        for (const NestLayout* l = s->layouts; l; l = l->next) {
            if (++k != n) continue;
            if (stockName) *stockName = s->name;
            if (xExtent) *xExtent = s->box.width;
            if (yExtent) *yExtent = s->box.height;
            return l;
        }
    }
    return nullptr;
}

int32_t LayoutRepeat(int32_t n) {
    const NestLayout* l = FindLayout(n);
    return l ? l->repeat : 0;
}

int32_t LayoutZones(int32_t n, double* zones, int32_t maximum) {
    const NestLayout* l = FindLayout(n);
    if (!l || maximum < 1) return 0;
    if (maximum > kZoneSlots) maximum = kZoneSlots;
    const double travelX = Engine().params.travelX;
    int32_t count = 0;
    for (const BoxNode* b = l->rectangles; b && count < maximum; b = b->next) {
        // The first zone begins at travelX whatever its rectangle says; later ones are shifted by
        // it. With travelX 5 and rectangles starting at 0 and 40 the zones are 5 and 45.
        zones[count] = count == 0 ? travelX : b->box.minX + travelX;
        ++count;
    }
    return count;
}

int32_t LayoutGridCount(int32_t n) {
    const NestLayout* l = FindLayout(n);
    if (!l) return 0;
    int32_t count = 0;
    for (const PlacementGrid* g = l->grids; g; g = g->next) ++count;
    return count;
}

bool LayoutGridText(int32_t n, int32_t g, std::string& text) {
    const NestLayout* l = FindLayout(n);
    if (!l || g < 1) return false;
    const PlacementGrid* grid = l->grids;
    // Steps g - 1 times; running off the list leaves null, which is the answer for a g that is too
    // large.
    for (int32_t k = 1; grid && k < g; ++k) grid = grid->next;
    if (!grid) return false;
    text = FormatText("%s%s %lf %lf %lf %lf %lf %d %d %d %d %lf %lf %lf %lf %d",
                      grid->mirrored ? "_M" : "", grid->name, grid->x, grid->y,
                      grid->angle * kDegreesPerRadian, grid->stepX, grid->stepY, grid->countX,
                      grid->countY, grid->itemNo, grid->mark, grid->extent.minX, grid->extent.minY,
                      grid->extent.maxX, grid->extent.maxY, grid->level);
    return true;
}

bool NestedSheet(int32_t n, NestedSheetInfo& info) {
    // Filled aside and copied over at the end, so the caller's record stays as it was when there
    // is no layout n.
    NestedSheetInfo out;
    const NestLayout* l = FindLayout(n, &out.stockName, &out.xExtent, &out.yExtent);
    if (!l) return false;
    out.partCount = static_cast<int32_t>(DistinctNames(l).size());
    for (const PartEntry* e = l->entries; e; e = e->next) {
        // Adds no area, yet the entry still counts in partCount through its empty name.
        if (!e->partType) continue;
        const int32_t placements = CountPlacements(e);
        out.contourArea += placements * e->partType->contourArea;
        out.netContourArea += placements * e->partType->netContourArea;
    }
    out.usedWidth = l->extent.width;
    out.usedHeight = l->extent.height;
    info = out;
    return true;
}

bool NestedPart(int32_t n, int32_t j, int32_t& placements, int32_t& required, std::string& name) {
    const NestLayout* l = FindLayout(n);
    if (!l || j < 1) return false;
    const std::vector<const PartEntry*> names = DistinctNames(l);
    if (static_cast<std::size_t>(j) > names.size()) return false;
    const PartEntry* first = names[static_cast<std::size_t>(j - 1)];
    // Several entries may carry the name, so their placements are added up; the required quantity
    // comes from the first of them alone.
    int32_t count = 0;
    for (const PartEntry* e = l->entries; e; e = e->next)
        if (EqualsNoCase(EntryName(e), EntryName(first))) count += CountPlacements(e);
    placements = count;
    required = first->partType ? first->partType->quantity : 0;
    name = EntryName(first);
    return true;
}

int32_t TotalPartTypes() {
    int32_t n = 0;
    for (const PartRef* r = Engine().allParts; r; r = r->next) ++n;
    return n;
}

bool TotalNestedPart(int32_t j, int32_t& nested, int32_t& required, std::string& name) {
    if (j < 1) return false;
    const PartRef* r = Engine().allParts;
    for (int32_t k = 1; r && k < j; ++k) r = r->next;
    if (!r || !r->partType) return false;
    const PartType* t = r->partType;
    int32_t count = 0;
    const int32_t layouts = TotalLayouts();
    // Counts over the whole job: an entry with 4 copies on a layout repeated 3 times adds 12. A
    // part type that was not placed gives 0 and still returns true.
    for (int32_t n = 1; n <= layouts; ++n) {
        const NestLayout* l = FindLayout(n);
        for (const PartEntry* e = l->entries; e; e = e->next)
            if (EqualsNoCase(EntryName(e), t->name)) count += l->repeat * e->copies;
    }
    nested = count;
    required = t->quantity;
    name = t->name;
    return true;
}

}  // namespace tsl
