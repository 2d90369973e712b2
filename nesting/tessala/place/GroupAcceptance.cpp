// Acceptance of array trials on a group-packing rectangle (see
// TwoBlockArray.h): area per part with unusable edge strips counted as
// used, and the cut of an array that holds more than is left.
#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/TwoBlockArray.h"

namespace tsl {
namespace {

// Decides whether an array trial becomes the new best layout for a group-packing rectangle.
// AcceptGroupPackArray first splits on whether the trial holds more parts than are left, then on
// the search stage, which compares either area per part or horizontal extent. Context turns plain
// extents into rated ones, Rated carries both, and Retained picks among several cut-down arrays
// before the winner meets the best so far. The best count, area and extent in PlaceModule are read
// here but not written; an area win writes the tie-break values there and the final counts and
// extents into the trial.
enum SnapY { kPlainSnap = 0, kSoftSnap = 1, kFreeSnap = 2 };

struct Rated {
    double x = 0, y = 0;    // plain extents
    double sx = 0, sy = 0;  // snapped extents
    // Area per part from the snapped extents (app) and from the plain ones (plain). The first
    // decides against the best layout, the second settles near ties and ranks cut-down arrays.
    double app = 0, plain = 0;
    int32_t n = 0;
};

struct Context {
    double W = 0, H = 0, S = 0;
    int rightAngle = 0;
    bool bonus = false;
    const GroupRectState* rect = nullptr;

