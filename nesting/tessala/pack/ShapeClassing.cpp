// Shape classing by raster pattern (see ShapeClassing.h).
#include "nesting/tessala/pack/ShapeClassing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/SizeLimits.h"

namespace tsl {
namespace {

// Sentinel that sorts behind every real crossing, since cell coordinates run from 0 to 15;
// FillCells stops pairing when it meets one.
constexpr double kNoCrossing = 9999.0;
constexpr double kRightAngle = 1.5707963267948966;

// An outline side in whole cell coordinates, as the line y = slope * x + intercept. A slope of 999
// marks a vertical side; a real slope between cells 0..15 is at most 15 in size, so the two cannot
// be confused.
struct Edge {
    double slope = 0, intercept = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Edge k runs from corner k to corner k + 1, so the outline must carry its first corner again at
// index n, as DropCollinearCells leaves it.
std::vector<Edge> BuildEdgeTable(const CellOutline& c) {
    std::vector<Edge> edges(c.n);
    for (int32_t k = 0; k < c.n; ++k) {
        Edge& e = edges[k];
        e.x0 = c.x[k];
        e.y0 = c.y[k];
        e.x1 = c.x[k + 1];
        e.y1 = c.y[k + 1];
        if (e.x1 == e.x0) {
            e.slope = e.intercept = 999.0;
        } else if (e.y1 == e.y0) {
            e.slope = 0;
            e.intercept = e.y0;
        } else {
            e.slope = static_cast<double>(e.y1 - e.y0) / (e.x1 - e.x0);
            e.intercept = e.y0 - e.x0 * e.slope;
        }
    }
    return edges;
}

// Returns the unsorted x positions where the outline meets the line y = row. A corner is counted
// by the edge that starts there and skipped by the edge that ends there, so an outline passing
// through the row at a corner gives one crossing, not two.
std::vector<double> ScanlineCrossings(const std::vector<Edge>& table, int32_t row) {
    std::vector<double> list;
    const int32_t n = static_cast<int32_t>(table.size());
    if (n == 0) return list;
    // Edge 0 behind the last, so that edges 1..n each have their predecessor.
    for (int32_t k = 1; k <= n; ++k) {
        const Edge& e = table[k % n];
        const Edge& p = table[k - 1];
        const int32_t lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
        if (row < lo || row > hi) continue;
        if (row == e.y0) {
            list.push_back(e.x0);
            // At a peak or a dip both neighbours lie on one side of the row, so the corner is
            // entered twice to keep the crossings paired. In the triangle (0,0), (15,0), (8,15),
            // row 15 gives 8 and 8, which fills the single cell 8.
            const bool sameSide = (p.y0 - row) * (e.y1 - row) > 0;
            const bool onRow = p.y0 == row && e.y1 == row && TurnSign(p.x0, p.y0, e.x0, e.y0, e.x1, e.y1) == 1;
            if (sameSide || onRow) list.push_back(e.x0);
        } else if (row == e.y1) {
            // The next edge starts at this corner and enters it.
            continue;
        } else if (e.slope == 999.0) {
            list.push_back(e.x0);
        } else {
            // The slope cannot be 0 here: a horizontal edge that passes the range test has row ==
            // y0 and was handled above.
            list.push_back((row - e.intercept) / e.slope);
        }
    }
    return list;
}

// Fills the row between the 1st and 2nd crossing, the 3rd and 4th and so on, with both end cells
// included: crossings 2.5 and 6.4 fill cells 3 to 6. The list must be sorted ascending.
void FillCells(const std::vector<double>& sorted, int32_t row, int32_t raster[16][16]) {
    auto set = [&](int32_t c) {
        if (c >= 0 && c < 16 && row >= 0 && row < 16) raster[row][c] = 1;
    };
    for (std::size_t k = 0; k < sorted.size(); k += 2) {
        if (sorted[k] >= kNoCrossing) break;
        const double second = k + 1 < sorted.size() ? sorted[k + 1] : kNoCrossing;
        // A crossing without a partner marks only its own cell and ends the row.
        if (second >= kNoCrossing) {
            set(RoundHalfUp(sorted[k]));
            break;
        }
        for (int32_t c = RoundHalfUp(sorted[k]); c <= RoundHalfUp(second); ++c) set(c);
    }
}

// Inverse of PatternCode: bit 4 * r + c holds block row r, column c.
void DecodePattern(uint32_t code, BlockPattern p) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) p[r][c] = (code >> (4 * r + c)) & 1u;
}

}  // namespace

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int32_t RoundHalfUp(double x) {
    const double w = std::floor(x);
    return static_cast<int32_t>(w) + (x - w >= 0.5 ? 1 : 0);
}

