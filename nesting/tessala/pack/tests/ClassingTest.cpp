// Shape classing by raster pattern and the size limits: the shipped
// catalogue against its generator, the classes of reference outlines, their
// turns and mirror images, the catalogue reader's limits, and the size
// limits with their two stored sets.
#include <cmath>
#include <functional>
#include <string>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/pack/ShapeClassing.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

struct Pt {
    double x, y;
};

// Each edge goes in as a start point plus a vector to the next vertex, and the modulo joins the
// last vertex back to the first, so the list must not repeat its first point. The turn is in
// radians, counter-clockwise about the origin. Calls belong between AddPart and EndPart.
void Poly(const std::vector<Pt>& v, double turn = 0) {
    const double c = std::cos(turn), s = std::sin(turn);
    auto at = [&](const Pt& p) { return Pt{p.x * c - p.y * s, p.x * s + p.y * c}; };
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Pt a = at(v[i]), b = at(v[(i + 1) % v.size()]);
        AddLine(a.x, a.y, b.x - a.x, b.y - a.y, 1);
    }
}

// Negating x alone would reverse the winding, so the order is reversed too and the mirrored
// outline runs in the same direction as the original.
std::vector<Pt> Mirror(std::vector<Pt> v) {
    for (Pt& p : v) p.x = -p.x;
    std::reverse(v.begin(), v.end());
    return v;
}

class Classing : public tsltest::CleanEngine {
protected:
    // The worker needs its folders and a stock sheet before parts are added. The tests expect -1
    // from ErrorOf where the call is to run through without stopping.
    void SetUp() override {
        CleanEngine::SetUp();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        AddStockSheet(5, 3000, 3000, 1, kNoGrain);
    }
    // Runs the preparation steps in order up to the catalogue reader and returns the code of the
    // step that stopped, or -1. The sizes and classes are taken from the run list, so
    // PrepareNestInput has to come before both of them.
    int32_t Prepare() {
        return tsltest::ErrorOf([] {
            ApplySettings();
            PrepareNestInput();
            ComputeSizeLimits(Engine().runPartList);
            ReadShapeDatabase(Engine().runPartList);
        });
    }
    // Index 0 is the head of the run list. The walk has no end check, so i must be below the
    // number of parts added.
    static PartType* Type(int i) {
        PartRef* r = Engine().runPartList;
        while (i-- > 0) r = r->next;
        return r->partType;
    }
    tsltest::TempJob job;
};

TEST_F(Classing, ShippedCatalogueIsTheGeneratedOne) {
    const std::string shipped = tsltest::ReadFile(tsltest::DataDir() / "database.shp");
    EXPECT_EQ(GenerateShapeCatalogue(), shipped);
    unsigned last = 0, code, type;
    int lines = 0;
    const char* p = shipped.c_str();
    int used;
    // The %n count is not part of sscanf's result, so 2 means that both numbers were read; it
    // tells how far to advance for the next line. The loop ends at the first text that is not a
    // pair.
    while (std::sscanf(p, "%u %u\n%n", &code, &type, &used) == 2) {
        EXPECT_GT(code, last) << "ascending, one line per code";
        last = code;
        p += used;
        ++lines;
    }
    EXPECT_GT(lines, 10);
    // The bound matches the reader, which takes 400 lines and stops with 652 at the next one.
    EXPECT_LE(lines, 400);
}

TEST_F(Classing, RectangleTwiceAsLongAsWide) {
    CoordArrays a(6);
    const double xs[] = {0, 200, 200, 0, 0}, ys[] = {0, 0, 100, 100, 0};
    for (int i = 0; i < 5; ++i) {
        // The coordinate arrays count from 1, hence six slots for five points, the fifth of which
        // repeats the first to close the outline.
        a.x[i + 1] = xs[i];
        a.y[i + 1] = ys[i];
    }
    const double cell = RasterCellSize(a, 5);
    // The longer side is divided into 15 cells: 200 / 15 is about 13.33, so the height of 100
    // covers 7.5 of them.
    EXPECT_NEAR(cell, 200.0 / 15, 1e-12);
    BlockPattern p;
    const uint32_t code = RasterCode(cell, a, 5, p);
    // The low eight bits are set, four blocks for each of the two rows.
    EXPECT_EQ(code, 0x00FFu) << "the lower two block rows";
    EXPECT_EQ(SizeClassOf(code), 7);
}

