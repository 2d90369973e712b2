/*
 * Checks the paged item store, the float geometry list, the float Space and the float segments and
 * plane frame. The list and Space tests feed the same random input to the double library and walk
 * both results in step, comparing kinds exactly and coordinates within rounding. The other tests
 * use fixed numbers. Tests on the fixture start from reset tolerances in both libraries and
 * collect reported errors in one static vector; the store tests need neither.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "exchange/floatgeom/GeomList.h"
#include "exchange/floatgeom/ImpGlist.h"
#include "exchange/floatgeom/Space.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/Space.h"

namespace fg = floatgeom;

namespace {

// The hook receives no context pointer, so the reports go to a static vector that SetUp empties. A
// true end flag is kept as a "!" behind the module name: ("Math", 9, true) is stored as "Math!"
// with 9.
struct Errors {
    static inline std::vector<std::pair<std::string, int>> seen;
    static void Hook(const char* module, int code, bool end) { seen.emplace_back(std::string(module) + (end ? "!" : ""), code); }
};

struct FloatListTest : ::testing::Test {
    void SetUp() override {
        fg::ResetTolerances();
        // The double library has its own tolerances; both sets must be at their initial values or
        // the two lists could decide differently on the same input.
        imp::ResetTolerances();
        Errors::seen.clear();
        fg::SetMathErrorHook(&Errors::Hook);
    }
    void TearDown() override {
        fg::SetMathErrorHook(nullptr);
        fg::ResetTolerances();
    }
};

// Float rounding: relative to the value, and at least what a few float
// steps of the largest coordinates of the random drawings (~6000) give.
double Slack(double m) { return std::max(2e-4 * (1.0 + std::fabs(m)), 6000 * 1e-6); }

// The do/while makes the three checks one statement, so the macro can follow an if without braces.
// It evaluates the float argument three times and the double argument six times, so pass
// expressions without side effects.
#define EXPECT_POINT_NEAR(f, d)                           \
    do {                                                  \
        EXPECT_NEAR((f).x, (d).x(), Slack((d).x()));      \
        EXPECT_NEAR((f).y, (d).y(), Slack((d).y()));      \
        EXPECT_NEAR((f).z, (d).z(), Slack((d).z()));      \
    } while (0)

// A drawing of 20 000 one-line blocks holds 20 000 lists of a few records:
// each took whole pages (some 32 KB with its attributes) and the drawing
// near 1 GB. The first pages are small and double, the items never move.
TEST(ImpGlistTest, ShortListsTakeSmallPagesAndLongOnesKeepTheirItems) {
    const fg::GeomRecord r{};
    fg::ImpGlist small(sizeof(fg::GeomRecord));
    ASSERT_EQ(small.Append(&r), 1);
    // The bound is room for 16 records, each with a four-byte order slot.
    EXPECT_LE(small.HeldBytes(), 16 * (sizeof(fg::GeomRecord) + 4));

    fg::ImpGlist list(12);
    std::vector<const int*> where;
    // 3 * 8156 / 12 is 2039, so n is 2046: a little over three full pages of 679 items.
    const int n = 3 * 8156 / 12 + 7;  // past the growing pages into full ones
    for (int i = 1; i <= n; ++i) {
        const int item[3] = {i, -i, 3 * i};
        ASSERT_EQ(list.Append(item), 1);
        where.push_back(static_cast<const int*>(list.At(i)));
    }
    for (int i = 1; i <= n; ++i) {
        const int* p = static_cast<const int*>(list.At(i));
        // The address noted when the item was appended must still hold after all later appends, so
        // callers may keep pointers from At() while the list grows.
        ASSERT_EQ(p, where[static_cast<size_t>(i - 1)]) << "item " << i << " moved";
        ASSERT_EQ(p[0], i);
        ASSERT_EQ(p[2], 3 * i);
    }
    // Never more than a full page beyond what the items need.
    EXPECT_LE(list.HeldBytes(), static_cast<size_t>(n) * (12 + 4) + 8156 + 4 * 2039);
}

TEST(ImpGlistTest, PagesIndexCursorAndEnds) {
    fg::ImpGlist list(12);
    EXPECT_EQ(list.ItemsPerPage(), 8156 / 12);
    const int n = 2039 + 5;  // crosses an order-index page
    for (int i = 1; i <= n; ++i) {
        int item[3] = {i, -i, i * 2};
        ASSERT_EQ(list.Append(item), 1);
    }
    EXPECT_EQ(list.Count(), n);
    // Index pages of 16, 32, ... 1024 slot numbers (2032 in all), then
    // full pages of 2039.
    EXPECT_EQ(list.IndexPages(), 8);
    int buf[3] = {};
    list.Rewind();
    ASSERT_EQ(list.ReadNext(buf), 1);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(list.ReadPrevious(buf), 0);  // before the first: an end, cleared
    EXPECT_EQ(list.Error(), 0);
    // Position 2040 lies in that eighth index page, so the following reads use the full-size part
    // of the index. ReadCurrent and Update leave the cursor where it is: the next ReadNext gives
    // 2041, and ReadPrevious then returns to 2040 and finds the 7s written there.
    list.SetPosition(2040);
    EXPECT_EQ(list.Position(), 2040);
    ASSERT_EQ(list.ReadCurrent(buf), 1);
    EXPECT_EQ(buf[0], 2040);
    const int repl[3] = {7, 7, 7};
    ASSERT_EQ(list.Update(repl), 1);
    ASSERT_EQ(list.ReadNext(buf), 1);
    EXPECT_EQ(buf[0], 2041);
    ASSERT_EQ(list.ReadPrevious(buf), 1);
    EXPECT_EQ(buf[1], 7);
    list.SetPosition(n);
    // Running off the end returns 0 but sets no error, so a caller has to look at Error() to tell
    // an end from a failure.
    EXPECT_EQ(list.ReadNext(buf), 0);
    EXPECT_EQ(list.Error(), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ReadNext(buf), 0);
}

TEST(ImpGlistTest, FullStoreRefusesAndStaysFull) {
    fg::ImpGlist list(8156);  // one item per page: the limit is 8000 items
    std::vector<char> item(8156, 'a');
    for (int i = 0; i < fg::ImpGlist::kLimit; ++i) ASSERT_EQ(list.Append(item.data()), 1);
    // The refused item must change nothing: the count stays at kLimit and the first item can still
    // be read.
    EXPECT_EQ(list.Append(item.data()), 0);
    EXPECT_EQ(list.Error(), fg::RandomList::kStoreFull);
    char out[8156];
    list.Rewind();
    EXPECT_EQ(list.ReadNext(out), 1);
    EXPECT_EQ(list.Error(), fg::RandomList::kStoreFull);  // not cleared by a read
    EXPECT_EQ(list.Count(), fg::ImpGlist::kLimit);
}

// The same random drawing in the float list and the double list: the
// element walk, arcs and copies agree within float rounding.
TEST_F(FloatListTest, AgreesWithTheDoubleListOnRandomChains) {
    std::mt19937 rng(4142);
    std::uniform_real_distribution<double> u(-500.0, 500.0), ang(-3.1, 3.1), w(0.0, 3.0);
    // The periods 2, 3 and 4 mix the conditions over the rounds: odd rounds place their elements
    // by the transformation, every third round mirrors it, and every fourth draws at z = 0. Since
    // multiples of four are even, the flat rounds are never placed.
    for (int round = 0; round < 40; ++round) {
        const double a = ang(rng), tx = u(rng), ty = u(rng), scale = 0.5 + w(rng);
        const bool mirror = round % 3 == 0;
        // The mirror flips the z axis (m = -1) and leaves the rotation in the plane alone.
        const double c = std::cos(a), s = std::sin(a), m = mirror ? -1.0 : 1.0;
        ::Transform3d dt(c, -s, 0, s, c, 0, 0, 0, m, tx, ty, 0, 0);
        fg::Transform3d ft(float(c), float(-s), 0, float(s), float(c), 0, 0, 0, float(m), float(tx), float(ty), 0, 0);
        const bool placed = round % 2 == 1;
        imp::GeomList dl;
        fg::GeomList fl;
        for (int e = 0; e < 30; ++e) {
            // Each value is drawn once, as a double, and then given to both lists. Drawing
            // separately for each list would advance the generator and give them different
            // drawings.
            const double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng), z = round % 4 == 0 ? 0.0 : u(rng) / 100;
            const int mode = static_cast<int>(rng() % 4), style = 1 + static_cast<int>(rng() % 3);
            // Rounds the width down to a quarter, so 1.3 becomes 1.25 and the largest is 2.75.
            // Quarters are exact in float, so equal widths stay equal in both lists and their
            // attribute records can be counted against each other.
            const double width = std::floor(w(rng) * 4) / 4;
            if (rng() % 3 == 0) {
                const double cx = u(rng), cy = u(rng);
                imp::GeomArc da(cx, cy, x1, y1, x2, y2, z);
                fg::GeomArc fa{float(cx), float(cy), float(x1), float(y1), float(x2), float(y2), float(z)};
                da.Set(width, style, 2, scale, placed ? &dt : nullptr);
                fa.Set(float(width), style, 2, float(scale), placed ? &ft : nullptr);
                // Asserted rather than expected, since lists that differ here would be out of step
                // in the walk below.
                ASSERT_EQ(fl.AddArc(fa, mode), dl.AddArc(da, mode));
            } else {
                imp::GeomElem de(x1, y1, z, x2, y2, z);
                fg::GeomElem fe{float(x1), float(y1), float(z), float(x2), float(y2), float(z)};
                de.Set(width, style, 2, scale, placed ? &dt : nullptr);
                fe.Set(float(width), style, 2, float(scale), placed ? &ft : nullptr);
                ASSERT_EQ(fl.AddLine(fe, mode), dl.AddLine(de, mode));
            }
        }
        dl.EndChain();
        fl.EndChain();
        ASSERT_EQ(fl.GetCount(), dl.GetCount());
        ASSERT_EQ(fl.AttributeCount(), dl.AttributeCount());
        EXPECT_EQ(fl.IsNonPlanar(), dl.Is3D() != 0);

        // The list's own placement too, so reading applies scale and chain.
        dl.Set(0.0, 1, 1, 2.0, placed ? &dt : nullptr);
        fl.Set(0.0f, 1, 1, 2.0f, placed ? &ft : nullptr);
        // Pass 0 walks the lists themselves, pass 1 copies made with a further transformation and
        // a scale of 1.5. The copy applies the transformation in every round, also in those whose
        // elements were not placed.
        for (int pass = 0; pass < 2; ++pass) {
            imp::GeomList dc;
            fg::GeomList fc;
            imp::GeomList& dsrc = pass == 0 ? dl : dc;
            fg::GeomList& fsrc = pass == 0 ? fl : fc;
            if (pass == 1) {
                ASSERT_EQ(fl.AppendTransformed(fc, 0, &ft, 1.5f), 1);
                ASSERT_EQ(dl.CopyInto(dc, 0, &dt, 1.5), 1);
                ASSERT_EQ(fc.GetCount(), dc.GetCount());
            }
            dsrc.Rewind();
            fsrc.Rewind();
            for (int step = 0;; ++step) {
                const int dk = dsrc.NextElement(), fk = fsrc.NextElement();
                // Stops the test at the first differing kind. That also makes the break below
                // enough for both walks, as GDONE in one list means GDONE in the other.
                ASSERT_EQ(fk, dk) << "round " << round << " pass " << pass << " step " << step;
                if (dk == imp::GDONE) break;
                // This step is compared by kind alone; no point is read for it.
                if (dk == imp::GSINGLE_ELEMENT) continue;
                EXPECT_POINT_NEAR(fsrc.GetPoint(), dsrc.GetPoint());
                EXPECT_EQ(fsrc.CurrentAttributes().style, dsrc.GetS());
                EXPECT_NEAR(fsrc.CurrentAttributes().width, dsrc.AttributeRecord().width, 1e-5);
                if (dk == imp::GARC) {
                    // The caller owns the arc that MakeArc3d returns, in both libraries.
                    std::unique_ptr<fg::Arc3d> fa(fsrc.MakeArc3d());
                    std::unique_ptr<::Arc3d> da(dsrc.MakeArc3d());
                    EXPECT_POINT_NEAR(fa->location, da->Loc());
                    EXPECT_POINT_NEAR(fa->Normal, da->Normal());
                    EXPECT_POINT_NEAR(fa->StartVect(), da->StartVect());
                    EXPECT_NEAR(fa->Radius, da->Radius(), Slack(da->Radius()));
                    // An angle in radians does not grow with the coordinates, so it gets a fixed
                    // allowance instead of Slack.
                    EXPECT_NEAR(fa->Angle, da->Angle(), 1e-4);
                }
                if (dk == imp::GLINE || dk == imp::GARC) EXPECT_POINT_NEAR(fsrc.GetSecondPoint(), dsrc.GetSecondPoint());
            }
        }
    }
}

TEST_F(FloatListTest, ImportCoordToleranceDecidesAttributesSweepsAndPlanarity) {
    // Widths 1.0 and 1.009 under a coordinate tolerance of 0.01: one record.
    fg::ImportCoordTolerance = 0.01f;
    fg::GeomList list;
    fg::GeomElem a(0, 0, 0, 1, 0, 0), b(1, 0, 0, 2, 0, 0);
    a.Set(1.0f, 2, 3, 1, nullptr);
    b.Set(1.009f, 2, 3, 1, nullptr);
    list.AddLine(a, fg::CHAIN_SINGLE);
    list.AddLine(b, fg::CHAIN_SINGLE);
    // The widths differ by 0.009, less than 0.01, so the second line shares the record of the
    // first.
    EXPECT_EQ(list.AttributeCount(), 1);
    fg::GeomElem c(2, 0, 0, 3, 0, 0);
    c.Set(1.02f, 2, 3, 1, nullptr);
    list.AddLine(c, fg::CHAIN_SINGLE);
    // 1.02 is more than 0.01 away from both 1.0 and 1.009, so it needs a record of its own.
    EXPECT_EQ(list.AttributeCount(), 2);
    EXPECT_FALSE(list.IsNonPlanar());
    fg::GeomElem high(0, 0, 0.005f, 1, 0, 0.005f);  // within 0.01: still planar
    list.AddLine(high, fg::CHAIN_SINGLE);
    EXPECT_FALSE(list.IsNonPlanar());
    fg::GeomElem higher(0, 0, 0.02f, 1, 0, 0.02f);
    list.AddLine(higher, fg::CHAIN_SINGLE);
    EXPECT_TRUE(list.IsNonPlanar());

    // Radius 10, ends 0.0005 apart: a full circle under the default 0.001;
    // 0.005 apart it is the short arc.
    fg::ResetTolerances();
    const float gap = 0.0005f;
    fg::GeomArc near(0, 0, 10, 0, std::sqrt(100.0f - gap * gap), -gap, 0);
    // By angle alone the sweep would be 2 pi - 0.0005 / 10, which is 0.00005 short and outside the
    // 1e-6 allowed here; the closed ends have to make it a full turn.
    EXPECT_NEAR(near.Sweep(), 2 * M_PI, 1e-6);
    // 0.0005 rad at radius 10 puts the ends 0.005 apart. Under the 0.01 set at the start of the
    // test that would still count as closed, which is why the tolerances are reset first.
    fg::GeomArc apart(0, 0, 10, 0, 10 * std::cos(0.0005f), 10 * std::sin(0.0005f), 0);
    EXPECT_NEAR(apart.Sweep(), 0.0005, 1e-5);
}

TEST_F(FloatListTest, ArcOnItsCentreIsReportedAndSkipped) {
    fg::GeomList list;
    fg::GeomArc onStart(1, 1, 1, 1, 3, 1, 0), onEnd(1, 1, 3, 1, 1, 1, 0);
    // Returns 1 although nothing is stored, so the return value does not tell that an arc was left
    // out; the count and the report do.
    EXPECT_EQ(list.AddArc(onStart, fg::CHAIN_SINGLE), 1);
    EXPECT_EQ(list.AddArc(onEnd, fg::CHAIN_FIRST), 1);
    EXPECT_EQ(list.GetCount(), 0);
    // Asserted because the next line indexes the vector. Each arc gives one report, whether its
    // start or its end lies on the centre.
    ASSERT_EQ(Errors::seen.size(), 2u);
    EXPECT_EQ(Errors::seen[0], std::make_pair(std::string("BAD_ARC"), 12));  // without the end flag
}

TEST_F(FloatListTest, SelfTestSplitsAndConcatenatesByStyle) {
    fg::GeomList list;
    EXPECT_EQ(list.SelfTest(), 1);
    // Lone point (style 2), the degenerate line of style 1 and the arc:
    // first holds the line, second the lone point and the arc.
    std::vector<int> kinds;
    list.Rewind();
    for (int k = list.NextElement(); k != fg::GDONE; k = list.NextElement())
        if (k != fg::GSINGLE_ELEMENT) kinds.push_back(k * 10 + list.CurrentAttributes().style);
    // Each entry is kind * 10 + style, so one number checks both, in the order of the walk.
    EXPECT_EQ(kinds, (std::vector<int>{fg::GLINE * 10 + 1, fg::GSINGLE_POINT * 10 + 2, fg::GARC * 10 + 1}));
    // The walk noted three elements, yet GetCount() gives 6: it is not the number of drawn
    // elements.
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_TRUE(Errors::seen.empty());
}

TEST_F(FloatListTest, SpaceAgreesWithTheDoubleSpace) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    for (int i = 0; i < 200; ++i) {
        // The z and x directions drawn here are neither of unit length nor, in general,
        // perpendicular, so the two classes must also agree on how they treat such axes.
        const double ox = u(rng), oy = u(rng), oz = u(rng), zx = u(rng), zy = u(rng), zz = u(rng);
        const double xx = u(rng), xy = u(rng), px = u(rng), py = u(rng), pz = u(rng);
        ::Point3d dorigin(ox, oy, oz);
        ::Vector3d dz(zx, zy, zz), dx(xx, xy, 0);
        fg::Point3d forigin{float(ox), float(oy), float(oz)};
        fg::Vector3d fz{float(zx), float(zy), float(zz)}, fx{float(xx), float(xy), 0};
        imp::Space ds(&dorigin, &dz, &dx);
        fg::Space fs(&forigin, &fz, &fx);
        // Odd rounds compare the spaces with a second frame pushed, even ones with the constructed
        // frame alone.
        if (i % 2) {
            ds.Push(&dorigin, &dx, nullptr);
            fs.Push(&forigin, &fx, nullptr);
        }
        const ::Point3d dp(px, py, pz);
        const fg::Point3d fp{float(px), float(py), float(pz)};
        EXPECT_POINT_NEAR(fs.ToLocal(fp), ds.ToLocal(dp));
        EXPECT_POINT_NEAR(fs.ToGlobal(fp), ds.ToGlobal(dp));
        // In even rounds the test has pushed nothing, and Pop() must then leave a usable space; in
        // odd rounds it must bring back the first frame. The last comparison covers both.
        fs.Pop();
        ds.Pop();
        EXPECT_FALSE(fs.Stacked());
        EXPECT_POINT_NEAR(fs.ToLocal(fp), ds.ToLocal(dp));
    }
    EXPECT_EQ(fg::SpaceTolerance, 1e-17f);
}

TEST_F(FloatListTest, SegmentsAndPlanes) {
    // The second argument is the direction with its length, so the segment runs from x = 1 to x =
    // 5: x = 3 is on it, x = 6 is beyond its end, and reversed it starts at 5.
    fg::Line3d line(fg::Point3d(1, 1, 0), fg::Vector3d(4, 0, 0));
    EXPECT_TRUE(line.IsPointOn(fg::Point3d(3, 1, 0)));
    EXPECT_FALSE(line.IsPointOn(fg::Point3d(6, 1, 0)));
    line.Reverse();
    EXPECT_EQ(line.StartPoint(), fg::Point3d(5, 1, 0));
    fg::Arc3d arc(fg::Point3d(0, 0, 0), fg::Vector3d(0, 0, 1), fg::Vector3d(2, 0, 0), 2, float(M_PI / 2));
    EXPECT_EQ(arc.EndPoint(), fg::Point3d(0, 2, 0));
    EXPECT_TRUE(arc.IsPointOn(fg::Point3d(std::sqrt(2.0f), std::sqrt(2.0f), 0)));
    // This point is on the full circle of radius 2 but at 180 degrees, outside the sweep of 90.
    EXPECT_FALSE(arc.IsPointOn(fg::Point3d(-2, 0, 0)));
    EXPECT_EQ(arc.Type(), 2);
    EXPECT_EQ(line.Type(), 6);
    fg::PlaneFrame3d frame(fg::Point3d(0, 0, 5), fg::Vector3d(0, 0, 2), fg::Vector3d(0, 1, 0));
    EXPECT_TRUE(frame.Contains(fg::Point3d(7, -3, 5)));
    // Relative to the origin the point is (0, 3, 1). The frame's x axis is the global y, which
    // gives 3; the height is 1 and not 2 or 0.5, so the length 2 of the normal must not enter the
    // result.
    EXPECT_EQ(frame.ToFrame(fg::Point3d(0, 3, 6)), fg::Point3d(3, 0, 1));
    EXPECT_EQ(frame.Project(fg::Point3d(1, 2, 9)), fg::Point3d(1, 2, 5));
}

}  // namespace
