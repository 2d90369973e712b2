// Flat-pattern generation against textbook flat lengths: an L at 90, 60 and
// -90 degrees, a U (two flanges on one parent), a Z staircase and a
// zero-radius bend; twins, strip widths, the root placement, bend-table
// flags and the incremental mode's turning.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace {

using foldtest::FoldTest;
constexpr double kPi = 3.14159265358979323846;

double Allowance(double angle, double r, double t, double k) {
    const double rn = angle > 0 ? r + (k - 1) * t : r + k * t;
    return std::fabs(angle) * rn;
}

class DudevuTest : public FoldTest {
protected:
    void SetUp() override {
        FoldTest::SetUp();
        part.SetFlatDb(nullptr);
    }
    PartModel part{nullptr, nullptr};
};

TEST_F(DudevuTest, FlatLengthIsTheSumOfFlangesAndAllowances) {
    struct Case {
        const char* name;
        foldtest::PartSpec spec;
        double expected;
    };
    const double t = 1.0;
    const Case cases[] = {
        {"L 90", foldtest::LBracket(30, 40, kPi / 2, 2, t, 0.5), 30 + 40 + Allowance(kPi / 2, 2, t, 0.5)},
        {"L 60", foldtest::LBracket(30, 40, kPi / 3, 3, t, 0.4), 30 + 40 + Allowance(kPi / 3, 3, t, 0.4)},
        {"L -90", foldtest::LBracket(30, 40, -kPi / 2, 2, t, 0.44), 30 + 40 + Allowance(-kPi / 2, 2, t, 0.44)},
        {"L -120", foldtest::LBracket(25, 35, -2 * kPi / 3, 1.5, t, 0.3),
         25 + 35 + Allowance(-2 * kPi / 3, 1.5, t, 0.3)},
        {"U", foldtest::UChannel(15, 30, 25, 2, t, 0.5), 15 + 30 + 25 + 2 * Allowance(kPi / 2, 2, t, 0.5)},
        {"Z", foldtest::ZStair(2, 10, 2, t, 0.5),
         30 + Allowance(kPi / 2, 2, t, 0.5) + Allowance(-kPi / 2, 2, t, 0.5)},
        {"zero radius", foldtest::LBracket(30, 40, -kPi / 2, 0, t, 0.5), 70 + Allowance(-kPi / 2, 0, t, 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        ASSERT_TRUE(foldtest::BuildPart(part, c.spec));
        DudevuProcessor dudevu(&part);
        ASSERT_EQ(dudevu.Dudevu(0), 1);
        const foldtest::Extent e = foldtest::FlatExtent(*part.FlatDb());
        // The root frame's x axis runs back along the outline's last edge,
        // so the bends lie along flat x and the bend lines along flat y.
        EXPECT_NEAR(e.Width(), c.expected, 1e-9);
        EXPECT_NEAR(e.Height(), 20.0, 1e-9);
        EXPECT_EQ(part.FlatDb()->Count(4), part.ModelDb()->Count(4));
    }
}

TEST_F(DudevuTest, TwinsTypesAndStrips) {
    const double r = 2, t = 1, k = 0.5;
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::UChannel(15, 30, 25, r, t, k)));
    DudevuProcessor dudevu(&part);
    ASSERT_EQ(dudevu.Dudevu(0), 1);
    ModelDb& model = *part.ModelDb();
    ModelDb& flat = *part.FlatDb();
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(model.Count(4)); ++id) {
        FlangeHandle m(&model, id);
        ASSERT_GT(m.Buffer().Ref(), 0);
        FlangeHandle f(&flat, m.Buffer().Ref());
        EXPECT_EQ(f.Buffer().Ref(), id);
        const bool bend = m.Buffer().Type() == 11;
        EXPECT_EQ(f.Buffer().Type(), bend ? 11 : 9);
        EXPECT_DOUBLE_EQ(f.Buffer().Radius(), bend ? r : 0.0);
        EXPECT_DOUBLE_EQ(f.Buffer().NeutralAxis(), bend ? k : 0.0);
        if (bend) {
            const foldtest::Extent strip = foldtest::FlatExtent(flat, m.Buffer().Ref());
            EXPECT_NEAR(strip.Width(), Allowance(kPi / 2, r, t, k), 1e-9) << "bend " << id;
        }
    }
    // Every 3D element has a flat twin pointing back, except the second
    // face, which never reaches the flat model.
    int twins = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(model.Count(1)); ++id) {
        ElementHandle e(&model, id);
        const int layer = e.Buffer().Layer();
        if (layer == 2 || layer == 5 || layer == 7 || layer == 10) {
            EXPECT_EQ(e.Buffer().Ref(), 0) << id;
            continue;
        }
        ASSERT_GT(e.Buffer().Ref(), 0) << id;
        ElementHandle f(&flat, e.Buffer().Ref());
        EXPECT_EQ(f.Buffer().Ref(), id);
        EXPECT_EQ(f.Buffer().Layer(), layer);
        ++twins;
    }
    EXPECT_EQ(static_cast<std::uint32_t>(twins), flat.Count(1));
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(2)); ++id) {
        FigureHandle f(&flat, id);
        EXPECT_NE(f.Buffer().Type(), 15);
        EXPECT_NE(f.Buffer().Type(), 17);
        FigureHandle m(&model, f.Buffer().Ref());
        EXPECT_EQ(m.Buffer().Ref(), id);
    }
    // Bend lines (layer 6, across the strip) become straight lines of the strip.
    EXPECT_TRUE(flat.HasRecords(1));
    EXPECT_NE(flat.Count(1), 0u);
}

