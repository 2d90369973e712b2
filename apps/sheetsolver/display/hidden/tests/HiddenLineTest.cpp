// Hidden-line display: pictures against an independent ray cast, the face
// order, Esc during build and painting, and the plane splits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"
#include "apps/sheetsolver/display/hidden/HiddenLineView.h"
#include "apps/sheetsolver/display/hidden/HlrCollector.h"
#include "apps/sheetsolver/display/hidden/tests/HiddenTestParts.h"
#include "apps/sheetsolver/display/hidden/tests/RayCast.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/win/Message.h"
#include "platform/win/System.h"

using namespace sheetdisplay;
using hiddentest::Hit;

namespace {

// Each test runs with its own tolerance set installed as the global one. The global pointer refers
// to a member of the fixture, so TearDown has to put the previous set back before the fixture is
// destroyed.
class HiddenTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GlobalToleranceSet;
        GlobalToleranceSet = &tolerances_;
    }
    void TearDown() override { GlobalToleranceSet = previous_; }

    // A text that fails to load marks the test as failed, but the part is still returned and the
    // test goes on with it.
    std::unique_ptr<PartModel> Load(const std::string& text) {
        auto part = std::make_unique<PartModel>(nullptr, nullptr);
        EXPECT_TRUE(hiddentest::LoadText(*part, text));
        return part;
    }

    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
};

// Packs red into the lowest byte, then green, then blue, the layout PixelAt is compared in. Red
// 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
std::uint32_t Rgb(const ColorTable& t, int index) {
    const Color c = t.GetColor(index);
    return c.Red() | c.Green() << 8 | c.Blue() << 16;
}

// The colour a pixel must show for what its ray hit. In monochrome every surface has the
// background entry 45, so only the edges stand out. The default value has its top byte set, which
// three packed colour bytes cannot give, so an unforeseen hit shows up as a mismatch.
std::uint32_t Expected(Hit h, const ColorTable& t, bool monochrome) {
    if (monochrome || h == Hit::kNone) return Rgb(t, 45);
    switch (h) {
    case Hit::kFront: return Rgb(t, 6);
    case Hit::kBack: return Rgb(t, 3);
    case Hit::kSide: return Rgb(t, 27);
    case Hit::kHoleSide: return Rgb(t, 30);
    default: return 0xFFFFFFFFu;
    }
}

// The tally of one picture. A stray edge pixel counts in edgePixels and in mismatched too; the
// separate count tells a hidden edge showing through from a wrongly filled face.
struct Comparison {
    int compared = 0;
    int mismatched = 0;
    int edgePixels = 0;  // pixels of the edge colour seen away from visible edges
    std::string first;
};