// Sign of the turn a, b, c with y pointing up: -1 for a left turn, 1 for a right turn, 0 when the
// points are collinear. For (0,0), (1,0), (1,1) t is 1 and the result -1. The products are taken
// in 64 bits so that they do not overflow.
int32_t TurnSign(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
    const int64_t t = static_cast<int64_t>(cy - ay) * (bx - ax) + static_cast<int64_t>(ax - cx) * (by - ay);
    return t > 0 ? -1 : (t < 0 ? 1 : 0);
}

// Loads the outline as it lies at the part's preferred angle. ClassifyShapeTypes changes that
// angle, so a later call for the same part can give a turned outline.
void OutlineArraysAtAngle(const PartType* pt, CoordArrays& a, int32_t* n) {
    *n = PolygonToArrays(pt->outline, a);
    if (std::fabs(pt->preferredAngle) > 0.0001) RotateArrays(a, *n, pt->preferredAngle);
}

// Moves the outline in place so that its lowest x and y become 0, and returns the cell size at
// which the longer extent spans cells 0 to 15. An outline of 300 x 100 gives cell 20 and reaches
// column 15 and row 5. The arrays are 1-based.
double RasterCellSize(CoordArrays& a, int32_t n) {
    double x0 = 1e300, y0 = 1e300;
    for (int32_t i = 1; i <= n; ++i) {
        x0 = std::min(x0, a.x[i]);
        y0 = std::min(y0, a.y[i]);
    }
    double m = 0;
    for (int32_t i = 1; i <= n; ++i) {
        a.x[i] -= x0;
        a.y[i] -= y0;
        m = std::max(m, std::max(a.x[i], a.y[i]));
    }
    // An outline with no extent would give a cell size near 0, by which the coordinates are later
    // divided.
    if (m < 0.0001) ReportError(652, "C3");
    return m / 15;
}

// Removes corners that lie on the line through their neighbours, including tips where the outline
// folds back on itself, and keeps at least three corners. It then rebuilds the arrays with corners
// 0 and 1 repeated behind the last one, which BuildEdgeTable needs to close the outline.
void DropCollinearCells(CellOutline& c) {
    std::vector<int32_t> xs(c.x.begin(), c.x.begin() + c.n), ys(c.y.begin(), c.y.begin() + c.n);
    bool removed = true;
    // Taking out a corner gives its neighbours new neighbours, which can make them collinear in
    // turn, so passes repeat until one removes nothing.
    while (removed && xs.size() > 3) {
        removed = false;
        for (std::size_t i = 0; i < xs.size() && xs.size() > 3; ++i) {
            const std::size_t p = (i + xs.size() - 1) % xs.size(), q = (i + 1) % xs.size();
            const int64_t cross = static_cast<int64_t>(xs[i] - xs[p]) * (ys[q] - ys[i]) -
                                  static_cast<int64_t>(ys[i] - ys[p]) * (xs[q] - xs[i]);
            if (cross == 0) {
                xs.erase(xs.begin() + static_cast<long>(i));
                ys.erase(ys.begin() + static_cast<long>(i));
                removed = true;
                // Stay on this index, which now holds the next corner. At i = 0 the unsigned value
                // wraps round and the loop's ++i brings it back to 0.
                --i;
            }
        }
    }
    c.n = static_cast<int32_t>(xs.size());
    c.x.assign(c.n + 2, 0);
    c.y.assign(c.n + 2, 0);
    for (int32_t i = 0; i < c.n; ++i) {
        c.x[i] = xs[i];
        c.y[i] = ys[i];
    }
    if (c.n > 0) {
        c.x[c.n] = c.x[0];
        c.y[c.n] = c.y[0];
        c.x[c.n + 1] = c.x[c.n > 1 ? 1 : 0];
        c.y[c.n + 1] = c.y[c.n > 1 ? 1 : 0];
    }
}

