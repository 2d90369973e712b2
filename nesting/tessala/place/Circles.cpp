// Circle nesting (see Circles.h).
#include "nesting/tessala/place/Circles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/EdgeRows.h"
#include "nesting/tessala/place/ArrayGaps.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// Lays a circular part in rows on a copy of the sheet, as one item with a placement per circle.
// PlaceCircles picks the direction of the rows, builds the densest staggered layout, loosens or
// refills it, trims it to the wanted number and only then turns it into centres. The Layout record
// carries the result between these steps, and its square flag replaces the staggered pattern by a
// plain grid. Once the quantities are charged, FillCircleGaps cuts the placed outlines out of
// their common box and nests parts of the whole run into what remains.
const double kRoot3 = std::sqrt(3.0);

// Plus infinity becomes a quarter of the largest int32, which leaves headroom for the small sums
// made with the counts; minus infinity and NaN become 0.
int32_t Trunc(double v) {
    if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<int32_t>::max() / 4 : 0;
    return static_cast<int32_t>(std::trunc(v));
}

// Integer division that tolerates a zero divisor (an infinite quotient).
double Div(double a, double b) { return b == 0 ? (a == 0 ? 0 : std::numeric_limits<double>::infinity()) : a / b; }
// A zero divisor gives 0 here, unlike Div, which gives infinity: counts of rows or circles fall to
// nothing, while a cost divided by no circles must lose the comparison.
int32_t IDiv(int32_t a, int32_t b) { return b == 0 ? 0 : a / b; }
int32_t IMod(int32_t a, int32_t b) { return b == 0 ? 0 : a % b; }

// Row i of the first set lies at height 2iH and row j of the second at (2j+1)H, so the sets
// alternate. X is the pitch within a row and D the sideways offset of the second set. With square
// set, X, D and H are ignored and the centres stand 2R apart both ways.
struct Layout {
    int32_t rows1 = 0, rows2 = 0;
    std::vector<int32_t> count1, count2;  // circles per row of each set
    double X = 0, D = 0, H = 0;
    bool square = false;
};

int32_t TotalOf(const Layout& l) {
    int32_t n = 0;
    for (int32_t c : l.count1) n += std::max(0, c);
    for (int32_t c : l.count2) n += std::max(0, c);
    return n;
}

// Each row of the first set gets v circles and each row of the second u. The square flag starts
// out false, so rebuilding a layout through this function also clears it.
Layout Staggered(int32_t rows1, int32_t rows2, int32_t v, int32_t u, double X, double D, double H) {
    Layout l;
    l.rows1 = rows1;
    l.rows2 = rows2;
    l.count1.assign(std::max(0, rows1), v);
    l.count2.assign(std::max(0, rows2), u);
    l.X = X;
    l.D = D;
    l.H = H;
    return l;
}

// A limit of 0 or less gives false, so without a known smallest side no leftover strip counts as
// usable.
bool LengthFitsSmallestPart(double len) {
    const double s = Geo().limits.smallestPartSide;
    return s > 0 && s <= len;
}

// Types with neither quantity nor extras left are passed over, so the answer changes as parts are
// placed. On equal areas the earlier type stays, and null comes back when nothing is left.
const PartType* SmallestPartType() {
    const PartType* best = nullptr;
    for (const PartRef* r = Engine().runPartList; r; r = r->next) {
        const PartType* pt = r->partType;
        if (pt->quantityLeft + pt->extraLeft <= 0) continue;
        if (!best || pt->outlineArea < best->outlineArea) best = pt;
    }
    return best;
}

// Only types with wanted quantity count here; extras alone do not keep a rectangle reserved for
// another part.
bool OtherPartFitsRect(const PartType* self, double w, double h) {
    for (const PartRef* r = Engine().allParts; r; r = r->next) {
        const PartType* pt = r->partType;
        if (pt == self || pt->quantityLeft < 1) continue;
        if (PartFitsSheet(pt, w, h)) return true;
    }
    return false;
}

}  // namespace

// Example: 3 rows with 1 full row of 5 and others of 3, then 2 rows with 1 full row of 4 and
// others of 0, give 5 + 3 + 3 + 4 + 0 = 15.
int32_t CircleTotal(int32_t rows1, int32_t fullRows1, int32_t rows2, int32_t fullRows2, int32_t full1,
                    int32_t full2, int32_t other1, int32_t other2) {
    int32_t n = 0;
    for (int32_t i = 0; i < rows1; ++i) n += std::max(0, i < fullRows1 ? full1 : other1);
    for (int32_t i = 0; i < rows2; ++i) n += std::max(0, i < fullRows2 ? full2 : other2);
    return n;
}