// Every fourth pixel farther than 3 pixels from a visible edge must show the
// colour of the surface the ray meets first.
Comparison Compare(HiddenLineView& view, const hiddentest::Solid& solid, const ColorTable& colours,
                   bool monochrome) {
    // Works in two passes: the first marks the surroundings of each visible edge in a mask, the
    // second casts a ray through every fourth unmasked pixel and compares colours.
    const int W = view.ClientWidth(), H = view.ClientHeight();
    const double S = view.Scale();
    const Point3d c = view.Centre();
    const Vector3d X = view.ViewX(), Y = view.ViewY(), Z = view.ViewZ();
    // One byte per pixel, row by row; 1 takes the pixel out of the comparison.
    std::vector<char> mask(static_cast<std::size_t>(W) * H, 0);
    for (const auto& chain : solid.edges) {
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            const Point3d a = chain[i], b = chain[i + 1];
            const Point3d qa = view.ProjectPoint(a), qb = view.ProjectPoint(b);
            // The edge's length on the screen in pixels, since S turns model units into pixels.
            const double len = std::hypot(qb.x() - qa.x(), qb.y() - qa.y()) * S;
            // Samples lie about 2 pixels apart: 100 pixels give 50 steps and 51 points. The
            // minimum of one step keeps both ends of an edge that is seen end on.
            const int n = std::max(1, static_cast<int>(len / 2));
            for (int k = 0; k <= n; ++k) {
                const Point3d p = a + (b - a) * (static_cast<double>(k) / n);
                double s = 0;
                // The ray starts 1000 units in front of the sample and looks back along the view,
                // so a surface through the sample itself is met at distance 1000.
                hiddentest::Ray ray{p + Z * 1000.0, -Z};
                const Hit h = hiddentest::Cast(solid, ray, &s);
                // A hit at 990 lies in front of the edge and hides it; one at 999.97 is within the
                // 0.05 margin and counts as the edge's own face. A ray that meets nothing, or
                // gives no clear answer, leaves the edge visible, which only widens the mask.
                if (h != Hit::kNone && h != Hit::kUnknown && s < 1000.0 - 0.05) continue;  // hidden
                const Point3d q = view.ProjectPoint(p);
                // The view centre falls on the window centre. With W 400, S 20 and a projected x
                // of 1.5 the column is 200 + 30 = 230. Rows grow downward, hence the minus sign
                // for y.
                const int col = static_cast<int>(std::floor(W / 2.0 + q.x() * S));
                const int row = static_cast<int>(std::floor(H / 2.0 - q.y() * S));
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const int x = col + dx, y = row + dy;
                        // An edge near or beyond the border gives positions outside the window,
                        // which must not index the mask.
                        if (x >= 0 && y >= 0 && x < W && y < H) mask[static_cast<std::size_t>(y) * W + x] = 1;
                    }
            }
        }
    }
    Comparison out;
    const std::uint32_t edge = Rgb(colours, 0);
    for (int row = 1; row < H; row += 4) {
        for (int col = 1; col < W; col += 4) {
            if (mask[static_cast<std::size_t>(row) * W + col]) continue;
            // The inverse of the projection above, taken at the pixel's middle: column 200 of 400
            // at scale 20 gives 0.5 / 20 = 0.025 units right of the centre.
            const double wx = (col + 0.5 - W / 2.0) / S, wy = (H / 2.0 - row - 0.5) / S;
            hiddentest::Ray ray{c + X * wx + Y * wy + Z * 1000.0, -Z};
            const Hit h = hiddentest::Cast(solid, ray);
            // An undecided ray says nothing about the picture, so the pixel is left out of the
            // compared count as well.
            if (h == Hit::kUnknown) continue;
            const std::uint32_t want = Expected(h, colours, monochrome), got = view.PixelAt(col, row);
            ++out.compared;
            // The second condition matters when a surface has the same colour as the edges, where
            // the pixel is right.
            if (got == edge && want != edge) ++out.edgePixels;
            if (got != want) {
                // The increment comes after the test, so only the first mismatch writes its text
                // and later ones just count.
                if (out.mismatched++ == 0)
                    out.first = "pixel " + std::to_string(col) + "," + std::to_string(row) + " hit " +
                                std::to_string(static_cast<int>(h)) + " want " + std::to_string(want) + " got " +
                                std::to_string(got);
            }
        }
    }
    return out;
}

// One picture: the part, the view direction and the three display settings. Rows that leave out
// the last two fields get scale 0 and so the fitted view.
struct RasterCase {
    const char* name;
    std::string part;
    Vector3d eye;
    bool thickness, cutOuts, colours;
    // A close-up (scale > 0) instead of the whole part fitted.
    Point3d centre = {};
    double scale = 0;
};

}  // namespace

