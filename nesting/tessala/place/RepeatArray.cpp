// Repeat array geometry and sizing (see RepeatArray.h).
#include "nesting/tessala/place/RepeatArray.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// An empty list gives null, so callers that write to the result's next pointer need at least one
// placement.
NestPlacement* LastOf(NestPlacement* p) {
    while (p && p->next) p = p->next;
    return p;
}

// A line of n copies of the first placement, the i-th moved by i * step.
void ExtendLine(NestPlacement* first, int32_t n, double stepX, double stepY) {
    // New copies go behind whatever already follows the first placement. With n of 1 or less
    // nothing is added.
    NestPlacement* tail = LastOf(first);
    for (int32_t i = 1; i < n; ++i) {
        NestPlacement* p = DupPlacement(first);
        p->next = nullptr;
        // The offset is computed from the first placement each time and not added up from copy to
        // copy, so rounding errors do not grow along the line.
        p->x += i * stepX;
        p->y += i * stepY;
        tail->next = p;
        tail = p;
    }
}

// Cuts a list after n placements (n >= 1) and frees the rest.
void CutAfter(NestPlacement* list, int32_t n) {
    NestPlacement* p = list;
    for (int32_t i = 1; i < n && p; ++i) p = p->next;
    // A list with fewer than n placements stays as it is.
    if (!p) return;
    FreePlacementList(p->next);
    p->next = nullptr;
}

// Kind 0 is one block and kind 2 is two; each other value, 8 included, is treated as four.
int32_t BlockCount(int32_t kind) { return kind == 0 ? 1 : kind == 2 ? 2 : 4; }

// The limit comes from the sheet that PlacePartType recorded; with no sheet recorded it is 0.
double SheetMaxX() {
    const StockSheet* s = PlaceModule().sheet;
    return s ? s->width : 0;
}
double SheetMaxY() {
    const StockSheet* s = PlaceModule().sheet;
    return s ? s->length : 0;
}

// Abstract view of the blocks for one direction: a line is a column with
// direction 2 (its length the block's rows), a row with direction 1.
struct Lines {
    int32_t n = 0;         // blocks in use
    int32_t len[4] = {};   // copies per full line
    int32_t lines[4] = {}; // full lines
    int32_t whole[4] = {}; // whole-sheet lines
    int32_t part[4] = {};  // partial line length
    // 1 when the block has a partial line, and so the number of lines it adds to the full ones.
    int32_t flag[4] = {};
};

// Fills in only the full lines and the sheet's limits; the partial lines stay zero for the sizing
// methods to set.
Lines ToLines(const ArrayCounts& c, int32_t n, bool cols) {
    const PlaceModuleState& m = PlaceModule();
    Lines l;
    l.n = n;
    for (int k = 0; k < n; ++k) {
        l.len[k] = cols ? c.rows[k] : c.columns[k];
        l.lines[k] = cols ? c.columns[k] : c.rows[k];
        l.whole[k] = cols ? m.blockCols[k] : m.blockRows[k];
    }
    return l;
}

// The partial line swaps roles as well: with direction 2 its length goes to partialRows and the
// flag to partialColumns, with direction 1 the other way round.
void FromLines(const Lines& l, ArrayCounts* c, bool cols) {
    for (int k = 0; k < l.n; ++k) {
        if (cols) {
            c->rows[k] = l.len[k];
            c->columns[k] = l.lines[k];
            c->partialRows[k] = l.part[k];
            c->partialColumns[k] = l.flag[k];
        } else {
            c->columns[k] = l.len[k];
            c->rows[k] = l.lines[k];
            c->partialColumns[k] = l.part[k];
            c->partialRows[k] = l.flag[k];
        }
    }
}