void PlaceCircles(StockSheet* sheetIn, SheetNest* result) {
    EngineState& e = Engine();
    PartRef* head = PlaceRun().sheetPartList;
    if (!head || !sheetIn || !result) return;
    PartType* pt = head->partType;
    const NestContour* c0 = pt->outsideContour;
    // A single vertex marks a full circle: its point is the centre and its bulge, taken without
    // sign, the radius.
    if (!c0 || c0->count != 1) return;
    // The caller's sheet keeps its sizes: the layout works on a copy.
    StockSheet sheet = *sheetIn;
    const bool grid = e.gridNesting != 0;
    const bool group = e.groupPacking != 0;
    const double cx = c0->head->x, cy = c0->head->y, r0 = std::fabs(c0->head->bulge);
    const double gap = e.params.partGap;
    double r1 = r0;
    if (grid && pt->cutContour && pt->cutContour->count == 1) r1 = std::fabs(pt->cutContour->head->bulge);
    double R = r0 + gap / 2;
    // R is the radius each circle takes up in the layout, so that centres 2R apart keep the
    // required distance. In common cut it is the mean of the part and cut radii; otherwise the cut
    // radius plus half the spacing.
    if (grid) R = pt->commonCutType != 0 ? (r0 + r1) / 2 : r1 + e.params.partSpacing / 2;
    if (grid) {
        // Spacing is needed between circles but not at the sheet's edge, so the working sheet
        // grows by one full spacing, half for each side. The centres are shifted back when the
        // placements are made.
        const double grow = pt->commonCutType != 0 ? r0 - r1 : e.params.partSpacing;
        sheet.usableX += grow;
        sheet.usableY += grow;
    }
    double mx = 0, my = 0;
    if (!e.singlePartType && pt->outline) {
        NestBox b;
        GetPolygonBox(pt->outline, &b);
        const double Rp = grid ? std::fabs(r1) : std::fabs(r0 + gap / 2);
        // How far the part's outline box reaches past the circle on one side, never below zero. It
        // comes off the working size here and returns as a shift in each placement and in the used
        // extent.
        mx = std::max(0.0, b.width / 2 - Rp);
        my = std::max(0.0, b.height / 2 - Rp);
        sheet.usableX -= mx;
        sheet.usableY -= my;
    }
    const double W = sheet.usableX, L = sheet.usableY;
    if (std::min(W, L) < 2 * R) return;
    const int d = group ? AreaNesting().fillDirection : e.activeDirection;
    // A is the length along the rows and S the depth across them. The cost comparison below may
    // exchange the two.
    double A = d == 2 ? W : L, S = d == 2 ? L : W;
    const int32_t E = pt->quantityLeft;
    {
        // The first row takes 2R of depth and each further one R times root 3. With S = 10 and R =
        // 1, 8 / 1.732 + 1 = 5.6 gives 5 rows, 3 in the first set and 2 in the second; a row laid
        // along S would hold 5 or 4 circles.
        const int32_t n = Trunc((S - 2 * R) / (R * kRoot3) + 1);
        int32_t nA = (n + 1) / 2, nB = n / 2;
        int32_t v = Trunc(S / (2 * R)), u = Trunc(S / (2 * R) - 0.5);
        if (grid) {
            const int32_t m1 = std::min(nA, nB);
            if (m1 >= 1) nA = nB = m1;
            const int32_t m2 = std::min(u, v);
            if (m2 >= 1) u = v = m2;
        }
        const int32_t k = nA + nB, m = u + v;
        const double w = std::max(2.0 * u + 1, 2.0 * v);
        double c0v = 0, c1v = 0;
        if (!grid && !group) {
            // Both costs are the box around the E circles in units of R squared: c0v for rows
            // along A, c1v for rows along S. With S = 10, R = 1 and E = 12, the first is 8.93 * 6
            // = 53.6 and the second 5.46 * 10 = 54.6, so the direction stays.
            c0v = ((k - 1) * kRoot3 + 2) * (IDiv(nA - 1 + IMod(E, k), nA) + 2 * IDiv(E, k) + 1);
            c1v = ((IDiv(v - 1 + IMod(E, m), v) + 2 * IDiv(E, m) - 1) * kRoot3 + 2) * w;
        } else if (E < v) {
            // All the wanted circles fit in a single row along S, so the costs are set to force
            // the exchange below.
            c0v = 1;
            c1v = 0;
        } else if (!grid) {
            const int32_t j = IDiv(IMod(E, k), nA);
            // In group mode partial lines are dropped later, so the box is divided by the circles
            // in whole lines only. If there are none, Div returns infinity and this direction
            // loses.
            c0v = Div((k - 1) * kRoot3 + 2, j * nA + IDiv(E, k) * k) * (j + 2 * IDiv(E, k) + 1);
            const int32_t j2 = IDiv(IMod(E, m), v);
            c1v = Div((j2 + 2 * IDiv(E, m) - 1) * kRoot3 + 2, IDiv(E, m) * m + j2 * v) * w;
        } else {
            c0v = Div((k - 1) * kRoot3 + 2, IDiv(E, k) * k) * (2 * IDiv(E, k) + 1);
            const int32_t q = IDiv(E, m);
            c1v = Div(((2 * q - 1) * kRoot3 + 2) * w, q * m);
        }
        // The rows also change direction when there are too few circles for two lines of the first
        // set and the one between them.
        if (c1v <= c0v || E < nB + 2 * nA) std::swap(A, S);
    }
    // The densest layout.
    int32_t v = Trunc(A / (2 * R)), u = Trunc(A / (2 * R) - 0.5);
    const double G = S - 2 * R;
    int32_t n = Trunc(G / (R * kRoot3) + 1);
    int32_t rows1 = (n + 1) / 2, rows2 = n / 2;
    Layout lay = Staggered(rows1, rows2, v, u, 2 * R, R, R * kRoot3);
    const bool alongX = std::fabs(A - W) <= 0.0001;
    const bool F = (d == 2 && alongX) || (d != 2 && !alongX);
    auto spread = [&](Layout& l) {
        // The strips left free beside the rows and beyond them. In search stage 1 a strip wide
        // enough for the smallest part is kept whole, so the dense layout is left as it is.
        const double LA = std::min(A - (2 * u + 1) * R, A - 2 * v * R);
        const double LS = S - ((rows1 + rows2 - 1) * kRoot3 + 2) * R;
        const bool roomBeside = F ? LengthFitsSmallestPart(LS) : LengthFitsSmallestPart(LA);
        if (e.params.searchStage == 1 && roomBeside) return;
        if (TotalOf(l) < E) {
            // The layout holds too few circles, so looser patterns that may hold more are tried. A
            // candidate must be strictly better, which lets the densest one win ties.
            Layout best = l;
            auto consider = [&](const Layout& c) {
                if (TotalOf(c) > TotalOf(best)) best = c;
            };
            if (v != u) {
                // The second set is offset only by the free strip, so that its rows hold v circles
                // too. With A = 10.5 and R = 1, v = 5, u = 4 and the offset is 0.5; the rows then
                // stand 1.94 apart instead of 1.73, but each holds 5.
                const double Dp = LA;
                if (Dp < 2 * R) {
                    const double Hp = std::sqrt(4 * R * R - Dp * Dp);
                    const int32_t np = Trunc(G / Hp + 1);
                    consider(Staggered((np + 1) / 2, np / 2, v, v, 2 * R, Dp, Hp));
                }
            } else if (v > 1) {
                // Here the pitch is stretched over the whole length so that the rows sink closer
                // together. The offset stops at R times root 3: beyond it Hp falls below R and
                // rows of the same set, two apart, would overlap.
                const double Dp = std::min((A - 2 * R) / (2 * (v - 1)), R * kRoot3);
                const double Hp = std::sqrt(std::max(0.0, 4 * R * R - Dp * Dp));
                if (Hp > 0) {
                    const int32_t np = Trunc(G / Hp + 1);
                    consider(Staggered((np + 1) / 2, np / 2, v, v - 1, 2 * Dp, Dp, Hp));
                }
            }
            // One more row is squeezed in by lowering the row distance and widening the pitch to
            // match. The distance must stay above R for the same reason as before.
            if (rows1 + rows2 > 0 && G / (rows1 + rows2) > R) {
                const int32_t a1 = rows2 == rows1 ? rows1 + 1 : rows1, a2 = rows2 == rows1 ? rows2 : rows2 + 1;
                const double Hp = G / (a1 + a2 - 1);
                if (Hp < 2 * R) {
                    const double Dp = std::sqrt(4 * R * R - Hp * Hp);
                    if (Dp > 0) {
                        const int32_t vp = Trunc((A - 2 * R) / (2 * Dp) + 1);
                        const int32_t up = Trunc(((A - 2 * R) / Dp + 1) / 2);
                        consider(Staggered(a1, a2, vp, up, 2 * Dp, Dp, Hp));
                    }
                }
            }
            l = best;
        }
        // The layout holds enough, so its slack is spread out while neighbouring circles stay 2R
        // apart. With R = 1, 5 rows and S = 9.6, the row distance grows to 7.6 / 4 = 1.9 and the
        // offset shrinks to 0.62. When the distance reaches 2R the pattern is square.
        if (E > 1 && TotalOf(l) >= E) {
            const int32_t r = l.rows1 + l.rows2;
            const int32_t c = (l.count1.empty() ? 0 : l.count1[0]) + (l.count2.empty() ? 0 : l.count2[0]);
            if (F && E >= r && r > 1) {
                // Rows spread across the sheet; the second set's offset
                // shrinks so that neighbouring rows still touch.
                const double H = G / (r - 1);
                if (H > 2 * R - 0.0001) l.square = true;
                else l.H = H, l.D = std::sqrt(4 * R * R - H * H);
            } else if (!F && E >= c && c > 1) {
                const double D = (A - 2 * R) / (c - 1);
                if (D > 2 * R - 0.0001) l.square = true;
                else l.D = D, l.H = std::sqrt(4 * R * R - D * D), l.X = 2 * D;
            }
        }
    };
    spread(lay);
    if (grid && lay.rows1 > 0 && lay.rows2 > 0) {
        // Grid mode needs two equal sets, which may cost circles. On a 4 by 4 area with R = 1 and
        // three circles wanted, the sets shrink to one row of one circle each, and the square
        // pattern with its 4 places wins.
        const int32_t rr = std::min(lay.rows1, lay.rows2);
        const int32_t cc = std::min(lay.count1[0], lay.count2[0]);
        lay = Staggered(rr, rr, cc, cc, lay.X, lay.D, lay.H);
        if (Trunc(S / (2 * R)) * Trunc(A / (2 * R)) > TotalOf(lay)) lay.square = true;
    }
    int32_t Wn = pt->quantityLeft;
    if (Wn < 1) Wn = pt->extraLeft;
    else if (PlaceRun().extraQtyMode == 1 && Wn < TotalOf(lay) && pt->extraLeft >= 1) {
        // The rectangle the wanted circles leave free: beside them along the
        // rows when the layout fills across its rows, else beyond its rows.
        const int32_t r = lay.rows1 + lay.rows2;
        const double usedA = std::max((IDiv(IMod(Wn, r), rows1) + IDiv(Wn, r) - 1) * lay.X + 2 * R,
                                      (IDiv(Wn, r) - 1) * lay.X + 2 * R + lay.D);
        const double usedS = (IDiv(IMod(Wn, u + v), v) + 2 * IDiv(Wn, u + v) - 1) * lay.H + 2 * R;
        const double fw = F ? std::max(0.0, A - usedA) : A, fl = F ? S : std::max(0.0, S - usedS);
        // Extras join only when no other wanted part fits the free rectangle. The sides fw and fl
        // are measured along and across the rows, so they are exchanged for rows along y.
        if (!OtherPartFitsRect(pt, alongX ? fw : fl, alongX ? fl : fw)) Wn += pt->extraLeft;
    }
    if (Wn < 1) ReportError(652, "N1-C1");
    // Trim to the wanted number.
    if (!lay.square && Wn < TotalOf(lay)) {
        if (F) {
            // Filled column by column: each row takes every c-th circle.
            const int32_t rr = lay.rows1 + lay.rows2;
            // With 14 circles in 3 + 2 rows, c = 2 and ex = 4: the three rows of the first set get
            // 3 each, the second set gets 3 and 2, which makes 14 again.
            const int32_t c = IDiv(Wn, rr), ex = IMod(Wn, rr);
            for (int32_t i = 0; i < lay.rows1; ++i) lay.count1[i] = std::min(lay.count1[i], c + (ex > lay.rows1 || i < ex ? 1 : 0));
            for (int32_t j = 0; j < lay.rows2; ++j)
                lay.count2[j] = std::min(lay.count2[j], c + (ex > lay.rows1 && j < ex - lay.rows1 ? 1 : 0));
        } else {
            // Filled row by row.
            int32_t left = Wn;
            // The sets take turns, as the rows lie on the sheet. With 12 circles and rows of 5 and
            // 4, the rows get 5, 4, 3 and then nothing.
            for (int32_t i = 0; i < std::max(lay.rows1, lay.rows2); ++i) {
                if (i < lay.rows1) {
                    lay.count1[i] = std::min(lay.count1[i], left);
                    left -= lay.count1[i];
                }
                if (i < lay.rows2) {
                    lay.count2[i] = std::min(lay.count2[i], left);
                    left -= lay.count2[i];
                }
            }
        }
        if (grid || group) {
            // A partial line is dropped: across the rows the extra circle of
            // the first rows of a set (every row of it then holds as many as
            // its shortest); along them the shorter row, unless it is all the
            // circles wanted.
            auto dropPartial = [&](std::vector<int32_t>& counts, int32_t wanted) {
                if (counts.empty()) return;
                const int32_t most = *std::max_element(counts.begin(), counts.end());
                const int32_t least = *std::min_element(counts.begin(), counts.end());
                if (most == least) return;
                for (int32_t& k : counts)
                    if (F) k = least;
                    else if (k < most && k < wanted) k = 0;
            };
            dropPartial(lay.count1, Wn);
            // The second set is measured against what the first one, already cut down, leaves of
            // the wanted number.
            int32_t first = 0;
            for (int32_t k : lay.count1) first += std::max(0, k);
            dropPartial(lay.count2, Wn - first);
        }
    }
    if (grid && !lay.square) {
        // The two sets end alike: as many rows each, as many circles a row.
        auto rowsHolding = [](const std::vector<int32_t>& counts) {
            int32_t n = 0;
            for (int32_t k : counts)
                if (k > 0) ++n;
            return n;
        };
        const int32_t n1 = rowsHolding(lay.count1), n2 = rowsHolding(lay.count2);
        if (n1 > 0 && n2 > 0) {
            const int32_t rows = std::min(n1, n2);
            const int32_t each = std::min(lay.count1[0], lay.count2[0]);
            lay.rows1 = lay.rows2 = rows;
            lay.count1.assign(rows, each);
            lay.count2.assign(rows, each);
        } else {
            // A set without circles is emptied.
            if (n1 == 0) lay.rows1 = 0, lay.count1.clear();
            if (n2 == 0) lay.rows2 = 0, lay.count2.clear();
        }
        // A single row, or one circle per pair of rows, has no staggering to keep, so the square
        // branch lays it.
        const int32_t perPair = (lay.count1.empty() ? 0 : lay.count1[0]) + (lay.count2.empty() ? 0 : lay.count2[0]);
        if (lay.rows1 + lay.rows2 == 1 || perPair == 1) lay.square = true;
    }
    // The circles' centres (along the rows, across them).
    struct Centre {
        double along, across;
    };
    std::vector<Centre> centres;
    if (lay.square) {
        const int32_t Wp = std::min(Trunc(S / (2 * R)) * Trunc(A / (2 * R)), Wn);
        const double sw = W, sl = L;
        if (d == 2) {
            const int32_t rows = std::min(Trunc(sl / (2 * R)), Wn);
            if (rows >= 1) {
                // Without grid or group mode the rows round up and the later ones give one back:
                // 14 circles in 5 rows give 3, 3, 3, 3 and 2. The other modes round down to 2 a
                // row, so that the block stays a full rectangle.
                const int32_t base = (grid || group) ? Wp / rows : (Wp + rows - 1) / rows;
                for (int32_t i = 0; i < rows; ++i) {
                    int32_t inRow = base;
                    if (!grid && !group && Wp % rows != 0 && i >= Wp % rows) inRow = base - 1;
                    for (int32_t k = 0; k < inRow && R + 2 * R * k <= sw - R + 0.0001; ++k)
                        centres.push_back({R + 2 * R * k, R + 2 * R * i});
                }
            }
        } else {
            const int32_t per = std::min(Trunc(sw / (2 * R)), Wn);
            if (per >= 1) {
                const int32_t rows = (grid || group) ? Wp / per : (Wp + per - 1) / per;
                int32_t left = Wp;
                for (int32_t i = 0; i < rows && left > 0 && R + 2 * R * i <= sl - R + 0.0001; ++i) {
                    const int32_t inRow = std::min(per, left);
                    for (int32_t k = 0; k < inRow; ++k) centres.push_back({R + 2 * R * k, R + 2 * R * i});
                    left -= inRow;
                }
            }
        }
        // Rows of the square layout run along x.
        for (Centre& c : centres) c = {c.along, c.across};
    } else {
        // First-set rows sit at even multiples of H and second-set rows at odd ones, moved along
        // by D. Within a row the far circle comes first.
        for (int32_t i = 0; i < lay.rows1; ++i)
            for (int32_t k = lay.count1[i] - 1; k >= 0; --k) centres.push_back({R + k * lay.X, R + 2 * i * lay.H});
        for (int32_t j = 0; j < lay.rows2; ++j)
            for (int32_t k = lay.count2[j] - 1; k >= 0; --k)
                centres.push_back({R + lay.D + k * lay.X, R + (2 * j + 1) * lay.H});
    }
    const bool rowsAlongX = lay.square || alongX;
    // Only circles wholly on the (copied) sheet.
    std::vector<std::pair<double, double>> at;
    for (const Centre& c : centres) {
        double x = rowsAlongX ? c.along : c.across, y = rowsAlongX ? c.across : c.along;
        // The test is made on the grown sheet, where the spaced circles lie;
        // the shift in grid mode then brings the parts onto the sheet itself.
        if (x - R < -0.0001 || y - R < -0.0001 || x + R > W + 0.0001 || y + R > L + 0.0001) continue;
        // With a cut radius of 5 and a spacing of 2, R is 6 and the first centre moves from 6 to
        // 5, which puts the circle right at the sheet's edge.
        if (grid) x += r1 - R, y += r1 - R;
        at.push_back({x, y});
    }
    // The count must not exceed Wn, because it is charged to the quantity and then to the extras
    // below.
    if (static_cast<int32_t>(at.size()) > Wn) at.resize(Wn);
    if (at.empty()) return;
    NestShape* shape = MakeItemShape(pt);
    PlacedItem* item = NewPlacedItem();
    item->shape = shape;
    // A round part with a grain lies along the grain of the sheet: on one
    // whose grain runs along y it is turned a quarter, about its centre.
    const double turn = pt->grainLocked ? GrainLockTurn() : 0;
    const double ex = shape->box.minX, ey = shape->box.minY;
    for (const auto& [x, y] : at) {
        NestPlacement* p = NewPlacement();
        p->x = x - cx + mx;
        p->y = y - cy + my;
        if (turn != 0) {
            // An item turns about its shape's box corner: the centre would
            // move from c to e + R (c - e); the placement takes it back.
            const double c = std::cos(turn), s = std::sin(turn);
            const double dx = cx - ex, dy = cy - ey;
            p->x += cx - (ex + dx * c - dy * s);
            p->y += cy - (ey + dx * s + dy * c);
            p->angle = turn;
        }
        InsertPlacementSorted(item->placements, p);
    }
    const int32_t count = static_cast<int32_t>(at.size());
    item->copies = count;
    item->strategy = group ? 6 : grid ? 7 : 1;
    // In grid mode the circle rows are one block only when they cut in common.
    item->arrayMode = grid ? (pt->commonCutType != 0 ? 1 : 0) : 1;
    pt->quantityLeft -= count;
    // What goes beyond the wanted quantity is paid from the extras: with 10 wanted, 5 extra and 13
    // laid, 0 and 2 remain.
    if (pt->quantityLeft < 0) {
        pt->extraLeft += pt->quantityLeft;
        pt->quantityLeft = 0;
    }
    if (grid) e.progressCount += count;
    item->itemNo = PlaceRun().nextItemNumber++;
    AppendPlacedItem(&result->items, item);
    NestBox& used = UsedExtent();
    for (const auto& [ax, ay] : at) {
        const double x = ax + mx, y = ay + my;
        SetBox(std::min(used.minX, x - R), std::min(used.minY, y - R), std::max(used.maxX, x + R),
               std::max(used.maxY, y + R), &used);
    }
    // This test must follow the deduction above, since a used-up circle type no longer counts as
    // the smallest. While the circle is the smallest part left, the gaps are not offered.
    if (pt != SmallestPartType()) FillCircleGaps(result);
}