// Draws each case through the model and the view, then compares it with a solid taken from the
// same database but cast ray by ray, so the face tree and the painting order have no part in the
// expected result.
TEST_F(HiddenTest, PicturesMatchAnIndependentRayCast) {
    const RasterCase cases[] = {
        {"plate from above", hiddentest::kPlate, {1, -2, 1.5}, true, true, true},
        {"plate from below", hiddentest::kPlate, {-1, 2, -1.5}, true, true, true},
        {"plate seen steeply", hiddentest::kPlate, {0.3, -0.4, 2}, true, true, true},
        {"plate, cut-outs off", hiddentest::kPlate, {1, -2, 1.5}, true, false, true},
        {"plate, thickness off", hiddentest::kPlate, {1, -2, 1.5}, false, true, true},
        {"plate, monochrome", hiddentest::kPlate, {1, -2, 1.5}, true, true, false},
        {"zero thickness", hiddentest::PlainPlate(0.0), {1, -2, 1.5}, true, true, true},
        {"L part", hiddentest::kLPart, {1, -2, 1.5}, true, true, true},
        {"L part from behind", hiddentest::kLPart, {-2, 1, 1}, true, true, true},
        {"L part, monochrome", hiddentest::kLPart, {2, -1, 1}, true, true, false},
        // Close-ups, where the side walls are many pixels wide.
        {"round hole close up", hiddentest::kPlate, {1, -2, 1.5}, true, true, true, {60, 25, 0.75}, 20},
        {"round hole from below", hiddentest::kPlate, {-1, 2, -1.5}, true, true, true, {60, 25, 0.75}, 20},
        {"rectangular hole close up", hiddentest::kPlate, {1, -2, 1.5}, true, true, true, {20, 25, 0.75}, 15},
        {"rectangular hole seen along x", hiddentest::kPlate, {-2, -0.5, 1}, true, true, true, {20, 25, 0.75}, 15},
        {"front edge close up", hiddentest::kPlate, {1, -2, 1.5}, true, true, true, {40, 0, 0.75}, 20},
        {"L part's flange edge close up", hiddentest::kLPart, {1, -2, 1.5}, true, true, true, {90, 0, 20}, 15},
    };
    for (const RasterCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        std::unique_ptr<PartModel> part = Load(rc.part);
        AppSettings settings;
        settings.SetDisplayThickness(rc.thickness);
        settings.SetDisplayCutOuts(rc.cutOuts);
        settings.SetDisplayColors(rc.colours);
        HiddenLineModel model;
        model.SetPartModel(part.get());
        model.SetSettings(&settings);
        model.Build();
        HiddenLineView view(400, 300);
        // Entry 45 is also what Expected returns for a ray that meets nothing, so unpainted pixels
        // compare as equal.
        view.FillBackground(Rgb(*settings.ColorTable(), 45));
        if (rc.scale > 0)
            ASSERT_TRUE(view.SetView(rc.centre, rc.eye, Vector3d(0, 0, 1), rc.scale));
        else
            ASSERT_TRUE(view.Fit(part->ModelDb()->Extent(), rc.eye, Vector3d(0, 0, 1)));
        model.Draw(&view);
        // With the thickness display off the reference solid is given thickness 0 too, else its
        // side walls would be expected in the picture.
        hiddentest::Solid solid = hiddentest::SolidOf(*part->ModelDb(), rc.thickness ? part->Thickness() : 0.0);
        // With cut-outs off the plate is drawn closed, so the rays must not pass through the holes
        // either.
        if (!rc.cutOuts)
            for (hiddentest::Slab& s : solid.slabs) s.holes.clear();
        const Comparison r = Compare(view, solid, *settings.ColorTable(), !rc.colours);
        // A 400 x 300 window has 75 x 100 = 7500 sampled pixels before masking. The lower bound
        // keeps a case from passing because the mask or undecided rays left almost nothing to
        // compare.
        EXPECT_GT(r.compared, 1500);
        EXPECT_EQ(r.mismatched, 0) << r.first;
        EXPECT_EQ(r.edgePixels, 0);
    }
}

TEST_F(HiddenTest, ReversingTheViewReversesTheOrderOfParallelFlanges) {
    std::unique_ptr<PartModel> part = Load(hiddentest::kZPart);
    HiddenLineModel model;
    model.SetPartModel(part.get());
    model.Build();
    ASSERT_EQ(model.FlangeIds().size(), 3u);
    // The place of a flange in the painting order, or -1 when it is not there. Kind 0 marks a
    // flange, and the index counts from 1.
    auto position = [](const std::vector<HiddenLineModel::Face>& order, int index) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i].kind == 0 && order[i].index == index) return static_cast<int>(i);
        return -1;
    };
    // The two directions are exact opposites, so nothing but the viewing side differs between the
    // orders.
    const auto up = model.PaintOrder(Vector3d(0.2, -0.3, 1));
    const auto down = model.PaintOrder(Vector3d(-0.2, 0.3, -1));
    ASSERT_EQ(up.size(), 5u);
    // Base (1) and top (3) are parallel: from above the base is farther.
    EXPECT_LT(position(up, 1), position(up, 3));
    // Seen from below the base is the nearer one and has to be painted after the top.
    EXPECT_GT(position(down, 1), position(down, 3));
}