// A block never takes more full lines than the sheet holds, and its partial
// line is shorter than a full line and lies within the sheet; what does not
// fit goes to the lines of blocks that still have room, so that every copy
// counted is a copy laid out.
void SettleLines(Lines& l, int32_t extra = 0) {
    // Copies taken off any block are pooled here, together with the remainder the caller could not
    // distribute, and handed out again below.
    int32_t excess = extra;
    for (int k = 0; k < l.n; ++k) {
        // A block with 4 lines of 5 copies on a sheet that holds 3 lines is cut to 3 and puts 5
        // copies into the pool.
        if (l.lines[k] > l.whole[k]) {
            excess += (l.lines[k] - l.whole[k]) * l.len[k];
            l.lines[k] = l.whole[k];
        }
        // A partial line takes up the space of one more line, so it cannot stay once the block
        // already has as many full lines as the sheet holds.
        if (l.part[k] > 0 && (l.lines[k] >= l.whole[k] || l.len[k] < 1)) {
            excess += l.part[k];
            l.part[k] = 0;
        }
        if (l.part[k] > l.len[k]) {
            excess += l.part[k] - l.len[k];
            l.part[k] = l.len[k];
        }
        // A partial line as long as a full one is counted as full, which keeps the partial length
        // below the line length. The test above has made sure that there is room for one more
        // line.
        if (l.part[k] > 0 && l.part[k] == l.len[k]) {
            ++l.lines[k];
            l.part[k] = 0;
        }
    }
    // Fills the blocks in order, each up to its limit. With 6 copies pooled, a first block of line
    // length 4 with 2 of 3 lines in use takes 4 as its third line, and the other 2 start a partial
    // line in the next block with room. Copies that no block can hold are dropped from the counts.
    for (int k = 0; k < l.n && excess > 0; ++k)
        while (excess > 0 && l.len[k] > 0 && l.lines[k] < l.whole[k]) {
            const int32_t add = std::min(excess, l.len[k] - l.part[k]);
            l.part[k] += add;
            excess -= add;
            if (l.part[k] == l.len[k]) {
                ++l.lines[k];
                l.part[k] = 0;
            }
        }
    for (int k = 0; k < l.n; ++k) {
        if (l.part[k] > 0) l.flag[k] = 1;
        else if (l.lines[k] >= l.whole[k]) l.flag[k] = 0;
    }
}

// Folds a block's partial line into its grid (grid mode): a grid one line
// longer is preferred when the partial line then completes it.
void FoldOne(int32_t& len, int32_t& lines, int32_t& part) {
    const int32_t len0 = len, lines0 = lines;
    while (part + lines <= len - 1) {
        part += lines;
        len -= 1;
    }
    if (part == len) {
        lines += 1;
    } else if (len - part > lines) {
        len = len0;
        lines = lines0;
    } else {
        for (int32_t i = 0; i < lines && part < len - 1; ++i) ++part;
        len = part;
        lines += 1;
    }
    part = 0;
    // The new grid is kept only if it holds at least as many copies as the old full lines; the
    // partial line is gone in either case.
    if (len * lines < len0 * lines0) {
        len = len0;
        lines = lines0;
    }
}

// Looks for a full rectangle of exactly q copies first, and takes full lines plus a partial one
// only when there is none. With 4 rows and 9 columns on the sheet in direction 2, 14 copies become
// 7 columns of 2, while 13 fit no rectangle and become 3 columns of 4 and a partial column of 1.
void SizeOneBlock(int32_t q, ArrayCounts* c) {
    const int32_t R = PlaceModule().blockRows[0], K = PlaceModule().blockCols[0];
    const double sq = std::sqrt(static_cast<double>(q));
    int32_t rowBound, colBound;
    // The bounds follow the proportions of the whole-sheet block and keep the search from
    // accepting lines that are too short. The larger count is the divisor, so a block with no rows
    // or no columns does not divide by zero.
    if (R < K) {
        rowBound = std::max(1, static_cast<int32_t>(std::floor(static_cast<double>(R) / K * sq)));
        colBound = static_cast<int32_t>(std::ceil(sq));
    } else if (K < R) {
        colBound = std::max(1, static_cast<int32_t>(std::floor(static_cast<double>(K) / R * sq)));
        rowBound = static_cast<int32_t>(std::ceil(sq));
    } else {
        // A square block: the bounds of the other two cases at ratio 1.
        rowBound = std::max(1, static_cast<int32_t>(std::floor(sq)));
        colBound = static_cast<int32_t>(std::ceil(sq));
    }
    const bool cols = Engine().activeDirection == 2;
    // In lines: a line is a column (direction 2) of up to R copies.
    const int32_t lenMax = cols ? R : K, linesMax = cols ? K : R;
    const int32_t lenBound = cols ? rowBound : colBound;
    int32_t len = 0, lines = 0, part = 0;
    bool found = false;
    // Goes from the longest line down, so the first hit is the exact rectangle with the fewest
    // lines.
    for (int32_t r = lenMax; r >= lenBound && r >= 1; --r) {
        const int32_t n = q / r;
        if (n <= linesMax && r * n == q) {
            len = r;
            lines = n;
            found = true;
            break;
        }
    }
    if (!found) {
        len = lenMax;
        lines = lenMax > 0 ? q / lenMax : 0;
        part = q - len * lines;
        if (lines == 0) len = 0;
        if (lenMax <= 0) part = 0;
    }
    int32_t flag = part > 0 ? 1 : 0;
    // In grid mode a block has to stay a plain grid, so the partial line is folded in and its flag
    // cleared.
    if (Engine().gridNesting && lines > 0 && part > 0) {
        FoldOne(len, lines, part);
        flag = 0;
    }
    Lines l;
    l.n = 1;
    l.len[0] = len;
    l.lines[0] = lines;
    l.whole[0] = linesMax;
    l.part[0] = part;
    l.flag[0] = flag;
    if (!Engine().gridNesting) SettleLines(l);
    FromLines(l, c, cols);
}