    // Within a gap of 0.2 * S this lands at or slightly below v, so an array that nearly reaches
    // the edge gets a small reward. With L = 1000, S = 100 and v = 990 it gives 990 + 1 - 2 = 989;
    // at a gap of exactly 20 it gives v back, so there is no jump.
    double Soft(double v, double L) const { return v + 0.1 * (L - v) - 0.02 * S; }
    // A strip at the sheet's right edge narrower than S is charged to the array by moving its
    // extent out to W. Away from the sheet edge the plain extent stands, since the space beside
    // the rectangle is still sheet.
    double SnapX(double x) const {
        if (!rect->atSheetRight || !(W - x < S)) return x;
        if (rightAngle == 1 && W - x < 0.2 * S) return Soft(x, W);
        return W;
    }
    // The same for the top edge, with the mode choosing how strict it is.
    double SnapYv(double y, SnapY mode) const {
        if (!rect->atSheetTop) return y;
        const double gap = H - y;
        // Free mode with a right angle charges no strip: a gap from 0.2 * S up to S leaves y as it
        // is, where the other modes raise it to H.
        if (mode == kFreeSnap) {
            if (rightAngle == 0) return gap < S ? H : y;
            return gap < 0.2 * S ? Soft(y, H) : y;
        }
        if (!(gap < S)) return y;
        if (gap < 0.2 * S && (rightAngle == 1 || mode == kSoftSnap)) return Soft(y, H);
        return H;
    }
    Rated Rate(double x, double y, int32_t n, SnapY mode) const {
        Rated r;
        r.x = x;
        r.y = y;
        r.n = n;
        r.sx = SnapX(x);
        r.sy = SnapYv(y, mode);
        if (n > 0) {
            r.app = r.sx * r.sy / n;
            r.plain = x * y / n;
        } else {
            // An empty array gets a huge area per part, so it loses every comparison without a
            // division by zero.
            r.app = r.plain = 1e300;
        }
        return r;
    }
};

// Keeps the candidate with the least plain area per part (a near tie goes
// to more parts).
struct Retained {
    bool have = false;
    Rated r;
    int32_t d1 = 0, e1 = 0, d2 = 0, e2 = 0;
    // The limit the first offer has to beat, used until something has been kept.
    double beat = 0;
    void Offer(const Rated& c, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
        const double ref = have ? r.plain : beat;
        // The first offer must undercut beat by 1%. Later ones win by 1% less area or, within 1%,
        // by more parts: against 100 per part with 10 parts, 100.5 with 12 parts replaces it.
        const bool better = c.plain < 0.99 * ref || (have && std::fabs(c.plain - ref) <= 0.01 * ref && c.n > r.n);
        if (!better) return;
        have = true;
        r = c;
        d1 = a1;
        e1 = b1;
        d2 = a2;
        e2 = b2;
    }
};

}  // namespace

// Returns 1 if the trial is to be taken and 0 if not. A rejected trial is left unchanged, and so
// are the tie-break values.
int AcceptGroupPackArray(const PartType* pt, const StockSheet* sheet, GroupTrial* t, int pass, int rightAngle) {
    PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    const int32_t crit = e.params.searchStage;
    const int32_t q = std::max(0, pt->quantityLeft);
    Context cx;
    cx.W = sheet->width;
    cx.H = sheet->length;
    // The width below which an edge strip counts as lost, because not even the narrowest part
    // would fit into it.
    cx.S = Geo().limits.smallestPartWidth;
    cx.rightAngle = rightAngle;
    cx.bonus = pt->BoxLike && rightAngle == 1;
    cx.rect = &GroupRect();
    // Box-like parts at a right angle compete with 10% less area or extent, so 100 per part is
    // compared as 90.
    const double f = cx.bonus ? 0.9 : 1.0;
    const int32_t fill = GroupRect().fillDirection;
    const double pX = t->pitchX, pY = t->pitchY;
    const NestBox& pb = t->patBox;
    const double w = pb.width, h = pb.height;
    const NestBox* box[2] = {&t->box1, &t->box2};
    const double dxs[2] = {t->dx1, t->dx2}, dys[2] = {t->dy1, t->dy2};
    // Far edge of block k with c columns, measured from the left edge of the whole pattern. With a
    // pitch of 50, a box ending at 40, a shift of 5 and the pattern starting at 0, three columns
    // reach 100 + 40 + 5 = 145.
    auto reachX = [&](int k, int32_t c) { return (c - 1) * pX + box[k]->maxX - pb.minX + dxs[k]; };
    auto reachY = [&](int k, int32_t r) { return (r - 1) * pY + box[k]->maxY - pb.minY + dys[k]; };
    auto accept = [&](const Rated& r, int32_t d1, int32_t e1, int32_t d2, int32_t e2) {
        // The tie-break values take the plain extents, while the trial gets the snapped ones. The
        // near-tie test at the end of this function compares against these same three, so the
        // pairing of x, y and area must stay.
        m.trimTieDir2 = r.x;
        m.trimTieDir1 = r.y;
        m.trimTieDir3 = r.plain;
        t->xExtent = r.sx;
        t->yExtent = r.sy;
        t->areaPerPart = r.app;
        t->cols1 = d1;
        t->rows1 = e1;
        t->cols2 = d2;
        t->rows2 = e2;
        t->total = d1 * e1 + d2 * e2;
        return 1;
    };

    if (t->total <= q) {
        if (crit == 1) {
            if (t->blockKind == 8) return 0;
            Rated r = cx.Rate(t->xExtent, t->yExtent, t->total, kPlainSnap);
            r.app *= f;
            r.plain *= f;
            int32_t c1 = t->cols1, r1 = t->rows1, c2 = t->cols2, r2 = t->rows2;
            // Two unequal blocks are also rated when cut to their common size: 4 x 3 and 4 x 2
            // become 4 x 2 twice, 16 parts instead of 20. The smaller array replaces the full one
            // if its area per part is still lower after adding 5%.
            if (t->blockKind == 2 && (c1 != c2 || r1 != r2)) {
                const int32_t c = std::min(c1, c2), rr = std::min(r1, r2);
                if (c >= 1 && rr >= 1) {
                    Rated b = cx.Rate((c - 1) * pX + w, (rr - 1) * pY + h, 2 * rr * c, kPlainSnap);
                    b.app *= f;
                    b.plain *= f;
                    if (b.app * 1.05 < r.app) {
                        r = b;
                        c1 = c2 = c;
                        r1 = r2 = rr;
                    }
                }
            }
            const double best = m.bestAreaPerPart;
            bool win = false;
            // More parts may cost up to 5% more area each, fewer parts must save about 5%. Against
            // a best of 100, a larger array wins at 104, a smaller one at 94 (98.7 after the
            // factor) but not at 96 (100.8).
            if (r.n > m.bestPartCount) win = r.app < 1.05 * best;
            else if (r.n < m.bestPartCount) win = 1.05 * r.app < best;
            else win = r.app < 0.99 * best || (std::fabs(r.app - best) < 0.01 * best && r.plain < m.trimTieDir3);
            if (!win) return 0;
            if (t->blockKind == 0) c2 = r2 = 0;
            return accept(r, c1, r1, c2, r2);
        }
        if (crit == 2) {
            // In this stage the part count comes first, and the horizontal extent decides between
            // equal counts.
            const double x = t->xExtent * f;
            if (t->total > m.bestPartCount) return 1;
            if (t->total < m.bestPartCount) return 0;
            return x < m.bestExtentX ? 1 : 0;
        }
        return 0;
    }

    // More parts than are left.
    if (t->blockKind == 8) return 0;
    if (crit == 2) {
        double x = 0;
        if (t->blockKind == 0) {
            if (t->rows1 <= 0) return 0;
            // Columns needed for the parts left, rounded up: 17 parts in rows of 5 need 4 columns.
            // The trial's own counts stay as they are, above the quantity left.
            const int32_t mm = (q + t->rows1 - 1) / t->rows1;
            x = (mm - 1) * pX + w;
        } else {
            const int32_t s = t->rows1 + t->rows2;
            if (s <= 0) return 0;
            const int32_t k = q / s;
            x = 0;
            for (int b = 0; b < 2; ++b) {
                const double base = box[b]->maxX - pb.minX + dxs[b];
                // A begun column counts in full. With 5 rows in both blocks together, 17 parts
                // give k = 3 and a remainder, so the extent spans 4 columns; 15 parts span 3. The
                // block reaching farther right sets the result.
                x = std::fmax(x, (k == 0 || q % s != 0) ? base + k * pX : (k - 1) * pX + base);
            }
        }
        x *= f;
        return (x < m.bestExtentX || m.bestPartCount == 0) ? 1 : 0;
    }
    if (crit != 1) return 0;

    Rated chosen;
    int32_t d1 = 0, e1 = 0, d2 = 0, e2 = 0;
    // Arrays stretched along the fill direction are rated 5% cheaper: wide ones for direction 1,
    // tall ones for direction 2.
    auto direction = [&](Rated r) {
        if (fill == 1 && r.sx > r.sy) {
            r.app *= 0.95;
            r.plain *= 0.95;
        } else if (fill == 2 && r.sy > r.sx) {
            r.app *= 0.95;
            r.plain *= 0.95;
        }
        return r;
    };
    if (t->blockKind == 0) {
        const int32_t c1 = t->cols1, r1 = t->rows1;
        if (c1 <= 0 || r1 <= 0 || q <= 0) return 0;
        auto rate0 = [&](int32_t c, int32_t r) { return cx.Rate((c - 1) * pX + w, (r - 1) * pY + h, c * r, kPlainSnap); };
        if (fill == 1 || fill == 2) {
            int32_t c, r;
            if (fill == 1) {
                // Direction 1 fills whole rows and drops what does not complete one. With 6
                // columns, 5 rows and 20 parts it takes 6 x 3 = 18, where direction 2 takes 5 rows
                // by 4 columns and places all 20.
                c = std::min(c1, q);
                r = std::min(q / c, r1);
            } else {
                r = std::min(r1, q);
                c = std::min(q / r, c1);
            }
            if (c <= 0 || r <= 0) return 0;
            chosen = direction(rate0(c, r));
            d1 = c;
            e1 = r;
        } else {
            Retained keep;
            // Twice the sheet's area, so the first array that fits on the sheet passes.
            keep.beat = 2 * cx.W * cx.H;
            if (pass == 0) {
                for (int32_t r = r1; r > 0; --r) {
                    // Capping at q starts the walk at a row count that the parts can fill. With 6
                    // rows, 5 columns and 14 parts, the offers are 6 x 2, 5 x 2, 4 x 3 and 3 x 4
                    // (rows by columns); 2 rows would need 7 columns, which ends the walk, as
                    // fewer rows need no fewer columns.
                    const int32_t rr = std::min(r, q);
                    const int32_t c = q / rr;
                    if (c > c1) break;
                    if (c > 0) keep.Offer(rate0(c, rr), c, rr, 0, 0);
                    r = rr;
                }
            } else {
                for (int32_t c = c1; c > 0; --c) {
                    const int32_t cc = std::min(c, q);
                    const int32_t r = q / cc;
                    if (r > r1) break;
                    if (r > 0) keep.Offer(rate0(cc, r), cc, r, 0, 0);
                    c = cc;
                }
            }
            if (!keep.have) return 0;
            chosen = keep.r;
            d1 = keep.d1;
            e1 = keep.e1;
        }
    } else {
        const int32_t c1 = t->cols1, r1 = t->rows1, c2 = t->cols2, r2 = t->rows2;
        if (q <= 0) return 0;
        // Rates the box around both blocks. An empty block is left out, as its reach formula would
        // still give a value for zero columns.
        auto rate2 = [&](int32_t a1, int32_t b1, int32_t a2, int32_t b2, SnapY mode) {
            double x = 0, y = 0;
            if (a1 > 0 && b1 > 0) {
                x = std::fmax(x, reachX(0, a1));
                y = std::fmax(y, reachY(0, b1));
            }
            if (a2 > 0 && b2 > 0) {
                x = std::fmax(x, reachX(1, a2));
                y = std::fmax(y, reachY(1, b2));
            }
            return cx.Rate(x, y, a1 * b1 + a2 * b2, mode);
        };
        if (fill == 1) {
            const int32_t s = c1 + c2;
            if (s <= 0) return 0;
            const int32_t k = q / s;
            if (k >= 1) {
                d1 = c1;
                d2 = c2;
                e1 = e2 = k;
                const int32_t rest = q % s;
                // Parts left after the full rows go as extra rows to the block whose box ends
                // lower, where they add less height. With 4 + 4 columns and 21 parts, k = 2 and
                // the rest is 5, so one block gets a third row: 20 parts. The trial's row counts
                // still cap both.
                if (box[1]->maxY <= box[0]->maxY) e2 += c2 > 0 ? rest / c2 : 0;
                else e1 += c1 > 0 ? rest / c1 : 0;
                e1 = std::min(e1, r1);
                e2 = std::min(e2, r2);
            } else {
                e1 = e2 = 1;
                if (pass == 0) {
                    // Too few parts for one row of both blocks: this pass halves them, and an odd
                    // one goes to the block that ends farther left.
                    d1 = d2 = q / 2;
                    if (q % 2) {
                        if (box[1]->maxX < box[0]->maxX) ++d2;
                        else ++d1;
                    }
                } else {
                    d1 = c1;
                    d2 = c2;
                    // The other pass starts from full rows and takes parts from the block that
                    // reaches farther right, so each removal shortens the side that sets the
                    // extent.
                    while (d1 + d2 > q) {
                        if (d1 > 0 && (d2 <= 0 || reachX(0, d1) > reachX(1, d2))) --d1;
                        else --d2;
                    }
                }
            }
            chosen = direction(rate2(d1, e1, d2, e2, kPlainSnap));
        } else if (fill == 2) {
            const int32_t s = r1 + r2;
            if (s <= 0) return 0;
            const int32_t k = q / s;
            if (k >= 1) {
                e1 = r1;
                e2 = r2;
                d1 = d2 = k;
                const int32_t rest = q % s;
                if (box[1]->maxX <= box[0]->maxX) d2 += r2 > 0 ? rest / r2 : 0;
                else d1 += r1 > 0 ? rest / r1 : 0;
                d1 = std::min(d1, c1);
                d2 = std::min(d2, c2);
            } else {
                // As for direction 1 with the axes exchanged, but here pass 0 shortens the columns
                // and pass 1 halves the parts.
                d1 = d2 = 1;
                if (pass == 0) {
                    e1 = r1;
                    e2 = r2;
                    while (e1 + e2 > q) {
                        if (e1 > 0 && (e2 <= 0 || reachY(0, e1) > reachY(1, e2))) --e1;
                        else --e2;
                    }
                } else {
                    e1 = e2 = q / 2;
                    if (q % 2) {
                        if (box[1]->maxY < box[0]->maxY) ++e2;
                        else ++e1;
                    }
                }
            }
            chosen = direction(rate2(d1, e1, d2, e2, kSoftSnap));
        } else {
            Retained keep;
            keep.beat = 2 * cx.W * cx.H;
            if (pass == 0) {
                int32_t a1 = r1, a2 = r2;
                // Without a fill direction, pairs of row counts are tried, lowering the block that
                // reaches higher by one row each time. The cut to q below works on g1 and g2, so
                // the walk over a1 and a2 is not disturbed, and both stay positive for the
                // divisions.
                while (a1 > 0 && a2 > 0) {
                    int32_t b1 = 0, b2 = 0, g1 = a1, g2 = a2;
                    const int32_t k = q / (a1 + a2);
                    if (k == 0) {
                        while (g1 + g2 > q) {
                            if (g1 > 0 && (g2 <= 0 || reachY(0, g1) > reachY(1, g2))) --g1;
                            else --g2;
                        }
                        b1 = b2 = 1;
                    } else {
                        b1 = b2 = k;
                        const int32_t rest = q % (a1 + a2);
                        if (box[1]->maxX <= box[0]->maxX) b2 += rest / a2;
                        else b1 += rest / a1;
                        // Fewer rows call for more columns, so the walk ends once a block needs
                        // more than the trial has.
                        if (b1 > c1 || b2 > c2) break;
                    }
                    keep.Offer(rate2(b1, g1, b2, g2, kFreeSnap), b1, g1, b2, g2);
                    if (reachY(0, a1) > reachY(1, a2)) --a1;
                    else --a2;
                }
            } else {
                // The same walk over column counts, with rows derived from them.
                int32_t a1 = c1, a2 = c2;
                while (a1 > 0 && a2 > 0) {
                    int32_t b1 = 0, b2 = 0, g1 = a1, g2 = a2;
                    const int32_t k = q / (a1 + a2);
                    if (k == 0) {
                        while (g1 + g2 > q) {
                            if (g1 > 0 && (g2 <= 0 || reachX(0, g1) > reachX(1, g2))) --g1;
                            else --g2;
                        }
                        b1 = b2 = 1;
                    } else {
                        b1 = b2 = k;
                        const int32_t rest = q % (a1 + a2);
                        if (box[1]->maxY <= box[0]->maxY) b2 += rest / a2;
                        else b1 += rest / a1;
                        if (b1 > r1 || b2 > r2) break;
                    }
                    keep.Offer(rate2(g1, b1, g2, b2, kFreeSnap), g1, b1, g2, b2);
                    if (reachX(0, a1) > reachX(1, a2)) --a1;
                    else --a2;
                }
            }
            if (!keep.have) return 0;
            chosen = keep.r;
            d1 = keep.d1;
            e1 = keep.e1;
            d2 = keep.d2;
            e2 = keep.e2;
        }
    }
    if (chosen.n <= 0) return 0;
    // The discount scales the extents as well, since the near-tie test below compares them.
    chosen.app *= f;
    chosen.plain *= f;
    chosen.x *= f;
    chosen.y *= f;
    chosen.sx *= f;
    chosen.sy *= f;
    const double best = m.bestAreaPerPart;
    bool win = chosen.app < 0.99 * best;
    if (!win && std::fabs(chosen.app - best) <= 0.01 * best) {
        // Within 1% of the best area, the extent across the fill direction decides: fewer columns'
        // width when columns are filled, less height when rows are.
        if (fill == 2) win = chosen.x < m.trimTieDir2;
        else if (fill == 1) win = chosen.y < m.trimTieDir1;
        else win = chosen.plain < m.trimTieDir3;
    }
    if (!win) return 0;
    if (t->blockKind == 0) d2 = e2 = 0;
    return accept(chosen, d1, e1, d2, e2);
}

}  // namespace tsl
