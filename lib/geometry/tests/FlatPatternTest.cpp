// Flat patterns on the two global stores: loops of lines and arcs, a plate
// with holes as a MultiLoop2d, instances, clones and the release of
// everything.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/Line2d.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "lib/geometry/PatRingStore.h"
#include "lib/geometry/PatternInstance2d.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;

using FlatPatternTest = k2test::StoresTest;

// Distances rather than coordinates are compared, so one tolerance covers both x and y at once.
double Gap(const Point2d& a, const Point2d& b) { return Distance2d(a, b); }

// Points along a segment, start to end.
std::vector<Point2d> Samples(const Seg2d& s, int n = 16) {
    // With n steps this gives n + 1 points, both ends included: the default 16 yields 17 points,
    // and k = 8 falls exactly on the middle. BoxOf relies on that middle point for half-turn arcs.
    std::vector<Point2d> out;
    for (int k = 0; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        if (s.Type() == Seg2d::LineType) {
            // Plain interpolation: t = 0.5 on (0, 0) to (10, 0) gives (5, 0).
            out.push_back(s.StartPoint() + Vector2d(s.EndPoint() - s.StartPoint()) * t);
        } else {
            // Whatever is not a line is taken to be an Arc2d, so a further segment type would need
            // its own branch before this cast.
            const Arc2d& a = static_cast<const Arc2d&>(s);
            // MoveAng is signed, so a clockwise arc is also sampled from its start to its end.
            // Starting at kPi with a sweep of -kPi, the middle sample lies at kPi / 2.
            const double ang = a.StartAng() + t * a.MoveAng();
            out.push_back(a.Loc() + Vector2d(std::cos(ang), std::sin(ang)) * a.Radius());
        }
    }
    return out;
}

// Every segment of a loop, sampled, in ring order from the head.
std::vector<std::vector<Point2d>> Trace(const Loop2d& loop) {
    std::vector<std::vector<Point2d>> out;
    StoreHandle h = loop.Head();
    // The count ends the walk, not a null handle, because the records form a ring.
    for (int i = 0; i < loop.Count(); ++i, h = loop.Next(h)) {
        std::unique_ptr<Seg2d> s = loop.SegmentAt(h);
        // A missing segment is reported but does not stop the walk. It is left out of the result,
        // which can then be shorter than Count().
        EXPECT_TRUE(s);
        if (s) out.push_back(Samples(*s));
    }
    return out;
}

// Starts as an inverted box so that the first point sets all four sides; with no points it stays
// inverted. The box is built from samples, so it equals the true one only where the extreme points
// are sampled. That holds for the shapes here: quarter arcs end on their extremes and half arcs
// reach theirs at k = 8.
Rect2d BoxOf(const std::vector<std::vector<Point2d>>& segs) {
    Rect2d r(1e300, 1e300, -1e300, -1e300);
    for (const auto& s : segs)
        for (const Point2d& p : s) ExtendRect2d(r, Rect2d(p.x(), p.y(), p.x(), p.y()));
    return r;
}

// Each side has an expectation of its own, so one run reports every side that differs.
void ExpectBox(const Rect2d& a, const Rect2d& b, double eps) {
    EXPECT_NEAR(a.X1(), b.X1(), eps);
    EXPECT_NEAR(a.Y1(), b.Y1(), eps);
    EXPECT_NEAR(a.X2(), b.X2(), eps);
    EXPECT_NEAR(a.Y2(), b.Y2(), eps);
}

// Runs counter-clockwise from the left end of the bottom edge, each piece starting where the last
// one ended. The corner arcs start at -90, 0, 90 and 180 degrees and sweep 90 each. For (0, 0,
// 100, 50) with r = 5 the bottom edge runs from (5, 0) to (95, 0) and the first arc ends at (100,
// 5). Keep r below half the shorter side, or the straight edges shrink to nothing or turn back.
Loop2d RoundedRectangle(double x0, double y0, double x1, double y1, double r) {
    Loop2d loop;
    loop.Append(Line2d(Point2d(x0 + r, y0), Point2d(x1 - r, y0)));
    loop.Append(Arc2d(Point2d(x1 - r, y0 + r), r, -kPi / 2, kPi / 2));
    loop.Append(Line2d(Point2d(x1, y0 + r), Point2d(x1, y1 - r)));
    loop.Append(Arc2d(Point2d(x1 - r, y1 - r), r, 0, kPi / 2));
    loop.Append(Line2d(Point2d(x1 - r, y1), Point2d(x0 + r, y1)));
    loop.Append(Arc2d(Point2d(x0 + r, y1 - r), r, kPi / 2, kPi / 2));
    loop.Append(Line2d(Point2d(x0, y1 - r), Point2d(x0, y0 + r)));
    loop.Append(Arc2d(Point2d(x0 + r, y0 + r), r, kPi, kPi / 2));
    return loop;
}