// Gives both blocks the same number of full lines and then shares out the rest. Line lengths of 5
// and 4 with q = 22 give 22 / 9 = 2 lines each, 18 copies, and a rest of 4. The counts passed in
// must be those of the whole sheet, because the line lengths are read from them.
void SizeTwoBlocks(int32_t q, ArrayCounts* c) {
    const bool cols = Engine().activeDirection == 2;
    const PlaceModuleState& m = PlaceModule();
    Lines l = ToLines(*c, 2, cols);
    const int32_t sumLen = l.len[0] + l.len[1];
    const int32_t g = sumLen > 0 ? q / sumLen : 0;
    for (int k = 0; k < 2; ++k) {
        l.lines[k] = g;
        if (l.lines[k] == 0) l.len[k] = 0;
    }
    int32_t r = q - l.len[0] * l.lines[0] - l.len[1] * l.lines[1];
    // When the common line count exceeds what a block can hold, nothing is shared out here; the
    // rest goes to SettleLines as extra copies.
    const bool over = l.lines[0] > l.whole[0] || l.lines[1] > l.whole[1];
    if (r > 0 && !over) {
        if (!Engine().gridNesting) {
            const bool full1 = l.lines[0] == l.whole[0], full2 = l.lines[1] == l.whole[1];
            if (full1) {
                l.part[1] = r;
            } else if (full2) {
                l.part[0] = r;
            } else {
                const NestBox &b1 = m.blockBox[0], &b2 = m.blockBox[1];
                const double e1 = cols ? b1.maxX : b1.maxY, e2 = cols ? b2.maxX : b2.maxY;
                const double s1 = cols ? b1.minY : b1.minX, s2 = cols ? b2.minY : b2.minX;
                // The rest is split in halves, and an odd copy goes to the block that reaches less
                // far across the lines: a rest of 5 gives it 3 and the other 2. If both reach
                // equally far, the block that starts lower along the line gets it, and the second
                // one on a tie.
                if (std::fabs(e1 - e2) >= 0.0001) {
                    const int lessFar = e2 <= e1 ? 1 : 0;
                    l.part[lessFar] = r - r / 2;
                    l.part[1 - lessFar] = r / 2;
                } else {
                    l.part[0] = l.part[1] = r / 2;
                    if (r % 2) ++l.part[s2 <= s1 ? 1 : 0];
                }
            }
            for (int k = 0; k < 2; ++k) l.flag[k] = l.part[k] > 0 ? 1 : 0;
        } else if (l.lines[0] < l.whole[0] && l.lines[1] < l.whole[1] && r > 1) {
            const int32_t len0[2] = {l.len[0], l.len[1]}, lines0[2] = {l.lines[0], l.lines[1]};
            l.part[0] = l.part[1] = r / 2;
            if (l.lines[0] > 0) {
                while (l.part[0] + l.lines[0] <= l.len[0] - 1 && l.part[1] + l.lines[1] <= l.len[1] - 1) {
                    for (int k = 0; k < 2; ++k) {
                        l.part[k] += l.lines[k];
                        l.len[k] -= 1;
                    }
                }
                if (l.part[0] == l.len[0] && l.part[1] == l.len[1]) {
                    ++l.lines[0];
                    ++l.lines[1];
                } else {
                    for (int k = 0; k < 2; ++k) {
                        l.len[k] = len0[k];
                        l.lines[k] = lines0[k];
                    }
                }
            }
            l.part[0] = l.part[1] = 0;
        }
    }
    if (!Engine().gridNesting) SettleLines(l, over ? r : 0);
    FromLines(l, c, cols);
}