// The two smallest inputs: one face gives a single entry in the painting order, and a part without
// faces leaves the model unbuilt, with an order that is empty and can still be asked for.
TEST_F(HiddenTest, TreesOfOneFaceAndOfNone) {
    std::unique_ptr<PartModel> plate = Load(hiddentest::PlainPlate(1.0));
    HiddenLineModel one;
    one.SetPartModel(plate.get());
    one.Build();
    // The complete node array of a one-face tree; a second node would make it longer.
    EXPECT_EQ(one.Nodes(), (std::vector<std::int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(one.PaintOrder(Vector3d(0, 0, 1)).size(), 1u);

    PartModel empty(nullptr, nullptr);
    empty.SetModelDb(nullptr);
    HiddenLineModel none;
    none.SetPartModel(&empty);
    none.Build();
    EXPECT_TRUE(none.Nodes().empty());
    EXPECT_TRUE(none.PaintOrder(Vector3d(0, 0, 1)).empty());
    EXPECT_FALSE(none.IsBuilt());
}

TEST_F(HiddenTest, EveryFaceOfTheStairIsOrderedOnce) {
    std::unique_ptr<PartModel> part = Load(hiddentest::Stair(6));
    HiddenLineModel model;
    model.SetPartModel(part.get());
    model.Build();
    EXPECT_EQ(model.FlangeIds().size(), 7u);
    EXPECT_EQ(model.BendIds().size(), 6u);
    const auto order = model.PaintOrder(Vector3d(1, -1, 1));
    // One counter for each of the 7 flanges and 6 bends.
    std::vector<int> seen(13, 0);
    // Flanges take slots 0 to 6 and bends 7 to 12: flange 7 gives 0 + 7 - 1 = 6, bend 1 gives 7 +
    // 1 - 1 = 7.
    for (const auto& f : order) ++seen[static_cast<std::size_t>(f.kind * 7 + f.index - 1)];
    // No face twice; a face the tree could not place leaves its edges.
    std::size_t missing = 0;
    for (int n : seen) {
        EXPECT_LE(n, 1);
        missing += n == 0;
    }
    // Holds both ways: a complete order leaves no spanning edges, and a missing face has to leave
    // some.
    EXPECT_EQ(missing == 0, model.SpanningEdges().Empty());
}

namespace {

// Confirms every Esc it sees.
class ConfirmingChecker : public EscapeChecker {
public:
    // The nonzero answer confirms the stop. The count lets a test prove that the key was noticed
    // and that the work did not end early for another reason.
    int Progress(int, std::int32_t) override {
        ++confirmations;
        return 1;
    }
    int confirmations = 0;
};

// The message is only queued, so it waits until the build or the redraw looks for it; 27 is the
// virtual key code of Esc.
void PressEsc(win::HWND hwnd) { win::PostMessage(hwnd, win::WM_KEYDOWN, 27, 0); }

// The count covers the whole process, so an object that is not released shows as a difference
// between two readings.
long GdiObjects() { return static_cast<long>(win::GetGuiResources(win::GetCurrentProcess(), win::GR_GDIOBJECTS)); }

}  // namespace

// Stops a build and then a redraw with a queued Esc. After each the object count must be back at
// its start and a second run must complete, so a stop may leave neither objects nor a
// half-finished state behind.
TEST_F(HiddenTest, EscStopsTheBuildAndThePaintingAndReleasesEveryObject) {
    std::unique_ptr<PartModel> part = Load(hiddentest::Stair(8));
    ConfirmingChecker checker;
    // The checker hangs on the fixture's tolerance set, which is the global one during the test.
    tolerances_.SetAbortCheck(&checker);
    AppSettings settings;
    HiddenLineView view(320, 240);
    view.Fit(part->ModelDb()->Extent(), Vector3d(1, -2, 1.5), Vector3d(0, 0, 1));
    // Read after the view exists, so that the view's own objects belong to the starting count.
    const long before = GdiObjects();

    HiddenLineModel model;
    model.SetPartModel(part.get());
    model.SetSettings(&settings);
    PressEsc(view.Handle());
    model.Build();
    EXPECT_GE(checker.confirmations, 1);
    EXPECT_FALSE(model.IsBuilt());
    EXPECT_TRUE(model.Nodes().empty());
    model.Draw(&view);  // not built: paints nothing
    EXPECT_EQ(GdiObjects(), before);

    // The earlier Esc has been used up, so this build runs through and shows that a stopped one
    // can be repeated.
    model.Build();
    ASSERT_FALSE(model.Nodes().empty());
    // A whole redraw, then one stopped after its first face.
    view.FillBackground(0xFFFFFF);
    model.Draw(&view);
    EXPECT_TRUE(model.IsBuilt());
    EXPECT_EQ(GdiObjects(), before);
    // Counts the pixels that are no longer white on every second row and column, 160 x 120 = 19200
    // at most.
    auto painted = [&view] {
        int n = 0;
        for (int y = 0; y < 240; y += 2)
            for (int x = 0; x < 320; x += 2) n += view.PixelAt(x, y) != 0xFFFFFF;
        return n;
    };
    const int whole = painted();
    view.FillBackground(0xFFFFFF);
    // The count still includes the stopped build, so the redraw has to be measured against this
    // value.
    const int confirmed = checker.confirmations;
    PressEsc(view.Handle());
    model.Draw(&view);
    EXPECT_GT(checker.confirmations, confirmed);
    EXPECT_EQ(GdiObjects(), before);
    // Fewer painted pixels than in the whole picture show that the redraw stopped part of the way.
    EXPECT_LT(painted(), whole);
    // The next redraw paints everything again.
    view.FillBackground(0xFFFFFF);
    model.Draw(&view);
    EXPECT_EQ(painted(), whole);
    EXPECT_EQ(GdiObjects(), before);
    // The checker is a local of this test while the tolerance set belongs to the fixture and
    // outlives it, so the pointer is taken out before the checker goes.
    tolerances_.SetAbortCheck(nullptr);
}

TEST_F(HiddenTest, EdgesAreSplitAtAPlane) {
    // The plane z = 0 with its normal upward, so positive z is in front.
    const FacePlane P{Point3d(0, 0, 0), Vector3d(0, 0, 1), Vector3d(1, 0, 0)};
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        Entity3d edge;
        // The number of pieces expected behind the plane and in front of it.
        int kept, front;  // pieces
    };
    auto line = [](Point3d a, Point3d b) {
        Entity3d e;
        e.SetLine(a, b);
        return e;
    };
    // The axis vector gives the sense of turning by its direction and the sweep by its length.
    auto arc = [](Point3d s, Point3d c, Vector3d axis) {
        Entity3d e;
        e.SetArcByAxis(s, c, axis);
        return e;
    };
    // The crossing arcs start at z = -0.5 on a circle of radius 1, so they rise through the plane
    // after 30 degrees and come down through it after 150. A quarter turn has one crossing and two
    // pieces; a half turn has two crossings, with two pieces behind and one in front.
    const Case cases[] = {
        {"line in front", line({0, 0, 1}, {1, 0, 2}), 0, 1},
        {"line behind", line({0, 0, -1}, {1, 0, -2}), 1, 0},
        {"line in the plane goes in front", line({1, 1, 0}, {2, 1, 0}), 0, 1},
        {"line touching from behind", line({1, 1, 0}, {2, 1, -1}), 1, 0},
        {"line crossing", line({1, 0, -1}, {1, 0, 1}), 1, 1},
        // A half circle in the x-z plane from (1,0,-1)... crossing z = 0 once.
        {"arc crossing once", arc({1, 0, -0.5}, {0, 0, -0.5}, Vector3d(0, -1, 0) * (pi / 2)), 1, 1},
        {"arc crossing twice", arc({1, 0, -0.5}, {0, 0, -0.5}, Vector3d(0, -1, 0) * pi), 2, 1},
        {"arc whose circle meets the plane outside it", arc({1, 0, -0.5}, {0, 0, -0.5}, Vector3d(0, 1, 0) * (pi / 2)),
         1, 0},
        {"arc touching the plane at its end", arc({1, 0, -1}, {0, 0, -1}, Vector3d(0, -1, 0) * (pi / 2.0)), 1, 0},
        {"arc parallel to the plane", arc({1, 0, 2}, {0, 0, 2}, Vector3d(0, 0, 1) * pi), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdgeSet kept, front;
        kept.Add(c.edge, 0);
        // The set passed as kept is both input and output: it starts with the whole edge and ends
        // with the pieces behind, while the others go to front.
        HiddenLineModel::SplitAtPlane(P, kept, front);
        EXPECT_EQ(static_cast<int>(kept.Count()), c.kept);
        EXPECT_EQ(static_cast<int>(front.Count()), c.front);
        // Tested at the middle of each piece, because the ends of a split piece lie in the plane
        // and tell nothing about its side.
        for (const Edge& e : kept.Edges()) EXPECT_LE(HiddenLineModel::PointSide(P, e.entity.PointAt(0.5)), 0);
        for (const Edge& e : front.Edges()) EXPECT_GE(HiddenLineModel::PointSide(P, e.entity.PointAt(0.5)), 0);
    }
}

TEST_F(HiddenTest, CollectorsTakeTheirFacesFiguresOnly) {
    std::unique_ptr<PartModel> part = Load(hiddentest::kLPart);
    HiddenLineModel model;
    model.SetPartModel(part.get());
    model.Build();
    ModelDb* db = part->ModelDb();
    ASSERT_EQ(model.FlangeIds().size(), 2u);
    ASSERT_EQ(model.BendIds().size(), 1u);
    struct Case {
        const char* name;
        std::int32_t face;
        int code;
    };
    // What the collector must take: the face's own elements of the code's layers.
    auto owned = [db](std::int32_t face, int code) {
        std::size_t n = 0;
        // Record ids run from 1 up to and including the count.
        for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
            ElementHandle h(db, static_cast<std::int32_t>(i));
            if (h.Id() > 0 && HlrCollector::TakesLayer(code, h.Buffer().Layer()) &&
                db->OwningFlange(1, h.Id(), nullptr) == face)
                ++n;
        }
        return n;
    };
    const std::int32_t root = model.FlangeIds()[0], top = model.FlangeIds()[1], bend = model.BendIds()[0];
    const Case cases[] = {
        {"flange outline", root, 8},        {"flange offset outline", root, 9},
        {"flange thickness lines", root, 10}, {"second flange outline", top, 8},
        {"bend outer edges", bend, 8},      {"bend surface end arcs", bend, 6},
        {"bend inner surface end arcs", bend, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdgeSet out;
        // No sink is needed, since the codes used here are 6 and above and put their edges into
        // the target.
        HlrCollector collector(&out, nullptr, c.code, nullptr);
        EXPECT_TRUE(collector.Walk(db, c.face));
        if (c.code >= 8) {
            EXPECT_EQ(out.Count(), owned(c.face, c.code));
            // Without this, a wrong layer that matched nothing would pass as 0 equal to 0.
            EXPECT_GT(out.Count(), 0u);
        } else {
            EXPECT_EQ(out.Count(), 2u);  // the two end arcs of the one bend figure
        }
        if (c.code == 6 || c.code == 7) {
            // Type 3 shows that the stored arcs were copied and the figure's straight lines were
            // left out.
            for (const Edge& e : out.Edges()) EXPECT_EQ(e.entity.Type(), 3);
        }
    }
}

// Deletes the stored end arcs, so that code 6 has to build them from the split lines, and varies
// the stored bend angle to reach each arc type.
TEST_F(HiddenTest, BendEndArcsAreBuiltFromTheSplitLinesWhenTheArcsAreMissing) {
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        double angle;
        bool dropPointMode3;
        std::size_t arcs;
        int type;
        double sweep;  // the split lines stand a quarter turn apart
    };
    // Only the stored angle changes; the lines stay where they are. At 3.5, more than pi, the
    // greater arc between lines a quarter turn apart sweeps 2 pi - pi / 2 = 1.5 pi. For half a
    // turn the sweep is pi whatever the lines' distance. The rounded case exceeds pi by 5e-7 and
    // must still count as half a turn.
    const Case cases[] = {
        {"quarter turn", pi / 2, false, 2, 3, pi / 2},
        {"half a turn", pi, false, 2, 5, pi},
        {"half a turn, rounded", pi + 5e-7, false, 2, 5, pi},
        {"beyond half a turn: the greater arc", 3.5, false, 2, 4, 1.5 * pi},
        {"no line of point mode 3", pi / 2, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PartModel> part = Load(hiddentest::kLPart);
        ModelDb* db = part->ModelDb();
        HiddenLineModel model;
        model.SetPartModel(part.get());
        model.Build();
        const std::int32_t bend = model.BendIds()[0];
        {
            FlangeHandle b(db, bend);
            // The collector reads the angle from the bend's child record, so it has to be changed
            // there and not in the bend itself.
            FlangeHandle child(db, static_cast<std::int32_t>(b.Buffer().Child()));
            child.Buffer().SetBendValues(c.angle, 0.0, 0.0);
        }
        // Take the outer surface's end arcs away, keep its two split lines.
        for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
            std::int32_t id = 0;
            bool arc = false, line3 = false;
            {
                ElementHandle h(db, static_cast<std::int32_t>(i));
                if (h.Id() <= 0 || h.Buffer().Layer() != 6) continue;
                id = h.Id();
                arc = h.Buffer().Type() >= 3;
                line3 = h.Buffer().Type() == 2 && h.Buffer().PointMode() == 3;
                // With point mode 0 the line belongs to neither side. The group for mode 3 stays
                // empty, and no arc may come out.
                if (line3 && c.dropPointMode3) h.Buffer().SetPointMode(0);
            }
            if (arc) {
                // Done after the handle's scope has ended, so no handle is open on the element
                // while it is deleted.
                db->Detach(id, 1);
                db->DeleteEntity(id, 1);
            }
        }
        EdgeSet out;
        HlrCollector collector(&out, nullptr, 6, nullptr);
        // The bend figure no longer holds four edges, so the collector cannot take the shortcut of
        // copying the arcs.
        collector.Walk(db, bend);
        ASSERT_EQ(out.Count(), c.arcs);
        for (const Edge& e : out.Edges()) {
            EXPECT_EQ(e.entity.Type(), c.type);
            // The absolute value is taken because the sign of the sweep is not what is tested
            // here.
            EXPECT_NEAR(std::fabs(e.entity.Parameter(nullptr)), c.sweep, 1e-6);
        }
    }
}

TEST_F(HiddenTest, FacesAreClassifiedByTheSideOfAPlane) {
    using F = HiddenLineModel::Face;
    struct Case {
        const char* name;
        std::string part;
        F a, b;
        // Where b lies to the plane of a: 1 in front, -1 behind, 0 across it and 2 within it.
        int side;
    };
    const Case cases[] = {
        {"a face in its own plane (goes in front)", hiddentest::kZPart, {0, 1}, {0, 1}, 2},
        {"the top above the base", hiddentest::kZPart, {0, 1}, {0, 3}, 1},
        {"the base below the top", hiddentest::kZPart, {0, 3}, {0, 1}, -1},
        {"the upright flange across the base's plane", hiddentest::kCrossingPart, {0, 1}, {0, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PartModel> part = Load(c.part);
        HiddenLineModel model;
        model.SetPartModel(part.get());
        model.Build();
        EXPECT_EQ(model.Classify(c.a, c.b), c.side);
    }
    // Bends without edges are left out and make every bend candidate fail, so
    // the base splits: the upright flange crosses its plane and is drawn as
    // edges only, never filled.
    std::unique_ptr<PartModel> part = Load(hiddentest::kCrossingPart);
    ModelDb* db = part->ModelDb();
    for (std::uint32_t i = 1; i <= db->Count(1); ++i) {
        std::int32_t id = 0;
        {
            ElementHandle h(db, static_cast<std::int32_t>(i));
            // Removes what lies on layers 6 and up, which includes each layer that codes 6 and 7
            // draw on, and leaves layers 1 to 5.
            if (h.Id() > 0 && h.Buffer().Layer() >= 6) id = h.Id();
        }
        if (id) {
            db->Detach(id, 1);
            db->DeleteEntity(id, 1);
        }
    }
    // Built only now, so that the tree is made from the reduced geometry.
    HiddenLineModel model;
    model.SetPartModel(part.get());
    model.Build();
    const auto order = model.PaintOrder(Vector3d(1, -2, 1.5));
    // Flanges 1 and 2 remain in the order; the loop below makes sure that no bend and not the
    // upright flange 3 is among them.
    ASSERT_EQ(order.size(), 2u);
    for (const auto& f : order) {
        EXPECT_EQ(f.kind, 0);
        EXPECT_NE(f.index, 3);
    }
    EdgeSet upright;
    // The upright flange's own edges, collected directly with code 8, give the number the tree
    // must have set aside as spanning edges.
    HlrCollector(&upright, nullptr, 8, nullptr).Walk(db, model.FlangeIds()[2]);
    EXPECT_EQ(model.SpanningEdges().Count(), upright.Count());
    // Rules out that both counts agree only because both are 0.
    EXPECT_GT(upright.Count(), 0u);
}