namespace {

// The outlines the gap fill keeps clear of. In grid mode a part is laid by
// its spaced outline, so the placed parts are seen by theirs too: by their
// own outlines a part filled beside a disc stood half the spacing off it.
NestPolygon* GapFillObstacles(const PlacedItem* items) {
    if (!Engine().gridNesting) return PlacedItemOutlines(items);
    NestPolygon* out = nullptr;
    for (const PlacedItem* it = items; it; it = it->next) {
        if (!it->shape) continue;
        for (const NestPlacement* p = it->placements; p; p = p->next)
            for (const PartEntry* m = it->shape->members; m; m = m->next)
                for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                    const PartType* mt = m->partType;
                    if (!mt || !mt->outline) continue;
                    // The spaced outline is preferred, with the plain one as fallback.
                    const NestPolygon* src = mt->spacedOutline ? mt->spacedOutline : mt->outline;
                    NestPolygon* o = PlaceMemberInItem(mt, src, mp, it->shape, p);
                    if (!o) continue;
                    // Obstacles run counter-clockwise, opposite to the clockwise free piece they
                    // are cut from in FillCircleGaps.
                    if (IsPolygonClockwise(o)) ReversePolygon(o);
                    ComputePolygonArea(o);
                    AppendPolygon(&out, o);
                }
    }
    return out;
}

}  // namespace

