// The report files (see ReportFiles.h).
#include "nesting/tessala/engine/ReportFiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Language.h"
#include "nesting/tessala/engine/Results.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"

namespace tsl {
namespace {

// Builds three report texts from the finished run and writes each to a work file named after the
// job. Layouts are first gathered in number order, rectangular sheets before irregular stocks, as
// records that refer to the engine's own data. One text builder places the layouts side by side
// along x and lists either single placements or grids of them. The other prints a summary table of
// sheets, part types and stock used. Captions come from numbered language texts, so the builders
// supply the values and the order of lines.
constexpr double kDegreesPerRadian = 57.29577951308200312;

// Turns a missing text (null) into an empty string, so callers can take c_str() of the result
// without a test.
std::string S(int n) {
    const char* t = FileFormatText(n);
    return t ? t : "";
}
// The same null guard for the summary's texts. The one-argument SummaryText called here is a
// lookup by number, a different overload from the SummaryText() below that builds the report.
std::string D(int n) {
    const char* t = SummaryText(n);
    return t ? t : "";
}

// A layout with the stock it lies on. Exactly one of `sheet` and `stock` is set, and the summary
// picks its size source by testing `sheet`. All three pointers are referred, so a list of these
// must not outlive the engine's records.
struct SheetLayout {
    const NestLayout* layout;
    const StockSheet* sheet;
    const IrStock* stock;
};

// The layouts in number order, each marked taken once.
std::vector<SheetLayout> SheetLayoutsInOrder() {
    std::vector<SheetLayout> out;
    const int32_t top = MaxSheetLayoutNumber();
    // Numbers run from 0 up to and including the highest one; a number without a layout adds
    // nothing.
    for (int32_t n = 0; n <= top; ++n) {
        // The cursor starts at null again for each number, and the inner loop asks until no
        // further layout comes back, so several layouts may share a number.
        StockSheet* s = nullptr;
        while (NestLayout* l = NextSheetLayout(n, &s)) out.push_back({l, s, nullptr});
    }
    return out;
}

// The counterpart for irregular stocks: `stock` is filled and `sheet` stays null.
std::vector<SheetLayout> IrLayoutsInOrder() {
    std::vector<SheetLayout> out;
    const int32_t top = MaxIrStockLayoutNumber();
    for (int32_t n = 0; n <= top; ++n) {
        IrStock* s = nullptr;
        while (NestLayout* l = NextIrStockLayout(n, &s)) out.push_back({l, nullptr, s});
    }
    return out;
}

// A failed write is reported as error 150 with the path and goes no further: nothing is returned,
// so the callers cannot tell.
void WriteOrFail(const char* extension, const std::string& text) {
    const std::string path = WorkFilePath((Engine().jobName + extension).c_str());
    if (!WriteEngineFileAtomic(path, text)) ReportError(150, path);
}

// Copies of one part type on a single sheet of the layout. A type can have several entries there,
// so all matches are added up, compared by record address and not by name. The layout's repeat
// count is left to the caller.
int32_t CopiesOn(const NestLayout* l, const PartType* pt) {
    int32_t n = 0;
    for (const PartEntry* e = l->entries; e; e = e->next)
        if (e->partType == pt) n += e->copies;
    return n;
}

double CutLength(const NestLayout* l) {
    double c = 0;
    for (const PartEntry* e = l->entries; e; e = e->next)
        if (e->partType) c += e->partType->cutLength;
    return c;
}

// The placement lines of one layout.
void PlacementLines(std::string& out, const NestLayout* l, double x0) {
    // `x0` shifts x alone, so a layout keeps its y values wherever it stands in the file. Angles
    // are stored in radians and written in degrees.
    const EngineState& e = Engine();
    for (const PartEntry* en = l->entries; en; en = en->next) {
        const PartType* pt = en->partType;
        // The lines below read the name and colour through this pointer, so an entry without a
        // part type is passed over.
        if (!pt) continue;
        for (const NestPlacement* p = en->placements; p; p = p->next) {
            const char* m = p->mirrored ? "_M" : "";
            const double deg = p->angle * kDegreesPerRadian;
            // The three forms share their columns up to the level. Grid nesting adds item number
            // and strategy, the report option adds the strategy alone. Grid nesting is tested
            // first, so it wins when both are on.
            if (e.gridNesting)
                AppendFormat(out, "(%s%s %lf %lf %lf %d %d %d %d %d)\n", m, pt->name, p->x + x0, p->y, deg,
                             pt->colour, en->holeId, en->level, en->itemNo, en->strategy);
            else if (Geo().control.otherReportOption != 0)  // the strategy column asked for
                AppendFormat(out, "(%s%s %lf %lf %lf %d %d %d %d)\n", m, pt->name, p->x + x0, p->y, deg,
                             pt->colour, en->holeId, en->level, en->strategy);
            else
                AppendFormat(out, "(%s%s %lf %lf %lf %d %d %d)\n", m, pt->name, p->x + x0, p->y, deg, pt->colour,
                             en->holeId, en->level);
        }
    }
}

// One line stands for a whole block of countX by countY copies. The shift goes to the start point
// and to both x values of the extent, but not to the steps, which are distances between copies.
void GridLines(std::string& out, const NestLayout* l, double x0) {
    for (const PlacementGrid* g = l->grids; g; g = g->next)
        AppendFormat(out, "(%s%s %lf %lf %lf %lf %lf %d %d %d %d %lf %lf %lf %lf %d)\n", g->mirrored ? "_M" : "",
                     g->name, g->x + x0, g->y, g->angle * kDegreesPerRadian, g->stepX, g->stepY, g->countX,
                     g->countY, g->itemNo, g->mark, g->extent.minX + x0, g->extent.minY, g->extent.maxX + x0,
                     g->extent.maxY, g->level);
}

}  // namespace

// Builds the text of both placement files; `grids` changes the extension named in the heading and
// the kind of lines written under each layout.
std::string SymText(bool grids) {
    const EngineState& e = Engine();
    const NestParameters& p = e.params;
    // The counting comes before the totals are read; `c` is a reference, and the copy and layout
    // numbers in the heading are taken from it.
    CountLayouts();
    const LayoutCounts& c = Counts();
    std::string out;
    const char* ext = grids ? ".sgd" : ".sym";
    AppendFormat(out, "%s\n", S(0).c_str());
    AppendFormat(out, "%s %s%s\n", S(1).c_str(), e.jobName.c_str(), ext);
    AppendFormat(out, "%s %s\n", S(2).c_str(), kEngineFileName);
    AppendFormat(out, "%s\n%s\n", S(3).c_str(), S(4).c_str());
    // Five timing lines, from texts 5 to 9, one for each entry of `timing`.
    for (int i = 0; i < 5; ++i) {
        std::string line = S(5 + i);
        std::string minutes = e.timing[i].minutes, seconds = e.timing[i].seconds;
        // The format has two %s; anything else in it is printed as it stands.
        std::string text;
        std::size_t at = 0;
        int k = 0;
        // The first %s takes the minutes, the second the seconds. With minutes "2" and seconds
        // "30", the text "a %s b %s c" becomes "a 2 b 30 c". `at` moves two characters past each
        // mark, and a text with fewer marks simply ends the loop early.
        for (std::size_t f; (f = line.find("%s", at)) != std::string::npos && k < 2; ++k) {
            text += line.substr(at, f - at) + (k == 0 ? minutes : seconds);
            at = f + 2;
        }
        // What follows the last replaced mark, or the whole text if it had none.
        text += line.substr(at);
        out += text + "\n";
    }
    AppendFormat(out, "%s\n", S(10).c_str());
    int32_t types = 0;
    for (const PartRef* r = e.allParts; r; r = r->next) ++types;
    AppendFormat(out, "%s %s\n", S(11).c_str(), e.jobName.c_str());
    AppendFormat(out, "%s %d\n", S(12).c_str(), types);
    AppendFormat(out, "%s %d\n", S(13).c_str(), static_cast<int>(c.partCopies));
    AppendFormat(out, "%s %d %d\n", S(14).c_str(), c.sheetLayouts, c.irStockLayouts);
    // Running x position of the next layout. It is carried on from the sheets to the irregular
    // stocks, so both kinds stand in one row.
    double x0 = 0;
    for (const SheetLayout& sl : SheetLayoutsInOrder()) {
        const NestLayout* l = sl.layout;
        // A layout that is not repeated at least once is left out and takes up no room in the row.
        if (l->repeat <= 0) continue;
        // The used rectangle on the host's sheet: the extent from the
        // frame's corner within the borders, turned for the start corner.
        const bool quarter = p.startCorner == 2 || p.startCorner == 4;
        NestBox used;
        // For start corners 2 and 4 the frame is a quarter turn off, so the sides change places.
        // An extent of 300 by 200 with borders 10 and 5 gives the box (10, 5) to (210, 305), which
        // is then turned to the host's sheet. The sheet sizes passed along are exchanged in the
        // same way.
        const double frameW = quarter ? l->extent.height : l->extent.width;
        const double frameH = quarter ? l->extent.width : l->extent.height;
        SetBox(p.borderLeft, p.borderBottom, p.borderLeft + frameW, p.borderBottom + frameH, &used);
        TurnBoxToHost(&used, p.startCorner, quarter ? sl.sheet->usableY : sl.sheet->usableX,
                      quarter ? sl.sheet->usableX : sl.sheet->usableY);
        AppendFormat(out, "%s (%lf %lf) (%lf %lf)\n", S(15).c_str(), used.minX + x0, used.minY, used.maxX + x0,
                     used.maxY);
        // The size is written with y first, then x, unlike the corner pairs around it.
        AppendFormat(out, "%s (%lf %lf) x %d\n", S(16).c_str(), sl.sheet->usableY, sl.sheet->usableX, l->repeat);
        AppendFormat(out, "%s %.2lf\n", S(17).c_str(), l->usedArea);
        // The free rectangles in the file's frame, where this layout stands at x0.
        if (p.remnantStrip > 0.0001)
            for (const BoxNode* b = l->rectangles; b; b = b->next)
                AppendFormat(out, "%s (%lf %lf) (%lf %lf)\n", S(20).c_str(), b->box.minX + x0, b->box.minY,
                             b->box.maxX + x0, b->box.maxY);
        if (grids) GridLines(out, l, x0);
        else PlacementLines(out, l, x0);
        // Leaves a gap of a tenth of the sheet's x size: sheets of 1000 start at 0, 1100 and 2200.
        x0 += 1.1 * sl.sheet->usableX;
    }
    for (const SheetLayout& sl : IrLayoutsInOrder()) {
        const NestLayout* l = sl.layout;
        const IrStock* s = sl.stock;
        if (l->repeat <= 0) continue;
        // An irregular stock reports its full box here, moved to y 0 and to the running x, in
        // place of a used rectangle.
        AppendFormat(out, "%s (%lf %lf) (%lf %lf)\n", S(15).c_str(), x0, 0.0, x0 + s->box.width, s->box.height);
        AppendFormat(out, "%s (%lf %lf) x %d\n", S(16).c_str(), s->box.width, s->box.height, l->repeat);
        // The polygon's area is preferred, with the contour's area as fallback when there is no
        // outline. The line is left open and the used area completes it.
        AppendFormat(out, "%s %.2lf ", S(19).c_str(), s->outline ? s->outline->area : s->outlineArea);
        AppendFormat(out, "%s %.2lf\n", S(17).c_str(), l->usedArea);
        // The stock itself is written like a placement, marked by "&". Its pivot is taken relative
        // to the box corner: pivot x 5, box minX 2 and a running x of 1100 give 1103.
        AppendFormat(out, "(&%s %lf %lf %lf 1)\n", s->name, s->pivotX - s->box.minX + x0, s->pivotY - s->box.minY,
                     0.0);
        if (grids) GridLines(out, l, x0);
        else PlacementLines(out, l, x0);
        x0 += 1.1 * s->box.width;
    }
    return out;
}

// Builds the summary in three parts: blocks of layouts, totals over all part types, and the stock
// used. The small lambdas append to `out`, so the order of their calls is the order of the text.
std::string SummaryText() {
    const EngineState& e = Engine();
    size_t longest = 0;
    for (const PartRef* r = e.allParts; r; r = r->next) longest = std::max(longest, std::string(r->partType->name).size());
    // The label column fits the longest part name plus two blanks, but is at least 20 wide, or 34
    // in German.
    int w = static_cast<int>(longest) + 2;
    w = std::max(w, 20);
    if (EqualsNoCase(e.language, "GERMAN")) w = std::max(w, 34);
    // Makes a format out of the width: 27 gives "%-27s", which pads on the right.
    const std::string label = FormatText("%%-%ds", w);
    const int dec = SummaryDecimals();
    // A single part type nested to the maximum has no required quantity.
    const bool toMaximum = e.singlePartType != 0 && e.nestToMaximum != 0;
    auto ofRequired = [&](int32_t n, int32_t required) {
        return toMaximum ? FormatText("%d/%s", n, D(53).c_str()) : FormatText("%d/%d", n, required);
    };
    std::string out;
    auto lab = [&](const std::string& t) { AppendFormat(out, label.c_str(), t.c_str()); };
    // Value columns are padded to 20 characters; a longer value is not cut and pushes the rest of
    // its row to the right.
    auto val = [&](const std::string& t) { AppendFormat(out, "%-20s", t.c_str()); };
    // A denominator near zero yields "0.0%" instead of a division; 45 of 60 gives "75.00%".
    auto pct = [](double a, double b) { return b < 0.0001 ? std::string("0.0%") : FormatText("%.2lf%%", 100 * a / b); };
    out += "\n" + D(21) + "\n";
    AppendFormat(out, "%s : %s\n\n", D(13).c_str(), UpperCase(e.jobName).c_str());

    auto blocks = [&](const std::vector<SheetLayout>& all, bool ir) {
        // Three layouts stand side by side: seven make blocks of 3, 3 and 1, and an empty list
        // writes nothing.
        for (std::size_t b = 0; b < all.size(); b += 3) {
            const std::size_t end = std::min(all.size(), b + 3);
            // Writes one label and then one value for each layout of the block, got by calling `f`
            // on it.
            auto row = [&](const std::string& l, auto f) {
                lab(l);
                for (std::size_t i = b; i < end; ++i) val(f(all[i]));
                out += "\n";
            };
            row(D(ir ? 23 : 14), [&](const SheetLayout& s) { return FormatText("%s #%d", D(ir ? 23 : 14).c_str(), s.layout->number); });
            if (ir) row(D(50), [](const SheetLayout& s) { return std::string(s.stock->name); });
            row(D(22), [](const SheetLayout& s) { return FormatText("%d", s.layout->repeat); });
            out += "\n";
            // These two let the rows below serve both kinds of stock; an irregular one counts with
            // the size of its box.
            auto sizeX = [](const SheetLayout& s) { return s.sheet ? s.sheet->usableX : s.stock->box.width; };
            auto sizeY = [](const SheetLayout& s) { return s.sheet ? s.sheet->usableY : s.stock->box.height; };
            row(D(ir ? 44 : 15), [&](const SheetLayout& s) {
                return FormatText("%sx%s", FormatLength(sizeY(s)).c_str(), FormatLength(sizeX(s)).c_str());
            });
            if (!ir) {
                row(D(16), [](const SheetLayout& s) {
                    return FormatText("%sx%s", FormatLength(s.layout->extent.width).c_str(),
                                      FormatLength(s.layout->extent.height).c_str());
                });
                out += "\n";
            }
            // Used size over the sheet area, then the parts' area over the used size.
            auto sheetArea = [&](const SheetLayout& s) { return sizeX(s) * sizeY(s); };
            row(D(16) + "/", [&](const SheetLayout& s) { return FormatText(" %.*lf/", dec, s.layout->extent.area); });
            row(D(ir ? 45 : 24), [&](const SheetLayout& s) { return FormatText("%.*lf", dec, sheetArea(s)); });
            row("", [&](const SheetLayout& s) { return pct(s.layout->extent.area, sheetArea(s)); });
            out += "\n";
            row(D(17), [&](const SheetLayout& s) { return FormatText("%.*lf/", dec, s.layout->usedArea); });
            if (ir) {
                // Here the divisor is the area inside the stock's outside contour, not that of its
                // box as in the ratio above.
                row(D(45), [&](const SheetLayout& s) { return FormatText(" %.*lf", dec, s.stock->outlineArea); });
                row("", [&](const SheetLayout& s) { return pct(s.layout->usedArea, s.stock->outlineArea); });
            } else {
                row(D(16), [&](const SheetLayout& s) { return FormatText(" %.*lf", dec, s.layout->extent.area); });
                row("", [&](const SheetLayout& s) { return pct(s.layout->usedArea, s.layout->extent.area); });
            }
            out += "\n";
            out += D(51) + "\n";
            row(D(46), [&](const SheetLayout& s) { return FormatText("%.2f", CutLength(s.layout)); });
            out += "\n" + D(18) + "\n";
            // One sum per column, so the index is `i - b`: in the second block, layout 4 goes to
            // column 1.
            std::vector<int32_t> totals(end - b, 0), required(end - b, 0);
            for (const PartRef* r = e.allParts; r; r = r->next) {
                const PartType* pt = r->partType;
                lab(UpperCase(pt->name));
                for (std::size_t i = b; i < end; ++i) {
                    // Copies on one sheet, without the repeat count; a type absent from the layout
                    // still shows 0 of its quantity.
                    const int32_t n = CopiesOn(all[i].layout, pt);
                    totals[i - b] += n;
                    required[i - b] += pt->quantity;
                    val(ofRequired(n, pt->quantity));
                }
                out += "\n";
            }
            out += "\n";
            lab(D(20));
            for (std::size_t i = b; i < end; ++i) val(ofRequired(totals[i - b], required[i - b]));
            out += "\n\n\n";
        }
    };
    blocks(SheetLayoutsInOrder(), false);
    blocks(IrLayoutsInOrder(), true);

    out += D(12) + "\n\n";
    lab(D(18));
    val(D(22));
    val(D(49));
    out += "\n";
    int32_t tn = 0, tq = 0, te = 0, teq = 0;
    for (const PartRef* r = e.allParts; r; r = r->next) {
        const PartType* pt = r->partType;
        int32_t nested = 0;
        // Now the repeats count: 4 copies on a layout repeated 3 times add 12.
        for (const SheetLayout& s : SheetLayoutsInOrder()) nested += CopiesOn(s.layout, pt) * s.layout->repeat;
        for (const SheetLayout& s : IrLayoutsInOrder()) nested += CopiesOn(s.layout, pt) * s.layout->repeat;
        // The required quantity is filled first and the surplus counts as extra: 12 nested of 10
        // required give 10 and 2, while 7 nested give 7 and 0.
        const int32_t main = std::min(nested, pt->quantity), extra = nested - main;
        tn += main;
        tq += pt->quantity;
        te += extra;
        teq += pt->extraQuantity;
        lab(UpperCase(pt->name));
        val(ofRequired(main, pt->quantity));
        // A type with no extra quantity gets a fixed text in place of a count.
        val(pt->extraQuantity > 0 ? FormatText("%d/%d", extra, pt->extraQuantity) : D(52));
        out += "\n";
    }
    out += "\n";
    lab(D(47));
    val(ofRequired(tn, tq));
    val(FormatText("%d/%d", te, teq));
    out += "\n\n\n";

    lab(D(14));
    val(D(19));
    out += "\n";
    int32_t used = 0;
    // Used sheets are the given quantity less what is left, so stock that was never touched is
    // listed with 0.
    for (const StockSheet* s = e.stockSheets; s; s = s->next) {
        lab(FormatText("%sx%s", FormatLength(s->usableY).c_str(), FormatLength(s->usableX).c_str()));
        val(FormatText("%d", s->quantity - s->quantityLeft));
        out += "\n";
        used += s->quantity - s->quantityLeft;
    }
    for (const IrStock* s = e.irStocks; s; s = s->next) {
        lab(s->name);
        val(FormatText("%d", s->quantity - s->quantityLeft));
        out += "\n";
        used += s->quantity - s->quantityLeft;
    }
    out += "\n";
    lab(D(19));
    val(FormatText("%d", used));
    out += "\n\n\n";
    return out;
}

// Each writer builds its text anew from the engine's current state, so the run's results must be
// in place before the call.
void WriteSummaryFile() { WriteOrFail(".sum", SummaryText()); }
void WriteSymFile() { WriteOrFail(".sym", SymText(false)); }
void WriteSgdFile() { WriteOrFail(".sgd", SymText(true)); }

}  // namespace tsl