TEST_F(DudevuTest, ChildOriginLiesBeyondItsProjection) {
    // R 2, T 1, k 0.5 at +90 degrees: rn 1.5, L 2.356, shift L - R.
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5)));
    DudevuProcessor dudevu(&part);
    ASSERT_EQ(dudevu.Dudevu(0), 1);
    FlangeHandle child(part.FlatDb(), 3);
    Point2d o(0, 0);
    Vector2d x(1, 0);
    child.GetFrame2d(nullptr, nullptr, &o, &x);
    // The child's 3D origin projects to y = 30 + R; flat y runs along -x.
    EXPECT_NEAR(-o.x() - 32.0, 1.5 * kPi / 2 - 2.0, 1e-9);
    EXPECT_NEAR(dudevu.NeutralRadius(), 1.5, 1e-12);
    EXPECT_NEAR(1.5 * kPi / 2 - 2.0, 0.356, 0.001);
}

TEST_F(DudevuTest, OneFlangePartAndTheRootSpace) {
    foldtest::PartSpec s = foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5);
    s.flanges.resize(1);
    ASSERT_TRUE(foldtest::BuildPart(part, s));
    DudevuProcessor dudevu(&part);
    ASSERT_EQ(dudevu.Dudevu(0), 1);
    ASSERT_EQ(part.FlatDb()->Count(4), 1u);
    FlangeHandle f(part.FlatDb(), 1);
    EXPECT_EQ(f.Buffer().Type(), 9);
    EXPECT_EQ(f.Buffer().Angle(), 0.0);
    EXPECT_EQ(f.Buffer().FrameC() + f.Buffer().FrameX(), 0) << "no frame geometry";
    const Point3d o = part.RootSpace().Origin();
    EXPECT_NEAR(o.x(), 0, 1e-12);
    EXPECT_NEAR(part.RootSpace().XAxis().y(), -1.0, 1e-12);
    const foldtest::Extent e = foldtest::FlatExtent(*part.FlatDb());
    EXPECT_NEAR(e.Width(), 30, 1e-9);
}

TEST_F(DudevuTest, FailuresLeaveNoHalfBuiltPattern) {
    DudevuProcessor empty(&part);
    EXPECT_EQ(empty.Dudevu(0), 0) << "no flange table";
    // A bend of angle 0 cannot place its flange.
    foldtest::PartSpec s = foldtest::LBracket(30, 40, 0.0, 2, 1, 0.5);
    ASSERT_TRUE(foldtest::BuildPart(part, s));
    // Tilt the child so that it is not parallel to its parent.
    {
        FlangeHandle child(part.ModelDb(), 3);
        const Point3d o(0, 30, 0);
        const Vector3d z(0, -1, 1), x(1, 0, 0);
        child.SetFrame(&o, &z, &x, nullptr);
    }
    DudevuProcessor dudevu(&part);
    EXPECT_EQ(dudevu.Dudevu(0), 0);
    EXPECT_EQ(part.FlatDb()->HasRecords(1), 0);
    EXPECT_EQ(part.FlatDb()->HasRecords(4), 0);
}

TEST_F(DudevuTest, BendTableFlagsStayWithoutTables) {
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5)));
    DudevuProcessor dudevu(&part);
    ASSERT_EQ(dudevu.Dudevu(0), 1);
    EXPECT_EQ(dudevu.TableState(), 0);
    FlangeHandle bend(part.ModelDb(), 2);
    EXPECT_EQ(bend.Buffer().FlagF(), 0);
}

}  // namespace

namespace {

// The model image of a built part reads back and unfolds the same.
TEST_F(DudevuTest, ImageOfABuiltPartReadsBack) {
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5)));
    PartModel copy(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, 1, copy));
    DudevuProcessor dudevu(&copy);
    ASSERT_EQ(dudevu.Dudevu(0), 1);
    EXPECT_NEAR(foldtest::FlatExtent(*copy.FlatDb()).Width(), 70 + Allowance(kPi / 2, 2, 1, 0.5), 1e-9);
}

}  // namespace

