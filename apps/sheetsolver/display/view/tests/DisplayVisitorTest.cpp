// The model display: drawing through the bins and by the plain walk, view
// setting, the element and key-point picks against a brute-force search,
// text, and the database cursor around every draw and pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/display/view/DisplayVisitor.h"
#include "lib/strokefont/StrokeFont.h"
#include "apps/sheetsolver/display/view/tests/DisplayTestSupport.h"
#include "apps/sheetsolver/display/view/tests/RecordingDevice.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/Palette.h"
#include "lib/window/ScreenDevice.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Message.h"

namespace {

using displaytest::RandomModel;
using displaytest::RecordingDevice;

constexpr double kPi = 3.141592653589793;

unsigned Seed(const char* name) {
    unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const char* fixed = std::getenv("DISPLAY_SEED")) seed = static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
    std::printf("%s: seed %u (replay with DISPLAY_SEED=%u)\n", name, seed, seed);
    return seed;
}

class CountingDevice : public RecordingDevice {
public:
    win::HDC BeginDraw() override {
        ++begins;
        return nullptr;
    }
    int EndDraw() override { return ++ends, 1; }
    int begins = 0, ends = 0;
};

class Refuser : public ModelVisitor {
public:
    int VisitEntity2d(ModelDb*, std::int32_t, const Entity2d*, int) override { return ++seen, 0; }
    int VisitEntity3d(ModelDb*, std::int32_t, const Entity3d*, int) override { return ++seen, 0; }
    int seen = 0;
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetToleranceSet(&tolerances_);
        SetGlobalTolerance(1e-9, 1e-9);
    }
    void TearDown() override { SetToleranceSet(nullptr); }
    // The whole model fitted into a window of 400 x 400 pixels.
    static void Fit(DisplayVisitor& d, bool flat) {
        if (flat) {
            d.SetFlatView(nullptr, nullptr);
        } else {
            const Vector3d dir = Unit3d(Vector3d(-0.4, 0.7, -0.6));
            const Vector3d x = Unit3d(Cross3d(Vector3d(0, 0, 1), dir));
            d.SetView(nullptr, &dir, &x);
        }
        d.Zoom(Point2d(0, 0), Point2d(400, 400), 0);
    }
    ToleranceSet tolerances_{1e-9, 1e-9, 1e-9, 1e-9, 1e-9};
};

void ExpectCursor(ModelDb& db, std::int32_t el, std::int32_t fig, std::int32_t fl) {
    std::int32_t e = -1, f = -1, g = -1;
    db.GetCurrent(&e, &f, &g, 0);
    EXPECT_EQ(e, el);
    EXPECT_EQ(f, fig);
    EXPECT_EQ(g, fl);
}

TEST_F(DisplayTest, BinsAndThePlainWalkDrawTheSamePixels) {
    const unsigned seed = Seed("BinsAndThePlainWalkDrawTheSamePixels");
    ChildAppWindow window(nullptr, 0, 2);
    window_test::SetClientSize(&window, 300, 300);
    Palette palette;
    ScreenDevice device(&window, &palette);
    window_test::Snapshot shots[2];
    for (int bins = 0; bins < 2; ++bins) {
        // No open arcs: a clipped arc is drawn as its visible pieces, whose
        // chords fall a pixel apart from those of the whole arc.
        auto db = RandomModel(4, 600, bins == 1, seed, 1000.0, false);
        DisplayVisitor d(db.get(), nullptr);
        d.SetDevice(&device);
        d.SetFlatView(nullptr, nullptr);
        // A part of the model: the bin walk has to choose bins.
        d.SetCentre(Point3d(400, 500, 0), 250);
        d.SetWindow(Point2d(150, 150), 140);
        window_test::Fill(window.Handle(), window_test::kWhite);
        EXPECT_EQ(d.DrawAll(), 1);
        shots[bins] = window_test::Take(window.Handle());
    }
    // Inside the view circle both walks draw the same; beyond it, in the
    // corners of the window, the plain walk may show a little more.
    int inked = 0, differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            if (std::hypot(x - 150.0, y - 150.0) > 138.0) continue;
            inked += shots[0].At(x, y) != window_test::kWhite;
            differing += shots[0].At(x, y) != shots[1].At(x, y);
        }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(differing, 0);
}