// Rounds each corner to the nearest cell, in outline order, after shifting the arrays in place to
// a zero minimum. The result is cleaned of collinear corners, which rounding tends to create on
// nearly straight runs.
CellOutline SnapOutlineToCells(double cell, CoordArrays& a, int32_t n) {
    if (cell < 0.0001) ReportError(652, "P-C1");
    double x0 = 1e300, y0 = 1e300;
    // The arrays hold n points with the first repeated last.
    const int32_t points = n > 1 ? n - 1 : n;
    for (int32_t i = 1; i <= points; ++i) {
        x0 = std::min(x0, a.x[i]);
        y0 = std::min(y0, a.y[i]);
    }
    CellOutline c;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t i = 1; i <= points; ++i) {
        a.x[i] -= x0;
        a.y[i] -= y0;
        const int32_t ix = RoundHalfUp(a.x[i] / cell), iy = RoundHalfUp(a.y[i] / cell);
        // A cell already visited is skipped even when the earlier corner was not the direct
        // neighbour. At cell 20, x = 100 and x = 109 (5.45) both fall into column 5.
        if (!seen.insert({ix, iy}).second) continue;
        c.x.push_back(ix);
        c.y.push_back(iy);
    }
    c.n = static_cast<int32_t>(c.x.size());
    c.x.resize(c.n + 2);
    c.y.resize(c.n + 2);
    DropCollinearCells(c);
    return c;
}

// Clears the raster and fills it row by row, row 0 being the lowest y. The outline must fit cells
// 0 to 15; whatever lies beyond is cut off.
void FillShapeRaster(const CellOutline& c, int32_t raster[16][16]) {
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 16; ++k) raster[r][k] = 0;
    const std::vector<Edge> table = BuildEdgeTable(c);
    for (int32_t row = 0; row < 16; ++row) {
        std::vector<double> list = ScanlineCrossings(table, row);
        std::sort(list.begin(), list.end());
        // Two sentinels serve both cases: after an even number of crossings the next pair starts
        // with one, after an odd number the last crossing finds one as its partner.
        list.push_back(kNoCrossing);
        list.push_back(kNoCrossing);
        FillCells(list, row, raster);
    }
}

// Reduces the 16 x 16 cells to 4 x 4 blocks; a block is set when at least 6 of its 16 cells are.
// The 300 x 100 outline at cell 20 fills rows 0 to 5, so block row 0 counts 16 per block, block
// row 1 counts 8, and both are set.
void BlockFlags(const int32_t raster[16][16], BlockPattern p) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            int count = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) count += raster[4 * r + i][4 * c + j];
            p[r][c] = count >= 6;
        }
}

// Packs the blocks into 16 bits, lowest row first: two full lower rows give 255, a full pattern
// 65535.
uint32_t PatternCode(const BlockPattern p) {
    uint32_t code = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (p[r][c]) code |= 1u << (4 * r + c);
    return code;
}

// Runs the whole chain from outline to code. The cell size is passed in rather than derived, so
// that several parts can be rastered at one common scale; the blocks are handed back as well for
// callers that go on working with them.
uint32_t RasterCode(double cell, CoordArrays& a, int32_t n, BlockPattern pattern) {
    const CellOutline c = SnapOutlineToCells(cell, a, n);
    int32_t raster[16][16];
    FillShapeRaster(c, raster);
    BlockFlags(raster, pattern);
    return PatternCode(pattern);
}