// Works like SizeTwoBlocks with one common line count for four blocks: line lengths of 3 each with
// q = 30 give 30 / 12 = 2 lines per block and a rest of 6.
void SizeFourBlocks(int32_t q, ArrayCounts* c) {
    const bool cols = Engine().activeDirection == 2;
    const PlaceModuleState& m = PlaceModule();
    Lines l = ToLines(*c, 4, cols);
    const int32_t sumLen = l.len[0] + l.len[1] + l.len[2] + l.len[3];
    const int32_t g = sumLen > 0 ? q / sumLen : 0;
    bool over = false;
    for (int k = 0; k < 4; ++k) {
        l.lines[k] = g;
        if (l.lines[k] == 0) l.len[k] = 0;
        over = over || l.lines[k] > l.whole[k];
    }
    int32_t r = q;
    for (int k = 0; k < 4; ++k) r -= l.len[k] * l.lines[k];
    auto full = [&](int k) { return l.lines[k] == l.whole[k]; };
    // The side coordinate that decides the odd copy: min y (direction 2), min x (1).
    auto side = [&](int k) { return cols ? m.blockBox[k].minY : m.blockBox[k].minX; };
    if (r > 0 && !over && !Engine().gridNesting) {
        // Halves the rest between two blocks and gives an odd copy to the one with the smaller
        // side coordinate, b on a tie.
        auto pair = [&](int a, int b) {
            l.part[a] = l.part[b] = r / 2;
            if (r % 2) ++l.part[side(b) <= side(a) ? b : a];
            l.flag[a] = l.flag[b] = 1;
        };
        bool done = true;
        // When two blocks are full, the other two share the rest. If one of those is full as well,
        // its half does not stay there: SettleLines moves it to a block with room.
        if (cols) {
            if (full(0) && full(1)) pair(2, 3);
            else if (full(0) && full(2)) pair(1, 3);
            else if (full(2) && full(3) && !full(0)) pair(0, 1);
            else if (full(1) && full(3)) pair(0, 2);
            else done = false;
        } else {
            if (full(0) && full(2)) pair(1, 3);
            else if (full(2) && full(3)) pair(0, 1);
            else if (full(1) && full(3)) pair(0, 2);
            else if (full(0) && full(1)) pair(2, 3);
            else done = false;
        }
        if (!done) {
            // Each block gets a quarter of the rest, and up to three remaining copies go one each
            // to the blocks named in order. A rest of 7 gives 1 to each block and a second one to
            // the three blocks listed.
            for (int k = 0; k < 4; ++k) l.part[k] = r / 4;
            int32_t left = r - 4 * (r / 4);
            const NestBox &b1 = m.blockBox[0], &b4 = m.blockBox[3];
            // The fourth block's position relative to the first picks the table row; differences
            // of up to 0.0001 do not count as an offset.
            const bool right = b4.minX > b1.minX + 0.0001, leftOf = b4.minX < b1.minX - 0.0001;
            const bool above = b4.minY > b1.minY + 0.0001, below = b4.minY < b1.minY - 0.0001;
            const int* order = nullptr;
            static const int d2[4][3] = {{0, 1, 2}, {2, 3, 0}, {3, 2, 1}, {1, 3, 0}};
            static const int d1[4][3] = {{0, 2, 1}, {2, 3, 0}, {3, 1, 2}, {1, 0, 3}};
            const int (*table)[3] = cols ? d2 : d1;
            if (right && above) order = table[0];
            else if (right && below) order = table[1];
            else if (leftOf && below) order = table[2];
            else if (leftOf && above) order = table[3];
            for (int i = 0; order && i < left; ++i) ++l.part[order[i]];
            for (int k = 0; k < 4; ++k) l.flag[k] = l.part[k] > 0 ? 1 : 0;
        }
    } else if (r > 3 && !over && Engine().gridNesting && !full(0) && !full(1) && !full(2) && !full(3)) {
        int32_t len0[4], lines0[4];
        for (int k = 0; k < 4; ++k) {
            len0[k] = l.len[k];
            lines0[k] = l.lines[k];
            l.part[k] = r / 4;
        }
        if (l.lines[0] > 0) {
            // All four blocks must be able to give up a copy per line; otherwise none of them is
            // shortened, so they stay in step.
            auto canFold = [&] {
                for (int k = 0; k < 4; ++k)
                    if (l.part[k] + l.lines[k] > l.len[k] - 1) return false;
                return true;
            };
            while (canFold())
                for (int k = 0; k < 4; ++k) {
                    l.part[k] += l.lines[k];
                    l.len[k] -= 1;
                }
            // Either all four partial lines are complete and each block gains a line, or all four
            // return to their old size.
            bool all = true;
            for (int k = 0; k < 4; ++k) all = all && l.part[k] == l.len[k];
            for (int k = 0; k < 4; ++k) {
                if (all) {
                    ++l.lines[k];
                } else {
                    l.len[k] = len0[k];
                    l.lines[k] = lines0[k];
                }
            }
        }
        for (int k = 0; k < 4; ++k) l.part[k] = 0;
    }
    // Full lines beyond the sheet's limits are cut here, and the rest is passed on only when it
    // was not shared out above.
    if (!Engine().gridNesting) SettleLines(l, over ? r : 0);
    FromLines(l, c, cols);
}