TEST_F(DisplayTest, DrawsThatTouchNothingAndRefusals) {
    auto db = RandomModel(4, 50, true, 3, 100);
    CountingDevice device;
    DisplayVisitor d(db.get(), nullptr);
    // Neither target: nothing at all.
    d.SetFlatView(nullptr, nullptr);
    d.Zoom(Point2d(0, 0), Point2d(200, 200), 0);
    EXPECT_EQ(d.DrawAll(), 0);
    d.SetDevice(&device);
    // A view circle far from the model.
    d.SetCentre(Point3d(5000, 5000, 0), 10);
    EXPECT_EQ(d.DrawAll(), 1);
    EXPECT_EQ(device.begins, 0);
    EXPECT_EQ(device.Calls(), 0u);
    // Wholly inside: every element by the plain walk, not clipped.
    d.Zoom(Point2d(0, 0), Point2d(200, 200), 0);
    EXPECT_EQ(d.DrawAll(), 1);
    EXPECT_EQ(device.begins, 1);
    EXPECT_EQ(device.ends, 1);
    EXPECT_GE(device.Calls(), 40u);
    // A chained visitor that refuses the first element stops the plain walk.
    db->Read(1, 5);
    Refuser refuser;
    d.SetChained(&refuser);
    device.Clear();
    EXPECT_EQ(d.DrawAll(), 0);
    EXPECT_EQ(refuser.seen, 1);
    EXPECT_EQ(device.ends, 2);
    ExpectCursor(*db, 5, 0, 0);
    // In the bins a refusal abandons one bin, the walk goes on.
    d.SetCentre(Point3d(50, 50, 0), 30);
    refuser.seen = 0;
    EXPECT_EQ(d.DrawAll(), 1);
    EXPECT_GT(refuser.seen, 1);
    ExpectCursor(*db, 5, 0, 0);
    // An empty model draws nothing and picks nothing.
    ModelDb empty(4, 4, 0.02);
    DisplayVisitor e(&empty, nullptr);
    e.SetDevice(&device);
    e.SetFlatView(nullptr, nullptr);
    e.SetRadius(10);
    EXPECT_EQ(e.DrawAll(), 1);
    EXPECT_EQ(e.PickNearestFlat(Point2d(0, 0), 1), 0);
}

struct PickCase {
    int mode;
    bool bins;
};