// Counts the rows and columns from the first to the last set block, gaps included. Positions are
// kept 1-based so that 0 can mean none found; an empty pattern gives 0 and 0.
void PatternExtent(const BlockPattern p, int32_t* rows, int32_t* columns) {
    int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (p[r][c]) {
                if (!r0 || r + 1 < r0) r0 = r + 1;
                r1 = std::max(r1, r + 1);
                if (!c0 || c + 1 < c0) c0 = c + 1;
                c1 = std::max(c1, c + 1);
            }
    *rows = r0 ? r1 - r0 + 1 : 0;
    *columns = c0 ? c1 - c0 + 1 : 0;
}

int32_t SizeClassOf(uint32_t code) {
    BlockPattern p;
    DecodePattern(code, p);
    int32_t h, w;
    PatternExtent(p, &h, &w);
    // Sorting the two extents makes the class independent of a quarter turn: 2 x 4 and 4 x 2 both
    // give class 7. Only the upper triangle of the table is therefore used.
    const int32_t e1 = std::min(h, w), e2 = std::max(h, w);
    if (e1 == 0) return 0;
    static const int32_t table[5][5] = {{0, 0, 0, 0, 0},
                                        {0, 1, 2, 3, 4},
                                        {0, 0, 5, 6, 7},
                                        {0, 0, 0, 8, 9},
                                        {0, 0, 0, 0, 10}};
    const int32_t cls = e2 <= 4 ? table[e1][e2] : 0;
    if (cls) return cls;
    if (e1 == 1 || e1 == 2)
        LogErrorLine('L', 0, FormatText("Error in classing shape because length = 1 but width = %u", e2));
    return 9999;
}

// Gives the codes of the pattern in eight positions, so that one stored code can match a part
// however it lies. Slots 0 to 3 are the half turn, the pattern as it is, the quarter turn to the
// left and the quarter turn to the right; slots 4 to 7 are mirrored. A slot left at 0 has no code,
// and callers skip it.
void PatternOrientationCodes(double cell, CoordArrays& a, int32_t n, uint32_t codes[8]) {
    for (int i = 0; i < 8; ++i) codes[i] = 0;
    BlockPattern p;
    RasterCode(cell, a, n, p);
    // Move the pattern into its corner: empty rows, then empty columns out.
    for (int k = 0; k < 4; ++k) {
        // The bound of four passes also ends the loop on an empty pattern.
        if (p[0][0] || p[0][1] || p[0][2] || p[0][3]) break;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) p[r][c] = p[r + 1][c];
        for (int c = 0; c < 4; ++c) p[3][c] = 0;
    }
    for (int k = 0; k < 4; ++k) {
        if (p[0][0] || p[1][0] || p[2][0] || p[3][0]) break;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c) p[r][c] = p[r][c + 1];
            p[r][3] = 0;
        }
    }
    int32_t h, w;
    PatternExtent(p, &h, &w);
    // Codes exist only for patterns four blocks long one way. Blocks with fewer than 6 cells drop
    // out, so even an outline rastered at its own scale can miss this, and its slots stay 0.
    if (w != 4 && h != 4) return;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!p[r][c]) continue;
            auto bit = [&](int slot, int k) {
                if (k >= 0 && k < 16) codes[slot] |= 1u << k;
            };
            // A pattern four columns wide keeps its rows. With h = 2, block (0,0) goes to bit 7 in
            // slot 0, bit 0 in slot 1, bit 4 in slot 4 and bit 3 in slot 5.
            if (w == 4) {
                bit(0, 4 * h - 1 - (4 * r + c));
                if (h >= 2) {
                    bit(1, 4 * r + c);
                    bit(4, 4 * (h - 1 - r) + c);
                    bit(5, 4 * r + 3 - c);
                }
            }
            // A pattern four rows high is laid down, its columns becoming rows, so upright and
            // lying shapes share the same codes. A full 4 x 4 pattern fills the slots of both
            // branches.
            if (h == 4) {
                bit(3, 4 * (w - 1 - c) + r);
                if (w >= 2) {
                    bit(2, 4 * c + 3 - r);
                    bit(6, 4 * c + r);
                    bit(7, 4 * (w - 1 - c) + 3 - r);
                }
            }
        }
}