void WholeSheetCounts(ArrayCounts* c) {
    const PlaceModuleState& m = PlaceModule();
    *c = ArrayCounts();
    for (int k = 0; k < 4; ++k) {
        c->rows[k] = m.blockRows[k];
        c->columns[k] = m.blockCols[k];
    }
}

// The whole-sheet counts have to come first, because the two- and four-block sizing take their
// line lengths from them. Blocks the pattern does not use are set to zero, so that old values
// cannot add copies.
void SizeToQuantity(int32_t q, ArrayCounts* c) {
    const int32_t kind = PlaceModule().bestBlockKind;
    WholeSheetCounts(c);
    for (int k = BlockCount(kind); k < 4; ++k) c->rows[k] = c->columns[k] = 0;
    if (kind == 0) SizeOneBlock(q, c);
    else if (kind == 2) SizeTwoBlocks(q, c);
    else SizeFourBlocks(q, c);
}

// Trims lines off the whole-sheet array when the band it frees takes more
// copies of the single shape than the lines held.
void TrimToSheet(ArrayCounts* out) {
    PlaceModuleState& m = PlaceModule();
    const double smallest = Geo().limits.smallestPartWidth;
    NestBox e;
    RepeatArrayExtent(*out, &e);
    const double gapY = SheetMaxY() - e.height, gapX = SheetMaxX() - e.width;
    // Rows are taken off when the band above the array already holds the smallest part, columns
    // when only the band beside it does. If neither does, the larger gap decides: gaps of 6 in y
    // and 4 in x with a smallest width of 10 choose rows.
    const bool rows = gapY + 0.0001 > smallest || (gapX + 0.0001 <= smallest && gapY + 0.0001 > gapX);
    // Trimming works on this copy through the two pointers below; the caller's counts change only
    // when a better trim is found.
    ArrayCounts w = *out;
    int32_t* lines = rows ? w.rows : w.columns;
    int32_t* per = rows ? w.columns : w.rows;
    // Starts at the untrimmed count, so a trim has to give strictly more copies to replace the
    // whole-sheet array.
    int32_t best = m.bestPartCount;
    if (lines[0] + lines[1] <= 1) return;
    const PartType* pt = PlaceRun().sheetPartList ? PlaceRun().sheetPartList->partType : nullptr;
    const bool four = m.bestBlockKind != 0 && m.bestBlockKind != 2;
    for (;;) {
        int32_t removed = 0;
        if (four && lines[0] + lines[1] + lines[2] + lines[3] > 4) {
            // Longer blocks are first brought down by one line towards the shortest, and once all
            // are equal each loses one more in the same round: 5, 4, 4, 4 becomes 4, 4, 4, 4 and
            // then 3, 3, 3, 3.
            for (int k = 0; k < 4; ++k) {
                const int32_t least = *std::min_element(lines, lines + 4);
                if (lines[k] > least && per[k] > 0) {
                    --lines[k];
                    removed += per[k];
                }
            }
            if (lines[0] == lines[1] && lines[1] == lines[2] && lines[2] == lines[3] && per[0] > 0 && per[1] > 0 &&
                per[2] > 0 && per[3] > 0)
                for (int k = 0; k < 4; ++k) {
                    --lines[k];
                    removed += per[k];
                }
            if (lines[0] + lines[1] + lines[2] + lines[3] < 1) return;
        } else {
            // The block with more lines gives one up; equal blocks give up one each. A single
            // block has zero lines in the second slot, so it shrinks by one line per round.
            if (lines[0] > lines[1] && per[0] > 0) {
                --lines[0];
                removed += per[0];
            } else if (lines[1] > lines[0] && per[1] > 0) {
                --lines[1];
                removed += per[1];
            } else if (lines[0] == lines[1] && per[0] > 0 && per[1] > 0) {
                --lines[0];
                --lines[1];
                removed += per[0] + per[1];
            }
            if (lines[0] + lines[1] < 1) return;
        }
        if (removed > 0 && pt) {
            NestBox e2;
            RepeatArrayExtent(w, &e2);
            // The band runs the whole width of the sheet when rows are trimmed, or its whole
            // height when columns are. The tolerance keeps a shape that fits exactly from being
            // lost to rounding.
            const double bw = rows ? SheetMaxX() + 0.0001 : SheetMaxX() - e2.width + 0.0001;
            const double bh = rows ? SheetMaxY() - e2.height + 0.0001 : SheetMaxY() + 0.0001;
            int32_t inArray = 0;
            for (int k = 0; k < 4; ++k) inArray += w.rows[k] * w.columns[k];
            for (int slot = 0; slot < 2; ++slot) {
                const NestShape* s = pt->shapesByKind[slot];
                if (!s || s->box.width <= 0 || s->box.height <= 0) continue;
                // Counts a plain grid of single shapes in the band without laying it out. A band
                // of 100 by 30 takes 5 * 2 = 10 boxes of 20 by 14; with 40 copies left in the
                // array that makes 50, which beats a best of 48.
                const int32_t n = static_cast<int32_t>(std::trunc(bw / s->box.width)) *
                                      static_cast<int32_t>(std::trunc(bh / s->box.height)) +
                                  inArray;
                if (n > best) {
                    best = n;
                    for (int k = 0; k < 4; ++k) {
                        out->rows[k] = w.rows[k];
                        out->columns[k] = w.columns[k];
                    }
                }
            }
        }
        // Ends when no line could be removed or when the first two blocks have fewer than two
        // lines left between them.
        if (removed == 0 || lines[0] + lines[1] < 2) return;
    }
}

}  // namespace

