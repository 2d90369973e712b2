// Model walks: the exact step sequences of a contour with a reversed
// sub-figure in each mode, steering by the visitor's answers, a range that
// wraps around a closed contour, the flange tree in both orders, and
// broken chains ending a walk with a failure.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity3d.h"

namespace {

using modeltest::ModelTest;
using Lines = std::vector<std::string>;

// Gives x and y and drops z, which is 0 for the lines built here; %g keeps whole numbers short, so
// (1, 0, 0) becomes "1,0".
std::string P(const Point3d* p) {
    char b[64];
    std::snprintf(b, sizeof b, "%g,%g", p->x(), p->y());
    return b;
}

// Visitor that writes every callback it receives as one short text line, so that a whole walk can
// be compared with a list. Its answers can be set to steer the walk: 2 goes on, 1 leaves or skips
// the figure, 0 stops.
class Recorder : public ModelVisitor {
public:
    // The code selects the callbacks by bits, as the expected lists show: 2 for elements, 1 for
    // their coordinates as well, 4 for BeginFigure, 8 for EndFigure, and 0x30 for the two flange
    // calls. So 15 records everything about figures, and 10 gives elements without coordinates
    // plus the figure ends.
    explicit Recorder(std::int32_t code) { Reset(code); }
    int VisitElement(ModelDb*, std::int32_t id, ElementRecord*, void* entity, int role) override {
        std::string s = "e" + std::to_string(id) + " r" + std::to_string(role);
        // The entity is null when the code does not ask for it; the line then holds just id and
        // role. The cast relies on the model being 3D.
        if (entity) {
            const auto* e = static_cast<const Entity3d*>(entity);
            s += " " + P(e->StartPoint()) + ">" + P(e->EndPoint());
        }
        lines.push_back(s);
        return elementAnswer;
    }
    int BeginFigure(ModelDb*, std::int32_t id, FigureRecord*, int role) override {
        lines.push_back("B" + std::to_string(id) + " r" + std::to_string(role));
        // Answer 1 passes over the figure's contents, but EndFigure still follows, so begin and
        // end lines stay paired.
        return id == skipFigure ? 1 : 2;
    }
    int EndFigure(ModelDb*, std::int32_t id, FigureRecord*, int role) override {
        lines.push_back("E" + std::to_string(id) + " r" + std::to_string(role));
        return 2;
    }
    int BeginFlange(ModelDb*, std::int32_t id, FlangeRecord*) override {
        lines.push_back("BF" + std::to_string(id));
        return 2;
    }
    int EndFlange(ModelDb*, std::int32_t id, FlangeRecord*) override {
        lines.push_back("EF" + std::to_string(id));
        return 2;
    }
    Lines lines;
    int elementAnswer = 2;
    std::int32_t skipFigure = 0;
};

Entity3d Line(double x0, double y0, double x1, double y1) {
    Entity3d e;
    e.SetLine(Point3d(x0, y0, 0), Point3d(x1, y1, 0));
    return e;
}

// Flange 1 > figure 1 (BOR_OT, closed): e1, figure 2 (CUT_IN, reversed):
// e2, e3; then e4.
class WalkTest : public ModelTest {
protected:
    void SetUp() override {
        db.Append(4);
        db.Append(2);
        db.Cursor()->GetFigureBuffer()->Set(1, 14, 0, 1);
        db.AddElement3d(Line(0, 0, 1, 0), 0, 1);
        db.Append(2);
        // The third argument is 1 here and 0 for figure 1: it makes figure 2 run backwards,
        // although its elements are stored as e2, e3.
        db.Cursor()->GetFigureBuffer()->Set(2, 17, 1, 1);
        db.AddElement3d(Line(1, 0, 2, 0), 0, 1);
        db.AddElement3d(Line(2, 0, 3, 0), 0, 1);
        // Closes figure 2 while figure 1 still takes items, so e4 follows figure 2 in the chain of
        // figure 1.
        db.Flush(2);
        db.AddElement3d(Line(3, 0, 0, 0), 0, 1);
        db.Flush(2);
        // Leaves figure 1 too, so the cursor holds no figure. The check for FigureId() 0 after a
        // failed walk depends on this.
        db.Flush(2);
        db.Flush(4);
        db.Flush(4);
    }
    ModelDb db{8, 5, 0.02};
};

TEST_F(WalkTest, StepSequencesByMode) {
    const EntityRef a(2, 1, 0);
    const Lines forward = {"B1 r0", "e1 r0 0,0>1,0", "B2 r1", "e3 r1 2,0>3,0", "e2 r1 1,0>2,0",
                           "E2 r1", "e4 r1 3,0>0,0", "E1 r0"};
    const Lines stored = {"B1 r0", "e1 r0 0,0>1,0", "B2 r1", "e2 r1 1,0>2,0", "e3 r1 2,0>3,0",
                          "E2 r1", "e4 r1 3,0>0,0", "E1 r0"};
    // Mode 1 takes the items of figure 1 from the end and swaps the ends of e4 and e1: e4 is
    // stored as 3,0>0,0 and comes as 0,0>3,0. The elements of figure 2 come as in mode 0, with
    // their stored ends.
    const Lines backward = {"B1 r0", "e4 r0 0,0>3,0", "B2 r1", "e3 r1 2,0>3,0", "e2 r1 1,0>2,0",
                            "E2 r1", "e1 r1 1,0>0,0", "E1 r0"};
    struct Case {
        int mode;
        const Lines* want;
    };
    for (const Case c : {Case{0, &forward}, Case{2, &forward}, Case{3, &stored}, Case{1, &backward}}) {
        // A new recorder for each mode, since the lines pile up over walks.
        Recorder r(15);
        ASSERT_EQ(db.WalkFigure(&r, a, a, c.mode, 0), 1) << c.mode;
        EXPECT_EQ(r.GetState(), 2);
        EXPECT_EQ(r.lines, *c.want) << "mode " << c.mode;
    }
}

TEST_F(WalkTest, AnswersSteerTheWalk) {
    Recorder skip(15);
    skip.skipFigure = 2;
    ASSERT_EQ(db.WalkFigure(&skip, EntityRef(2, 1, 0), EntityRef(2, 1, 0), 3, 0), 1);
    EXPECT_EQ(skip.lines, (Lines{"B1 r0", "e1 r0 0,0>1,0", "B2 r1", "E2 r1", "e4 r1 3,0>0,0", "E1 r0"}));
    Recorder leave(15);
    leave.elementAnswer = 1;  // leave the figure at its first element
    // The answer at e1 leaves figure 1 itself, so figure 2 and e4 are not visited, yet E1 is still
    // reported and the walk counts as a success.
    ASSERT_EQ(db.WalkFigure(&leave, EntityRef(2, 1, 0), EntityRef(2, 1, 0), 3, 0), 1);
    EXPECT_EQ(leave.lines, (Lines{"B1 r0", "e1 r0 0,0>1,0", "E1 r0"}));
    Recorder stop(15);
    stop.elementAnswer = 0;
    EXPECT_EQ(db.WalkFigure(&stop, EntityRef(2, 1, 0), EntityRef(2, 1, 0), 3, 0), 0);
    EXPECT_EQ(stop.GetState(), 0);
    // A stop figure ends the walk at its end.
    Recorder toStop(10);
    // The last argument names figure 2 as the stop figure. The walk starts inside it at e2 and
    // ends after E2, before it gets to e4 or the given end e1; state 1 tells this ending from the
    // normal 2.
    ASSERT_EQ(db.WalkFigure(&toStop, EntityRef(1, 2, 0), EntityRef(1, 1, 0), 3, 2), 1);
    EXPECT_EQ(toStop.GetState(), 1);
    EXPECT_EQ(toStop.lines, (Lines{"e2 r3", "e3 r3", "E2 r1"}));
    // An end that is not in the chain: the walk runs into the flange's end marker.
    Recorder lost(15);
    EXPECT_EQ(db.WalkFigure(&lost, EntityRef(2, 1, 0), EntityRef(1, 99, 0), 3, 0), 0);
    EXPECT_EQ(db.Cursor()->FigureId(), 0) << "the cursor's ids are put back";
}

TEST_F(WalkTest, RangeWrapsAroundTheClosedContour) {
    Recorder r(10);  // elements and EndFigure
    // e4 is the last item, so the walk reports the end of figure 1, goes on at its first item e1,
    // and reports the end once more after it.
    ASSERT_EQ(db.WalkRange(&r, EntityRef(1, 4, 0), EntityRef(1, 1, 0), 3), 1);
    EXPECT_EQ(r.lines, (Lines{"e4 r3", "E1 r0", "e1 r0", "E1 r0"}));
    Recorder loop(2);
    // From and to are the same element; the 1 in the end reference asks for the full round, so e1
    // comes twice, with role 3 at the start and 0 at the end.
    ASSERT_EQ(db.WalkRange(&loop, EntityRef(1, 1, 0), EntityRef(1, 1, 1), 3), 1);
    EXPECT_EQ(loop.lines, (Lines{"e1 r3", "e2 r1", "e3 r1", "e4 r1", "e1 r0"})) << "from at both ends";
    Recorder bad(2);
    EXPECT_EQ(db.WalkRange(&bad, EntityRef(1, 1, 0), EntityRef(4, 1, 0), 3), 0);
}

TEST_F(WalkTest, ContourStepsFollowTheRunningDirection) {
    // Figure 1: e1, figure 2 (reversed: e2, e3), e4.
    int dir = 0;
    EXPECT_EQ(db.ContourFirst(1, &dir), 1);
    EXPECT_EQ(db.ContourNext(1, 1, &dir), 3) << "inside the reversed figure: from its last item";
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(db.ContourNext(1, 3, &dir), 2);
    EXPECT_EQ(db.ContourNext(1, 2, &dir), 4);
    EXPECT_EQ(dir, 0) << "leaving restores the direction";
    EXPECT_EQ(db.ContourNext(1, 4, &dir), 0) << "no wrap";
    dir = 0;
    EXPECT_EQ(db.ContourLast(1, &dir), 4);
    EXPECT_EQ(dir, 0);
    // Figure 2 runs e3, e2, so the element before e4 is e2, not the e3 stored last.
    EXPECT_EQ(db.ContourPrevious(1, 4, &dir), 2);
    EXPECT_EQ(dir, 1);
    // The third value of the reference picks the end: 1 the last element, 0 the first.
    EXPECT_EQ(db.TerminalElement(EntityRef(4, 1, 1)), 4);
    EXPECT_EQ(db.TerminalElement(EntityRef(4, 1, 0)), 1);
    EXPECT_EQ(db.TerminalElement(EntityRef(2, 2, 0)), 3) << "figure 2 runs backwards";
    // An element is its own terminal; the id comes back as given, though this model has just four
    // elements.
    EXPECT_EQ(db.TerminalElement(EntityRef(1, 7, 0)), 7);
}

TEST(FlangeWalkTest, DepthFirstInBothOrders) {
    modeltest::ScopedTolerances tol;
    ModelDb db(8, 5, 0.02);
    // 1 > (2 > 3), 4; flange 2 has one figure with one element.
    db.Append(4);
    db.Append(4);
    db.Append(2);
    db.AddElement3d(Line(0, 0, 1, 1), 0, 1);
    db.Flush(2);
    db.Append(4);  // 3: first child of the open flange 2
    db.Flush(4);
    db.Flush(4);   // up to 2, closed
    db.Append(4);  // 4: brother of 2
    // Three flushes close flange 4, then flange 1, and leave no flange open, which the last check
    // of this test needs.
    db.Flush(4);
    db.Flush(4);
    db.Flush(4);
    Recorder pre(0x32 | 4);
    ASSERT_EQ(db.WalkFlange(&pre, 1, 0, 0), 1);
    EXPECT_EQ(pre.lines, (Lines{"BF1", "BF2", "B1 r3", "e1 r3", "BF3", "EF3", "EF2", "BF4", "EF4", "EF1"}));
    Recorder post(0x32 | 4);
    // The last argument 1 puts the child flanges before a flange's own figures: BF3 and EF3 now
    // come before B1. BF2 still opens and EF2 still closes the group.
    ASSERT_EQ(db.WalkFlange(&post, 1, 0, 1), 1);
    EXPECT_EQ(post.lines, (Lines{"BF1", "BF2", "BF3", "EF3", "B1 r3", "e1 r3", "EF2", "BF4", "EF4", "EF1"}));
    Recorder one(0x30);
    ASSERT_EQ(db.WalkFlange(&one, 2, 2, 0), 1);
    EXPECT_EQ(one.lines, (Lines{"BF2", "EF2"})) << "first = last: no children";
    EXPECT_EQ(db.WalkFlange(&one, 0, 0, 0), 0) << "no open flange";
}

}  // namespace