// Binary search over entries 1 to n; element 0 is filler. The codes must ascend. The loop narrows
// the range to at most two entries, which are compared afterwards: among 10, 20, 30, 40, 50 a
// search for 40 ends with lo = 4 and hi = 5. Returns 0 for an unknown code.
int32_t LookupShapeType(const uint32_t* codes, const int32_t* types, int32_t n, uint32_t code) {
    if (n <= 0) return 0;
    int32_t lo = 1, hi = n, mid = (n + 1) / 2;
    while (lo < hi - 1) {
        if (codes[mid] == code) return types[mid];
        if (codes[mid] < code) lo = mid + 1;
        else hi = mid - 1;
        mid = (lo + hi) / 2;
        if (mid < 1) mid = 1;
    }
    if (lo >= 1 && lo <= n && codes[lo] == code) return types[lo];
    if (hi >= 1 && hi <= n && codes[hi] == code) return types[hi];
    return 0;
}

int KeepsTypeWhenMirrored(int32_t t) { return t == 2 || t == 14 || t == 16; }

// Sets orderKey1 from the size of each part relative to its group, large or small. The first pass
// finds the biggest cell size of each group, the second rasters every member at it. In a group led
// by a 300 x 100 part (cell 20, class 7), a 100 x 100 part covers 2 x 2 blocks and gets class 5.
void ClassifyShapeSizes(PartRef* list) {
    double largeCell = 0, smallCell = 0;
    const double longest = NestLimits().largestPartSide;
    // Whether a part counts as large, measured once for both passes.
    std::vector<char> largeParts;
    for (PartRef* r = list; r; r = r->next) {
        CoordArrays a;
        int32_t n;
        OutlineArraysAtAngle(r->partType, a, &n);
        const double cell = RasterCellSize(a, n);
        largeParts.push_back(4 * MaxEdgeLength(r->partType) > longest);
        double& slot = largeParts.back() ? largeCell : smallCell;
        slot = std::max(slot, cell);
    }
    std::size_t index = 0;
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        CoordArrays a;
        int32_t n;
        OutlineArraysAtAngle(pt, a, &n);
        RasterCellSize(a, n);
        // The flags were stored in list order, so both passes must walk the same unchanged list.
        const bool large = largeParts[index++] != 0;
        BlockPattern p;
        const uint32_t code = RasterCode(large ? largeCell : smallCell, a, n, p);
        if (code != 0) pt->orderKey1 = SizeClassOf(code);
        // Keeps the groups apart in the order key: small parts use classes 1 to 10, large ones 11
        // to 20.
        if (large) pt->orderKey1 += 10;
    }
}

// Sets orderKey2 from the first slot whose code is in the table and turns the preferred angle
// towards the catalogue position, as far as the part may rotate. Each part is rastered at its own
// cell size, so only its proportions count. Without a match both values stay as they are.
void ClassifyShapeTypes(PartRef* list, const uint32_t* codes, const int32_t* types, int32_t n) {
    for (PartRef* r = list; r; r = r->next) {
        PartType* pt = r->partType;
        CoordArrays a;
        int32_t m;
        OutlineArraysAtAngle(pt, a, &m);
        const double cell = RasterCellSize(a, m);
        if (cell < 0.0001) ReportError(652, "C1");
        uint32_t slots[8];
        PatternOrientationCodes(cell, a, m, slots);
        for (int s = 0; s < 8; ++s) {
            if (!slots[s]) continue;
            int32_t t = LookupShapeType(codes, types, n, slots[s]);
            if (!t) continue;
            if (s >= 4 && !KeepsTypeWhenMirrored(t)) --t;
            // Type 3 is the type 4 shape lying a quarter turn to the right, so a quarter turn to
            // the left stands it up. Both share key 4 even when the part may not turn.
            if (t == 3) {
                t = 4;
                if (CanRotate90(pt)) pt->preferredAngle += kRightAngle;
            }
            pt->orderKey2 = t;
            // The catalogue stores slot 0 codes, so a match in slot 0 already lies like its
            // reference and needs no turn. A match in slot 1 is half a turn away, slots 2 and 3 a
            // quarter turn either way; this comes on top of a type 3 correction.
            if ((s == 1 || s == 5) && CanRotate180(pt)) pt->preferredAngle += 2 * kRightAngle;
            if ((s == 2 || s == 6) && CanRotate270(pt)) pt->preferredAngle -= kRightAngle;
            if ((s == 3 || s == 7) && CanRotate90(pt)) pt->preferredAngle += kRightAngle;
            break;
        }
    }
}