// Two half turns rather than one full one: a full turn would start and end at the same point,
// leaving no chord from which a bulge could describe the arc. The first arc runs from (c.x + r,
// c.y) to (c.x - r, c.y), the second one back.
Loop2d Circle(const Point2d& c, double r) {
    Loop2d loop;
    loop.Append(Arc2d(c, r, 0, kPi));
    loop.Append(Arc2d(c, r, kPi, kPi));
    return loop;
}

// Counter-clockwise, with half as half the length of the straight part and r as the radius of the
// ends. Overall it measures 2 * (half + r) by 2 * r, so half = 10 and r = 4 give 28 by 8.
Loop2d Slot(const Point2d& c, double half, double r) {
    Loop2d loop;
    loop.Append(Line2d(c + Vector2d(-half, -r), c + Vector2d(half, -r)));
    loop.Append(Arc2d(c + Vector2d(half, 0), r, -kPi / 2, kPi));
    loop.Append(Line2d(c + Vector2d(half, r), c + Vector2d(-half, r)));
    loop.Append(Arc2d(c + Vector2d(-half, 0), r, kPi / 2, kPi));
    return loop;
}

TEST_F(FlatPatternTest, SquareOrientationAndReverse) {
    Loop2d sq;
    const Point2d p[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The modulo closes the ring: the last edge runs from (0, 10) back to p[0].
    for (int i = 0; i < 4; ++i) sq.Append(Line2d(p[i], p[(i + 1) % 4]));
    EXPECT_EQ(sq.IsClockwise(), 0);
    EXPECT_EQ(sq.Kind(), 0);
    std::vector<StoreHandle> records;
    // Handles are gathered before Reverse, so the later comparison goes by record and does not
    // depend on the order in which Next visits them afterwards.
    for (StoreHandle h = sq.Head(); records.size() < 4; h = sq.Next(h)) records.push_back(h);
    std::vector<std::unique_ptr<Seg2d>> before;
    for (StoreHandle h : records) before.push_back(sq.SegmentAt(h));
    sq.Reverse();
    EXPECT_EQ(sq.IsClockwise(), 1);
    // The direction tells which end of its segment a record's point is. At 0 it is the end, so a
    // point that was the start of an edge now serves as the end of the same edge run backwards.
    EXPECT_EQ(sq.Direction(), 0);
    for (std::size_t i = 0; i < 4; ++i) {
        std::unique_ptr<Seg2d> after = sq.SegmentAt(records[i]);
        EXPECT_LT(Gap(after->StartPoint(), before[i]->EndPoint()), 1e-12) << "each record keeps its segment, run back";
        EXPECT_LT(Gap(after->EndPoint(), before[i]->StartPoint()), 1e-12);
    }
    sq.Release();
    EXPECT_EQ(GlobalLoopSegStore->Used(), 0u);
}

TEST_F(FlatPatternTest, BulgeAndSegmentAt) {
    Loop2d loop;
    const StoreHandle a = loop.Append(Arc2d(Point2d(1, 0), 1, kPi, kPi));  // (0,0) to (2,0) through (1,-1)
    // The bulge is the tangent of a quarter of the sweep, positive for counter-clockwise: tan(kPi
    // / 4) = 1 for this half turn.
    EXPECT_NEAR(GlobalLoopSegStore->Get(a).Bulge(), 1.0, 1e-12);
    // A record holds one point and a bulge, so the far end of the arc comes from the next record.
    // The closing line therefore has to be in the ring before the arc is read back.
    loop.Append(Line2d(Point2d(2, 0), Point2d(0, 0)));
    std::unique_ptr<Seg2d> s = loop.SegmentAt(a);
    ASSERT_EQ(s->Type(), Seg2d::ArcType);
    const Arc2d& arc = static_cast<const Arc2d&>(*s);
    EXPECT_LT(Gap(arc.Loc(), Point2d(1, 0)), 1e-12);
    EXPECT_NEAR(arc.Radius(), 1, 1e-12);
    EXPECT_NEAR(arc.StartAng(), kPi, 1e-12);
    EXPECT_NEAR(arc.MoveAng(), kPi, 1e-12);
    loop.SetBulge(a, -1);
    // Assigning s destroys the segment that arc refers to, so from here on the result is read
    // through s and no longer through arc.
    s = loop.SegmentAt(a);
    EXPECT_NEAR(static_cast<const Arc2d&>(*s).MoveAng(), -kPi, 1e-12);
    // With the sign changed the chord from (0, 0) to (2, 0) stays and the arc passes over it,
    // through (1, 1) instead of (1, -1).
    EXPECT_LT(Gap(s->MidPoint(), Point2d(1, 1)), 1e-12);
    loop.Release();
}

// Two points enclose no area as a polygon, so the orientation of the circle can come only from its
// arcs. The line run there and back has no area at all, and such a loop has to read as not
// clockwise.
TEST_F(FlatPatternTest, TwoSegmentLoops) {
    Loop2d circle = Circle(Point2d(3, 3), 2);
    EXPECT_EQ(circle.IsClockwise(), 0);
    circle.Reverse();
    EXPECT_EQ(circle.IsClockwise(), 1);
    Loop2d there;
    there.Append(Line2d(Point2d(0, 0), Point2d(5, 0)));
    there.Append(Line2d(Point2d(5, 0), Point2d(0, 0)));
    EXPECT_EQ(there.IsClockwise(), 0);
    circle.Release();
    there.Release();
    EXPECT_EQ(GlobalLoopSegStore->Used(), 0u);
}

TEST_F(FlatPatternTest, EditingRecords) {
    Loop2d loop;
    const StoreHandle a = loop.Append(Line2d(Point2d(0, 0), Point2d(4, 0)));
    const StoreHandle b = loop.Append(Line2d(Point2d(4, 0), Point2d(4, 4)));
    loop.Append(Line2d(Point2d(4, 4), Point2d(0, 0)));
    // Insert after a: the following record's point moves to the new end.
    const StoreHandle k = loop.InsertAfter(a, Line2d(Point2d(4, 0), Point2d(6, 2)));
    EXPECT_EQ(loop.Count(), 4);
    EXPECT_LT(Gap(GlobalLoopSegStore->Get(b).Point(), Point2d(6, 2)), 1e-12);
    // Remove k: b's point moves back onto k's.
    EXPECT_EQ(loop.Remove(k), 1);
    EXPECT_EQ(loop.Count(), 3);
    EXPECT_LT(Gap(GlobalLoopSegStore->Get(b).Point(), Point2d(4, 0)), 1e-12);
    // The end of b is the start of the record after it, so setting b also has to move that
    // neighbour's point from (4, 4) to (5, 5) for the end to read back.
    EXPECT_EQ(loop.SetSegment(b, Line2d(Point2d(4, 0), Point2d(5, 5))), 1);
    EXPECT_LT(Gap(loop.SegmentAt(b)->EndPoint(), Point2d(5, 5)), 1e-12);
    EXPECT_EQ(loop.Remove(loop.Head()), 1);
    EXPECT_EQ(loop.Head(), b) << "removing the head makes the next record the head";
    loop.Release();

    Loop2d back(NoHandle, 0, 0, 0);  // direction 0: each record keeps its segment's end
    const StoreHandle e = back.Append(Line2d(Point2d(0, 0), Point2d(7, 1)));
    back.Append(Line2d(Point2d(7, 1), Point2d(0, 0)));
    EXPECT_LT(Gap(GlobalLoopSegStore->Get(e).Point(), Point2d(7, 1)), 1e-12);
    // Since ends are stored here, the start of e is the point of the record before it. In this
    // ring of two that is the closing line, which ends at (0, 0).
    EXPECT_LT(Gap(back.SegmentAt(e)->StartPoint(), Point2d(0, 0)), 1e-12);
    back.Release();
    EXPECT_EQ(GlobalLoopSegStore->Used(), 0u);
}

TEST_F(FlatPatternTest, PlateWithHoles) {
    Loop2d outer = RoundedRectangle(0, 0, 100, 50, 5);
    Loop2d hole = Circle(Point2d(20, 25), 5);
    Loop2d slot = Slot(Point2d(60, 25), 10, 4);
    EXPECT_EQ(outer.IsClockwise(), 0);
    // The outline runs counter-clockwise and the holes clockwise, which keeps the material on the
    // left of each edge.
    hole.Reverse();
    slot.Reverse();
    EXPECT_EQ(hole.IsClockwise(), 1);
    EXPECT_EQ(slot.IsClockwise(), 1);
    // Traced before the plate is placed: Place changes the stored points, and the checks below
    // need the original coordinates.
    const auto outerTrace = Trace(outer), slotTrace = Trace(slot);

    MultiLoop2d plate;
    const StoreHandle first = plate.Add(outer);
    plate.Add(hole);
    plate.Add(slot);
    EXPECT_EQ(plate.Count(), 3);
    EXPECT_EQ(plate.Type(), 2);
    ExpectBox(plate.Box(), Rect2d(0, 0, 100, 50), 1e-9);
    ExpectBox(plate.Box(), BoxOf(outerTrace), 1e-9);
    // The half arcs add r beyond the straight part: 60 - 10 - 4 = 46 to 74 in x, and 25 - 4 = 21
    // to 29 in y.
    ExpectBox(slot.Box(), BoxOf(slotTrace), 1e-9);

    // Members read back with their orientation.
    StoreHandle l = first;
    // Members come back in the order they were added: the outline, then the two reversed holes.
    const int expectClockwise[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i, l = plate.Next(l)) {
        std::unique_ptr<Pattern2d> m = plate.At(l);
        ASSERT_TRUE(m);
        EXPECT_EQ(static_cast<Contour2d&>(*m).IsClockwise(), expectClockwise[i]);
    }

    // Place: every point through the frame, boxes included.
    const Frame2d frame(Point2d(5, 0), Vector2d(0, 1));
    // This frame maps (x, y) to (y - 5, -x): the turn comes first, then the origin is subtracted.
    // The box (0, 0, 100, 50) therefore becomes (-5, -100, 45, 0).
    plate.Place(frame);
    auto placed = outerTrace;
    for (auto& s : placed)
        for (Point2d& p : s) p = frame.ToLocal(p);
    ExpectBox(plate.Box(), BoxOf(placed), 1e-9);

    // A clone owns storage of its own: moving it leaves the plate alone.
    const std::uint32_t segsBefore = GlobalLoopSegStore->Used(), patsBefore = GlobalPatRingStore->Used();
    std::unique_ptr<Pattern2d> copy = plate.ClonePattern2d();
    ASSERT_TRUE(copy);
    // The plate holds 8 + 2 + 4 = 14 segments, so 28 are in use while the clone exists. An
    // unchanged count would mean that the two share records.
    EXPECT_EQ(GlobalLoopSegStore->Used(), 2 * segsBefore);
    const Rect2d plateBox = plate.Box();
    copy->Transform(Translation2d(Vector2d(1000, 0)));
    ExpectBox(plate.Box(), plateBox, 1e-12);
    EXPECT_NEAR(copy->Box().X1(), plateBox.X1() + 1000, 1e-9);
    copy->Release();
    EXPECT_EQ(GlobalLoopSegStore->Used(), segsBefore);
    EXPECT_EQ(GlobalPatRingStore->Used(), patsBefore);

    // Mirroring keeps every segment's shape: the arcs turn the other way.
    const Matrix3d mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1);
    std::vector<std::vector<Point2d>> before;
    l = plate.Head();
    for (int i = 0; i < plate.Count(); ++i, l = plate.Next(l)) {
        // The object returned by At is a temporary that lives to the end of this statement, long
        // enough for Trace. The cast relies on the plate holding nothing but Loop2d members.
        auto t = Trace(static_cast<Loop2d&>(*plate.At(l)));
        // The members are flattened into one list, so a segment is later matched by its index: 0
        // to 7 for the outline, 8 and 9 for the circle, 10 to 13 for the slot.
        before.insert(before.end(), t.begin(), t.end());
    }
    // The matrix negates x. Transform has to keep the order of the members, their head records and
    // the start of each segment, because the comparison below pairs segment with segment and
    // sample with sample.
    plate.Transform(mirror);
    std::vector<std::vector<Point2d>> after;
    l = plate.Head();
    for (int i = 0; i < plate.Count(); ++i, l = plate.Next(l)) {
        auto t = Trace(static_cast<Loop2d&>(*plate.At(l)));
        after.insert(after.end(), t.begin(), t.end());
    }
    // Fatal on a mismatch, because the loops below index after by the size of before.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t s = 0; s < before.size(); ++s)
        for (std::size_t k = 0; k < before[s].size(); ++k)
            ASSERT_LT(Gap(after[s][k], mirror.TransformPoint2d(before[s][k])), 1e-9) << "segment " << s;
    l = plate.Head();
    EXPECT_EQ(static_cast<Loop2d&>(*plate.At(l)).IsClockwise(), 1) << "the mirrored outline runs the other way";

    // Removing the head member makes the next member the head.
    const StoreHandle second = plate.Next(plate.Head());
    EXPECT_EQ(plate.Remove(plate.Head()), 1);
    EXPECT_EQ(plate.Head(), second);
    EXPECT_EQ(plate.Count(), 2);

    plate.Release();
    EXPECT_EQ(plate.Count(), 0);
    // One member was removed before the release, so zero here also requires Remove to have given
    // back that member's segments.
    EXPECT_EQ(GlobalLoopSegStore->Used(), 0u);
    EXPECT_EQ(GlobalPatRingStore->Used(), 0u);
}