class PickTest : public DisplayTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, PicksEqualABruteForceSearch) {
    const PickCase pc = GetParam();
    const bool flat = pc.mode == 4;
    // A seed that once found a centre outside its element's bin, then a new one.
    for (const unsigned seed : {2809406469u, Seed("PicksEqualABruteForceSearch")}) {
        auto db = RandomModel(pc.mode, 1000, pc.bins, seed);
        db->Read(1, 17);
        DisplayVisitor d(db.get(), nullptr);
        Fit(d, flat);
        std::mt19937 rng(seed + 1);
        std::uniform_real_distribution<double> pos(-50, 1050);
        const Space& view = d.ViewSpace();
        const std::uint32_t n = db->Count(1);
        for (int round = 0; round < 40; ++round) {
            const Point3d p(pos(rng), pos(rng), flat ? 0.0 : pos(rng));
            const Point2d p2(p.x(), p.y());
            const Point3d pp = view.ProjectPoint(p, Space::XY_PLANE);
            const int centres = round % 2, middles = (round / 2) % 2;
            double brute = 1e308, bruteKey = 1e308;
            for (std::uint32_t id = 1; id <= n; ++id) {
                double dk = 1e308;
                if (flat) {
                    Entity2d e;
                    ASSERT_TRUE(db->ReadElementEntity2d(&e, static_cast<std::int32_t>(id), 0, nullptr));
                    brute = std::min(brute, e.Distance(p2));
                    e.NearestKeyPoint(p2, centres, middles, &dk);
                } else {
                    Entity3d e;
                    ASSERT_TRUE(db->ReadElementEntity3d(&e, static_cast<std::int32_t>(id), 0, nullptr));
                    brute = std::min(brute, e.ScreenDistance(pp, view, 1e-9, 1e308));
                    e.NearestKeyPoint(pp, &view, centres, middles, &dk);
                }
                bruteKey = std::min(bruteKey, dk);
            }
            const std::int32_t id = flat ? d.PickNearestFlat(p2, 1e-9) : d.PickNearest(p, 1e-9);
            ASSERT_GT(id, 0) << "round " << round;
            double got;
            if (flat) {
                Entity2d e;
                db->ReadElementEntity2d(&e, id, 0, nullptr);
                got = e.Distance(p2);
            } else {
                Entity3d e;
                db->ReadElementEntity3d(&e, id, 0, nullptr);
                got = e.ScreenDistance(pp, view, 1e-9, 1e308);
            }
            EXPECT_NEAR(got, brute, 1e-9) << "round " << round;
            EntityRef ref;
            double gotKey;
            if (flat) {
                const Point2d k = d.PickKeyPointFlat(p2, 1e-9, centres, middles, &ref);
                gotKey = Distance2d(k, p2);
            } else {
                const Point3d k = d.PickKeyPoint(p, 1e-9, centres, middles, &ref);
                gotKey = view.PlaneDistance(k, pp, Space::XY_PLANE);
            }
            EXPECT_GT(ref.Id(), 0);
            EXPECT_GE(ref.Table(), 1);
            EXPECT_NEAR(gotKey, bruteKey, 1e-9) << "round " << round;
            if (!centres) {
                EXPECT_NE(ref.Table(), DisplayVisitor::kCentre);
            }
        }
        ExpectCursor(*db, 17, 0, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PickTest,
                         ::testing::Values(PickCase{4, true}, PickCase{4, false}, PickCase{8, true},
                                           PickCase{8, false}));

TEST_F(DisplayTest, PickAtAPixelAndTheWrongKindOfModel) {
    auto db = RandomModel(4, 30, false, 9, 100);
    DisplayVisitor d(db.get(), nullptr);
    Fit(d, true);
    Entity2d e;
    db->ReadElementEntity2d(&e, 3, 0, nullptr);
    const Point2d onIt = d.ModelToScreen2d(*e.StartPoint());
    EXPECT_EQ(d.PickAt(nullptr), 0);
    const std::int32_t id = d.PickAt(&onIt);
    Entity2d got;
    db->ReadElementEntity2d(&got, id, 0, nullptr);
    EXPECT_LT(got.Distance(d.ScreenToModel2d(onIt)), 1e-6);
    // The 3D pick needs the 3D model.
    EXPECT_EQ(d.PickNearest(Point3d(10, 10, 0), 1), 0);
    EntityRef ref;
    const Point3d k = d.PickKeyPoint(Point3d(10, 10, 0), 1, 1, 1, &ref);
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(k.x(), 0.0);
}

TEST_F(DisplayTest, ViewSetting) {
    DisplayVisitor d(nullptr, nullptr);
    const Vector3d dir(0, 0, -1), x(1, 0, 0);
    d.SetView(nullptr, &dir, &x);
    d.SetRadius(10);
    d.SetWindow(Point2d(100, 100), 50);
    EXPECT_DOUBLE_EQ(d.Scale(), 5.0);
    d.SetCentre(Point3d(1, 2, 3), 0);  // a radius of 0 keeps radius and scale
    EXPECT_EQ(d.Radius(), 10.0);
    EXPECT_DOUBLE_EQ(d.Scale(), 5.0);
    d.Zoom(Point2d(0, 0), Point2d(10, 10), 0);  // no database: nothing
    EXPECT_EQ(d.Radius(), 10.0);
    d.SetStandardView(6, nullptr);
    const Vector3d before = *d.ViewDirection(), beforeX = d.ViewSpace().XAxis();
    d.SetStandardView(7, nullptr);
    d.SetStandardView(7, nullptr);
    EXPECT_LT(Vector3d(*d.ViewDirection() - before).Length(), 1e-12);
    EXPECT_LT(Vector3d(d.ViewSpace().XAxis() - beforeX).Length(), 1e-12);
    DisplayVisitor other(&d);
    EXPECT_EQ(d.SameDirection(&other), 1);
    other.SetStandardView(7, nullptr);
    EXPECT_EQ(d.SameDirection(&other), 0);
    EXPECT_EQ(d.SameDirection(nullptr), 0);
    // Zooming in on a rectangle: its middle becomes the centre.
    d.SetStandardView(3, nullptr);
    d.SetCentre(Point3d(0, 0, 0), 10);
    d.SetWindow(Point2d(100, 100), 50);
    d.Zoom(Point2d(100, 100), Point2d(150, 150), 1);
    EXPECT_NEAR(d.Centre()->x() * d.Centre()->x() + d.Centre()->y() * d.Centre()->y(), 50.0, 1e-9);
    EXPECT_NEAR(d.Radius(), std::sqrt(50.0), 1e-9);
}

TEST_F(DisplayTest, TextStrokesReachTheDeviceInTheTextsColour) {
    const char* glyph = "t\nL 65;T 2;N 1;W 60;X 0;Y 0;X 40;Y 0;\n";
    std::FILE* f = fmemopen(const_cast<char*>(glyph), std::strlen(glyph), "r");
    StrokeFont font(f, 2, 0, 0, 0, 25, 50, 0, 0);
    ASSERT_TRUE(font.Loaded()) << font.LoadError();
    font.SetText(Point2d(0, 0), "AA", 2, 0, 10, 0, 0);
    RecordingDevice device;
    DisplayVisitor d(nullptr, nullptr);
    d.SetDevice(&device);
    d.SetFlatView(nullptr, nullptr);
    d.SetRadius(100);
    d.SetWindow(Point2d(100, 100), 100);
    EXPECT_EQ(d.DrawText(&font, 0x0000FF), 1);
    EXPECT_EQ(device.lines.size(), 2u);
    EXPECT_EQ(d.DrawText(nullptr, 0), 0);
    // Outside the text mode the entity steps refuse.
    DisplayVisitor fresh(nullptr, nullptr);
    Entity2d e;
    e.SetPoint(Point2d(0, 0));
    EXPECT_EQ(fresh.VisitEntity2d(nullptr, 1, &e, 0), 0);
}

class Collector : public ModelVisitor {
public:
    int VisitEntity2d(ModelDb*, std::int32_t id, const Entity2d*, int) override { return ids.push_back(id), 1; }
    std::vector<std::int32_t> ids;
};

TEST_F(DisplayTest, DrawVisibleHandsOnExactlyTheElementsInsideTheWindow) {
    for (int bins = 0; bins < 2; ++bins) {
        auto db = RandomModel(4, 800, bins == 1, 13);
        Collector got;
        DisplayVisitor d(db.get(), &got);
        d.SetFlatView(nullptr, nullptr);
        d.SetCentre(Point3d(300, 600, 0), 200);
        // A window rectangle, as work windows set it: the view circle holds it.
        d.SetWindowCorners(Point2d(100, 140), Point2d(300, 260));
        EXPECT_EQ(d.DrawVisible(), 1);
        std::vector<std::int32_t> want;
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db->Count(1)); ++id) {
            Entity2d e;
            db->ReadElementEntity2d(&e, id, 0, nullptr);
            if (d.IsVisible2d(&e)) want.push_back(id);
        }
        std::sort(got.ids.begin(), got.ids.end());
        EXPECT_GT(want.size(), 20u);
        EXPECT_EQ(got.ids, want) << "bins " << bins;
    }
}