void ReadShapeDatabase(PartRef* list) {
    const std::string path = SystemFilePath("database.shp");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) ReportError(141, path);
    // A filler at element 0 makes the entries 1-based, as LookupShapeType expects.
    std::vector<uint32_t> codes(1, 0);
    std::vector<int32_t> types(1, 0);
    unsigned c = 0, t = 0;
    while (std::fscanf(f.get(), "%u %u\n", &c, &t) == 2) {
        // The size includes the filler, so 400 entries are accepted and the 401st is reported.
        if (codes.size() > 400) ReportError(652, "C2");
        codes.push_back(c);
        types.push_back(static_cast<int32_t>(t));
    }
    f.reset();
    const int32_t n = static_cast<int32_t>(codes.size()) - 1;
    // Types come first because they may change the preferred angle, and the size classes are taken
    // from the outline at that angle.
    ClassifyShapeTypes(list, codes.data(), types.data(), n);
    ClassifyShapeSizes(list);
}

// ---- The shipped catalogue ----------------------------------------------------------

namespace {

// A sample outline with its type. The closing point is not stored; OrientationCodes adds it.
struct Reference {
    int32_t type;
    std::vector<XY> corners;
};

// Negating x reverses the running direction, so the corners are reversed to restore it. Negative
// coordinates do no harm, as RasterCellSize shifts the outline to 0.
std::vector<XY> Mirror(std::vector<XY> v) {
    for (XY& p : v) p.x = -p.x;
    std::reverse(v.begin(), v.end());
    return v;
}

std::vector<XY> Circle(double r, int n) {
    std::vector<XY> v;
    for (int i = 0; i < n; ++i) v.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
    return v;
}

// Only proportions matter, as each outline is rastered at its own scale. The order matters too:
// when two references give the same code, the earlier one keeps it.
std::vector<Reference> References() {
    std::vector<Reference> refs;
    auto rect = [](double w, double h) { return std::vector<XY>{{0, 0}, {w, 0}, {w, h}, {0, h}}; };
    // Neighbouring aspects may share a code: 1.0 and 1.1 both fill all 16 blocks and give 65535.
    for (double aspect : {1.0, 1.1, 1.25, 1.4, 1.6}) refs.push_back({1, rect(100 * aspect, 100)});
    for (double aspect : {1.8, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 6.0, 8.0}) refs.push_back({2, rect(100 * aspect, 100)});
    for (double s : {0.25, 0.33, 0.4}) {
        // T upright (stem down) and turned on its side.
        const double w = 100, st = w * s;
        std::vector<XY> t{{(w - st) / 2, 0}, {(w + st) / 2, 0}, {(w + st) / 2, w - st}, {w, w - st},
                          {w, w},           {0, w},           {0, w - st},           {(w - st) / 2, w - st}};
        refs.push_back({4, t});
        std::vector<XY> side;
        // A quarter turn to the right, which ClassifyShapeTypes undoes for type 3.
        for (const XY& p : t) side.push_back({p.y, -p.x});
        refs.push_back({3, side});
    }
    for (double s : {0.25, 0.33, 0.45}) {
        // Arms of unequal length: an L with equal arms is its own mirror
        // image turned by a quarter.
        const double w = 100, a = w * s, h = 60;
        std::vector<XY> l{{0, 0}, {w, 0}, {w, a * 0.6}, {a, a * 0.6}, {a, h}, {0, h}};
        refs.push_back({5, l});
        refs.push_back({7, Mirror(l)});
        std::vector<XY> u{{0, 0}, {w, 0}, {w, w}, {w - a, w}, {w - a, a}, {a, a}, {a, w}, {0, w}};
        refs.push_back({9, u});
    }
    for (double legs : {1.5, 2.0, 3.0}) {
        std::vector<XY> tri{{0, 0}, {100 * legs, 0}, {0, 100}};
        refs.push_back({6, tri});
        refs.push_back({8, Mirror(tri)});
    }
    for (double h : {0.8, 1.0, 1.5}) refs.push_back({14, {{0, 0}, {100, 0}, {50, 100 * h}}});
    for (double s : {0.3, 0.4}) {
        const double w = 100, a = w * s, b = (w - a) / 2;
        refs.push_back({16, {{b, 0}, {b + a, 0}, {b + a, b}, {w, b}, {w, b + a}, {b + a, b + a}, {b + a, w}, {b, w},
                             {b, b + a}, {0, b + a}, {0, b}, {b, b}}});
    }
    refs.push_back({10, Circle(50, 72)});
    refs.push_back({10, Circle(50, 24)});
    return refs;
}

}  // namespace