void ShiftPlacementsX(NestPlacement* list, double dx) {
    for (NestPlacement* p = list; p; p = p->next) p->x += dx;
}

void ShiftPlacementsY(NestPlacement* list, double dy) {
    for (NestPlacement* p = list; p; p = p->next) p->y += dy;
}

// Grows the list in place: it first becomes one full line, then copies of that line are set across
// it. With direction 2, 3 rows, 2 columns and a partial column of 2, the result is 3 + 3 + 2 = 8
// placements.
void ExpandPlacementGrid(NestPlacement* list, int32_t rows, int32_t columns, int32_t partialRows,
                         int32_t partialColumns, double pitchX, double pitchY) {
    if (!list) return;
    const bool colsFirst = Engine().activeDirection == 2;
    // In the terms of direction 2; direction 1 swaps the roles.
    const int32_t len = colsFirst ? rows : columns;
    const int32_t lines = colsFirst ? columns : rows;
    const int32_t partLen = colsFirst ? partialRows : partialColumns;
    const int32_t partFlag = colsFirst ? partialColumns : partialRows;
    const double alongX = colsFirst ? 0 : pitchX, alongY = colsFirst ? pitchY : 0;
    const double acrossX = colsFirst ? pitchX : 0, acrossY = colsFirst ? 0 : pitchY;
    // With no full line the list itself becomes the partial line.
    if (lines == 0 && partFlag == 1) {
        if (partLen > 1) ExtendLine(list, partLen, alongX, alongY);
        return;
    }
    ExtendLine(list, len, alongX, alongY);
    // The copied lines are kept apart until the end, because each one is made from the whole list;
    // joining them earlier would copy the earlier lines again.
    NestPlacement* collected = nullptr;
    NestPlacement* tail = nullptr;
    auto collect = [&](NestPlacement* l) {
        if (!l) return;
        if (!collected) collected = l;
        else tail->next = l;
        tail = LastOf(l);
    };
    for (int32_t i = 1; i < lines; ++i) {
        NestPlacement* c = DupPlacementList(list);
        ShiftPlacementsX(c, i * acrossX);
        ShiftPlacementsY(c, i * acrossY);
        collect(c);
    }
    // The partial line is a full line cut short, set one pitch beyond the last full one.
    if (partFlag == 1 && partLen > 0) {
        NestPlacement* c = DupPlacementList(list);
        ShiftPlacementsX(c, lines * acrossX);
        ShiftPlacementsY(c, lines * acrossY);
        CutAfter(c, partLen);
        collect(c);
    }
    if (collected) LastOf(list)->next = collected;
}