// Esc during a draw or pick: the draw reports 0 by either walk (the plain
// walk used to report 1, as if the whole model had been drawn), the element
// pick reports nothing.
TEST_F(DisplayTest, EscStopsDrawsAndPicks) {
    EscapeChecker checker;
    tolerances_.SetAbortCheck(&checker);
    win::MSG m;
    // Looking at the queue makes sure this thread has one to post to.
    win::PeekMessage(&m, nullptr, 0, 0, win::PM_NOREMOVE);
    for (int bins = 0; bins < 2; ++bins) {
        SCOPED_TRACE(bins);
        auto db = RandomModel(4, 1000, bins == 1, 5);
        CountingDevice device;
        DisplayVisitor d(db.get(), nullptr);
        d.SetDevice(&device);
        d.SetFlatView(nullptr, nullptr);
        if (bins)
            d.SetCentre(Point3d(500, 500, 0), 400);  // partly in view: the bin walk
        else
            d.Zoom(Point2d(0, 0), Point2d(400, 400), 0);
        win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_KEYDOWN, 27, 0);
        EXPECT_EQ(d.DrawAll(), 0);
        EXPECT_LT(device.Calls(), 1000u);
        EXPECT_EQ(device.ends, 1);
        win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_KEYDOWN, 27, 0);
        d.Zoom(Point2d(0, 0), Point2d(400, 400), 0);
        // Far from everything, so that the search reads many elements.
        EXPECT_EQ(d.PickNearestFlat(Point2d(-3000, -3000), 1e-9), 0);
        while (win::PeekMessage(&m, nullptr, win::WM_KEYDOWN, win::WM_KEYDOWN, win::PM_REMOVE)) {
        }
    }
    tolerances_.SetAbortCheck(nullptr);
}

}  // namespace