TEST_F(Classing, ReferenceOutlinesTurnsAndMirrorImages) {
    const std::vector<Pt> L{{0, 0}, {100, 0}, {100, 20}, {33, 20}, {33, 60}, {0, 60}};
    const std::vector<Pt> T{{37.5, 0}, {62.5, 0}, {62.5, 75}, {100, 75}, {100, 100}, {0, 100}, {0, 75}, {37.5, 75}};
    const std::vector<Pt> tri{{0, 0}, {200, 0}, {0, 100}};
    // The type is the class expected in orderKey2. Turning an outline must not change it, but
    // mirroring may: the L gives 5 at each angle and its mirror image 7, the triangle 6 and 8.
    struct Case {
        const char* name;
        std::vector<Pt> outline;
        double turn;
        int32_t type;
    } cases[] = {
        {"L", L, 0, 5},
        {"L90", L, M_PI / 2, 5},
        {"L180", L, M_PI, 5},
        {"J", Mirror(L), 0, 7},
        {"J270", Mirror(L), 3 * M_PI / 2, 7},
        {"T", T, 0, 4},
        {"Tside", T, -M_PI / 2, 4},
        {"TRI", tri, 0, 6},
        {"IRT", Mirror(tri), 0, 8},
        {"BAR", {{0, 0}, {300, 0}, {300, 100}, {0, 100}}, 0, 2},
        {"BAR90", {{0, 0}, {300, 0}, {300, 100}, {0, 100}}, M_PI / 2, 2},
    };
    for (const Case& c : cases) {
        // Parts are added in table order, because the checking loop below pairs case i with
        // Type(i).
        AddPart(c.name, 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
        Poly(c.outline, c.turn);
        EndPart();
    }
    ASSERT_EQ(Prepare(), -1);
    int i = 0;
    for (const Case& c : cases) {
        PartType* pt = Type(i++);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pt->orderKey2, c.type);
        // At its preferred angle the part lies as the catalogue's pattern.
        CoordArrays a;
        int32_t n;
        OutlineArraysAtAngle(pt, a, &n);
        const double cell = RasterCellSize(a, n);
        uint32_t codes[8];
        PatternOrientationCodes(cell, a, n, codes);
        const std::string shipped = tsltest::ReadFile(tsltest::DataDir() / "database.shp");
        EXPECT_NE(shipped.find(std::to_string(codes[0]) + " "), std::string::npos) << "slot 0 is a catalogue code";
        EXPECT_GT(pt->orderKey1, 0) << "a size class";
    }
}