// Measures how far the array reaches from the sheet's corner, including the offset of its origin,
// so sheet size minus box size is the free gap. A partial line counts as one more line across: 3
// full columns and a partial one at a pitch of 10 with a unit 12 wide reach 3 * 10 + 12 = 42.
void RepeatArrayExtent(const ArrayCounts& c, NestBox* box) {
    const PlaceModuleState& m = PlaceModule();
    const double ox = m.arrayOrigin ? m.arrayOrigin->x : 0, oy = m.arrayOrigin ? m.arrayOrigin->y : 0;
    const double px = m.bestPitchX, py = m.bestPitchY;
    // Grid mode measures the array on the spaced outlines' boxes.
    const bool grid = Engine().gridNesting != 0;
    const NestBox& u = grid ? m.repeatUnitBoxB : m.repeatUnitBox;
    const NestBox* blockBox = grid ? m.blockBoxB : m.blockBox;
    const bool dir2 = Engine().activeDirection == 2;
    double maxX = 0, maxY = 0;
    if (m.bestBlockKind == 0) {
        if (dir2) {
            maxX = ox + (c.columns[0] + c.partialColumns[0] - 1) * px + u.width;
            const int32_t n = c.columns[0] < 1 ? c.partialRows[0] : c.rows[0];
            maxY = oy + (n - 1) * py + u.height;
        } else {
            maxY = oy + (c.partialRows[0] + c.rows[0] - 1) * py + u.height;
            const int32_t n = c.rows[0] < 1 ? c.partialColumns[0] : c.columns[0];
            maxX = ox + (n - 1) * px + u.width;
        }
    } else {
        const int blocks = BlockCount(m.bestBlockKind);
        double far1 = -1e300, far2 = 0;
        for (int k = 0; k < blocks; ++k) {
            // Block boxes are measured from the corner of the repeat unit, so the unit's minimum
            // is taken off before the block's own offset is added.
            const double fx = blockBox[k].maxX - u.minX + m.blockOffsetX[k];
            const double fy = blockBox[k].maxY - u.minY + m.blockOffsetY[k];
            if (dir2) {
                far1 = std::max(far1, fx + (c.columns[k] + c.partialColumns[k] - 1) * px);
                const int32_t n = c.columns[k] < 1 ? c.partialRows[k] : c.rows[k];
                far2 = std::max(far2, fy + (n - 1) * py);
            } else {
                far1 = std::max(far1, fy + (c.partialRows[k] + c.rows[k] - 1) * py);
                const int32_t n = c.rows[k] < 1 ? c.partialColumns[k] : c.columns[k];
                far2 = std::max(far2, fx + (n - 1) * px);
            }
        }
        maxX = dir2 ? ox + far1 : ox + far2;
        maxY = dir2 ? oy + far2 : oy + far1;
    }
    SetBox(0, 0, maxX, maxY, box);
}

// Makes a pair the best candidate directly, without a trial. The candidate keeps the outline
// pointer it is given, but copies both placements, which stay with the caller. There is no angle
// node, since the pair did not come from the list of trial angles.
void SetBestPattern(NestPolygon* outline, const NestPlacement* p1, const NestPlacement* p2, const NestBox* box) {
    PlaceModuleState& m = PlaceModule();
    PlaceCandidate* c = NewPlaceCandidate();
    CopyBox(&c->box, box);
    c->outline = outline;
    NestPlacement* a = DupPlacement(p1);
    NestPlacement* b = DupPlacement(p2);
    a->next = b;
    b->next = nullptr;
    c->placements = a;
    m.bestCandidate = c;
    m.bestAngleNode = nullptr;
}

