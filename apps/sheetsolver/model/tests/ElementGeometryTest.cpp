// Element geometry: joint points shared within a tenth of the coordinate
// tolerance with their holder counts, elements under reversed figures,
// every element type written and read back in the 3D and the flat model,
// the raw reader's lock modes, derived layers and flat frames.
#include <cmath>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/Space2d.h"

namespace {

using modeltest::ModelTest;

// Tests how a model stores elements and frames as numbered geometry records, and how they come
// back. Mode 8 builds a 3D model and mode 4 a flat one. Most tests open a flange (table 4) and a
// figure (table 2) with Append, add elements to them, then look at the element record, the record
// counts or the re-read entity. Append and Flush move a cursor that later calls depend on, so
// their order matters: an appended element or a frame goes to whatever record is current. The
// fixture's model is built anew for each test, and some tests add a second, local one.
constexpr double kPi = 3.14159265358979323846;

using modeltest::El;

// Turns the state word in a geometry record's trailer into a number of holders. Zero means one
// holder and each further holder lowers it by one, so -1 gives 1 - (-1) = 2. A positive state
// marks a record that is no longer live and counts as 0.
std::int32_t Holders(ModelDb& db, std::uint32_t geometryId) {
    std::int32_t state = 0;
    db.Table(0)->TrailerWords(static_cast<std::int32_t>(geometryId), &state, nullptr);
    return state <= 0 ? 1 - state : 0;
}

Entity3d Line(Point3d a, Point3d b) {
    Entity3d e;
    e.SetLine(a, b);
    return e;
}

// Leaves a figure current inside a new flange. The flange must come first, because the figure is
// put under the flange that is current. Elements added afterwards with a last argument of 1 are
// chained into that figure.
void OpenFigure(ModelDb& db) {
    db.Append(4);
    db.Append(2);
}

class ElementGeometryTest : public ModelTest {
protected:
    // Mode 8 makes this a 3D model. Tests of flat elements or flat frames build their own with
    // mode 4.
    ModelDb db{8, 5, 0.02};
};

TEST_F(ElementGeometryTest, ConsecutiveElementsShareTheirJointPoint) {
    OpenFigure(db);
    const std::int32_t a = db.AddElement3d(Line({0, 0, 0}, {10, 0, 0}), 0, 1);
    const std::int32_t b = db.AddElement3d(Line({10, 0, 0}, {10, 5, 0}), 0, 1);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(El(db, a).End(), El(db, b).Start());
    // Two lines have four end points, but the joint is stored once, which leaves three records.
    EXPECT_EQ(db.Count(0), 3u);
    EXPECT_EQ(Holders(db, El(db, a).End()), 2);
    // Releasing the first element's points leaves the joint live.
    db.Table(0)->Delete(static_cast<std::int32_t>(El(db, a).Start()));
    // The joint had two holders, so this Delete takes one away and the record stays live for b.
    // The start point deleted just before it had a single holder.
    db.Table(0)->Delete(static_cast<std::int32_t>(El(db, a).End()));
    EXPECT_EQ(Holders(db, El(db, b).Start()), 1);
    EXPECT_EQ(db.Cursor()->ElementId(), -b) << "append mode closes the element";
    EXPECT_EQ(El(db, b).Id(), static_cast<std::uint32_t>(b)) << "an entity without id takes the element's";
}

TEST_F(ElementGeometryTest, SharingToleranceIsATenthOfTheCoordinateTolerance) {
    struct Case {
        double gap;
        bool shared;
    };
    // The coordinate tolerance is 0.001 here, so the limit for sharing is 0.0001. A gap of 0.00005
    // lies under it and 0.0002 over it, though both are well inside the full tolerance.
    for (const Case c : {Case{0.00005, true}, Case{0.0002, false}, Case{0.0, true}}) {
        // A fresh model for each gap, so that points of an earlier case cannot be picked up as the
        // shared one.
        ModelDb m(8, 5, 0.02);
        OpenFigure(m);
        const std::int32_t a = m.AddElement3d(Line({0, 0, 0}, {1, 0, 0}), 0, 1);
        const std::int32_t b = m.AddElement3d(Line({1 + c.gap, 0, 0}, {2, 0, 0}), 0, 1);
        EXPECT_EQ(El(m, a).End() == El(m, b).Start(), c.shared) << c.gap;
    }
    // A line that starts where the previous one started shares that point.
    OpenFigure(db);
    const std::int32_t a = db.AddElement3d(Line({0, 0, 0}, {1, 0, 0}), 0, 1);
    const std::int32_t b = db.AddElement3d(Line({0, 0, 0}, {0, 1, 0}), 0, 1);
    EXPECT_EQ(El(db, a).Start(), El(db, b).Start());
}

TEST_F(ElementGeometryTest, ReversedAncestorsSetTheElementsFlag) {
    db.Append(4);
    db.Append(2);
    // The flag goes on the outer figure and must be set before the element is added. The
    // sub-figure below is not marked itself, so the element can get its flag only through its
    // ancestor.
    db.Cursor()->GetFigureBuffer()->SetReversed(1);
    db.Append(2);  // a sub-figure of the reversed figure
    const Entity3d given = Line({1, 2, 3}, {4, 5, 6});
    const std::int32_t e = db.AddElement3d(given, 0, 1);
    EXPECT_EQ(El(db, e).Reversed(), 1);
    // GetEntity3d works on the cursor's current element, so the element has to be read in first.
    ASSERT_EQ(db.Read(1, e), e);
    Entity3d back;
    ASSERT_EQ(db.GetEntity3d(&back, 2), 1);
    EXPECT_TRUE(back.StartPoint()->x() == 1 && back.EndPoint()->z() == 6) << "mode 2 gives it back as given";
    // With the flag applied the ends change places: the line given as (1,2,3) to (4,5,6) now
    // starts at x = 4.
    ASSERT_EQ(db.GetEntity3d(&back, 0), 1);
    EXPECT_EQ(back.StartPoint()->x(), 4) << "mode 0 applies the element's own flag";
    ASSERT_EQ(db.GetEntity3d(&back, 1), 1);
    EXPECT_EQ(back.StartPoint()->x(), 1);
}

// One row per element type. The sweep is in radians and decides which arc type the entity takes,
// so type and sweep must agree; the tests assert this before anything is stored.
struct Shape {
    const char* name;
    int type;
    double sweep;  // 0 for points and lines
};
// A sweep of 1.0 lies below pi and gives type 3, 4.0 lies above it and gives type 4. Exactly pi
// and exactly two pi have types of their own, 5 and 6.
const Shape kShapes[] = {{"point", 1, 0}, {"line", 2, 0},      {"short arc", 3, 1.0},
                         {"long arc", 4, 4.0}, {"half circle", 5, kPi}, {"circle", 6, 2 * kPi}};

TEST_F(ElementGeometryTest, EveryTypeReadsBackAsWrittenIn3d) {
    for (const Shape& s : kShapes) {
        Entity3d e;
        // Start and centre are 2 apart in x, so the arcs all have radius 2 and begin at x = 3,
        // like the point and the line. That is why one check of the start serves all shapes.
        const Point3d start(3, 1, 2), centre(1, 1, 2);
        if (s.type == 1) e.SetPoint(start);
        if (s.type == 2) e.SetLine(start, Point3d(7, 4, -1));
        // The length of the axis vector carries the sweep, its direction the sense of turning.
        if (s.type >= 3) e.SetArcByAxis(start, centre, Vector3d(0, 0, s.sweep));
        ASSERT_EQ(e.Type(), s.type) << s.name;
        e.SetLayer(3);
        // The last argument 0 adds the element free, without a figure, so no ancestor can affect
        // how it reads back.
        const std::int32_t id = db.AddElement3d(e, 0, 0);
        ASSERT_NE(id, 0) << s.name;
        EXPECT_EQ(El(db, id).Type(), s.type) << s.name;
        // Both ways of reading must agree: straight from the table by id, and through the cursor
        // after Read.
        Entity3d raw, viaCursor;
        ASSERT_EQ(db.ReadElementEntity3d(&raw, id, 0, nullptr), 1) << s.name;
        ASSERT_EQ(db.Read(1, id), id);
        ASSERT_EQ(db.GetEntity3d(&viaCursor, 0), 1) << s.name;
        for (const Entity3d* b : {&raw, &viaCursor}) {
            EXPECT_EQ(b->Type(), s.type) << s.name;
            EXPECT_EQ(b->Layer(), 3);
            EXPECT_NEAR(b->StartPoint()->x(), 3, 1e-9) << s.name;
            if (s.type >= 2) {
                EXPECT_NEAR(b->EndPoint()->x(), e.EndPoint()->x(), 1e-9) << s.name;
                EXPECT_NEAR(b->EndPoint()->y(), e.EndPoint()->y(), 1e-9) << s.name;
            }
            if (s.type >= 3) {
                EXPECT_NEAR(b->Center()->x(), 1, 1e-9) << s.name;
                EXPECT_NEAR(b->Parameter(nullptr), s.sweep, 1e-9) << s.name;
            }
        }
    }
}

TEST_F(ElementGeometryTest, EveryTypeReadsBackAsWrittenInTheFlatModel) {
    ModelDb flat(4, 5, 0.02);
    for (const Shape& s : kShapes) {
        // The sense matters for arcs alone; points and lines are simply stored twice.
        for (const double sense : {1.0, -1.0}) {
            Entity2d e;
            const Point2d start(3, 1), centre(1, 1);
            if (s.type == 1) e.SetPoint(start);
            if (s.type == 2) e.SetLine(start, Point2d(7, 4));
            if (s.type >= 3) e.SetArcByAngle(start, centre, sense * s.sweep);
            ASSERT_EQ(e.Type(), s.type) << s.name;
            const std::int32_t id = flat.AddElement2d(e, 0, 0);
            ASSERT_NE(id, 0);
            // The stored record is kept next to the re-read entity, because the half circle and
            // circle checks below look at how the data is laid out as well as at the result.
            const ElementRecord r = El(flat, id);
            ASSERT_EQ(flat.Read(1, id), id);
            Entity2d back;
            ASSERT_EQ(flat.GetEntity2d(&back, 0), 1) << s.name;
            EXPECT_EQ(back.Type(), s.type) << s.name;
            EXPECT_NEAR(back.StartPoint()->x(), 3, 1e-9) << s.name;
            if (s.type >= 2) {
                EXPECT_NEAR(back.EndPoint()->y(), e.EndPoint()->y(), 1e-9) << s.name;
            }
            if (s.type >= 3) {
                EXPECT_NEAR(back.Parameter(nullptr), sense * s.sweep, 1e-9) << s.name << sense;
            }
            if (s.type == 5) {
                // A half circle keeps (length, signed sweep) in its centre record.
                GeometryRecord c;
                ASSERT_GT(flat.ReadGeometry(&c, r.Centre()), 0);
                // With radius 2 the length is 2 * pi, about 6.28, whatever the sense. The sign is
                // held by y alone, which is pi or -pi.
                EXPECT_NEAR(c.x, e.Length(), 1e-12);
                EXPECT_NEAR(c.y, sense * kPi, 1e-9);
            }
            if (s.type == 6) {
                EXPECT_EQ(r.Reversed(), sense < 0 ? 1 : 0) << "a clockwise circle is stored reversed";
                // A full circle ends where it starts, so no end point is stored and the id stays
                // 0.
                EXPECT_EQ(r.End(), 0u);
                Entity2d raw;
                ASSERT_EQ(flat.ReadElementEntity2d(&raw, id, 0, nullptr), 1);
                // The raw reader does not apply the reversed flag, so a clockwise circle gives +2
                // pi here, while GetEntity2d in mode 0 gave -2 pi above.
                EXPECT_NEAR(raw.Parameter(nullptr), 2 * kPi, 1e-9) << "stored orientation";
            }
        }
    }
    // Entities of the other model's kind are refused.
    EXPECT_EQ(flat.AddElement3d(Line({0, 0, 0}, {1, 0, 0}), 0, 0), 0);
}

// Follows the lock on the element table through the third argument: 0 leaves nothing locked, 1
// keeps the block locked and hands out a pointer to the record, 3 reads the entity but sets the
// pointer to null. LockedBlock() is -1 when no block is held.
TEST_F(ElementGeometryTest, RawReaderLockModes) {
    const std::int32_t a = db.AddElement3d(Line({0, 0, 0}, {1, 0, 0}), 0, 0);
    const std::int32_t b = db.AddElement3d(Line({0, 1, 0}, {1, 1, 0}), 0, 0);
    db.Table(1)->Delete(b);
    Entity3d e;
    std::uint8_t* record = reinterpret_cast<std::uint8_t*>(1);
    EXPECT_EQ(db.ReadElementEntity3d(&e, b, 0, &record), 0) << "deleted";
    EXPECT_EQ(db.Table(1)->LockedBlock(), -1);
    ASSERT_EQ(db.ReadElementEntity3d(&e, a, 1, &record), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(db.Table(1)->LockedBlock(), 0) << "kept locked for the caller";
    ElementRecord r;
    // The record is loaded while its block is still locked; the next reader call gives the lock
    // up.
    r.Load(record);
    EXPECT_EQ(r.Id(), static_cast<std::uint32_t>(a));
    // Id 0 names no element, so the call returns 0, yet it still drops the lock kept by the mode 1
    // read.
    EXPECT_EQ(db.ReadElementEntity3d(nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(db.Table(1)->LockedBlock(), -1) << "released";
    ASSERT_EQ(db.ReadElementEntity3d(&e, a, 3, &record), 1);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(db.UpdateElement3d(b, Line({5, 5, 5}, {6, 6, 6})), 0) << "an unreadable element is not updated";
    // Id 99 lies beyond the two elements that were added.
    EXPECT_EQ(db.UpdateElement3d(99, Line({5, 5, 5}, {6, 6, 6})), 0);
}

TEST_F(ElementGeometryTest, DerivedLayerFollowsTheFigureTypes) {
    // SUBBND > BOR_IN > element of layer 0 gives 7.
    db.Append(4);
    db.Append(2);
    // The outer figure gets type 12 and the inner one 15. Both must be set before the element is
    // added, since its layer is worked out from them.
    db.Cursor()->GetFigureBuffer()->Set(0, 12, 0, 1);
    db.Append(2);
    db.Cursor()->GetFigureBuffer()->Set(0, 15, 0, 1);
    Entity3d e = Line({0, 0, 0}, {1, 0, 0});
    const std::int32_t zero = db.AddElement3d(e, 0, 1);
    EXPECT_EQ(El(db, zero).Layer(), 7);
    // A layer other than 0 is the element's own and wins over the derived 7.
    e.SetLayer(12);
    const std::int32_t own = db.AddElement3d(e, 0, 1);
    EXPECT_EQ(El(db, own).Layer(), 12);
}

TEST_F(ElementGeometryTest, FlatFramesWriteOnlyWhatDiffersFromTheDefaults) {
    ModelDb flat(4, 5, 0.02);
    EXPECT_EQ(flat.SetFrame2d(nullptr, nullptr, nullptr), 0);
    const Point2d o0(0, 0);
    const Vector2d x0(1, 0), s0(0, 1);
    EXPECT_EQ(flat.SetFrame2d(&o0, &x0, &s0), 0) << "no figure or flange current";
    flat.Append(4);
    flat.Append(2);
    ASSERT_EQ(flat.SetFrame2d(&o0, &x0, &s0), 1);
    // Success does not mean that something was stored: all parts match the defaults, so no
    // geometry record is made. The s vector given as (0, 1) counts as default too and reads back
    // as (1, 1).
    EXPECT_EQ(flat.Count(0), 0u);
    EXPECT_EQ(flat.Cursor()->GetFigureBuffer()->FrameC(), 0);
    Point2d o;
    Vector2d x, s;
    Space2d frame;
    ASSERT_EQ(flat.GetFrame2d(&frame, &s, &o, &x), 1);
    EXPECT_TRUE(o.x() == 0 && o.y() == 0 && x.x() == 1 && x.y() == 0 && s.x() == 1 && s.y() == 1);
    const Point2d o1(5, 6);
    const Vector2d s1(2, 3);
    ASSERT_EQ(flat.SetFrame2d(&o1, &x0, &s1), 1);
    // The origin and s differ from their defaults and take a record each. The x axis is still (1,
    // 0) and takes none.
    EXPECT_EQ(flat.Count(0), 2u);
    FigureBuffer* g = flat.Cursor()->GetFigureBuffer();
    // The frame id is that of its first record; the flags tell which parts follow it.
    EXPECT_EQ(g->FrameId(), 1u);
    EXPECT_TRUE(g->FrameC() && !g->FrameX() && g->FrameS() && !g->FrameZ());
    ASSERT_EQ(flat.GetFrame2d(nullptr, &s, &o, nullptr), 1);
    EXPECT_TRUE(o.x() == 5 && o.y() == 6 && s.x() == 2 && s.y() == 3);
}

TEST_F(ElementGeometryTest, FramesStoreOnlyPartsOffTheirDefaults) {
    db.Append(4);
    db.Append(2);
    const Point3d o0(0, 0, 0);
    const Vector3d z0(0, 0, 1), x1(0, 1, 0);
    ASSERT_EQ(db.SetFrame(&o0, &z0, &x1, nullptr), 1);
    const FigureBuffer* g = db.Cursor()->GetFigureBuffer();
    // Of the three parts given, the x axis alone is off its default.
    EXPECT_EQ(db.Count(0), 1u);
    EXPECT_EQ(g->FrameId(), 1u);
    EXPECT_TRUE(!g->FrameC() && !g->FrameZ() && g->FrameX() && !g->FrameS());
    Point3d o;
    Vector3d z, x, s;
    ASSERT_EQ(db.GetFrame(nullptr, &s, &o, &z, &x), 1);
    EXPECT_TRUE(o.x() == 0 && z.z() == 1 && x.y() == 1 && x.x() == 0 && s.x() == 1 && s.z() == 1);
    // Asked only for the x axis of a frame with origin, z and x: the third record.
    const Point3d o1(1, 2, 3);
    const Vector3d z1(1, 0, 0), x2(0, 0, 1);
    ASSERT_EQ(db.SetFrame(&o1, &z1, &x2, nullptr), 1);
    // The new frame starts at record 2, with origin, z and x in records 2, 3 and 4. The x axis is
    // found by counting the parts flagged before it.
    EXPECT_EQ(g->FrameId(), 2u);
    db.WriteGeometry(nullptr, 2);  // the origin record gone: it must not be read
    ASSERT_EQ(db.GetFrame(nullptr, nullptr, nullptr, nullptr, &x), 1);
    EXPECT_EQ(x.z(), 1);
    EXPECT_EQ(db.SetFrame(nullptr, nullptr, nullptr, nullptr), 0);
    // After these flushes neither a figure nor a flange is current, so even a valid origin has
    // nowhere to go and is refused.
    db.Flush(2);
    db.Flush(2);
    db.Flush(4);
    db.Flush(4);
    EXPECT_EQ(db.SetFrame(&o1, nullptr, nullptr, nullptr), 0) << "no current record";
}

// An origin nearer to zero than the coordinate tolerance is a place all the
// same: a flange a few ten-thousandths of an inch from the flat's origin
// comes back where it was put, in the flat frames and the 3D ones.
TEST_F(ElementGeometryTest, FrameOriginsNearerToZeroThanTheToleranceAreKept) {
    const double tol = CurrentToleranceSet().Coord();
    // Each component is smaller than the tolerance, so a comparison within tolerance would take
    // these origins for zero. The last row is exactly zero in x and y, so its flat origin is the
    // default while its 3D origin is not.
    const double near[][3] = {{-0.57 * tol, 0, 0}, {0, 0.5 * tol, 0}, {1e-12, -1e-12, 0.3 * tol}, {0, 0, -0.9 * tol}};
    ModelDb flat(4, 5, 0.02);
    // No figure is opened, so the frames in this test belong to the flange.
    flat.Append(4);
    db.Append(4);
    for (const auto& p : near) {
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2]);
        const Point2d o2(p[0], p[1]);
        const Vector2d x2(0, -1);
        ASSERT_EQ(flat.SetFrame2d(&o2, &x2, nullptr), 1);
        // Starting from 7 shows up an output that was never written, which matters most where zero
        // is expected.
        Point2d g2(7, 7);
        Vector2d gx(7, 7);
        ASSERT_EQ(flat.GetFrame2d(nullptr, nullptr, &g2, &gx), 1);
        // Compared exactly, since any rounding to the tolerance would be larger than the values
        // under test.
        EXPECT_TRUE(g2.x() == p[0] && g2.y() == p[1]) << g2.x() << " " << g2.y();
        EXPECT_TRUE(gx.x() == 0 && gx.y() == -1);
        const Point3d o3(p[0], p[1], p[2]);
        const Vector3d z3(0, 1, 0), x3(1, 0, 0);
        ASSERT_EQ(db.SetFrame(&o3, &z3, &x3, nullptr), 1);
        Point3d g3(7, 7, 7);
        Vector3d gz;
        ASSERT_EQ(db.GetFrame(nullptr, nullptr, &g3, &gz, nullptr), 1);
        EXPECT_TRUE(g3.x() == p[0] && g3.y() == p[1] && g3.z() == p[2]) << g3.x() << " " << g3.y() << " " << g3.z();
        EXPECT_TRUE(gz.x() == 0 && gz.y() == 1 && gz.z() == 0);
    }
    // Exactly at zero the origin is still left out.
    const Point2d zero2(0, 0);
    ASSERT_EQ(flat.SetFrame2d(&zero2, nullptr, nullptr), 1);
    EXPECT_EQ(flat.Cursor()->GetFlangeBuffer()->FrameC(), 0);
}

}  // namespace