namespace {

// One flange holding one contour figure of the given type, a square run
// clockwise or counter-clockwise.
std::int32_t SquareFlange(ModelDb& db, int figureType, bool clockwise) {
    db.Append(4);
    db.Append(2);
    const std::int32_t fig = db.Cursor()->FigureId();
    db.Cursor()->GetFigureBuffer()->SetFields(nullptr, &figureType, nullptr, nullptr);
    std::vector<Point3d> p = {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(10, 10, 0), Point3d(0, 10, 0)};
    if (clockwise) std::reverse(p.begin(), p.end());
    for (int i = 0; i < 4; ++i) {
        Entity3d e;
        e.SetLine(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>((i + 1) % 4)]);
        db.AddElement3d(e, 1, 1);
    }
    db.Flush(2);
    db.Flush(4);
    return fig;
}

TEST_F(DudevuTest, IncrementalRunMeasuresTurningAndMarksReversal) {
    struct Case {
        int type;
        bool clockwise;
        int reversed;
    };
    for (const Case c : {Case{18, false, 1}, Case{18, true, 0}, Case{14, true, 1}, Case{14, false, 0}}) {
        SCOPED_TRACE(c.type * 10 + c.clockwise);
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        const std::int32_t fig = SquareFlange(*part.ModelDb(), c.type, c.clockwise);
        DudevuProcessor dudevu(&part);
        ASSERT_EQ(dudevu.DudevuFlange(1, 0), 1);
        EXPECT_NEAR(dudevu.Turning(), (c.clockwise ? -1 : 1) * 1.5 * kPi, 1e-9);
        FigureHandle f(part.ModelDb(), fig);
        EXPECT_EQ(f.Buffer().Reversed(), c.reversed);
        ASSERT_GT(f.Buffer().Ref(), 0);
        FigureHandle twin(part.FlatDb(), f.Buffer().Ref());
        EXPECT_EQ(twin.Buffer().Reversed(), c.reversed);
        // A second run over the same flange writes nothing again.
        const std::uint32_t elements = part.FlatDb()->Count(1);
        ASSERT_EQ(dudevu.DudevuFlange(1, 0), 1);
        EXPECT_EQ(part.FlatDb()->Count(1), elements);
    }
    DudevuProcessor none(&part);
    EXPECT_EQ(none.DudevuFlange(0, 0), 0);
}

TEST_F(DudevuTest, FlangeByFlangeMatchesTheFullBuild) {
    const foldtest::PartSpec spec = foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5);
    foldtest::BuiltPart built;
    ASSERT_TRUE(foldtest::BuildPart(part, spec, &built));
    DudevuProcessor dudevu(&part);
    ASSERT_EQ(dudevu.DudevuFlange(built.flange[0], 0), built.flange[0]);
    dudevu.PlaceFlange(built.bend[1], nullptr);
    ASSERT_EQ(dudevu.DudevuFlange(built.flange[1], 0), built.flange[1]);
    const foldtest::Extent e = foldtest::FlatExtent(*part.FlatDb());
    // Only the flanges were written, placed as the full build places them.
    EXPECT_NEAR(e.Width(), 30 + 40 + Allowance(kPi / 2, 2, 1, 0.5), 1e-9);
    // The child's own origin goes to its flat origin.
    const Point2d p = dudevu.FlatPoint(built.origin[1], 9);
    EXPECT_NEAR(-p.x(), 30 + Allowance(kPi / 2, 2, 1, 0.5), 1e-9);
    EXPECT_NEAR(p.y(), 0.0, 1e-9);
    EXPECT_EQ(dudevu.FlatPoint(built.origin[1], 13).x(), 0.0) << "a WIDTH type is no flange";
}

}  // namespace

namespace {

// A circle in a bend zone has no developed shape: its twin is a point where
// the circle starts, developed like any other bend-zone point.
TEST_F(DudevuTest, CircleInABendZoneBecomesAPointAtItsDevelopedStart) {
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(30, 40, kPi / 2, 2, 1, 0.5)));
    ModelDb& m = *part.ModelDb();
    std::int32_t zone = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)) && !zone; ++id) {
        ElementHandle h(&m, id);
        if (h.Buffer().Layer() == 6) zone = static_cast<std::int32_t>(h.Buffer().Parent().Index());
    }
    ASSERT_NE(zone, 0);
    // Start on the bend line at x = 7 (K1 level), about an axis across it.
    Entity3d circle;
    ASSERT_TRUE(circle.SetArcByAxis(Point3d(7, 30, 0), Point3d(7, 29, 0), Vector3d(0, 0, 2 * kPi)));
    m.Read(2, zone);
    const std::int32_t id = m.AddElement3d(circle, 1, 1);
    m.Flush(2);
    ASSERT_GT(id, 0);
    DudevuProcessor dudevu(&part);
    ASSERT_EQ(dudevu.Dudevu(0), 1);
    ElementHandle h(&m, id);
    Entity2d flat;
    ASSERT_GT(part.FlatDb()->ReadElementEntity2d(&flat, h.Buffer().Ref(), 0, nullptr), 0);
    EXPECT_EQ(flat.Type(), 1);
    EXPECT_NEAR(flat.StartPoint()->x(), -30.0, 1e-9);
    EXPECT_NEAR(flat.StartPoint()->y(), 7.0, 1e-9);
}

}  // namespace