int FillCircleGaps(SheetNest* result) {
    if (!result || !result->items) return 0;
    EngineState& e = Engine();
    PlaceRunState& run = PlaceRun();
    PartRef* kept = run.sheetPartList;
    // The nesting calls below read their parts from this list, so the whole run's list stands in
    // for the sheet's own until the end. An exit added in between must put it back.
    run.sheetPartList = e.runPartList;
    // Every placed outline, then the free space among them inside the box
    // of the placed items less 0.01.
    NestPolygon* outlines = GapFillObstacles(result->items);
    NestBox box;
    GetPlacedItemsBox(result->items, &box);
    SetBox(box.minX + 0.01, box.minY + 0.01, box.maxX - 0.01, box.maxY - 0.01, &box);
    NestPolygon* pieces = nullptr;
    if (box.width > 0 && box.height > 0) {
        pieces = BoxToPolygon(&box);
        if (!IsPolygonClockwise(pieces)) ReversePolygon(pieces);
        for (NestPolygon* o = outlines; o && pieces; o = o->next) CutOutlineFromPieces(&pieces, o);
    }
    // Noted before the pieces are used up: 1 means that free space was found, even if no part went
    // into it.
    const int any = pieces ? 1 : 0;
    ValueNode zero;
    for (NestPolygon* p = pieces; p;) {
        NestPolygon* n = p->next;
        // Each piece is cut loose from the list, so freeing it leaves the following ones alone;
        // its successor was saved first.
        p->next = nullptr;
        if (p->area <= Geo().limits.smallestPartArea) {
            FreePolygonList(p);
            p = n;
            continue;
        }
        if (p->count > 3) RemoveRedundantVertices(p);
        SheetNest* made = nullptr;
        if (e.gridNesting) {
            made = NewSheetNest();
            NestAlongEdges(p, p, p, nullptr, made, outlines);
            FreePolygonList(p);
        } else {
            NestPolygon* slot = p;
            NestIntoArea(&slot, -1, &zero, &made);
            // The piece is freed through slot because the call received its address and can change
            // it.
            FreePolygonList(slot);
        }
        for (SheetNest* m = made; m;) {
            SheetNest* next = m->next;
            m->next = nullptr;
            // Whatever lands on a circle is given back.
            DropItemsOnOutlines(&m->items, outlines);
            AppendPlacedItem(&result->items, m->items);
            // The items now belong to the result, so the record lets go of them before it is
            // freed.
            m->items = nullptr;
            FreeSheetNestList(m);
            m = next;
        }
        p = n;
    }
    FreePolygonList(outlines);
    run.sheetPartList = kept;
    return any;
}

}  // namespace tsl