namespace {

// Turns the outline before rastering, because the rounding and the block threshold can give a
// turned shape a different pattern. The arrays need two elements more than there are corners: the
// unused element 0 and the closing point, which n counts as well.
void OrientationCodes(const std::vector<XY>& corners, double turn, uint32_t codes[8]) {
    CoordArrays a(static_cast<int32_t>(corners.size()) + 2);
    int32_t n = 0;
    const double c = std::cos(turn), s = std::sin(turn);
    for (const XY& p : corners) {
        ++n;
        a.x[n] = p.x * c - p.y * s;
        a.y[n] = p.x * s + p.y * c;
    }
    a.x[n + 1] = a.x[1];
    a.y[n + 1] = a.y[1];
    ++n;
    const double cell = RasterCellSize(a, n);
    PatternOrientationCodes(cell, a, n, codes);
}

// The type the classing gives these codes with the table as it stands.
int32_t Classed(const std::map<uint32_t, int32_t>& table, const uint32_t codes[8]) {
    // Slot order, the lowering of mirrored types and the change from 3 to 4 must match
    // ClassifyShapeTypes; otherwise the catalogue is checked against a different rule than the one
    // parts are classed by.
    for (int s = 0; s < 8; ++s) {
        if (!codes[s]) continue;
        auto it = table.find(codes[s]);
        if (it == table.end() || !it->second) continue;
        int32_t t = it->second;
        if (s >= 4 && !KeepsTypeWhenMirrored(t)) --t;
        return t == 3 ? 4 : t;
    }
    return 0;
}

}  // namespace

std::string GenerateShapeCatalogue() {
    std::map<uint32_t, int32_t> table;
    const std::vector<Reference> refs = References();
    // The canonical orientation of every reference first, then the turns
    // that the raster does not map onto it (a pattern anchored at the
    // lower-left corner is not symmetric under a turn): their own code.
    for (int turn = 0; turn < 4; ++turn) {
        for (const Reference& ref : refs) {
            uint32_t codes[8];
            OrientationCodes(ref.corners, turn * kRightAngle, codes);
            const int32_t want = ref.type == 3 ? 4 : ref.type;
            // Slot 0 is filled only for patterns four columns wide. A 3:1 rectangle standing
            // upright has none and is found through the quarter-turn slots by the code 255 of the
            // lying one.
            if (!codes[0]) continue;
            // A turned reference adds a code only where the table so far would class it wrongly.
            // emplace leaves an existing code with its first type.
            if (turn == 0 || Classed(table, codes) != want) table.emplace(codes[0], ref.type);
        }
    }
    std::string out;
    // The map yields ascending codes, which the binary search in LookupShapeType depends on; the
    // line format is the one ReadShapeDatabase scans.
    for (const auto& [code, type] : table) AppendFormat(out, "%u %u\n", code, static_cast<unsigned>(type));
    return out;
}

}  // namespace tsl