TEST_F(Classing, CatalogueReaderLimits) {
    AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    Poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    EndPart();
    std::string text;
    // Codes 1 to 400 in ascending order, which fills the reader to its limit exactly.
    for (int i = 1; i <= 400; ++i) text += std::to_string(i) + " 1\n";
    tsltest::WriteFile(job.Sys() / "database.shp", text);
    EXPECT_EQ(Prepare(), -1);
    // Each catalogue needs a fresh job, so after Reset the worker, the sheet and the part are all
    // set up again.
    Reset();
    ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
    AddStockSheet(5, 3000, 3000, 1, kNoGrain);
    AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    Poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    EndPart();
    // The catalogue is read during Prepare, so replacing it after the part is entered still takes
    // effect.
    tsltest::WriteFile(job.Sys() / "database.shp", text + "401 1\n");
    EXPECT_EQ(Prepare(), 652);
    std::filesystem::remove(job.Sys() / "database.shp");
    Reset();
    ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
    AddStockSheet(5, 3000, 3000, 1, kNoGrain);
    AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    Poly({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    EndPart();
    // A missing catalogue stops with its own code, 141, distinct from the 652 of an overfull one.
    EXPECT_EQ(Prepare(), 141);
}

TEST_F(Classing, LookupAndSnapping) {
    // Slot 0 is a filler, as the entries count from 1 to 5, and the codes ascend.
    const uint32_t codes[] = {0, 3, 9, 15, 40, 77};
    const int32_t types[] = {0, 1, 2, 3, 4, 5};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(LookupShapeType(codes, types, 5, codes[k]), types[k]);
    // 10 falls between the entries 9 and 15; a code that is not in the table gives 0.
    EXPECT_EQ(LookupShapeType(codes, types, 5, 10), 0);
    // Points that snap to one cell stay once, also when not consecutive.
    CoordArrays a(8);
    const double xs[] = {0, 15, 15.2, 15, 0, 0}, ys[] = {0, 0, 7, 15, 15, 0};
    for (int i = 0; i < 6; ++i) {
        a.x[i + 1] = xs[i];
        a.y[i + 1] = ys[i];
    }
    a.x[3] = 0.2;  // back to the first cell
    a.y[3] = 0.1;
    // With a cell of 1.0 the points are (0,0), (15,0), (0.2,0.1), (15,15), (0,15) and (0,0). The
    // third and the last fall in the first cell, which leaves four.
    const CellOutline c = SnapOutlineToCells(1.0, a, 6);
    EXPECT_EQ(c.n, 4);
}

TEST_F(Classing, SizeLimitsAndTheirTwoSets) {
    AddPart("R", 2, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    // The turn of 30 degrees makes the bounding box about 96.6 by 67.3, so 20 and 100 can only
    // come from measuring along the edges.
    Poly({{0, 0}, {100, 0}, {100, 20}, {0, 20}}, 30 * M_PI / 180);
    EndPart();
    AddPart("S", 0, 3, 0, nullptr, 0, 1, kNoGrain, 0);  // second quantity only
    Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EndPart();
    ASSERT_EQ(tsltest::ErrorOf([] {
                  ApplySettings();
                  PrepareNestInput();
              }),
              -1);
    PartType* r = Type(0);
    EXPECT_NEAR(MinEdgeWidth(r), 20, 1e-9);
    EXPECT_NEAR(MaxEdgeLength(r), 100, 1e-9);
    {
        // An outline changed in place is measured anew, not remembered.
        PolyVertex* far = r->outline->head->next->next;
        const double x = far->x, y = far->y;
        // The shift of 40 runs along the direction of the long side, so the long edge ending at
        // this vertex grows from 100 to 140.
        far->x += 40 * std::cos(30 * M_PI / 180);
        far->y += 40 * std::sin(30 * M_PI / 180);
        EXPECT_GT(MaxEdgeLength(r), 100 + 1e-6);
        // The saved coordinates are put back rather than the shift subtracted, which would leave a
        // rounding error.
        far->x = x;
        far->y = y;
        EXPECT_NEAR(MaxEdgeLength(r), 100, 1e-9);
    }
    const PartRef* run = Engine().runPartList;
    ComputeSizeLimits(run);
    // Only R counts here, since the first quantity of S is 0; its shorter side gives 20.
    EXPECT_NEAR(Geo().limits.smallestPartSide, 20, 1e-9);
    EXPECT_NEAR(Geo().limits.narrowLimit, 20, 1e-9);
    // Mode 2 comes before either set is selected. After that, 1 brings in the limits with the
    // second quantities, where the 10 by 10 part S counts, and 0 brings back the first set.
    // Switching back and forth must not change either one.
    SaveRestoreState(2, run);
    SaveRestoreState(1, run);
    EXPECT_NEAR(Geo().limits.smallestPartSide, 10, 1e-9) << "with the second quantities";
    SaveRestoreState(0, run);
    EXPECT_NEAR(Geo().limits.smallestPartSide, 20, 1e-9);
    SaveRestoreState(1, run);
    EXPECT_NEAR(Geo().limits.smallestPartSide, 10, 1e-9);
    EXPECT_NEAR(Geo().limits.smallestPartArea, 100, 1e-6);
    for (PartRef* p = Engine().runPartList; p; p = p->next) p->partType->quantityLeft = 0;
    ComputeSizeLimits(run);
    // With no quantity left no part lowers the minimum, so both limits stay at the huge value 1e32
    // instead of dropping to 0.
    EXPECT_EQ(Geo().limits.smallestPartSide, 1e32);
    EXPECT_EQ(Geo().limits.smallestPartArea, 1e32);
}

}  // namespace