TEST_F(FlatPatternTest, InstancesAndNestedRings) {
    Loop2d sq;
    const Point2d p[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) sq.Append(Line2d(p[i], p[(i + 1) % 4]));
    PatternInstance2d inst(sq, Frame2d(Point2d(5, 0), Vector2d(1, 0)));
    // The frame has no turn, only the shift: x runs from 0 - 5 = -5 to 10 - 5 = 5.
    ExpectBox(inst.Box(), Rect2d(-5, 0, 5, 10), 1e-12);
    ExpectBox(sq.Box(), Rect2d(0, 0, 10, 10), 1e-12);  // measuring never moves the stored pattern
    EXPECT_EQ(GlobalLoopSegStore->Used(), 4u) << "the measuring clone is given back";

    MultiLoop2d inner;
    inner.Add(inst);  // the ring takes the instance record over
    MultiLoop2d outer;
    outer.Add(inner);
    // The Loop2d is a temporary, yet its segments stay in the global store after it is gone, so
    // the ring can keep using them.
    outer.Add(Circle(Point2d(50, 50), 1));
    // The union of the instance, (-5, 0, 5, 10), and the circle, (49, 49, 51, 51).
    ExpectBox(outer.Box(), Rect2d(-5, 0, 51, 51), 1e-9);
    // Placing the ring places the instance inside it too, by the instance's
    // own composition of frames (Frame2d::ToLocalFrame): its frame origin
    // goes from (5, 0) to (-5, 0), while the loop's points go through ToLocal.
    outer.Place(Frame2d(Point2d(10, 0), Vector2d(1, 0)));
    // With its origin at (-5, 0) the instance covers x from 5 to 15. The circle's centre moves
    // from (50, 50) to (40, 50), so its right side lies at 41.
    ExpectBox(outer.Box(), Rect2d(5, 0, 41, 51), 1e-9);
    {
        std::unique_ptr<Pattern2d> member = outer.At(outer.Head());
        std::unique_ptr<Pattern2d> nested = static_cast<MultiLoop2d&>(*member).At(
            static_cast<MultiLoop2d&>(*member).Head());
        EXPECT_LT(Gap(static_cast<PatternInstance2d&>(*nested).Frame().Origin(), Point2d(-5, 0)), 1e-12);
    }

    std::unique_ptr<Pattern2d> clone = outer.ClonePattern2d();
    ExpectBox(clone->Box(), outer.Box(), 1e-12);
    // The clone has storage of its own and needs its own Release; the one on outer does not cover
    // it.
    clone->Release();
    outer.Release();
    // The instance's own reference, from its constructor, is still out.
    inst.Release();
    EXPECT_EQ(GlobalLoopSegStore->Used(), 0u);
    EXPECT_EQ(GlobalPatRingStore->Used(), 0u);
}

TEST_F(FlatPatternTest, InsertReplaceAndRecords) {
    MultiLoop2d ring;
    const StoreHandle a = ring.Add(Circle(Point2d(0, 0), 1));
    ring.InsertAfter(a, Circle(Point2d(10, 0), 1));
    EXPECT_EQ(ring.Count(), 2);
    ExpectBox(ring.Box(), Rect2d(-1, -1, 11, 1), 1e-9);
    Loop2d big = Circle(Point2d(0, 0), 3);
    EXPECT_EQ(ring.Replace(a, big), 1);
    // The radius 3 circle sets three of the sides, while x = 11 still comes from the second
    // circle, which Replace must leave alone.
    ExpectBox(ring.Box(), Rect2d(-3, -3, 11, 3), 1e-9);
    PatRecord r(big);
    EXPECT_EQ(r.Kind(), 0);
    EXPECT_EQ(r.UseCount(), 0);
    // ToPattern can return null, so its result needs a test before use.
    EXPECT_EQ(PatRecord(1, 2, 3).ToPattern(), nullptr);
    ring.Release();
    // Replace does not give back what it displaced: the first circle's
    // segments are still stored.
    EXPECT_EQ(GlobalLoopSegStore->Used(), 2u);
}

}  // namespace