int StripHoldsOtherPart(const NestBox* e) {
    const double s = Engine().params.partSpacing * 1.4142135623730951;
    const double W = SheetMaxX(), H = SheetMaxY();
    NestBox a, b;
    // The two strips do not overlap. With direction 2 the one beyond the columns has the sheet's
    // whole height and the one above ends at the array's edge; with direction 1 the upper strip
    // has the whole width instead.
    if (Engine().activeDirection == 2) {
        SetBox(0, e->maxY + s, e->maxX, H, &a);
        SetBox(e->maxX + s, 0, W, H, &b);
    } else {
        SetBox(e->maxX + s, 0, W, e->maxY, &a);
        SetBox(0, e->maxY + s, W, H, &b);
    }
    const PartType* placed = PlaceRun().sheetPartList ? PlaceRun().sheetPartList->partType : nullptr;
    for (const PartRef* r = Engine().allParts; r; r = r->next) {
        const PartType* pt = r->partType;
        // The part type being placed does not count, nor does one with no copies left.
        if (!pt || pt == placed || pt->quantityLeft < 1) continue;
        for (const NestBox* box : {&a, &b})
            if (box->width > 0 && box->height > 0 && PartFitsSheet(pt, box->width, box->height)) return 1;
    }
    return 0;
}

// Chooses the final counts for quantity q, with e as the second quantity that may be added on top.
// Too few copies on the whole sheet leave the array whole, or trimmed for the strip fill;
// otherwise it is cut down to the quantity.
void SizeRepeatArray(int32_t q, int32_t e, ArrayCounts* counts) {
    PlaceModuleState& m = PlaceModule();
    const EngineState& eng = Engine();
    // Grid mode evens out the blocks in the record itself, so later readers see the same sizes:
    // rows of 5 and 4 become 4 and 4. A block with zero rows or columns prevents this, as the
    // others would shrink to nothing.
    if (eng.gridNesting) {
        if (m.bestBlockKind == 2) {
            if (m.blockRows[0] > 0 && m.blockRows[1] > 0) m.blockRows[0] = m.blockRows[1] = std::min(m.blockRows[0], m.blockRows[1]);
            if (m.blockCols[0] > 0 && m.blockCols[1] > 0) m.blockCols[0] = m.blockCols[1] = std::min(m.blockCols[0], m.blockCols[1]);
        } else if (m.bestBlockKind == 8) {
            if (*std::min_element(m.blockRows, m.blockRows + 4) > 0)
                std::fill(m.blockRows, m.blockRows + 4, *std::min_element(m.blockRows, m.blockRows + 4));
            if (*std::min_element(m.blockCols, m.blockCols + 4) > 0)
                std::fill(m.blockCols, m.blockCols + 4, *std::min_element(m.blockCols, m.blockCols + 4));
        }
    }
    m.bestPartCount = 0;
    // Counted again from the blocks, since evening them out may have removed copies.
    for (int k = 0; k < 4; ++k) m.bestPartCount += m.blockRows[k] * m.blockCols[k];
    WholeSheetCounts(counts);
    if (eng.singlePartType && PlaceRun().stripRenestActive) return;
    if (m.bestPartCount < q) {
        if (PlaceRun().remainderFill) TrimToSheet(counts);
        return;
    }
    if (eng.groupPacking && eng.params.searchStage == 1) return;
    SizeToQuantity(q, counts);
    if (eng.groupPacking || e == 0) return;
    if (q == 0) {
        q = e;
    } else {
        // The second quantity is added only when the array for q alone leaves no strip that
        // another part type could use.
        NestBox ext;
        RepeatArrayExtent(*counts, &ext);
        if (!StripHoldsOtherPart(&ext)) q += e;
    }
    WholeSheetCounts(counts);
    // If the sheet cannot hold both quantities, the whole-sheet array stays: with 20 copies on the
    // sheet, q = 15 and e = 8, all 20 are laid.
    if (m.bestPartCount < q) return;
    SizeToQuantity(q, counts);
}

}  // namespace tsl
