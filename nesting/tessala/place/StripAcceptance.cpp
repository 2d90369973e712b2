// Array acceptance in the strip re-nest variant: a trial is rated by the
// sheet area it uses per part, the whole sheet across the active direction
// counting as used, and is first cut down to the quantity left when it
// holds more.
#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/place/ArrayTrial.h"
#include "nesting/tessala/place/PlaceState.h"

namespace tsl {
namespace {

// Kind 0 is a single block and kind 2 a pair; every other kind is treated as four blocks.
int32_t Blocks(int32_t kind) { return kind == 0 ? 1 : kind == 2 ? 2 : 4; }

// The quadrant of block 4's box corner against block 1's: 0 right and above,
// 1 right and below, 2 left and below, 3 left and above, -1 none.
int Quadrant(const TrialArray& t) {
    const NestBox &b1 = t.boxes[0], &b4 = t.boxes[3];
    const bool right = b4.minX > b1.minX + 0.0001, left = b4.minX < b1.minX - 0.0001;
    const bool above = b4.minY > b1.minY + 0.0001, below = b4.minY < b1.minY - 0.0001;
    if (right && above) return 0;
    if (right && below) return 1;
    if (left && below) return 2;
    if (left && above) return 3;
    return -1;
}

// Lines (columns with direction 1, rows with 2) of four blocks cut one at a
// time until their sum is q, from the block the table names by the reaches.
void TrimFourByReach(const TrialArray& t, int32_t* lines, int32_t q, bool columns) {
    const double pitch = columns ? t.pitchX : t.pitchY;
    // Distance from the pattern box's near edge to the far edge of block k's last line. With 3
    // lines at pitch 10, a box ending 8 from that edge and an offset of 5, it is 2 * 10 + 8 + 5 =
    // 33.
    auto reach = [&](int k) {
        const NestBox& b = t.boxes[k];
        return columns ? (lines[k] - 1) * pitch + b.maxX - t.patBox.minX + t.dx[k]
                       : (lines[k] - 1) * pitch + b.maxY - t.patBox.minY + t.dy[k];
    };
    auto side = [&](int k) { return columns ? t.boxes[k].minY : t.boxes[k].minX; };
    for (int guard = 0; guard < 100000; ++guard) {
        int32_t sum = lines[0] + lines[1] + lines[2] + lines[3];
        if (sum <= q) break;
        double most = -1e300;
        for (int k = 0; k < 4; ++k)
            if (lines[k] > 0) most = std::fmax(most, reach(k));
        // A block without lines is never at the maximum, so the choice below falls on one that
        // still has a line to lose.
        auto atMax = [&](int k) { return lines[k] > 0 && std::fabs(reach(k) - most) < 0.0001; };
        int cut;
        // Where blocks 2 and 3 tie, the one whose near edge lies further along the other axis
        // loses the line; block 2 loses it if the edges are equal.
        if (!atMax(0) && !atMax(1)) cut = atMax(2) && !(atMax(3) && side(2) < side(3)) ? 2 : 3;
        else if (!atMax(0) && atMax(1)) cut = atMax(3) && side(1) < side(3) ? 3 : 1;
        else if (atMax(0) && !atMax(1)) cut = atMax(2) && side(0) < side(2) ? 2 : 0;
        else cut = side(0) < side(1) ? 1 : 0;
        if (lines[cut] <= 0) {
            for (int k = 0; k < 4; ++k)
                if (atMax(k)) cut = k;
            if (lines[cut] <= 0) break;
        }
        --lines[cut];
    }
}

// Shares q evenly without looking at the reaches, then hands the remainder out in the order listed
// for the quadrant. With q = 7 and quadrant 0 under {0, 1, 2}, each block starts with 1 and the
// result is 2, 2, 2, 1.
void QuarterSplit(const TrialArray& t, int32_t* lines, int32_t q, const int orders[4][3]) {
    const int32_t b = q / 4;
    for (int k = 0; k < 4; ++k) lines[k] = b;
    const int quad = Quadrant(t);
    const int32_t rest = q - 4 * b;
    for (int i = 0; quad >= 0 && i < rest && i < 3; ++i) ++lines[orders[quad][i]];
}

// Two blocks: lines cut one at a time from the block reaching further.
void TrimTwoByReach(const TrialArray& t, int32_t* lines, int32_t q, bool columns) {
    const double pitch = columns ? t.pitchX : t.pitchY;
    auto reach = [&](int k) {
        const NestBox& b = t.boxes[k];
        return columns ? (lines[k] - 1) * pitch + b.maxX - t.patBox.minX + t.dx[k]
                       : (lines[k] - 1) * pitch + b.maxY - t.patBox.minY + t.dy[k];
    };
    while (lines[0] + lines[1] > q && (lines[0] > 0 || lines[1] > 0)) {
        int cut;
        // Equal reaches cut the block with the higher near edge across the lines, and block 0 when
        // those match too.
        if (std::fabs(reach(0) - reach(1)) < 0.0001) {
            const bool lower = columns ? t.boxes[0].minY < t.boxes[1].minY : t.boxes[0].minX < t.boxes[1].minX;
            cut = lower ? 1 : 0;
        } else {
            cut = reach(0) > reach(1) ? 0 : 1;
        }
        // An empty block still has a reach, so the cut moves to the other one rather than taking
        // the count below zero.
        if (lines[cut] <= 0) cut = 1 - cut;
        --lines[cut];
    }
}

// An odd q gives its extra line to the block whose box ends nearer, block 0 on a tie: 5 becomes 3
// and 2.
void HalveTwo(const TrialArray& t, int32_t* lines, int32_t q, bool columns) {
    lines[0] = lines[1] = q / 2;
    if (q % 2) {
        const bool second = columns ? t.boxes[1].maxX < t.boxes[0].maxX : t.boxes[1].maxY < t.boxes[0].maxY;
        ++lines[second ? 1 : 0];
    }
}

}  // namespace

// Returns 1 when the trial beats the held one, and only then writes areaPerPart, the tie values
// and, after a cut, the trial itself. The best count and area are read here but not updated.
int AcceptStripArray(const PartType* pt, const StockSheet* sheet, TrialArray* t, double* areaPerPart, int pass,
                     int bonus) {
    PlaceModuleState& m = PlaceModule();
    const int D = Engine().activeDirection;
    const double S = Geo().limits.smallestPartWidth;
    const double W = sheet->width, H = sheet->length;
    const int32_t q = pt->quantityLeft;
    const double f = bonus ? 0.9 : 1.0;
    // A leftover narrower than the smallest part is useless, so it counts as used: with W = 1000
    // and S = 50, an x of 960 rates as 1000 and 940 stays 940.
    auto snapX = [&](double x) { return W - x < S ? W : x; };
    auto snapY = [&](double y) { return H - y < S ? H : y; };
    // A trial wins outright when its rated area is more than 1% lower. Inside the 1% band the
    // plain area must be smaller than the held one. With a best of 100, 98.5 wins, 99.5 or 100.5
    // needs the tie-break, and 102 loses.
    auto reject = [&](double app, double plain) {
        return app >= 0.99 * m.bestAreaPerPart &&
               (std::fabs(app - m.bestAreaPerPart) >= 0.01 * m.bestAreaPerPart || plain >= m.trimTieDir3);
    };
    const int32_t T = t->total;
    if (T <= 0) return 0;
    if (q >= T) {
        double x = t->extentX, y = t->extentY;
        double app = snapX(x) * snapY(y) / T, plain = x * y / T;
        app *= f;
        plain *= f;
        x *= f;
        y *= f;
        // For arrays that fit the quantity the part count goes first: fewer parts lose, more win
        // whatever the area, and only equal counts compare areas.
        if (T < m.bestPartCount) return 0;
        if (T == m.bestPartCount && reject(app, plain)) return 0;
        m.trimTieDir2 = x;
        m.trimTieDir1 = y;
        m.trimTieDir3 = plain;
        *areaPerPart = app;
        return 1;
    }
    if (q <= 0) return 0;
    int32_t d[4] = {}, e[4] = {};
    const int blocks = Blocks(t->kind);
    if (t->kind == 0) {
        if (D == 1) {
            // Columns fill first, then as many full rows as q allows: q = 34 with 10 columns gives
            // 3 rows, capped by the rows the block has.
            d[0] = std::min(t->cols[0], q);
            e[0] = d[0] > 0 ? std::min(q / d[0], t->rows[0]) : 0;
        } else {
            e[0] = std::min(t->rows[0], q);
            d[0] = e[0] > 0 ? std::min(q / e[0], t->cols[0]) : 0;
        }
    } else if (D == 1) {
        int32_t sum = 0;
        for (int k = 0; k < blocks; ++k) sum += t->cols[k];
        // Full rows that q fills across all blocks together: 12 columns in total and q = 30 give
        // 2. Zero means q is less than one such row, so the columns are trimmed to q and one row
        // is kept.
        int32_t k1 = sum > 0 ? q / sum : 0;
        for (int k = 0; k < blocks; ++k) d[k] = t->cols[k];
        if (k1 == 0) {
            if (t->kind == 2) {
                if (pass == 0) HalveTwo(*t, d, q, true);
                else TrimTwoByReach(*t, d, q, true);
            } else {
                static const int orders[4][3] = {{0, 1, 2}, {2, 0, 3}, {3, 2, 1}, {1, 3, 0}};
                if (pass == 0) QuarterSplit(*t, d, q, orders);
                else TrimFourByReach(*t, d, q, true);
            }
            k1 = 1;
        }
        for (int k = 0; k < blocks; ++k) e[k] = std::min(k1, t->rows[k]);
    } else {
        int32_t sum = 0;
        for (int k = 0; k < blocks; ++k) sum += t->rows[k];
        int32_t k1 = sum > 0 ? q / sum : 0;
        for (int k = 0; k < blocks; ++k) e[k] = t->rows[k];
        if (k1 == 0) {
            if (t->kind == 2) {
                // The passes swap roles against direction 1: here pass 0 trims by reach and the
                // other pass splits evenly, so a caller running both passes tries both ways.
                if (pass == 0) TrimTwoByReach(*t, e, q, false);
                else HalveTwo(*t, e, q, false);
            } else {
                static const int orders[4][3] = {{0, 2, 1}, {2, 3, 0}, {3, 1, 2}, {1, 0, 3}};
                if (pass == 0) TrimFourByReach(*t, e, q, false);
                else QuarterSplit(*t, e, q, orders);
            }
            k1 = 1;
        }
        for (int k = 0; k < blocks; ++k) d[k] = std::min(k1, t->cols[k]);
    }
    double x = 0, y = 0;
    if (t->kind == 0) {
        x = (d[0] - 1) * t->pitchX + t->patBox.width;
        y = (e[0] - 1) * t->pitchY + t->patBox.height;
    } else {
        for (int k = 0; k < blocks; ++k) {
            // An empty block must not widen the extent, since its offset and box would still
            // count.
            if (d[k] <= 0 || e[k] <= 0) continue;
            x = std::fmax(x, (d[k] - 1) * t->pitchX + t->boxes[k].maxX - t->patBox.minX + t->dx[k]);
            y = std::fmax(y, (e[k] - 1) * t->pitchY + t->boxes[k].maxY - t->patBox.minY + t->dy[k]);
        }
    }
    // Across the active direction the full sheet is charged, however little the cut array covers;
    // along it only the snapped extent.
    double ratedX = D == 1 ? W : snapX(x), ratedY = D == 1 ? snapY(y) : H;
    double app = ratedX * ratedY / q, plain = x * y / q;
    app *= f;
    plain *= f;
    x *= f;
    y *= f;
    // The rated sizes are needed again only for a single block, where they become the trial's
    // extents.
    if (t->kind == 0) {
        ratedX *= f;
        ratedY *= f;
    }
    if (reject(app, plain)) return 0;
    m.trimTieDir2 = x;
    m.trimTieDir1 = y;
    m.trimTieDir3 = plain;
    *areaPerPart = app;
    t->total = q;
    // Slots past the block count are zeroed so that no stale lines remain in the trial.
    for (int k = 0; k < 4; ++k) {
        t->cols[k] = k < blocks ? d[k] : 0;
        t->rows[k] = k < blocks ? e[k] : 0;
    }
    if (t->kind == 0) {
        t->extentX = ratedX;
        t->extentY = ratedY;
    }
    return 1;
}

}  // namespace tsl
