// The flat pattern's topology edits on hand-made pieces: cuts along a line
// (rectangles, a U, cut-outs on one side and crossed), joins along shared
// bend lines, strip resizes and the strip crossing checks.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/SplitLineVisitor.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/fold/detail/ContourStep.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/detail/FoldCheck.h"
#include "apps/sheetsolver/fold/detail/JoinIndex.h"
#include "apps/sheetsolver/fold/tests/FigureList.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"

namespace {

using foldtest::FigureEntry;
using Poly = std::vector<Point2d>;

struct Shape {
    Poly outline;
    std::vector<Poly> holes;
    std::vector<int> modes;  // point mode per outline edge (default 1)
    // The outline stored the other way round in a BOR_OT flagged reversed:
    // it runs as given all the same.
    bool reversedBorder = false;
};

class FlatTopologyTest : public foldtest::FoldTest {
protected:
    ModelDb flat{4, 8, 16.0};

    // The bend line `below` and the strip flange S's moved bottom edge, at
    // height y, name each other.
    void ExpectMovedMate(std::int32_t below, std::int32_t S, double y) {
        int mode = 0;
        std::int32_t mate = 0;
        {
            ElementHandle a(&flat, below);
            mate = a.Buffer().Partner(&mode);
        }
        ASSERT_GT(mate, 0);
        EXPECT_EQ(flat.OwningFlange(1, mate, nullptr), S);
        {
            ElementHandle b(&flat, mate);
            EXPECT_EQ(b.Buffer().Partner(&mode), below);
        }
        Entity2d g;
        ASSERT_GT(flat.ReadElementEntity2d(&g, mate, 0, nullptr), 0);
        EXPECT_NEAR(g.StartPoint()->y(), y, 1e-9) << "the mate is the moved bottom edge";
        EXPECT_NEAR(g.EndPoint()->y(), y, 1e-9);
    }

    // A loose FLANGE record (after the root) holding one sub-figure per shape.
    std::int32_t Flange(int type, const std::vector<Shape>& shapes) {
        if (flat.Count(4) == 0) {
            flat.Append(4);
            const int t = 9;
            flat.Cursor()->GetFlangeBuffer()->SetFields(nullptr, &t);
            flat.Flush(4);
        }
        flat.Read(4, 1);
        flat.Flush(4);
        // After the last loose record.
        std::int32_t last = 1;
        for (;;) {
            FlangeHandle h(&flat, last);
            const auto b = static_cast<std::int32_t>(h.Buffer().Brother());
            if (!b) break;
            last = b;
        }
        std::int32_t none = 0, closed = -last;
        flat.SetCurrent(&none, &none, &closed);
        const std::int32_t id = flat.Append(4);
        flat.Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
        auto figure = [&](int t) {
            flat.Append(2);
            const int c = 1;
            flat.Cursor()->GetFigureBuffer()->SetFields(nullptr, &t, nullptr, &c);
        };
        auto loop = [&](const Poly& p, const std::vector<int>& modes) {
            for (std::size_t i = 0; i < p.size(); ++i) {
                Entity2d e;
                e.SetLine(p[i], p[(i + 1) % p.size()]);
                flat.AddElement2d(e, i < modes.size() ? modes[i] : 1, 1);
            }
        };
        for (const Shape& s : shapes) {
            figure(type == 11 ? 12 : 10);
            figure(14);
            if (s.reversedBorder) {
                // The elements written while the figure still runs forward
                // (each keeps its stored direction), the flag set after.
                const std::size_t n = s.outline.size();
                for (std::size_t k = 0; k < n; ++k) {
                    const std::size_t i = n - 1 - k;
                    Entity2d e;
                    e.SetLine(s.outline[(i + 1) % n], s.outline[i]);
                    flat.AddElement2d(e, i < s.modes.size() ? s.modes[i] : 1, 1);
                }
                flat.Cursor()->GetFigureBuffer()->SetReversed(1);
            } else {
                loop(s.outline, s.modes);
            }
            flat.Flush(2);
            figure(16);
            for (const Poly& h : s.holes) {
                figure(18);
                loop(h, {});
                flat.Flush(2);
            }
            flat.Flush(2);  // the CUT_OT closed
            flat.Flush(2);  // and the sub-figure: the next one follows it
        }
        flat.Read(4, id);
        flat.Flush(4);
        return id;
    }
    std::int32_t Empty(int type) { return Flange(type, {}); }
    fold_detail::Piece Read(std::int32_t id) {
        fold_detail::Piece p;
        EXPECT_TRUE(fold_detail::ReadPiece(&flat, id, &p));
        return p;
    }
    double Area(std::int32_t id) { return fold_detail::PieceArea(Read(id)); }
    int Type(std::int32_t id) {
        FlangeHandle h(&flat, id);
        return h.Buffer().Type();
    }
    static Entity2d Line(double x1, double y1, double x2, double y2) {
        Entity2d e;
        e.SetLine(Point2d(x1, y1), Point2d(x2, y2));
        return e;
    }
    // Bend lines of a piece with their point modes and partners.
    std::vector<fold_detail::Edge> BendLines(std::int32_t id) {
        std::vector<fold_detail::Edge> out;
        for (const fold_detail::Sub& s : Read(id).subs) {
            for (const fold_detail::Edge& e : s.outline)
                if (e.IsBendLine()) out.push_back(e);
            for (const fold_detail::Loop& h : s.cutouts)
                for (const fold_detail::Edge& e : h)
                    if (e.IsBendLine()) out.push_back(e);
        }
        return out;
    }
};

Poly Rect(double x0, double y0, double x1, double y1) {
    return {Point2d(x0, y0), Point2d(x1, y0), Point2d(x1, y1), Point2d(x0, y1)};
}

TEST_F(FlatTopologyTest, SplitsRectanglesUShapesAndCutOuts) {
    // A U: base 0..30 x 0..10, legs 0..10 and 20..30 up to y 30.
    const Poly u = {Point2d(0, 0),   Point2d(30, 0),  Point2d(30, 30), Point2d(20, 30),
                    Point2d(20, 10), Point2d(10, 10), Point2d(10, 30), Point2d(0, 30)};
    struct Case {
        const char* name;
        Shape shape;
        Entity2d line;
        int forwardSubs, reverseSubs;
        int forwardBendLines, reverseBendLines;
        int forwardHoles, reverseHoles;
    };
    const Case cases[] = {
        // The line runs +x at y 4: the forward piece is below it.
        {"rectangle", {Rect(0, 0, 20, 10), {}, {}}, Line(-5, 4, 25, 4), 1, 1, 1, 1, 0, 0},
        {"U across both legs", {u, {}, {}}, Line(-5, 20, 35, 20), 1, 2, 2, 2, 0, 0},
        {"cut-out on one side", {Rect(0, 0, 40, 20), {{Point2d(5, 12), Point2d(5, 16), Point2d(9, 16), Point2d(9, 12)}}, {}},
         Line(-5, 8, 45, 8), 1, 1, 1, 1, 0, 1},
        {"cut-out crossed", {Rect(0, 0, 40, 20), {{Point2d(15, 5), Point2d(15, 15), Point2d(25, 15), Point2d(25, 5)}}, {}},
         Line(-5, 10, 45, 10), 1, 1, 2, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t F = Flange(9, {c.shape});
        const double area = Area(F);
        const std::int32_t A = Empty(9), B = Empty(9);
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.SplitFlange(&c.line, F, A, B, 2, 1), 0);
        EXPECT_EQ(ws.Status(), 0);
        EXPECT_NEAR(Area(A) + Area(B), area, 1e-9) << "the pieces make up the original";
        EXPECT_EQ(Type(A), 9) << "side code 2: the forward piece is the flange piece";
        EXPECT_EQ(Type(B), 11);
        const fold_detail::Piece fw = Read(A), rv = Read(B);
        EXPECT_EQ(static_cast<int>(fw.subs.size()), c.forwardSubs);
        EXPECT_EQ(static_cast<int>(rv.subs.size()), c.reverseSubs);
        int fh = 0, rh = 0;
        for (const auto& s : fw.subs) fh += static_cast<int>(s.cutouts.size());
        for (const auto& s : rv.subs) rh += static_cast<int>(s.cutouts.size());
        EXPECT_EQ(fh, c.forwardHoles);
        EXPECT_EQ(rh, c.reverseHoles);
        const auto fb = BendLines(A), rb = BendLines(B);
        ASSERT_EQ(static_cast<int>(fb.size()), c.forwardBendLines);
        ASSERT_EQ(static_cast<int>(rb.size()), c.reverseBendLines);
        for (const auto& e : fb) {
            EXPECT_EQ(e.pointMode, 3);
            // Its partner is the reverse piece's copy of the same segment.
            ElementHandle other(&flat, e.partner);
            ASSERT_GT(other.Id(), 0);
            EXPECT_EQ(other.Buffer().PointMode(), 2);
            EXPECT_EQ(flat.OwningFlange(1, e.partner, nullptr), B);
            int m = 0;
            EXPECT_EQ(other.Buffer().Partner(&m), e.source);
        }
        // Forward piece below the line (y < cut), reverse above.
        for (const auto& s : fw.subs)
            for (const auto& e : s.outline) EXPECT_LE(std::max(e.S().y(), e.E().y()), c.line.StartPoint()->y() + 1e-9);
    }
}

TEST_F(FlatTopologyTest, SplitTargetsAndRefusals) {
    const std::int32_t F = Flange(9, {{Rect(0, 0, 20, 10), {}, {}}});
    const Entity2d across = Line(5, -5, 5, 15);  // +y: forward piece is x > 5
    FoldWorkSet ws(&flat);
    EXPECT_EQ(ws.SplitFlange(&across, 0, 1, 2, 2, 1), 1);
    EXPECT_EQ(ws.SplitFlange(&across, F, 3, 3, 2, 1), 1);
    Entity2d arc;
    arc.SetArcByAngle(Point2d(0, 0), Point2d(5, 5), 1.0);
    EXPECT_EQ(ws.SplitFlange(&arc, F, F, 0, 2, 1), 5);
    const Entity2d miss = Line(50, -5, 50, 15);
    EXPECT_EQ(ws.SplitFlange(&miss, F, F, 0, 2, 1), 3);
    EXPECT_NEAR(Area(F), 200, 1e-9) << "a refused cut changes nothing";
    // Target F for the forward piece, the reverse piece dropped.
    ASSERT_EQ(ws.SplitFlange(&across, F, F, 0, 3, 1), 0);
    EXPECT_NEAR(Area(F), 150, 1e-9);
    EXPECT_EQ(Type(F), 11) << "side code 3: the forward piece is the strip";
    const foldtest::Extent e = foldtest::FlatExtent(flat, F);
    EXPECT_NEAR(e.xmin, 5, 1e-9);
}

TEST_F(FlatTopologyTest, CutOnlyBetweenThePreparedCrossings) {
    // Two legs joined at the top; the reference line (y 1) counts only the
    // left leg's sides (point mode 0), so of the four crossings of line 1
    // (y 5) only the left leg's two remain and only that leg is cut.
    const Poly legs = {Point2d(0, 0),   Point2d(10, 0), Point2d(10, 20), Point2d(20, 20),
                       Point2d(20, 0), Point2d(30, 0), Point2d(30, 30), Point2d(0, 30)};
    const std::int32_t F = Flange(9, {{legs, {}, {1, 0, 1, 1, 1, 1, 1, 0}}});
    const double area = Area(F);
    FoldWorkSet ws(&flat);
    const Entity2d line1 = Line(-5, 5, 40, 5), line2 = Line(-5, 1, 40, 1);
    ASSERT_EQ(ws.PrepareStripCrossings(&line1, &line2, F, 1), 0);
    EXPECT_EQ(ws.IndexList()->Count(), 2);
    EXPECT_EQ(ws.SuccessorList()->Count(), 0);
    EXPECT_EQ(ws.PrepareStripCrossings(&line1, &line2, F, 0), 1) << "the marked sides count no more";
    // Prepared once more by hand: the left leg's crossings only.
    ws.IndexList()->Clear();
    ws.PointList()->Clear();
    for (double x : {0.0, 10.0}) {
        Point2d p(x, 5);
        std::int32_t e = 0;
        const fold_detail::Piece piece = Read(F);
        for (const fold_detail::Edge& edge : piece.subs[0].outline)
            if (std::fabs(edge.S().x() - x) < 1e-9 && std::fabs(edge.E().x() - x) < 1e-9) e = edge.source;
        ASSERT_GT(e, 0);
        ws.PointList()->Append(&p);
        ws.IndexList()->Append(&e);
    }
    const std::int32_t A = Empty(9), B = Empty(9);
    ASSERT_EQ(ws.SplitFlange(&line1, F, A, B, 2, 0), 0);
    EXPECT_NEAR(Area(A), 50, 1e-9) << "the left leg below the line";
    EXPECT_NEAR(Area(B), area - 50, 1e-9) << "the right leg is not cut";
}

TEST_F(FlatTopologyTest, StripPreparationCodes) {
    // Line 2 (y 1) crosses the two sides, which carry point mode 0.
    const Shape plain{Rect(0, 0, 20, 10), {}, {1, 0, 1, 0}};
    const Shape unmarked{Rect(0, 0, 20, 10), {}, {}};
    // A cut-out whose lower edge is a bend line inside the strip.
    const Shape blocked{Rect(0, 0, 20, 10), {{Point2d(5, 2), Point2d(5, 4), Point2d(15, 4), Point2d(15, 2)}},
                        {1, 0, 1, 0}};
    struct Case {
        const char* name;
        Shape shape;
        Entity2d line1;
        int code;
    };
    const Case cases[] = {
        {"clear strip", plain, Line(-5, 5, 25, 5), 0},
        {"line 1 misses", plain, Line(-5, 15, 25, 15), 3},
        {"line 1 touches a corner", plain, Line(15, 15, 25, 5), 3},
        {"no unmarked element on line 2", unmarked, Line(-5, 5, 25, 5), 1},
        {"bend line in the strip", blocked, Line(-5, 5, 25, 5), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t F = Flange(9, {c.shape});
        if (c.code == 4) {
            const fold_detail::Piece p = Read(F);
            for (const auto& e : p.subs[0].cutouts[0])
                if (std::fabs(e.S().y() - 2) < 1e-9 && std::fabs(e.E().y() - 2) < 1e-9) {
                    ElementHandle h(&flat, e.source);
                    h.Buffer().SetPointMode(2);
                }
        }
        FoldWorkSet ws(&flat);
        const Entity2d line2 = Line(-5, 1, 25, 1);
        EXPECT_EQ(ws.PrepareStripCrossings(&c.line1, &line2, F, 0), c.code);
        EXPECT_EQ(ws.Status(), c.code);
    }
}

TEST_F(FlatTopologyTest, JoinsAlongSharedBendLines) {
    // A flange piece 0..20 x 0..10 and a strip above it sharing y 10.
    const Shape flange{Rect(0, 0, 20, 10), {}, {1, 1, 3, 1}};
    const Shape strip{Rect(0, 10, 20, 14), {}, {2, 1, 3, 1}};
    {
        const std::int32_t A = Flange(9, {flange}), B = Flange(11, {strip});
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.JoinPair(A, B, 0, 0, 0), 0);
        const fold_detail::Piece j = Read(A);
        ASSERT_EQ(j.subs.size(), 1u);
        EXPECT_NEAR(fold_detail::PieceArea(j), 280, 1e-9);
        EXPECT_EQ(j.subs[0].outline.size(), 6u) << "both outlines without the shared line";
        EXPECT_NEAR(Area(B), 80, 1e-9) << "B is left for the caller";
    }
    {
        // Apart: nothing joined, nothing changed.
        const std::int32_t A = Flange(9, {flange}), B = Flange(11, {{Rect(0, 12, 20, 16), {}, {2, 1, 3, 1}}});
        FoldWorkSet ws(&flat);
        EXPECT_EQ(ws.JoinPair(A, B, 0, 1, 0), 8);
        EXPECT_NEAR(Area(A), 200, 1e-9);
    }
    {
        // The strip's line covers only part of the flange's edge: joined
        // once the lines are aligned (retry).
        const std::int32_t A = Flange(9, {{Rect(0, 0, 20, 10), {}, {}}});
        const std::int32_t B = Flange(11, {{Rect(5, 10, 15, 14), {}, {2, 1, 3, 1}}});
        FoldWorkSet ws(&flat);
        EXPECT_EQ(ws.JoinPair(A, B, 0, 0, 0), 8);
        ASSERT_EQ(ws.JoinPair(A, B, 0, 1, 0), 0);
        EXPECT_NEAR(Area(A), 240, 1e-9);
        EXPECT_EQ(Read(A).subs.size(), 1u);
    }
    {
        // A strip running on past the piece's edge at one end or both (a
        // flange wider than the edge it hangs on): without retry, the
        // strip's line is cut where the piece's ends; the span facing the
        // piece stays a bend line, mated with the piece's, the rest of the
        // line is a plain edge of the strip. The join goes to a record of
        // its own, so that the piece keeps the line its mate names.
        struct Run {
            double x0, x1;
            int plain;
        };
        for (const Run& run : {Run{0, 25, 1}, Run{-5, 25, 2}, Run{-5, 20, 1}}) {
            SCOPED_TRACE(testing::Message() << "strip " << run.x0 << ".." << run.x1);
            const std::int32_t A = Flange(9, {flange});
            const std::int32_t B = Flange(11, {{Rect(run.x0, 10, run.x1, 14), {}, {2, 1, 3, 1}}});
            const std::int32_t T = Empty(9);
            FoldWorkSet ws(&flat);
            ASSERT_EQ(ws.JoinPair(A, B, T, 0, 0), 0);
            const fold_detail::Piece j = Read(T);
            ASSERT_EQ(j.subs.size(), 1u);
            EXPECT_NEAR(fold_detail::PieceArea(j), 200 + 4 * (run.x1 - run.x0), 1e-9);
            EXPECT_NEAR(Area(A), 200, 1e-9);
            EXPECT_NEAR(Area(B), 4 * (run.x1 - run.x0), 1e-9) << "the strip keeps its material";
            int plain = 0, near = 0;
            const fold_detail::Piece strip = Read(B);
            ASSERT_EQ(strip.subs.size(), 1u);
            for (const fold_detail::Edge& e : strip.subs[0].outline) {
                if (std::fabs(e.S().y() - 10) > 1e-9 || std::fabs(e.E().y() - 10) > 1e-9) continue;
                if (!e.IsBendLine()) {
                    ++plain;
                    continue;
                }
                ++near;
                EXPECT_NEAR(std::min(e.S().x(), e.E().x()), 0, 1e-9);
                EXPECT_NEAR(std::max(e.S().x(), e.E().x()), 20, 1e-9);
                ASSERT_GT(e.partner, 0);
                EXPECT_EQ(flat.OwningFlange(1, e.partner, nullptr), A) << "mated with the piece's line";
            }
            EXPECT_EQ(near, 1);
            EXPECT_EQ(plain, run.plain);
        }
    }
    {
        // Two pieces sharing two segments around a gap: an outline and a
        // cut-out made of the halves.
        const Poly lower = {Point2d(0, 0), Point2d(30, 0), Point2d(30, 10), Point2d(20, 10), Point2d(20, 8),
                            Point2d(10, 8), Point2d(10, 10), Point2d(0, 10)};
        const Poly upper = {Point2d(0, 10), Point2d(10, 10), Point2d(10, 12), Point2d(20, 12), Point2d(20, 10),
                            Point2d(30, 10), Point2d(30, 20), Point2d(0, 20)};
        const std::int32_t A = Flange(9, {{lower, {}, {1, 1, 3, 1, 1, 1, 3, 1}}});
        const std::int32_t B = Flange(9, {{upper, {}, {2, 1, 1, 1, 2, 1, 1, 1}}});
        const double sum = Area(A) + Area(B);
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.JoinPair(A, B, B, 0, 0), 0);
        const fold_detail::Piece j = Read(B);
        ASSERT_EQ(j.subs.size(), 1u) << "target B takes the result";
        EXPECT_EQ(j.subs[0].cutouts.size(), 1u);
        EXPECT_NEAR(fold_detail::PieceArea(j), sum, 1e-9);
        EXPECT_NEAR(Area(A), 280, 1e-9) << "A is left as it was";
    }
}

// The export's join into its collecting record: each piece spliced in as it
// comes, whichever way its outline is stored. The record itself holds the
// joined loops after every splice, and what the index gives at the end is
// the same material.
TEST_F(FlatTopologyTest, SplicesPiecesIntoACollectingRecordWhicheverWayTheyRun) {
    auto reversed = [](Poly p, std::vector<int> modes) {
        // The same loop the other way round: edge i of the reversed loop is
        // edge n-2-i of the original (edge n-1 stays last).
        Poly r(p.rbegin(), p.rend());
        std::vector<int> m(modes.size());
        for (std::size_t i = 0; i < modes.size(); ++i) m[i] = modes[(2 * modes.size() - 2 - i) % modes.size()];
        return Shape{r, {}, m};
    };
    const Shape flange{Rect(0, 0, 20, 10), {}, {1, 1, 3, 1}};
    const Shape strip{Rect(0, 10, 20, 14), {}, {2, 1, 3, 1}};
    const Shape next{Rect(0, 14, 20, 30), {}, {2, 1, 1, 1}};
    const Poly lower = {Point2d(0, 0), Point2d(30, 0), Point2d(30, 10), Point2d(20, 10), Point2d(20, 8),
                        Point2d(10, 8), Point2d(10, 10), Point2d(0, 10)};
    const Poly upper = {Point2d(0, 10), Point2d(10, 10), Point2d(10, 12), Point2d(20, 12), Point2d(20, 10),
                        Point2d(30, 10), Point2d(30, 20), Point2d(0, 20)};
    struct Case {
        const char* what;
        std::vector<Shape> pieces;
        std::vector<int> codes;  // of each splice after the first
        std::size_t subs, cutouts;
    } cases[] = {
        {"stored counterclockwise", {flange, strip, next}, {0, 0}, 1, 0},
        {"the first piece stored clockwise", {reversed(flange.outline, flange.modes), strip, next}, {0, 0}, 1, 0},
        {"the strip stored clockwise", {flange, reversed(strip.outline, strip.modes), next}, {0, 0}, 1, 0},
        {"two shared segments close a hole",
         {{lower, {}, {1, 1, 3, 1, 1, 1, 3, 1}}, {upper, {}, {2, 1, 1, 1, 2, 1, 1, 1}}},
         {0},
         1,
         1},
        {"the strip's line covers part of the edge", {{Rect(0, 0, 20, 10), {}, {}}, {Rect(5, 10, 15, 14), {}, {2, 1, 3, 1}}},
         {0},
         1,
         0},
        {"a strip joins two outlines into one", {flange, next, strip}, {8, 0}, 1, 0},
        {"a piece apart stays an outline of its own",
         {flange, {Rect(100, 0, 120, 4), {}, {2, 1, 3, 1}}, strip},
         {8, 0},
         2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int32_t> ids;
        double sum = 0;
        for (const Shape& s : c.pieces) {
            ids.push_back(Flange(ids.empty() ? 9 : 11, {s}));
            sum += Area(ids.back());
        }
        const std::int32_t R = Empty(9);
        fold_detail::JoinIndex index;
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.SpliceFlange(R, ids[0], &index), 2) << "nothing to join with yet";
        for (std::size_t i = 1; i < ids.size(); ++i) {
            EXPECT_EQ(ws.SpliceFlange(R, ids[i], &index), c.codes[i - 1]) << "piece " << i;
            EXPECT_NEAR(Area(ids[i]), fold_detail::PieceArea(Read(ids[i])), 0) << "the piece is left as it was";
        }
        const fold_detail::Piece inRecord = Read(R);
        EXPECT_NEAR(fold_detail::PieceArea(inRecord), sum, 1e-9) << "the record as the walk leaves it";
        std::size_t cutouts = 0;
        for (const fold_detail::Sub& s : inRecord.subs) cutouts += s.cutouts.size();
        EXPECT_EQ(inRecord.subs.size(), c.subs);
        EXPECT_EQ(cutouts, c.cutouts);
        fold_detail::Piece collected;
        ASSERT_TRUE(FoldWorkSet::SplicedPiece(index, &collected));
        EXPECT_NEAR(fold_detail::PieceArea(collected), sum, 1e-9);
        EXPECT_EQ(collected.subs.size(), c.subs);
    }
    // A piece whose outline figure is flagged reversed (flange 1 of a
    // pattern unfolded with its base lines picked inner line first) runs
    // counterclockwise all the same. The join through the records looks back
    // along the outline for the previous shared line, wrapping from the
    // first element it runs through to the last; the splice reads the pieces
    // as they run. Both join the two pieces into one outline.
    Shape flagged = flange;
    flagged.reversedBorder = true;
    Shape flaggedStrip = strip;
    flaggedStrip.reversedBorder = true;
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "the first piece flagged" : "the strip flagged");
        const std::int32_t A = Flange(9, {first ? flagged : flange}), B = Flange(11, {first ? strip : flaggedStrip});
        EXPECT_NEAR(Area(A), 200, 1e-9);
        FoldWorkSet ws(&flat);
        {
            const std::int32_t T = Empty(9);
            EXPECT_EQ(ws.JoinPair(A, B, T, 0, 0), 0) << "the shared line found and the pieces joined";
            const fold_detail::Piece t = Read(T);
            ASSERT_EQ(t.subs.size(), 1u);
            EXPECT_EQ(t.subs[0].outline.size(), 6u) << "both outlines without the shared line";
            EXPECT_NEAR(fold_detail::PieceArea(t), 280, 1e-9);
        }
        const std::int32_t R = Empty(9);
        fold_detail::JoinIndex index;
        ASSERT_EQ(ws.SpliceFlange(R, A, &index), 2);
        EXPECT_EQ(ws.SpliceFlange(R, B, &index), 0);
        const fold_detail::Piece j = Read(R);
        ASSERT_EQ(j.subs.size(), 1u);
        EXPECT_EQ(j.subs[0].outline.size(), 6u) << "both outlines without the shared line";
        EXPECT_NEAR(fold_detail::PieceArea(j), 280, 1e-9);
    }
}

// A step along an outline goes to the edge that follows (or comes before)
// in the order the outline runs, round from its end to its start, whichever
// way its elements are stored and whether its figure is flagged reversed.
TEST_F(FlatTopologyTest, ContourStepsFollowTheOutlineRoundItsEnds) {
    const Poly square = {Point2d(0, 0), Point2d(20, 0), Point2d(20, 10), Point2d(0, 10)};
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged ? "flagged reversed" : "stored as it runs");
        Shape s{square, {}, {}};
        s.reversedBorder = flagged;
        const auto from = static_cast<std::int32_t>(flat.Count(1));
        Flange(9, {s});
        const auto to = static_cast<std::int32_t>(flat.Count(1));
        // Each element of the outline by the edge of the square it covers.
        std::vector<std::int32_t> edge(square.size(), 0);
        std::int32_t contour = 0;
        for (std::int32_t id = from + 1; id <= to; ++id) {
            Entity2d e;
            if (flat.ReadElementEntity2d(&e, id, 0, nullptr) <= 0 || e.Type() != Entity2d::LINE) continue;
            for (std::size_t i = 0; i < square.size(); ++i) {
                const Point2d a = square[i], b = square[(i + 1) % square.size()];
                auto at = [](const Point2d* p, const Point2d& q) { return std::hypot(p->x() - q.x(), p->y() - q.y()) < 1e-9; };
                if ((at(e.StartPoint(), a) && at(e.EndPoint(), b)) || (at(e.StartPoint(), b) && at(e.EndPoint(), a)))
                    edge[i] = id;
            }
            EntityRef up;
            flat.GetParent(&up, EntityRef(1, id, 0));
            contour = static_cast<std::int32_t>(up.Index());
        }
        ASSERT_NE(contour, 0);
        for (std::size_t i = 0; i < square.size(); ++i) ASSERT_NE(edge[i], 0) << "edge " << i;
        for (std::size_t i = 0; i < square.size(); ++i) {
            const std::size_t n = square.size();
            ModelCursor c(1);
            EXPECT_EQ(fold_detail::ContourStep(&flat, contour, edge[i], true, &c), edge[(i + 1) % n]) << "after edge " << i;
            EXPECT_EQ(fold_detail::ContourStep(&flat, contour, edge[i], false, &c), edge[(i + n - 1) % n])
                << "before edge " << i;
        }
    }
}

TEST_F(FlatTopologyTest, JoinFlangesPieceByPiece) {
    FoldWorkSet ws(&flat);
    const Shape a1{Rect(0, 0, 10, 10), {}, {1, 3, 1, 1}}, a2{Rect(50, 0, 60, 10), {}, {}},
        a3{Rect(100, 0, 110, 10), {}, {}};
    const Shape b1{Rect(10, 0, 14, 10), {}, {1, 1, 1, 2}}, b2{Rect(200, 0, 210, 10), {}, {}};
    const std::int32_t A = Flange(9, {a1, a2, a3}), B = Flange(11, {b1, b2});
    const double sum = Area(A) + Area(B);
    ASSERT_EQ(ws.JoinFlanges(A, B, 0, 1, 1, 0), 0);
    const fold_detail::Piece j = Read(A);
    EXPECT_EQ(j.subs.size(), 4u) << "a1 and b1 merged; the others stay apart";
    EXPECT_NEAR(fold_detail::PieceArea(j), sum, 1e-9);
    // An empty flange: the other is copied into it.
    const std::int32_t E = Empty(9);
    EXPECT_EQ(ws.JoinFlanges(E, B, 0, 1, 1, 0), 2);
    EXPECT_NEAR(Area(E), Area(B), 1e-9);
    EXPECT_EQ(ws.JoinFlanges(A, A, 0, 1, 1, 0), 1);
}

TEST_F(FlatTopologyTest, JoinFlangesMergesAStripWithThePiecesOnBothItsSides) {
    // a1 | b1 | a2: the strip joins a1 first, and the later pass over a's
    // own pieces then takes a2 in across the strip's other line.
    FoldWorkSet ws(&flat);
    const Shape a1{Rect(0, 0, 10, 10), {}, {1, 3, 1, 1}}, a2{Rect(14, 0, 24, 10), {}, {1, 1, 1, 3}};
    const Shape b1{Rect(10, 0, 14, 10), {}, {1, 2, 1, 2}};
    const std::int32_t A = Flange(9, {a1, a2}), B = Flange(11, {b1});
    ASSERT_EQ(ws.JoinFlanges(A, B, 0, 1, 0, 0), 0);
    const fold_detail::Piece j = Read(A);
    ASSERT_EQ(j.subs.size(), 1u) << "one outline of all three";
    EXPECT_NEAR(fold_detail::PieceArea(j), 240, 1e-9);
    EXPECT_TRUE(BendLines(A).empty()) << "both shared lines are gone";
}

TEST_F(FlatTopologyTest, ResizeChangesTheStripWidth) {
    // A strip 0..20 along x, 0..4 across, bend lines on y 0 and y 4.
    const Shape strip{Rect(0, 0, 20, 4), {}, {2, 1, 3, 1}};
    const Entity2d middle = Line(-5, 2, 25, 2);
    struct Case {
        double w;
        double height;
    };
    for (const Case c : {Case{2, 6}, Case{-2, 2}, Case{1e-6, 4}}) {
        SCOPED_TRACE(c.w);
        const std::int32_t F = Flange(11, {strip});
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.ResizeBendStrip(F, &middle, c.w, 0), 0);
        EXPECT_EQ(Type(F), 11);
        const fold_detail::Piece p = Read(F);
        ASSERT_EQ(p.subs.size(), 1u);
        EXPECT_NEAR(fold_detail::PieceArea(p), 20 * c.height, 1e-9) << "area changes by w x strip length";
        const foldtest::Extent e = foldtest::FlatExtent(flat, F);
        EXPECT_NEAR(e.Height(), c.height, 1e-9);
        EXPECT_NEAR(e.ymin + e.ymax, 4, 1e-9) << "about the middle line";
        EXPECT_EQ(BendLines(F).size(), 2u) << "its bend lines stay; the cut leaves none";
    }
    const std::int32_t F = Flange(11, {strip});
    FoldWorkSet ws(&flat);
    const Entity2d miss = Line(-5, 9, 25, 9);
    EXPECT_EQ(ws.ResizeBendStrip(F, &miss, 2, 0), 3);
    EXPECT_NEAR(Area(F), 80, 1e-9);
    EXPECT_EQ(ws.ResizeBendStrip(0, &middle, 2, 0), 1);
}

TEST_F(FlatTopologyTest, AHoleOrNotchTheLineRunsThroughKeepsItsShapeAtTheNewHeight) {
    // A strip 0..20 x 0..4 with a hole 8..12 x 0.5..3.5 across its middle,
    // and one with a notch 8..12 x 1..4 open at its top edge.
    const Shape holed{Rect(0, 0, 20, 4), {{Point2d(8, 0.5), Point2d(8, 3.5), Point2d(12, 3.5), Point2d(12, 0.5)}},
                      {2, 1, 3, 1}};
    const Shape notched{{Point2d(0, 0), Point2d(20, 0), Point2d(20, 4), Point2d(12, 4), Point2d(12, 1), Point2d(8, 1),
                         Point2d(8, 4), Point2d(0, 4)},
                        {},
                        {2, 1, 3, 1, 1, 1, 3, 1}};
    const Entity2d middle = Line(-5, 2, 25, 2);
    struct Case {
        const Shape* shape;
        double w;
        std::size_t holes;
        double holeArea, area;
    };
    const Case cases[] = {
        {&holed, 2, 1, 4 * 5, 20 * 6 - 4 * 5},
        {&holed, -2, 1, 4 * 1, 20 * 2 - 4 * 1},
        {&notched, 2, 0, 0, 68 + 2 * 16},
        {&notched, -2, 0, 0, 68 - 2 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shape == &holed ? "hole " : "notch ") << c.w);
        const std::int32_t F = Flange(11, {*c.shape});
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.ResizeBendStrip(F, &middle, c.w, 0), 0);
        const fold_detail::Piece p = Read(F);
        ASSERT_EQ(p.subs.size(), 1u) << "one piece, no sliver across the gap";
        ASSERT_EQ(p.subs[0].cutouts.size(), c.holes);
        if (c.holes) { EXPECT_NEAR(std::fabs(fold_detail::LoopArea(p.subs[0].cutouts[0])), c.holeArea, 1e-9); }
        EXPECT_NEAR(fold_detail::PieceArea(p), c.area, 1e-9);
        const foldtest::Extent e = foldtest::FlatExtent(flat, F);
        EXPECT_NEAR(e.Height(), 4 + c.w, 1e-9);
    }
}

TEST_F(FlatTopologyTest, AResizeThatCannotCutLeavesTheStripAndNoWorkRecords) {
    const Shape strip{Rect(0, 0, 20, 4), {}, {2, 1, 3, 1}};
    auto liveFlanges = [&] {
        int n = 0;
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(4)); ++id) {
            FlangeHandle h(&flat, id);
            if (h.RawId() > 0) ++n;
        }
        return n;
    };
    Entity2d arc;
    arc.SetArcByAngle(Point2d(15, 2), Point2d(10, 2), 3);
    struct Case {
        const char* name;
        Entity2d line;
        double w;
        int code;
    };
    const Case cases[] = {
        {"the line misses the strip", Line(-5, 9, 25, 9), 2, 3},
        {"narrowing: the upper cut misses", Line(-5, 3.5, 25, 3.5), -2, 3},
        {"narrowing: the lower cut misses after the upper one cut", Line(-5, 0.5, 25, 0.5), -2, 3},
        {"not a line", arc, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t F = Flange(11, {strip});
        const auto before = foldtest::Signature(foldtest::ListFigures(flat, F));
        const int records = liveFlanges();
        FoldWorkSet ws(&flat);
        EXPECT_EQ(ws.ResizeBendStrip(F, &c.line, c.w, 0), c.code);
        EXPECT_EQ(ws.Status(), c.code);
        EXPECT_EQ(foldtest::Signature(foldtest::ListFigures(flat, F)), before) << "the strip as it was";
        EXPECT_EQ(liveFlanges(), records) << "the work records are gone";
    }
}

TEST_F(FlatTopologyTest, AResizedStripOfTwoSubBendsKeepsItsMatesAndEachPieceItsMaterial) {
    // A cut-out through the bend leaves the strip two sub-bends, x 0..8 and
    // 12..20, 0..4 across; the flange piece below is mated with the first.
    const Entity2d middle = Line(-5, 2, 25, 2);
    for (const double w : {-2.0, 2.0}) {
        SCOPED_TRACE(w);
        const std::int32_t A = Flange(9, {{Rect(0, -10, 8, 0), {}, {1, 1, 3, 1}}});
        const std::int32_t S = Flange(11, {{Rect(0, 0, 8, 4), {}, {2, 1, 3, 1}}, {Rect(12, 0, 20, 4), {}, {2, 1, 3, 1}}});
        std::int32_t below = 0, strip = 0;
        for (const fold_detail::Edge& e : BendLines(A)) below = e.source;
        for (const fold_detail::Edge& e : BendLines(S))
            if (e.S().y() < 1e-9 && e.S().x() < 10) strip = e.source;
        ASSERT_GT(below, 0);
        ASSERT_GT(strip, 0);
        {
            ElementHandle a(&flat, below);
            a.Buffer().SetPartner(3, strip);
        }
        {
            ElementHandle b(&flat, strip);
            b.Buffer().SetPartner(2, below);
        }
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.ResizeBendStrip(S, &middle, w, 0), 0);
        EXPECT_EQ(Type(S), 11);
        const fold_detail::Piece p = Read(S);
        ASSERT_EQ(p.subs.size(), 2u) << "each sub-bend filled or narrowed on its own";
        for (const fold_detail::Sub& sub : p.subs) {
            EXPECT_EQ(sub.type, 12);
            double lo = 1e9, hi = -1e9, left = 1e9, right = -1e9;
            for (const fold_detail::Edge& e : sub.outline)
                for (const Point2d& q : {e.S(), e.E()}) {
                    lo = std::min(lo, q.y());
                    hi = std::max(hi, q.y());
                    left = std::min(left, q.x());
                    right = std::max(right, q.x());
                }
            EXPECT_NEAR(right - left, 8, 1e-9);
            EXPECT_NEAR(lo, -w / 2, 1e-9);
            EXPECT_NEAR(hi, 4 + w / 2, 1e-9);
        }
        EXPECT_NEAR(fold_detail::PieceArea(p), 2 * 8 * (4 + w), 1e-9);
        EXPECT_EQ(BendLines(S).size(), 4u) << "the old bend lines and no line of the cut";
        // The piece below still names the strip's bottom edge, which names it.
        ASSERT_NO_FATAL_FAILURE(ExpectMovedMate(below, S, -w / 2));
    }
}

// A strip with a hole across its middle narrowed: the cuts reach the hole,
// the strip is resized on its records all the same, and the flange piece
// below still names the strip's moved bottom edge, which names it back.
TEST_F(FlatTopologyTest, ANarrowedStripWithAHoleKeepsItsMates) {
    const Shape holed{Rect(0, 0, 20, 4), {{Point2d(8, 0.5), Point2d(8, 3.5), Point2d(12, 3.5), Point2d(12, 0.5)}},
                      {2, 1, 3, 1}};
    const double w = -2;
    const std::int32_t A = Flange(9, {{Rect(0, -10, 20, 0), {}, {1, 1, 3, 1}}});
    const std::int32_t S = Flange(11, {holed});
    std::int32_t below = 0, strip = 0;
    for (const fold_detail::Edge& e : BendLines(A)) below = e.source;
    for (const fold_detail::Edge& e : BendLines(S))
        if (e.S().y() < 1e-9) strip = e.source;
    ASSERT_GT(below, 0);
    ASSERT_GT(strip, 0);
    {
        ElementHandle a(&flat, below);
        a.Buffer().SetPartner(3, strip);
    }
    {
        ElementHandle b(&flat, strip);
        b.Buffer().SetPartner(2, below);
    }
    FoldWorkSet ws(&flat);
    const Entity2d middle = Line(-5, 2, 25, 2);
    ASSERT_EQ(ws.ResizeBendStrip(S, &middle, w, 0), 0);
    const fold_detail::Piece p = Read(S);
    ASSERT_EQ(p.subs.size(), 1u);
    ASSERT_EQ(p.subs[0].cutouts.size(), 1u);
    EXPECT_NEAR(fold_detail::PieceArea(p), 20 * 2 - 4 * 1, 1e-9);
    ASSERT_NO_FATAL_FAILURE(ExpectMovedMate(below, S, -w / 2));
}

TEST_F(FlatTopologyTest, FillingStripsFromCrossings) {
    // Two chords of a line (y 2): x 0..20 and 30..40, filled with strips 2 wide.
    Empty(9);
    FoldWorkSet ws(&flat);
    Point2dList points;
    IntLst elements;
    for (double x : {0.0, 20.0, 30.0, 40.0}) {
        Point2d p(x, 2);
        std::int32_t e = 0;
        points.Append(&p);
        elements.Append(&e);
    }
    const Entity2d line = Line(-5, 2, 45, 2);
    const std::int32_t n = ws.BuildStripFlange(&line, 2, &elements, &points, 1, 3);
    ASSERT_NE(n, 0);
    EXPECT_EQ(Type(n), 11);
    const fold_detail::Piece p = Read(n);
    ASSERT_EQ(p.subs.size(), 2u) << "one strip per pair";
    EXPECT_NEAR(fold_detail::PieceArea(p), 60, 1e-9);
    EXPECT_EQ(BendLines(n).size(), 4u) << "the long sides carry the side code";
    const foldtest::Extent e = foldtest::FlatExtent(flat, n);
    EXPECT_NEAR(e.ymin, 1, 1e-9);
    EXPECT_NEAR(e.ymax, 3, 1e-9);
}

TEST_F(FlatTopologyTest, CollectingAndMarkingCrossings) {
    // Sides x 0 and x 20 carry point mode 0, the others 1.
    const std::int32_t F = Flange(9, {{Rect(0, 0, 20, 10), {}, {1, 0, 1, 0}}});
    const Entity2d across = Line(-5, 5, 25, 5), down = Line(10, -5, 10, 15);
    ModelWalker walker(&flat, nullptr);
    struct Case {
        SplitLineVisitor::Mode mode;
        int argA;
        const Entity2d* line;
        int collected;
    };
    using Mode = SplitLineVisitor::Mode;
    const Case cases[] = {{Mode::CollectCrossings, 0, &down, 2},
                          {Mode::CollectUnmarked, 0, &down, 0},
                          {Mode::CollectUnmarked, 1, &across, 2},
                          {Mode::CollectUnmarked, 0, &across, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.argA);
        FoldWorkSet ws(&flat);
        SplitLineVisitor v(&flat, &ws, nullptr, nullptr, c.argA, 0, nullptr, nullptr, c.mode);
        ASSERT_EQ(walker.IntersectFlangeLine2d(&v, F, c.line, 0), 1);
        EXPECT_EQ(ws.IndexList()->Count(), c.collected);
        EXPECT_EQ(ws.PointList()->Count(), c.collected);
    }
    // The third case marked both sides; mode 8 resets what a line crosses.
    SplitLineVisitor reset(&flat, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr,
                           SplitLineVisitor::Mode::ResetPointModes);
    ASSERT_EQ(walker.IntersectFlangeLine2d(&reset, F, &down, 0), 1);
    int zero = 0;
    const fold_detail::Piece after = Read(F);
    for (const auto& e : after.subs[0].outline) zero += ElementHandle(&flat, e.source).Buffer().PointMode() == 0;
    EXPECT_EQ(zero, 2) << "top and bottom now 0";
}

TEST_F(FlatTopologyTest, MergingNeighboursKeepsBendLinesAndTheAngleTolerance) {
    // A square whose sides are split in two; the top halves are bend lines.
    const Poly split = {Point2d(0, 0),   Point2d(5, 0),  Point2d(10, 0), Point2d(10, 5), Point2d(10, 10),
                        Point2d(5, 10),  Point2d(0, 10), Point2d(0, 5)};
    // A chain bending by tiny angles along the bottom (a third of the
    // tolerance each): merging stops once the sum reaches it.
    const double a = 0.3e-6;  // the angle tolerance is 1e-6
    Poly chain = {Point2d(0, 0)};
    double x = 0, y = 0, dir = 0;
    for (int i = 0; i < 6; ++i) {
        x += 10 * std::cos(dir);
        y += 10 * std::sin(dir);
        chain.push_back(Point2d(x, y));
        dir += a;
    }
    chain.push_back(Point2d(x, 40));
    chain.push_back(Point2d(0, 40));
    struct Case {
        const char* name;
        Shape shape;
        std::size_t left;
    };
    const Case cases[] = {
        {"split sides", {split, {}, {1, 1, 1, 1, 2, 3, 1, 1}}, 5},
        {"tiny angles", {chain, {}, {}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t F = Flange(9, {c.shape});
        const double area = Area(F);
        Entity2d scratch;
        ModelCursor cursor(1);
        SplitLineVisitor merge(&flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &cursor,
                               SplitLineVisitor::Mode::MergeRuns);
        ASSERT_NE(merge.WalkFlanges(F, F), 0);
        const fold_detail::Piece p = Read(F);
        EXPECT_EQ(p.subs[0].outline.size(), c.left);
        // (merging a chain that bends a little moves its area a little)
        EXPECT_NEAR(fold_detail::PieceArea(p), area, 1e-3);
    }
}

TEST_F(FlatTopologyTest, PartnersFoundOnOppositeLines) {
    const std::int32_t A = Flange(9, {{Rect(0, 0, 20, 10), {}, {1, 1, 3, 1}}});
    const std::int32_t B = Flange(11, {{Rect(0, 10, 20, 14), {}, {1, 1, 1, 1}}});
    const std::int32_t C = Flange(11, {{{Point2d(20, 10), Point2d(0, 10), Point2d(0, 6)}, {}, {}}});
    fold_detail::Piece a = Read(A);
    const fold_detail::Edge top = a.subs[0].outline[2];  // (20,10) -> (0,10), point mode 3
    SplitLineVisitor v(&flat, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr,
                       SplitLineVisitor::Mode::GivePartnerModes);
    EXPECT_EQ(v.FindPartner(top.geom, top.source, C, 9), 0) << "the same direction is no partner";
    const std::int32_t q = v.FindPartner(top.geom, top.source, B, 9);
    ASSERT_NE(q, 0);
    EXPECT_EQ(flat.OwningFlange(1, q, nullptr), B);
    int m = 0;
    EXPECT_EQ(ElementHandle(&flat, q).Buffer().Partner(&m), top.source);
    // Mode 10 gives the partner the bend line's point mode.
    SplitLineVisitor codes(&flat, nullptr, nullptr, nullptr, B, 0, nullptr, nullptr,
                           SplitLineVisitor::Mode::GivePartnerModes);
    codes.WalkFlanges(A, A);
    EXPECT_EQ(ElementHandle(&flat, q).Buffer().PointMode(), 3);
}

TEST_F(FlatTopologyTest, ThicknessPointsBesideALine) {
    // Points above, on and below the line y 5 (running +x: right is below).
    const std::int32_t F = Flange(9, {{Rect(0, 0, 20, 10), {}, {}}});
    std::int32_t width = 0;
    {
        flat.Read(4, F);
        FlangeHandle h(&flat, F);
        const std::int32_t sub = static_cast<std::int32_t>(h.Buffer().FirstFigure().Index());
        h.Release(0);
        flat.ReadLast(2, sub);
        width = flat.Append(2);
        const int t = 13;
        flat.Cursor()->GetFigureBuffer()->SetFields(nullptr, &t, nullptr, nullptr);
        for (double y : {8.0, 5.0, 2.0}) {
            Entity2d p;
            p.SetPoint(Point2d(3, y));
            flat.AddElement2d(p, 1, 1);
        }
        flat.Flush(2);
    }
    Entity2d line = Line(0, 5, 20, 5);
    const std::int32_t target = Empty(9);
    std::int32_t none = 0;
    flat.SetCurrent(&none, &none, &none);
    ModelCursor cursor(1);
    flat.Read(4, target, &cursor);
    flat.Append(2, &cursor);
    const int t = 13;
    cursor.GetFigureBuffer()->SetFields(nullptr, &t, nullptr, nullptr);
    SplitLineVisitor copy(&flat, nullptr, nullptr, nullptr, 0, 0, &line, &cursor,
                          SplitLineVisitor::Mode::CopyThicknessPoints);
    flat.WalkFigure(&copy, EntityRef(2, width, 0), EntityRef(3, width, 0), 2, 0);
    flat.Flush(2, &cursor);
    std::vector<std::pair<double, int>> copied;
    for (std::int32_t e = 1; e <= static_cast<std::int32_t>(flat.Count(1)); ++e) {
        ElementHandle h(&flat, e);
        if (h.Id() <= 0 || flat.OwningFlange(1, e, nullptr) != target) continue;
        Entity2d en;
        flat.ReadElementEntity2d(&en, e, 0, nullptr);
        copied.push_back({en.StartPoint()->y(), h.Buffer().PointMode()});
    }
    ASSERT_EQ(copied.size(), 2u) << "the point above the line is not copied";
    EXPECT_EQ(copied[0], std::make_pair(5.0, 2));
    EXPECT_EQ(copied[1], std::make_pair(2.0, 1));
    // Mode 6 drops the point on the line.
    SplitLineVisitor drop(&flat, nullptr, nullptr, nullptr, 0, 0, &line, nullptr,
                          SplitLineVisitor::Mode::DeleteThicknessPoints);
    flat.WalkFigure(&drop, EntityRef(2, width, 0), EntityRef(3, width, 0), 2, 0);
    int left = 0;
    for (std::int32_t e = 1; e <= static_cast<std::int32_t>(flat.Count(1)); ++e)
        if (ElementHandle(&flat, e).Id() > 0 && flat.IsInFigure(1, e, width)) ++left;
    EXPECT_EQ(left, 2);
}

TEST_F(FlatTopologyTest, AlignsABendLineWithThePieceItFaces) {
    {
        // The strip's bend line (y 10, x 10..20) ends where the flange's top
        // edge starts: the edge is split so that a bend line faces it.
        const std::int32_t A = Flange(9, {{Rect(0, 0, 20, 10), {}, {}}});
        const std::int32_t B =
            Flange(11, {{{Point2d(10, 10), Point2d(20, 10), Point2d(20, 14), Point2d(10, 14)}, {}, {2, 1, 3, 1}}});
        FoldWorkSet ws(&flat);
        SplitLineVisitor align(&flat, &ws, nullptr, nullptr, A, 0, nullptr, nullptr,
                               SplitLineVisitor::Mode::AlignBendLines);
        align.WalkFlanges(B, B);
        int bend = 0;
        const fold_detail::Piece aligned = Read(A);
        for (const auto& e : aligned.subs[0].outline) bend += e.IsBendLine();
        EXPECT_EQ(aligned.subs[0].outline.size(), 5u);
        EXPECT_EQ(bend, 1);
        EXPECT_EQ(ws.JoinPair(A, B, 0, 0, 0), 0) << "now they join without a retry";
        EXPECT_NEAR(Area(A), 240, 1e-9);
    }
    {
        // Lying inside the edge: the edge is cut at both ends of the strip's
        // line and its middle piece faces it as a bend line; the strip keeps
        // its shape.
        const std::int32_t A = Flange(9, {{Rect(0, 0, 20, 10), {}, {}}});
        const std::int32_t B =
            Flange(11, {{{Point2d(5, 10), Point2d(15, 10), Point2d(15, 14), Point2d(5, 14)}, {}, {2, 1, 3, 1}}});
        FoldWorkSet ws(&flat);
        SplitLineVisitor align(&flat, &ws, nullptr, nullptr, A, 0, nullptr, nullptr,
                               SplitLineVisitor::Mode::AlignBendLines);
        align.WalkFlanges(B, B);
        EXPECT_NEAR(Area(B), 40, 1e-9);
        const fold_detail::Piece aligned = Read(A);
        EXPECT_EQ(aligned.subs[0].outline.size(), 6u);
        std::vector<fold_detail::Edge> lines = BendLines(A);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(std::fabs(lines[0].S().x() - lines[0].E().x()), 10, 1e-9) << "as long as the strip's line";
        EXPECT_EQ(ws.JoinPair(A, B, 0, 0, 0), 0);
        EXPECT_NEAR(Area(A), 240, 1e-9);
    }
    {
        // Facing it from afar (a gap of 2): nothing is aligned.
        const std::int32_t A = Flange(9, {{Rect(0, 0, 20, 10), {}, {}}});
        const std::int32_t B =
            Flange(11, {{{Point2d(5, 12), Point2d(15, 12), Point2d(15, 16), Point2d(5, 16)}, {}, {2, 1, 3, 1}}});
        FoldWorkSet ws(&flat);
        SplitLineVisitor align(&flat, &ws, nullptr, nullptr, A, 0, nullptr, nullptr,
                               SplitLineVisitor::Mode::AlignBendLines);
        align.WalkFlanges(B, B);
        EXPECT_NEAR(Area(B), 40, 1e-9);
        EXPECT_EQ(Read(A).subs[0].outline.size(), 4u);
    }
}

TEST_F(FlatTopologyTest, CopiesTheOutlineBetweenTwoCrossings) {
    const std::int32_t F = Flange(9, {{Rect(0, 0, 20, 10), {}, {}}});
    const fold_detail::Piece p = Read(F);
    // From (20, 4) on the right side round the top to (0, 4) on the left.
    const std::int32_t right = p.subs[0].outline[1].source, left = p.subs[0].outline[3].source;
    Entity2d line = Line(25, 4, -5, 4);
    const Point2d a(20, 4), b(0, 4);
    const std::int32_t target = Empty(9);
    std::int32_t none = 0;
    flat.SetCurrent(&none, &none, &none);  // the new figure is made through our own cursor
    ModelCursor cursor(1);
    flat.Read(4, target, &cursor);
    flat.Append(2, &cursor);
    const int t = 14;
    cursor.GetFigureBuffer()->SetFields(nullptr, &t, nullptr, nullptr);
    SplitLineVisitor copy(&flat, nullptr, &a, &b, right, left, &line, &cursor,
                          SplitLineVisitor::Mode::CopyOutlineRange);
    const std::uint32_t before = flat.Count(1);
    EXPECT_EQ(flat.WalkRange(&copy, EntityRef(1, right, 0), EntityRef(1, left, 0), 2), 1);
    flat.Flush(2, &cursor);
    EXPECT_EQ(flat.Count(1) - before, 3u);
    const fold_detail::Piece out = Read(target);
    ASSERT_EQ(out.subs.size(), 1u);
    ASSERT_EQ(out.subs[0].outline.size(), 3u);
    EXPECT_NEAR(out.subs[0].outline[0].S().y(), 4, 1e-9) << "starts at the first crossing";
    EXPECT_NEAR(out.subs[0].outline[2].E().x(), 0, 1e-9);
    EXPECT_NEAR(out.subs[0].outline[2].E().y(), 4, 1e-9) << "ends at the second";
}

}  // namespace

namespace {

// The join walk itself: flange A walked in mode 0 into an empty target T
// beside strip B, then T in mode 1. A carries a slot cut-out with polyline
// half circles and two texts (one in its sub-figure, one in the flange),
// B a cut-out of its own.
class JoinWalkTest : public FlatTopologyTest {
protected:
    const Point2d zero{0, 0};
    std::int32_t A = 0, B = 0, T = 0;
    Entity2d joined;

    void Make(const Shape& strip) {
        A = Flange(9, {{Rect(0, 0, 20, 10), {}, {1, 1, 3, 1}}});
        foldtest::AddSlotAndTexts(flat, A, Point2d(5, 5), 6, 2, 6);
        B = Flange(11, {strip});
        T = Empty(9);
    }
    // The first pass; its result point.
    Point2d Join() {
        std::int32_t none = 0;
        flat.SetCurrent(&none, &none, &none);
        ModelCursor cursor(1);
        flat.Read(4, T, &cursor);
        SplitLineVisitor join(&flat, nullptr, &zero, &zero, B, T, &joined, &cursor, SplitLineVisitor::Mode::Join);
        EXPECT_EQ(flat.WalkFlange(&join, A, A, 2), 1);
        flat.Flush(4, &cursor);
        return *join.ResultPoint();
    }
    void SecondPass() {
        ModelCursor cursor(1);
        SplitLineVisitor second(&flat, nullptr, &zero, &zero, B, 0, nullptr, &cursor,
                                SplitLineVisitor::Mode::JoinSecondPass);
        flat.WalkFlange(&second, T, T, 2);
    }
    static std::vector<FigureEntry> Of(const std::vector<FigureEntry>& all, int type) {
        std::vector<FigureEntry> out;
        for (const FigureEntry& f : all)
            if (f.type == type) out.push_back(f);
        return out;
    }
};

TEST_F(JoinWalkTest, OneSharedBendLineGivesOneOutlineOfBothWithoutIt) {
    Make({Rect(0, 10, 20, 14), {Rect(14, 11, 18, 13)}, {2, 1, 3, 1}});
    const std::vector<FigureEntry> before = foldtest::ListFigures(flat, A);
    const double sum = Area(A) + Area(B);
    const Point2d r = Join();
    EXPECT_EQ(r.x(), 1.0);
    EXPECT_EQ(r.y(), 1.0);
    EXPECT_NEAR(joined.StartPoint()->x(), 20, 1e-12) << "the joined line is A's";
    EXPECT_NEAR(joined.EndPoint()->x(), 0, 1e-12);
    // The outline: A's without the shared line, then B's without its partner.
    const std::vector<FigureEntry> first = foldtest::ListFigures(flat, T);
    const std::vector<FigureEntry> borders = Of(first, 14);
    ASSERT_EQ(borders.size(), 1u);
    const std::vector<std::pair<Point2d, Point2d>> expected = {
        {Point2d(0, 10), Point2d(0, 0)},   {Point2d(0, 0), Point2d(20, 0)},   {Point2d(20, 0), Point2d(20, 10)},
        {Point2d(20, 10), Point2d(20, 14)}, {Point2d(20, 14), Point2d(0, 14)}, {Point2d(0, 14), Point2d(0, 10)}};
    ASSERT_EQ(borders[0].segments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(borders[0].segments[i].first.x(), expected[i].first.x(), 1e-9);
        EXPECT_NEAR(borders[0].segments[i].first.y(), expected[i].first.y(), 1e-9);
        EXPECT_NEAR(borders[0].segments[i].second.x(), expected[i].second.x(), 1e-9);
        EXPECT_NEAR(borders[0].segments[i].second.y(), expected[i].second.y(), 1e-9);
    }
    // A's cut-out, its polylines and both texts came along as they were.
    for (int type : {18, 19, 21})
        EXPECT_EQ(foldtest::Signature(Of(first, type)), foldtest::Signature(Of(before, type))) << type;

    SecondPass();
    const fold_detail::Piece p = Read(T);
    ASSERT_EQ(p.subs.size(), 1u);
    EXPECT_EQ(p.subs[0].cutouts.size(), 2u) << "A's slot and B's cut-out";
    EXPECT_NEAR(fold_detail::PieceArea(p), sum, 1e-9);
    std::vector<fold_detail::Edge> lines = BendLines(T);
    ASSERT_EQ(lines.size(), 1u) << "only B's far line is left";
    EXPECT_NEAR(lines[0].S().y(), 14, 1e-9);
    EXPECT_NEAR(Area(A) + Area(B), sum, 1e-9) << "A and B are left as they were";
}

TEST_F(JoinWalkTest, WithoutASharedBendLineEveryFigureOfAIsCopiedUnchanged) {
    Make({Rect(0, 12, 20, 16), {}, {2, 1, 3, 1}});
    const Point2d r = Join();
    EXPECT_EQ(r.x(), 0.0) << "the input point is kept";
    EXPECT_EQ(r.y(), 0.0);
    EXPECT_EQ(foldtest::Signature(foldtest::ListFigures(flat, T)), foldtest::Signature(foldtest::ListFigures(flat, A)));
    EXPECT_NEAR(Area(T), Area(A), 1e-9);
}

}  // namespace

namespace {

// The strip between line 2 (y 1, crossing the piece's two sides, point
// mode 0) and line 1 (y 5) along a piece whose lower edge has a notch
// (8..12, up to y 3 or 4) with a bend line at its top.
TEST_F(FlatTopologyTest, StripPreparationWalksTheContourBetweenTheCrossingsOfLine2) {
    struct Case {
        const char* name;
        Poly outline;
        std::vector<int> modes;
        int code;
    };
    const Case cases[] = {
        {"a bend line parallel to line 2, met going forward from the first crossing",
         {Point2d(0, 0), Point2d(8, 0), Point2d(8, 3), Point2d(12, 3), Point2d(12, 0), Point2d(20, 0), Point2d(20, 10),
          Point2d(0, 10)},
         {1, 1, 2, 1, 1, 0, 1, 0},
         0},
        {"the same line met going back from the second crossing",
         {Point2d(0, 0), Point2d(8, 0), Point2d(8, 3), Point2d(12, 3), Point2d(12, 0), Point2d(20, 0), Point2d(20, 2),
          Point2d(20, 10), Point2d(0, 10)},
         {1, 1, 2, 1, 1, 0, 1, 1, 0},
         4},
        {"a bend line across the strip at an angle",
         {Point2d(0, 0), Point2d(8, 0), Point2d(8, 3), Point2d(12, 4), Point2d(12, 0), Point2d(20, 0), Point2d(20, 10),
          Point2d(0, 10)},
         {1, 1, 2, 1, 1, 0, 1, 0},
         4},
        {"a bend line beyond line 1",
         {Point2d(0, 0), Point2d(20, 0), Point2d(20, 10), Point2d(12, 10), Point2d(12, 7), Point2d(8, 7), Point2d(8, 10),
          Point2d(0, 10)},
         {1, 0, 1, 1, 2, 1, 1, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t F = Flange(9, {{c.outline, {}, c.modes}});
        FoldWorkSet ws(&flat);
        const Entity2d line1 = Line(-5, 5, 25, 5), line2 = Line(-5, 1, 25, 1);
        ASSERT_EQ(ws.PrepareStripCrossings(&line1, &line2, F, 0), c.code);
        if (c.code != 0) continue;
        // The two sides' crossings of line 1 are kept, nothing else.
        ASSERT_EQ(ws.IndexList()->Count(), 2);
        std::vector<double> xs;
        for (int i = 1; i <= 2; ++i) {
            ::Point2d p;
            ws.PointList()->Read(&p, i);
            EXPECT_NEAR(p.y(), 5, 1e-9);
            xs.push_back(p.x());
        }
        std::sort(xs.begin(), xs.end());
        EXPECT_NEAR(xs[0], 0, 1e-9);
        EXPECT_NEAR(xs[1], 20, 1e-9);
        EXPECT_EQ(ws.SuccessorList()->Count(), 0);
    }
}

// Line 2 crossing a cut-out: the pair is taken on the cut-out itself, and
// a line 1 that runs through the cut-out keeps the crossings between.
TEST_F(FlatTopologyTest, StripPreparationPairsTheCrossingsOfACutOut) {
    const Shape s{Rect(0, 0, 30, 10), {Rect(10, 0.5, 20, 8)}, {1, 0, 1, 0}};
    const std::int32_t F = Flange(9, {s});
    {
        // The cut-out's sides crossed by line 2 carry point mode 0 too.
        const fold_detail::Piece p = Read(F);
        for (const auto& e : p.subs[0].cutouts[0])
            if (std::fabs(e.S().x() - e.E().x()) < 1e-9) {
                ElementHandle h(&flat, e.source);
                h.Buffer().SetPointMode(0);
            }
    }
    FoldWorkSet ws(&flat);
    const Entity2d line1 = Line(-5, 5, 35, 5), line2 = Line(-5, 1, 35, 1);
    ASSERT_EQ(ws.PrepareStripCrossings(&line1, &line2, F, 1), 0);
    EXPECT_EQ(ws.IndexList()->Count(), 4) << "both sides and both sides of the cut-out";
    // With mark 1 the crossed elements are marked: a second call finds no
    // element of line 2 left.
    FoldWorkSet again(&flat);
    EXPECT_EQ(again.PrepareStripCrossings(&line1, &line2, F, 0), 1);
}

}  // namespace

namespace {

// The cut traced on the model: a rectangle (0..20 x 0..10) with thickness
// points at its corners and one on the cut, a cut-out wholly below the
// line (y 4) and one the line runs through.
TEST_F(FlatTopologyTest, TheCutTracesEachSideFromTheCrossings) {
    const Poly below = {Point2d(2, 1), Point2d(2, 3), Point2d(6, 3), Point2d(6, 1)};
    const Poly crossed = {Point2d(12, 2), Point2d(12, 8), Point2d(16, 8), Point2d(16, 2)};
    const std::int32_t F = Flange(9, {{Rect(0, 0, 20, 10), {below, crossed}, {}}});
    std::int32_t sub = 0, crossedFigure = 0;
    {
        FlangeHandle h(&flat, F);
        sub = static_cast<std::int32_t>(h.Buffer().FirstFigure().Index());
    }
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(2)); ++id) {
        FigureHandle h(&flat, id);
        if (h.Id() > 0 && h.Buffer().Type() == 18 && flat.OwningFlange(2, id, nullptr) == F) crossedFigure = id;
    }
    ASSERT_GT(crossedFigure, 0);
    flat.ReadLast(2, sub);
    flat.Append(2);
    const int width = 13;
    flat.Cursor()->GetFigureBuffer()->SetFields(nullptr, &width, nullptr, nullptr);
    for (const Point2d& p : {Point2d(0, 0), Point2d(20, 0), Point2d(20, 10), Point2d(0, 10), Point2d(10, 4)}) {
        Entity2d e;
        e.SetPoint(p);
        flat.AddElement2d(e, 1, 1);
    }
    flat.Flush(2);
    flat.Read(4, F);
    flat.Flush(4);
    const double area = Area(F);
    const std::uint32_t records = flat.Count(4);

    const std::int32_t A = Empty(9), B = Empty(9);
    FoldWorkSet ws(&flat);
    const Entity2d line = Line(-5, 4, 25, 4);
    ASSERT_EQ(ws.SplitFlange(&line, F, A, B, 2, 1), 0);
    EXPECT_NEAR(Area(A) + Area(B), area, 1e-9);
    EXPECT_NEAR(Area(A), 20 * 4 - 8 - 4 * 2, 1e-9) << "below: less the whole cut-out and the crossed one's half";
    const fold_detail::Piece fw = Read(A), rv = Read(B);
    ASSERT_EQ(fw.subs.size(), 1u);
    ASSERT_EQ(rv.subs.size(), 1u);
    EXPECT_EQ(fw.subs[0].cutouts.size(), 1u) << "the cut-out below, copied whole";
    EXPECT_EQ(rv.subs[0].cutouts.size(), 0u);
    EXPECT_EQ(fw.subs[0].outline.size(), 8u) << "three sides, the crossed cut-out's lower half, two cut segments";
    EXPECT_EQ(BendLines(A).size(), 2u);
    {
        FigureHandle h(&flat, crossedFigure);
        EXPECT_EQ(h.Buffer().Mark(), 0) << "the crossed cut-out's mark is cleared again";
    }
    // The thickness points of each side, the one on the cut on both.
    auto points = [&](const fold_detail::Piece& p) {
        std::vector<std::pair<double, double>> v;
        for (const fold_detail::Edge& e : p.subs[0].width) v.push_back({e.S().x(), e.S().y()});
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(points(fw), (std::vector<std::pair<double, double>>{{0, 0}, {10, 4}, {20, 0}}));
    EXPECT_EQ(points(rv), (std::vector<std::pair<double, double>>{{0, 10}, {10, 4}, {20, 10}}));
    // The working records are gone again.
    std::uint32_t live = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat.Count(4)); ++id) {
        FlangeHandle h(&flat, id);
        live += h.RawId() > 0;
    }
    EXPECT_LE(live, records + 2) << "only A and B were added";
}

}  // namespace

namespace {

// A target of its own (neither A nor B) receives the joined piece after
// what it holds; a join that fails takes back only what it added.
TEST_F(FlatTopologyTest, AJoinIntoAnotherRecordAppendsAndAFailedOneLeavesItAsItWas) {
    const Shape flange{Rect(0, 0, 20, 10), {}, {1, 1, 3, 1}};
    const std::int32_t T = Flange(9, {{Rect(100, 0, 110, 10), {}, {}}});
    {
        const std::int32_t A = Flange(9, {flange}), B = Flange(11, {{Rect(0, 12, 20, 16), {}, {2, 1, 3, 1}}});
        FoldWorkSet ws(&flat);
        EXPECT_EQ(ws.JoinPair(A, B, T, 1, 0), 8);
        EXPECT_EQ(Read(T).subs.size(), 1u);
        EXPECT_NEAR(Area(T), 100, 1e-9) << "what the target held";
        EXPECT_NEAR(Area(A), 200, 1e-9);
    }
    {
        const std::int32_t A = Flange(9, {flange}), B = Flange(11, {{Rect(0, 10, 20, 14), {}, {2, 1, 3, 1}}});
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.JoinPair(A, B, T, 0, 0), 0);
        EXPECT_EQ(Read(T).subs.size(), 2u);
        EXPECT_NEAR(Area(T), 100 + 280, 1e-9);
        EXPECT_NEAR(Area(A), 200, 1e-9) << "A and B are left as they were";
        EXPECT_NEAR(Area(B), 80, 1e-9);
    }
}

}  // namespace

namespace {

// Piece by piece into a record of its own: the result replaces what the
// target held; A and B are left as they were.
TEST_F(FlatTopologyTest, JoinFlangesIntoAnotherRecordLeavesBothSourcesAlone) {
    FoldWorkSet ws(&flat);
    const Shape a1{Rect(0, 0, 10, 10), {}, {1, 3, 1, 1}}, a2{Rect(50, 0, 60, 10), {}, {}};
    const Shape b1{Rect(10, 0, 14, 10), {}, {1, 1, 1, 2}}, b2{Rect(200, 0, 210, 10), {}, {}};
    const std::int32_t A = Flange(9, {a1, a2}), B = Flange(11, {b1, b2});
    const std::int32_t T = Flange(9, {{Rect(300, 0, 310, 10), {}, {}}});
    const double areaA = Area(A), areaB = Area(B);
    ASSERT_EQ(ws.JoinFlanges(A, B, T, 1, 0, 0), 0);
    const fold_detail::Piece j = Read(T);
    EXPECT_EQ(j.subs.size(), 3u) << "a1 with b1, a2 and b2; the target's own piece is gone";
    EXPECT_NEAR(fold_detail::PieceArea(j), areaA + areaB, 1e-9);
    EXPECT_EQ(Read(A).subs.size(), 2u);
    EXPECT_EQ(Read(B).subs.size(), 2u);
    EXPECT_NEAR(Area(A), areaA, 1e-9);
    EXPECT_NEAR(Area(B), areaB, 1e-9);
}

}  // namespace

namespace {

// A piece whose top edge (y 10) is mated with the strip above it, cut
// along y 4 and joined back: at every step the piece's copy of that edge
// and the strip's edge name each other.
TEST_F(FlatTopologyTest, CutsAndJoinsKeepTheMatesOfTheBendLinesTheyCopy) {
    const std::int32_t F = Flange(9, {{Rect(0, 0, 20, 10), {}, {1, 1, 3, 1}}});
    const std::int32_t S = Flange(11, {{Rect(0, 10, 20, 14), {}, {2, 1, 1, 1}}});
    const std::int32_t top = BendLines(F).at(0).source, strip = BendLines(S).at(0).source;
    {
        ElementHandle a(&flat, top);
        a.Buffer().SetPartner(3, strip);
    }
    {
        ElementHandle b(&flat, strip);
        b.Buffer().SetPartner(2, top);
    }
    ASSERT_EQ([&] {
        ElementHandle b(&flat, strip);
        int m = 0;
        return b.Buffer().Partner(&m);
    }(), top);
    auto mateOfStrip = [&]() {
        ElementHandle b(&flat, strip);
        int m = 0;
        return b.Buffer().Partner(&m);
    };
    auto expectMated = [&](std::int32_t piece) {
        std::int32_t edge = 0;
        for (const fold_detail::Edge& e : BendLines(piece))
            if (std::fabs(e.S().y() - 10) < 1e-9 && std::fabs(e.E().y() - 10) < 1e-9) edge = e.source;
        ASSERT_GT(edge, 0) << "the top edge is in the piece";
        EXPECT_EQ(mateOfStrip(), edge) << "the strip names the copy";
        ElementHandle h(&flat, edge);
        int m = 0;
        EXPECT_EQ(h.Buffer().Partner(&m), strip) << "and the copy the strip";
    };
    FoldWorkSet ws(&flat);
    const std::int32_t B = Empty(11);
    const Entity2d line = Line(-5, 4, 25, 4);  // +x: F keeps the part below, B the part above
    {
        // Into two other records: the copy above takes the mate over, and F,
        // no target, keeps its outline as it was, its top edge a bend line.
        const std::int32_t A2 = Empty(9), B2 = Empty(11);
        const auto before = foldtest::Signature(foldtest::ListFigures(flat, F));
        ASSERT_EQ(ws.SplitFlange(&line, F, A2, B2, 2, 1), 0);
        expectMated(B2);
        EXPECT_EQ(foldtest::Signature(foldtest::ListFigures(flat, F)), before);
        ElementHandle h(&flat, top);
        EXPECT_EQ(h.Buffer().PointMode(), 3) << "F's top edge is still a bend line";
        // Mated with the strip again for the cut below.
        h.Buffer().SetPartner(3, strip);
        ElementHandle b(&flat, strip);
        b.Buffer().SetPartner(2, top);
    }
    ASSERT_EQ(ws.SplitFlange(&line, F, F, B, 2, 1), 0);
    expectMated(B);
    ASSERT_EQ(ws.JoinPair(F, B, 0, 0, 0), 0);
    expectMated(F);
    EXPECT_NEAR(Area(F), 200, 1e-9);
}

// Flanges of several pieces are joined piece by piece on copies of their
// sub-figures: a bend line mated with a flange outside the join stays mated
// in the result.
TEST_F(FlatTopologyTest, AJoinOfManyPiecesKeepsTheMatesOutsideIt) {
    // a1 | b1 | a2 as above; a1's bottom edge is mated with C below it.
    const Shape a1{Rect(0, 0, 10, 10), {}, {2, 3, 1, 1}}, a2{Rect(14, 0, 24, 10), {}, {1, 1, 1, 3}};
    const Shape b1{Rect(10, 0, 14, 10), {}, {1, 2, 1, 2}};
    const std::int32_t A = Flange(9, {a1, a2}), B = Flange(11, {b1});
    const std::int32_t C = Flange(11, {{Rect(0, -4, 10, 0), {}, {1, 1, 3, 1}}});
    std::int32_t bottom = 0, outside = BendLines(C).at(0).source;
    for (const fold_detail::Edge& e : BendLines(A))
        if (std::fabs(e.S().y()) < 1e-9 && std::fabs(e.E().y()) < 1e-9) bottom = e.source;
    ASSERT_GT(bottom, 0);
    {
        ElementHandle a(&flat, bottom), c(&flat, outside);
        a.Buffer().SetPartner(2, outside);
        c.Buffer().SetPartner(3, bottom);
    }
    FoldWorkSet ws(&flat);
    ASSERT_EQ(ws.JoinFlanges(A, B, 0, 1, 0, 0), 0);
    ASSERT_EQ(Read(A).subs.size(), 1u);
    int mode = 0;
    std::int32_t mate = 0;
    {
        ElementHandle c(&flat, outside);
        mate = c.Buffer().Partner(&mode);
    }
    ASSERT_GT(mate, 0) << "C is still mated";
    EXPECT_EQ(flat.OwningFlange(1, mate, nullptr), A) << "with the joined outline's edge";
    ElementHandle m(&flat, mate);
    EXPECT_EQ(m.Buffer().Partner(&mode), outside);
    EXPECT_EQ(mode, 2);
}

}  // namespace

namespace {

// A piece cut twice across: the middle part lies forward of the second
// line, whichever edge its outline starts at. The edge the first cut left
// on that part must not decide its side in the second cut.
class FlatPieceCuts : public foldtest::FoldTest {};

TEST_F(FlatPieceCuts, ASecondCutSidesThePartsWhereverTheOutlineStarts) {
    const Point2d corners[] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        fold_detail::Piece piece;
        piece.subs.emplace_back();
        for (int i = 0; i < 4; ++i) {
            fold_detail::Edge e;
            e.geom.SetLine(corners[(start + i) % 4], corners[(start + i + 1) % 4]);
            piece.subs[0].outline.push_back(e);
        }
        // Down along x = 3 and x = 6: the forward side (the right) is -x.
        const fold_detail::CutLine first{Point2d(3, 4), Vector2d(0, -1)}, second{Point2d(6, 4), Vector2d(0, -1)};
        int tags = 0;
        fold_detail::Piece left, rest, middle, right;
        ASSERT_EQ(fold_detail::SplitPiece(piece, first, nullptr, 3, 2, &tags, &left, &rest), 1);
        // Every start of the rest's outline, the first cut's edge first too.
        ASSERT_EQ(rest.subs.size(), 1u);
        fold_detail::Loop& loop = rest.subs[0].outline;
        for (std::size_t turn = 0; turn < loop.size(); ++turn) {
            SCOPED_TRACE(turn);
            fold_detail::Piece turned = rest;
            fold_detail::Loop& t = turned.subs[0].outline;
            std::rotate(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(turn), t.end());
            int more = tags;
            ASSERT_EQ(fold_detail::SplitPiece(turned, second, nullptr, 3, 2, &more, &middle, &right), 1);
            ASSERT_EQ(middle.subs.size(), 1u);
            ASSERT_EQ(right.subs.size(), 1u);
            EXPECT_NEAR(fold_detail::PieceArea(middle), 12.0, 1e-9);
            EXPECT_NEAR(fold_detail::PieceArea(right), 16.0, 1e-9);
            for (const fold_detail::Edge& e : middle.subs[0].outline)
                EXPECT_LE(std::max(e.S().x(), e.E().x()), 6.0 + 1e-9) << "the middle part beyond the second line";
        }
    }
}

// A round hole touching the piece's outline at one point, its circle
// starting at that point (as a hole brought onto a strip's edge is drawn):
// cut across beside it, the part it lies in keeps it. Its start on the
// outline once sent it to neither part, and the material it takes out was
// counted as material.
TEST_F(FlatPieceCuts, AHoleTouchingTheOutlineWhereItsCircleStartsStaysWithItsPart) {
    constexpr double kPi = std::numbers::pi;
    const double r = 1;
    struct Case {
        const char* what;
        Point2d centre, start;
    } cases[] = {
        {"touching the top edge", {7, 3}, {7, 4}},
        {"touching the right edge", {9, 2}, {10, 2}},
        {"touching nothing (its start off the outline)", {7, 2}, {8, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fold_detail::Piece piece;
        piece.subs.emplace_back();
        const Point2d corners[] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
        for (int i = 0; i < 4; ++i) {
            fold_detail::Edge e;
            e.geom.SetLine(corners[i], corners[(i + 1) % 4]);
            piece.subs[0].outline.push_back(e);
        }
        fold_detail::Edge circle;
        circle.geom.SetArcByAngle(c.start, c.centre, -2 * kPi);
        piece.subs[0].cutouts.push_back({circle});
        // Down along x = 3: the forward side (the right) is -x.
        const fold_detail::CutLine line{Point2d(3, 4), Vector2d(0, -1)};
        int tags = 0;
        fold_detail::Piece left, right;
        ASSERT_EQ(fold_detail::SplitPiece(piece, line, nullptr, 3, 2, &tags, &left, &right), 1);
        ASSERT_EQ(left.subs.size(), 1u);
        ASSERT_EQ(right.subs.size(), 1u);
        EXPECT_NEAR(fold_detail::PieceArea(left), 12.0, 1e-9);
        EXPECT_EQ(left.subs[0].cutouts.size(), 0u);
        EXPECT_EQ(right.subs[0].cutouts.size(), 1u) << "the hole lost";
        EXPECT_NEAR(fold_detail::PieceArea(right), 28.0 - kPi * r * r, 1e-9);
    }
}

}  // namespace

namespace {

// A piece of one sub-figure whose outline runs through the corners (and,
// where given, a cut-out drawn clockwise).
fold_detail::Piece PolygonPiece(const std::vector<Point2d>& corners, const std::vector<Point2d>& hole = {}) {
    fold_detail::Piece p;
    p.subs.emplace_back();
    auto loop = [](const std::vector<Point2d>& c) {
        fold_detail::Loop l;
        for (std::size_t i = 0; i < c.size(); ++i) {
            fold_detail::Edge e;
            e.geom.SetLine(c[i], c[(i + 1) % c.size()]);
            l.push_back(e);
        }
        return l;
    };
    p.subs[0].outline = loop(corners);
    if (!hole.empty()) p.subs[0].cutouts.push_back(loop(hole));
    return p;
}

}  // namespace

// The check of a fold result: sound pieces pass; a loop left open, pieces
// that overlap (material doubled) or material lost are named; the line
// measures the resize check uses come from the piece's own geometry.
TEST_F(FlatTopologyTest, AFoldResultIsClosedLoopsHoldingTheMaterial) {
    const fold_detail::Piece left = PolygonPiece({{0, 0}, {10, 0}, {10, 20}, {0, 20}});
    const fold_detail::Piece right = PolygonPiece({{10, 0}, {30, 0}, {30, 20}, {10, 20}});
    const fold_detail::Piece holed =
        PolygonPiece({{0, 0}, {30, 0}, {30, 20}, {0, 20}}, {{5, 5}, {5, 15}, {25, 15}, {25, 5}});
    fold_detail::Piece open = right;
    open.subs[0].outline[1].geom.SetLine(Point2d(30, 0.5), Point2d(30, 20));
    struct Case {
        const char* what;
        std::vector<const fold_detail::Piece*> pieces;
        double material;
        const char* fault;  // in the message, null for a sound result
    } cases[] = {
        {"two halves of a plate", {&left, &right}, 600, nullptr},
        {"a plate with a hole", {&holed}, 400, nullptr},
        {"an edge that starts away from the last", {&left, &open}, 600, "loop open at 30,0"},
        {"the same half twice", {&left, &right, &right}, 600, "area 1000"},
        {"a half lost", {&left}, 600, "area 200 where the material was 600"},
        {"a hole not taken away", {&holed}, 600, "area 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fault = fold_detail::FoldResultFault(c.pieces, c.material, "the test's cut");
        if (!c.fault) {
            EXPECT_EQ(fault, "");
            EXPECT_TRUE(fold_detail::FoldResultHolds(c.pieces, c.material, "the test's cut"));
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
            EXPECT_EQ(fault.rfind("the test's cut left ", 0), 0u) << fault;
        }
    }
    // Material that came with an open loop (from the step that made it) is
    // judged by its area alone.
    EXPECT_FALSE(fold_detail::LoopsClose({&left, &open}));
    EXPECT_TRUE(fold_detail::LoopsClose({&left, &right, &holed}));
    const double carried = 200 + fold_detail::PieceArea(open);
    EXPECT_EQ(fold_detail::FoldResultFault({&left, &open}, carried, "a cut", false), "");
    EXPECT_NE(fold_detail::FoldResultFault({&open}, carried, "a cut", false), "") << "a half lost";
    // Within the tolerance over the boundary: an edge moved by a tenth of it.
    const fold_detail::Piece moved = PolygonPiece({{0, 0}, {10.0001, 0}, {10.0001, 20}, {0, 20}});
    EXPECT_EQ(fold_detail::FoldResultFault({&moved, &right}, 600, "a cut"), "");
    // Where invariants are checked a broken result stops the program with
    // its message.
#ifndef NDEBUG
    EXPECT_DEATH(fold_detail::FoldResultHolds({&left}, 600, "the test's cut"),
                 "invariant failed.*the test's cut left pieces of area 200");
#endif
    fold_detail::CutLine across;
    ASSERT_TRUE(fold_detail::MakeCutLine(Line(-5, 10, 35, 10), &across));
    EXPECT_NEAR(fold_detail::ChordLength(holed, across), 10, 1e-9) << "5 on either side of the hole";
    EXPECT_NEAR(fold_detail::AreaLeftOf(holed, across), 200, 1e-9);
    fold_detail::CutLine above;
    ASSERT_TRUE(fold_detail::MakeCutLine(Line(-5, 25, 35, 25), &above));
    EXPECT_NEAR(fold_detail::AreaLeftOf(holed, above), 0, 1e-9);
    EXPECT_NEAR(fold_detail::ChordLength(holed, above), 0, 1e-9);
}

namespace {

// A round hole of two arcs (as the reader stores circles), centre c, radius
// r, the first starting at the angle `from` and sweeping `first`, running
// clockwise.
fold_detail::Loop TwoArcHole(const Point2d& c, double r, double from, double first) {
    fold_detail::Edge a, b;
    const Point2d s(c.x() + r * std::cos(from), c.y() + r * std::sin(from));
    const Point2d m(c.x() + r * std::cos(from - first), c.y() + r * std::sin(from - first));
    a.geom.SetArcByAngle(s, c, -first);
    b.geom.SetArcByAngle(m, c, -(2 * std::numbers::pi - first));
    return {a, b};
}

}  // namespace

TEST_F(FlatTopologyTest, HolesOfTwoArcsStayWholeThroughCutsAndJoins) {
    struct Hole {
        double x, y, r, from, first;
    };
    const std::vector<std::vector<Hole>> cases = {
        {{30, 10, 3, 0, std::numbers::pi}},
        {{30, 10, 3, 1.2, 2.5}},
        {{30, 6, 2, 0.3, 1.0}, {32, 14, 2.5, 2.0, 4.0}, {20, 10, 2.8, -1.0, 3.0}},
    };
    for (const std::vector<Hole>& holes : cases) {
        SCOPED_TRACE(holes.size());
        std::vector<Poly> squares;
        for (const Hole& h : holes) squares.push_back(Rect(h.x - 1, h.y - 1, h.x + 1, h.y + 1));
        const std::int32_t F = Flange(9, {Shape{Rect(0, 0, 40, 20), squares, {}}});
        double area = 800;
        {
            fold_detail::Piece p = Read(F);
            ASSERT_EQ(p.subs.size(), 1u);
            ASSERT_EQ(p.subs[0].cutouts.size(), holes.size());
            for (std::size_t i = 0; i < holes.size(); ++i) {
                const Hole& h = holes[i];
                p.subs[0].cutouts[i] = TwoArcHole(Point2d(h.x, h.y), h.r, h.from, h.first);
                area -= std::numbers::pi * h.r * h.r;
            }
            ASSERT_TRUE(fold_detail::WritePiece(&flat, F, &p, 0));
        }
        ASSERT_NEAR(Area(F), area, 1e-9);
        auto holeEdges = [&](std::int32_t id) {
            std::size_t n = 0;
            for (const fold_detail::Sub& s : Read(id).subs)
                for (const fold_detail::Loop& h : s.cutouts) n += h.size();
            return n;
        };
        // Cut twice and joined again in the order a notch takes: the middle
        // piece first with the piece holding the holes, then the other.
        const std::int32_t A = Empty(9), B = Empty(9), C = Empty(9), D = Empty(9);
        FoldWorkSet ws(&flat);
        const Entity2d at10 = Line(10, -5, 10, 25), at7 = Line(7, 25, 7, -5);
        // The forward piece lies to the right of the line.
        ASSERT_EQ(ws.SplitFlange(&at10, F, A, B, 2, 1), 0);
        ASSERT_EQ(ws.SplitFlange(&at7, B, C, D, 2, 1), 0);
        EXPECT_NEAR(Area(A) + Area(C) + Area(D), area, 1e-9);
        EXPECT_EQ(holeEdges(A), 2 * holes.size()) << "each hole, both its arcs, on its side";
        const std::int32_t middle = Area(C) > Area(D) ? D : C, outer = middle == C ? D : C;
        const std::int32_t J = Empty(9), K = Empty(9);
        ASSERT_EQ(ws.JoinFlanges(middle, A, J, 1, 0, 0), 0);
        EXPECT_NEAR(Area(J), Area(A) + Area(middle), 1e-9);
        EXPECT_EQ(holeEdges(J), 2 * holes.size()) << "each hole, both its arcs, once";
        ASSERT_EQ(ws.JoinFlanges(J, outer, K, 1, 0, 0), 0);
        EXPECT_NEAR(Area(K), area, 1e-9);
        EXPECT_EQ(holeEdges(K), 2 * holes.size()) << "each hole, both its arcs, once";
    }
}

TEST_F(FlatTopologyTest, AHoleCutAcrossIsWholeAgainWhenItsPiecesAreJoined) {
    // A 40 x 20 plate with one hole a cut at x runs through: a square, a
    // circle of one element (its start on either side of the line or on
    // it), a circle of two arcs; each running clockwise, as cut-outs do.
    // The cut gives each side its part of the hole as a notch; the two
    // sides joined are the plate again, the hole one loop of its own. The
    // same where the piece beyond the cut was cut again across at y 17 and
    // its top dropped, as a notch is cut: the line of the other piece then
    // runs on past it, up to the plate's edge.
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        int kind;  // 0 square 15..25 x 6..14, 1 one-element circle, 2 two arcs
        double from, sweep;
    };
    const Case cases[] = {
        {"square", 0, 0, 0},
        {"circle from the right", 1, 0, -2 * pi},
        {"circle from above", 1, pi / 2, -2 * pi},
        {"circle from the first cut's crossing", 1, 2 * pi / 3, -2 * pi},
        {"circle from the left", 1, 2.9, -2 * pi},
        {"two arcs", 2, 1.2, 2.5},
    };
    const Point2d c(20, 10);
    const double r = 4;
    // The joined piece: its area, the hole whole, and along the cut line
    // only the plate's edge above the notch (no slit left of an unjoined
    // pair).
    auto expectJoined = [&](std::int32_t J, double area, double hole, double x, double edgeOnCut) {
        const fold_detail::Piece j = Read(J);
        ASSERT_EQ(j.subs.size(), 1u);
        EXPECT_NEAR(fold_detail::PieceArea(j), area, 1e-9);
        EXPECT_TRUE(fold_detail::LoopsClose({&j}));
        ASSERT_EQ(j.subs[0].cutouts.size(), 1u) << "the hole whole again";
        fold_detail::Piece h;
        h.type = 9;
        h.subs.emplace_back();
        h.subs[0].outline = j.subs[0].cutouts[0];
        EXPECT_NEAR(std::fabs(fold_detail::PieceArea(h)), hole, 1e-9);
        double onCut = 0;
        for (const fold_detail::Edge& e : j.subs[0].outline)
            if (e.IsLine() && std::fabs(e.S().x() - x) < 1e-9 && std::fabs(e.E().x() - x) < 1e-9)
                onCut += std::fabs(e.E().y() - e.S().y());
        EXPECT_NEAR(onCut, edgeOnCut, 1e-9);
    };
    for (const Case& k : cases) {
        for (const Entity2d& line : {Line(18, -5, 18, 25), Line(21, 25, 21, -5)}) {
            SCOPED_TRACE(testing::Message() << k.name << ", cut at x " << line.StartPoint()->x());
            const double hole = k.kind == 0 ? 80 : pi * r * r;
            const Poly square = {Point2d(15, 6), Point2d(15, 14), Point2d(25, 14), Point2d(25, 6)};
            const std::int32_t F = Flange(9, {Shape{Rect(0, 0, 40, 20), {square}, {}}});
            if (k.kind != 0) {
                fold_detail::Piece p = Read(F);
                ASSERT_EQ(p.subs.size(), 1u);
                ASSERT_EQ(p.subs[0].cutouts.size(), 1u);
                if (k.kind == 2) {
                    p.subs[0].cutouts[0] = TwoArcHole(c, r, k.from, k.sweep);
                } else {
                    fold_detail::Edge e;
                    e.geom.SetArcByAngle(Point2d(c.x() + r * std::cos(k.from), c.y() + r * std::sin(k.from)), c,
                                         k.sweep);
                    p.subs[0].cutouts[0] = {e};
                }
                ASSERT_TRUE(fold_detail::WritePiece(&flat, F, &p, 0));
            }
            const double area = 800 - hole;
            ASSERT_NEAR(Area(F), area, 1e-9);
            const std::int32_t A = Empty(9), B = Empty(9), J = Empty(9);
            FoldWorkSet ws(&flat);
            ASSERT_EQ(ws.SplitFlange(&line, F, A, B, 2, 1), 0);
            const double x = line.StartPoint()->x();
            if (k.kind == 0) {
                const double left = 20 * x - 8 * (x - 15), right = 20 * (40 - x) - 8 * (25 - x);
                EXPECT_NEAR(std::min(Area(A), Area(B)), std::min(left, right), 1e-9);
            }
            EXPECT_NEAR(Area(A) + Area(B), area, 1e-9) << "the cut keeps the hole out of both sides";
            for (std::int32_t side : {A, B}) {
                const fold_detail::Piece p = Read(side);
                ASSERT_EQ(p.subs.size(), 1u);
                EXPECT_TRUE(p.subs[0].cutouts.empty()) << "the hole is a notch of each side";
            }
            ASSERT_EQ(ws.JoinFlanges(A, B, J, 1, 0, 0), 0);
            expectJoined(J, area, hole, x, 0);
            // The piece beyond the cut, cut across at y 17, its top dropped.
            auto reaches = [&](std::int32_t id, double farX) {
                for (const fold_detail::Sub& sub : Read(id).subs)
                    for (const fold_detail::Edge& e : sub.outline)
                        if (std::fabs(e.S().x() - farX) < 1e-9) return true;
                return false;
            };
            const std::int32_t right = reaches(A, 40) ? A : B, left = right == A ? B : A;
            const std::int32_t low = Empty(9), high = Empty(9);
            const Entity2d across = Line(45, 17, -5, 17);
            ASSERT_EQ(ws.SplitFlange(&across, right, low, high, 2, 1), 0);
            const std::int32_t lower = reaches(low, 40) && Area(low) > Area(high) ? low : high;
            const double notched = area - 3 * (40 - x);
            ASSERT_NEAR(Area(lower) + Area(left), notched, 1e-9);
            {
                SCOPED_TRACE("the cut-back piece joined to the whole one");
                const std::int32_t K = Empty(9);
                ASSERT_EQ(ws.JoinFlanges(lower, left, K, 1, 0, 0), 0);
                expectJoined(K, notched, hole, x, 3);
            }
            {
                SCOPED_TRACE("the whole piece joined to the cut-back one");
                const std::int32_t K = Empty(9);
                ASSERT_EQ(ws.JoinFlanges(left, lower, K, 1, 0, 0), 0);
                expectJoined(K, notched, hole, x, 3);
            }
        }
    }
}

// The area on the left of a line, which the resize of a strip checks its
// result against: a side thinner than the cut's probe (0.006 and 0.0168 of
// a strip 1.555 wide, as a narrowing leaves beside the strip's far edge)
// was taken for no material at all. A strip with a round hole of two
// clockwise arcs, and a plate with a half round end (a counterclockwise
// arc), cut by lines either way along, across the hole and its arcs, and
// thin slices at either edge; the expected areas from the rectangles and
// the circular segments above the line, r^2 acos(d / r) - d sqrt(r^2 - d^2).
TEST_F(FlatTopologyTest, TheAreaLeftOfALineCountsThinSidesAndArcs) {
    constexpr double kPi = std::numbers::pi;
    auto segment = [](double r, double d) {  // the part of a disc beyond d from its centre
        if (d >= r) return 0.0;
        if (d <= -r) return kPi * r * r;
        return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
    };
    const double W = 46.8, H = 1.555, cx = 20, cy = 0.4, r = 0.9;
    fold_detail::Piece strip = PolygonPiece({{0, 0}, {W, 0}, {W, H}, {0, H}});
    strip.subs[0].cutouts.push_back(TwoArcHole(Point2d(cx, cy), r, 0.7, 2.2));
    fold_detail::Piece stadium;
    {
        stadium.subs.emplace_back();
        fold_detail::Edge e[4];
        e[0].geom.SetLine(Point2d(0, 0), Point2d(20, 0));
        e[1].geom.SetArcByAngle(Point2d(20, 0), Point2d(20, 5), kPi);
        e[2].geom.SetLine(Point2d(20, 10), Point2d(0, 10));
        e[3].geom.SetLine(Point2d(0, 10), Point2d(0, 0));
        stadium.subs[0].outline.assign(e, e + 4);
    }
    ASSERT_NEAR(fold_detail::PieceArea(strip), W * H - kPi * r * r, 1e-9);
    ASSERT_NEAR(fold_detail::PieceArea(stadium), 200 + kPi * 25 / 2, 1e-9);
    // Above the line y = c of each piece.
    auto stripAbove = [&](double c) { return W * std::clamp(H - c, 0.0, H) - segment(r, c - cy); };
    auto stadiumAbove = [&](double c) { return 20 * std::clamp(10 - c, 0.0, 10.0) + segment(5, c - 5) / 2; };
    struct Case {
        const char* what;
        const fold_detail::Piece* piece;
        double c;
        bool rightToLeft;  // the line run the other way: its left is below
    } cases[] = {
        {"a slice 0.006 thin at the far edge", &strip, H - 0.006, false},
        {"a slice 0.0168 thin at the far edge", &strip, H - 0.0168, false},
        {"a slice 0.006 thin at the near edge", &strip, 0.006, true},
        {"across the hole", &strip, cy + 0.3, false},
        {"across the hole the other way", &strip, cy + 0.3, true},
        {"just inside the hole's top", &strip, cy + r - 0.002, false},
        {"past the hole", &strip, cy + r + 0.01, true},
        {"across the round end", &stadium, 3.1, false},
        {"across the round end the other way", &stadium, 3.1, true},
        {"a slice 0.006 thin over the round end", &stadium, 10 - 0.006, false},
        {"below everything", &stadium, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double total = fold_detail::PieceArea(*c.piece);
        const double above = c.piece == &strip ? stripAbove(c.c) : stadiumAbove(c.c);
        fold_detail::CutLine line;
        ASSERT_TRUE(fold_detail::MakeCutLine(c.rightToLeft ? Line(60, c.c, -5, c.c) : Line(-5, c.c, 60, c.c), &line));
        EXPECT_NEAR(fold_detail::AreaLeftOf(*c.piece, line), c.rightToLeft ? total - above : above, 1e-9);
    }
}

// A line crossing one arc twice: an outline arc bulging out of a 40 x 20
// plate (counterclockwise) or biting into it (clockwise, where the arc runs
// back against the line between its crossings), one arc of a round hole of
// two (clockwise), the line through an arc's two ends, touching it, and
// within the tolerance of touching; each line run both ways. Each side
// holds what lies on it: the areas from the plate's rectangles and the
// circular segments beyond the line, r^2 acos(d / r) - d sqrt(r^2 - d^2).
TEST_F(FlatTopologyTest, ALineCrossingAnArcTwiceGivesEachSideItsPart) {
    constexpr double kPi = std::numbers::pi;
    auto segment = [](double r, double d) { return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d); };
    auto line = [](const Point2d& a, const Point2d& b) {
        fold_detail::Edge e;
        e.geom.SetLine(a, b);
        return e;
    };
    auto arc = [](const Point2d& s, const Point2d& c, double sweep) {
        fold_detail::Edge e;
        e.geom.SetArcByAngle(s, c, sweep);
        return e;
    };
    // The right edge of the plate with a half round of radius 5 about
    // (40, 10): out (sweep +pi) or in (sweep -pi).
    auto halfRound = [&](double sweep) {
        return fold_detail::Loop{line({0, 0}, {40, 0}),   line({40, 0}, {40, 5}),  arc({40, 5}, {40, 10}, sweep),
                                 line({40, 15}, {40, 20}), line({40, 20}, {0, 20}), line({0, 20}, {0, 0})};
    };
    // A bump whose ends lie on x = 38, the edges beside it slanting away.
    const fold_detail::Loop endsOnALine = {line({0, 0}, {40, 0}),    line({40, 0}, {38, 5}),
                                           arc({38, 5}, {38, 10}, kPi), line({38, 15}, {40, 20}),
                                           line({40, 20}, {0, 20}),  line({0, 20}, {0, 0})};
    const double r = 4, near = 0.0005;
    struct Case {
        const char* what;
        fold_detail::Loop outline;
        double from, first;  // the hole of two arcs about (20, 10), none for first 0
        double x;            // the line x = x
        double left, right;  // the material on either side of it
    };
    const double seg5 = segment(5, 2), seg4 = segment(r, 2), disc = kPi * r * r;
    const Case cases[] = {
        {"a bump crossed twice", halfRound(kPi), 0, 0, 42, 800 + 12.5 * kPi - seg5, seg5},
        {"a bite crossed twice", halfRound(-kPi), 0, 0, 38, 760 - seg5, 40 - 12.5 * kPi + seg5},
        {"a bump through its two ends", endsOnALine, 0, 0, 38, 760, 10 + 12.5 * kPi},
        {"a bite touched at its depth", halfRound(-kPi), 0, 0, 35, 700, 100 - 12.5 * kPi},
        {"a bite crossed within the tolerance of its depth", halfRound(-kPi), 0, 0, 35 + near, 700 + 20 * near,
         100 - 20 * near - 12.5 * kPi},
        {"a hole's first arc crossed twice", {}, 2.5, 5.0, 18, 360 - seg4, 440 - disc + seg4},
        {"a hole's second arc crossed twice", {}, 1.2, 2.5, 18, 360 - seg4, 440 - disc + seg4},
        {"a hole's arc through its two ends", {}, 2 * kPi / 3, 4 * kPi / 3, 18, 360 - seg4, 440 - disc + seg4},
        {"a hole's arc touched", {}, 2.5, 5.0, 16, 320, 480 - disc},
        // Within the tolerance the line only touches the hole: it stays
        // whole on the side of its centre, the sliver past the line with it.
        {"a hole's arc crossed within the tolerance", {}, 2.5, 5.0, 16 + near, 320 + 20 * near,
         480 - 20 * near - disc},
        {"a hole's arc missed within the tolerance", {}, 2.5, 5.0, 16 - near, 320 - 20 * near,
         480 + 20 * near - disc},
    };
    // Each outline also stored the other way round in a BOR_OT flagged
    // reversed, which runs it as drawn all the same.
    for (const Case& c : cases) {
        for (int run = 0; run < (c.outline.empty() ? 2 : 4); ++run) {
            const bool up = run % 2 == 0, flagged = run >= 2;
            SCOPED_TRACE(testing::Message() << c.what << (up ? ", the line up" : ", the line down")
                                            << (flagged ? ", the outline flagged reversed" : ""));
            const std::int32_t F = Flange(9, {Shape{Rect(0, 0, 40, 20), {Rect(19, 9, 21, 11)}, {}}});
            {
                fold_detail::Piece p = Read(F);
                ASSERT_EQ(p.subs.size(), 1u);
                if (!c.outline.empty()) p.subs[0].outline = flagged ? fold_detail::Reversed(c.outline) : c.outline;
                if (c.first != 0)
                    p.subs[0].cutouts[0] = TwoArcHole(Point2d(20, 10), r, c.from, c.first);
                else
                    p.subs[0].cutouts.clear();
                ASSERT_TRUE(fold_detail::WritePiece(&flat, F, &p, 0));
            }
            if (flagged) {
                const std::vector<std::int32_t> subs = fold_detail::TopFigures(&flat, F);
                ASSERT_EQ(subs.size(), 1u);
                std::int32_t border = 0, cuts = 0;
                flat.FindChildFigures(subs[0], 14, &border, 16, &cuts);
                ASSERT_GT(border, 0);
                {
                    FigureHandle h(&flat, border);
                    h.Buffer().SetReversed(1);
                }
                ASSERT_GT(fold_detail::LoopArea(Read(F).subs[0].outline), 0) << "the flagged outline runs as drawn";
            }
            const double area = Area(F);
            ASSERT_NEAR(area, c.left + c.right, 1e-9);
            const Entity2d cut = up ? Line(c.x, -5, c.x, 25) : Line(c.x, 25, c.x, -5);
            const std::int32_t A = Empty(9), B = Empty(9);
            FoldWorkSet ws(&flat);
            ASSERT_EQ(ws.SplitFlange(&cut, F, A, B, 2, 1), 0);
            // The forward piece lies to the right of the line.
            const std::int32_t right = up ? A : B, left = up ? B : A;
            EXPECT_NEAR(Area(left), c.left, 1e-9);
            EXPECT_NEAR(Area(right), c.right, 1e-9);
            for (std::int32_t side : {left, right}) {
                const fold_detail::Piece p = Read(side);
                EXPECT_TRUE(fold_detail::LoopsClose({&p}));
                for (const fold_detail::Sub& s : p.subs)
                    for (const fold_detail::Edge& e : s.outline) {
                        const double lo = std::min(e.S().x(), e.E().x()), hi = std::max(e.S().x(), e.E().x());
                        if (side == left)
                            EXPECT_LE(hi, c.x + 1e-9);
                        else
                            EXPECT_GE(lo, c.x - 1e-9);
                    }
            }
        }
    }
}

// Holes that cross are one hole, their common part (a lens, from the two
// radii and the distance of the centres) counted once, whichever way each
// runs and however its circle is split; holes apart stay. A hole crossing
// the outline is taken into it, the material inside it gone (the segment
// of its disc beyond the edge stays out of the area); one cutting the
// plate in two is refused, the count -1, unless the parts are asked for:
// then each is a sub-figure, another hole going with the part it lies in.
TEST_F(FlatTopologyTest, MeetingHolesAreOneAndAHoleAcrossTheOutlineOpensIt) {
    constexpr double kPi = std::numbers::pi;
    const double W = 40, H = 20;
    auto lens = [](double r1, double r2, double d) {
        if (d >= r1 + r2) return 0.0;
        const double a1 = std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1)),
                     a2 = std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
        return r1 * r1 * (a1 - std::sin(2 * a1) / 2) + r2 * r2 * (a2 - std::sin(2 * a2) / 2);
    };
    auto segment = [](double r, double d) { return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d); };
    struct Pair {
        const char* what;
        double x2, r2;
        bool reversed, twoArcs;
        int merged;
    } pairs[] = {
        {"crossing", 14, 2, false, false, 1},
        {"crossing, the other way round", 14, 2, true, false, 1},
        {"crossing, a circle of two arcs", 13, 2.5, false, true, 1},
        {"apart", 16, 2, false, false, 0},
    };
    for (const Pair& c : pairs) {
        SCOPED_TRACE(c.what);
        fold_detail::Piece plate = PolygonPiece({{0, 0}, {W, 0}, {W, H}, {0, H}});
        plate.subs[0].cutouts.push_back(TwoArcHole(Point2d(10, 10), 3, 0.3, 4));
        fold_detail::Loop second = c.twoArcs ? TwoArcHole(Point2d(c.x2, 10), c.r2, 2.5, 1.2)
                                             : TwoArcHole(Point2d(c.x2, 10), c.r2, 0, 2 * kPi);
        if (c.twoArcs) second = {second[0], second[1]};
        else second = {second[0]};
        if (c.reversed) second = fold_detail::Reversed(second);
        plate.subs[0].cutouts.push_back(second);
        EXPECT_EQ(fold_detail::UniteMeetingCutOuts(&plate), c.merged);
        EXPECT_EQ(plate.subs[0].cutouts.size(), 2u - c.merged);
        const double holes = kPi * 9 + kPi * c.r2 * c.r2 - lens(3, c.r2, c.x2 - 10);
        EXPECT_NEAR(fold_detail::PieceArea(plate), W * H - holes, 1e-9);
    }
    {
        SCOPED_TRACE("across the bottom edge");
        fold_detail::Piece plate = PolygonPiece({{0, 0}, {W, 0}, {W, H}, {0, H}});
        plate.subs[0].cutouts.push_back(TwoArcHole(Point2d(10, 1), 3, 0.3, 4));
        ASSERT_EQ(fold_detail::OpenCutOutsCrossingOutline(&plate), 1);
        EXPECT_TRUE(plate.subs[0].cutouts.empty());
        EXPECT_NEAR(fold_detail::PieceArea(plate), W * H - (kPi * 9 - segment(3, 1)), 1e-9);
    }
    {
        SCOPED_TRACE("across the plate");
        fold_detail::Piece plate = PolygonPiece({{0, 0}, {W, 0}, {W, H}, {0, H}});
        plate.subs[0].cutouts.push_back(TwoArcHole(Point2d(20, 10), 11, 0.3, 4));
        EXPECT_EQ(fold_detail::OpenCutOutsCrossingOutline(&plate), -1);
    }
    {
        SCOPED_TRACE("across the plate, in parts");
        fold_detail::Piece plate = PolygonPiece({{0, 0}, {W, 0}, {W, H}, {0, H}});
        plate.subs[0].cutouts.push_back(TwoArcHole(Point2d(3, 10), 1, 0.3, 4));
        plate.subs[0].cutouts.push_back(TwoArcHole(Point2d(20, 10), 11, 0.3, 4));
        ASSERT_EQ(fold_detail::OpenCutOutsCrossingOutlineInParts(&plate), 1);
        ASSERT_EQ(plate.subs.size(), 2u);
        // Each side of the circle: half the plate less the circle's part in
        // it, the circle's segments past the top and bottom edges outside.
        const double half = (W * H - (kPi * 121 - 2 * segment(11, 10))) / 2;
        for (const fold_detail::Sub& sub : plate.subs) {
            const bool left = fold_detail::PointInLoop(sub.outline, Point2d(3, 15));
            EXPECT_NE(left, fold_detail::PointInLoop(sub.outline, Point2d(37, 15)));
            EXPECT_NEAR(fold_detail::LoopArea(sub.outline), half, 1e-9);
            ASSERT_EQ(sub.cutouts.size(), left ? 1u : 0u);
            if (left) {
                EXPECT_NEAR(fold_detail::LoopArea(sub.cutouts[0]), -kPi, 1e-9);
            }
        }
    }
}

// A cut-out reaching past the bottom edge is opened into the outline, the
// part past the edge (a triangle d deep under the diamond's corner, a
// segment of the circle's disc) staying out of the area; one dipping past
// it by less than the coordinate tolerance (a corner or the circle's
// lowest point just off the edge) only touches it and stays a cut-out,
// the edge whole.
TEST_F(FlatTopologyTest, OnlyACutOutReachingPastTheOutlineByMoreThanTheToleranceOpensIt) {
    constexpr double kPi = std::numbers::pi;
    const double W = 40, H = 20;
    auto segment = [](double r, double d) { return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d); };
    struct Case {
        const char* what;
        bool circle;
        double depth;  // how far the cut-out reaches below the bottom edge
        int opened;
    } cases[] = {
        {"a diamond's corner just off the edge", false, 0.0005, 0},
        {"a diamond's corner well past the edge", false, 0.5, 1},
        {"a circle's lowest point just off the edge", true, 0.0005, 0},
        {"a circle well past the edge", true, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fold_detail::Piece plate = PolygonPiece({{0, 0}, {W, 0}, {W, H}, {0, H}});
        double hole = 0, beyond = 0;
        if (c.circle) {
            plate.subs[0].cutouts.push_back(TwoArcHole(Point2d(20, 3 - c.depth), 3, 0.3, 4));
            hole = 9 * kPi;
            beyond = segment(3, 3 - c.depth);
        } else {
            const double d = c.depth;
            plate.subs[0].cutouts.push_back(
                PolygonPiece({{10, -d}, {7, 3 - d}, {10, 6 - d}, {13, 3 - d}}).subs[0].outline);
            hole = 18;
            beyond = d * d;
        }
        ASSERT_EQ(fold_detail::OpenCutOutsReachingPastOutline(&plate), c.opened);
        EXPECT_EQ(plate.subs[0].cutouts.size(), 1u - c.opened);
        if (c.opened) {
            EXPECT_TRUE(fold_detail::LoopsClose({&plate}));
            EXPECT_NEAR(fold_detail::PieceArea(plate), W * H - (hole - beyond), 1e-9);
        } else {
            EXPECT_EQ(plate.subs[0].outline.size(), 4u);
            EXPECT_NEAR(fold_detail::PieceArea(plate), W * H - hole, 1e-9);
        }
    }
}

// A line crossing a piece in several spans (the legs of a U, holes across
// it, a piece in two parts, each part with a hole across it) gives a bend
// line per span on each side, and each is mated with the other side's line
// over the same span the other way: a mate on another span would make a
// later join along it take that part's material into this one.
TEST_F(FlatTopologyTest, ACutInSeveralSpansMatesEachSpanWithItsOwn) {
    const Poly u = {Point2d(0, 0),   Point2d(30, 0),  Point2d(30, 30), Point2d(20, 30),
                    Point2d(20, 10), Point2d(10, 10), Point2d(10, 30), Point2d(0, 30)};
    // A cut-out runs clockwise.
    auto Hole = [](double x0, double y0, double x1, double y1) {
        return Poly{Point2d(x0, y0), Point2d(x0, y1), Point2d(x1, y1), Point2d(x1, y0)};
    };
    struct Case {
        const char* name;
        std::vector<Shape> shapes;
        Entity2d line;
        int spans;
    };
    const Case cases[] = {
        {"U across both legs", {{u, {}, {}}}, Line(-5, 20, 35, 20), 2},
        {"two holes crossed",
         {{Rect(0, 0, 40, 20), {Hole(5, 5, 10, 15), Hole(25, 5, 30, 15)}, {}}},
         Line(-5, 10, 45, 10), 3},
        {"two parts", {{Rect(0, 0, 10, 20), {}, {}}, {Rect(20, 0, 30, 20), {}, {}}}, Line(-5, 10, 35, 10), 2},
        {"two parts the line crosses the other way", {{Rect(0, 0, 10, 20), {}, {}}, {Rect(20, 0, 30, 20), {}, {}}},
         Line(35, 10, -5, 10), 2},
        {"two parts each with a hole across the line",
         {{Rect(0, 0, 10, 20), {Hole(3, 5, 6, 15)}, {}}, {Rect(20, 0, 35, 20), {Hole(24, 5, 28, 15)}, {}}},
         Line(-5, 10, 40, 10), 4},
    };
    auto near = [](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-9; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t F = Flange(9, c.shapes);
        const std::int32_t A = Empty(9), B = Empty(9);
        FoldWorkSet ws(&flat);
        ASSERT_EQ(ws.SplitFlange(&c.line, F, A, B, 2, 1), 0);
        const auto fb = BendLines(A), rb = BendLines(B);
        ASSERT_EQ(static_cast<int>(fb.size()), c.spans);
        ASSERT_EQ(static_cast<int>(rb.size()), c.spans);
        for (const auto& e : fb) {
            const auto mate = std::find_if(rb.begin(), rb.end(), [&](const fold_detail::Edge& r) {
                return r.source == e.partner;
            });
            ASSERT_NE(mate, rb.end());
            EXPECT_TRUE(near(mate->S(), e.E()) && near(mate->E(), e.S()))
                << "(" << e.S().x() << " " << e.S().y() << ")-(" << e.E().x() << " " << e.E().y() << ") mated with ("
                << mate->S().x() << " " << mate->S().y() << ")-(" << mate->E().x() << " " << mate->E().y() << ")";
            EXPECT_EQ(mate->partner, e.source);
        }
    }
}

// Containment near an arc is decided by its circle, not by the chords it
// is sampled as: those run up to r (1 - cos(pi / 64)) inside it, and a
// point a thousandth inside a hole's circle of radius 2 (the corner of a
// strip a hole reaches just past) was taken for one outside it. A circle
// as one arc and as two halves, either way round and starting anywhere,
// and a rectangle with an arc side bulging out or in, each probed a tenth
// of a thousandth either side of the arc all round it.
TEST_F(FlatTopologyTest, PointsBesideAnArcAreInsideOrOutsideByItsCircle) {
    const double pi = std::numbers::pi, r = 2, off = 1e-4;
    const Point2d c(3, -2);
    auto at = [&](double a, double rr) { return Point2d(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a)); };
    auto arc = [&](double from, double sweep) {
        fold_detail::Edge e;
        e.geom.SetArcByAngle(at(from, r), c, sweep);
        return e;
    };
    auto line = [](const Point2d& a, const Point2d& b) {
        fold_detail::Edge e;
        e.geom.SetLine(a, b);
        return e;
    };
    for (double start : {0.0, pi / 2, 0.3})
        for (double turn : {1.0, -1.0}) {
            SCOPED_TRACE("start " + std::to_string(start) + (turn < 0 ? ", clockwise" : ""));
            const fold_detail::Loop one{arc(start, turn * 2 * pi)};
            const fold_detail::Loop halves{arc(start, turn * pi), arc(start + turn * pi, turn * pi)};
            for (const fold_detail::Loop* loop : {&one, &halves}) {
                int wrong = 0;
                for (int i = 0; i < 640; ++i) {
                    const double a = 2 * pi * i / 640;
                    wrong += fold_detail::PointInLoop(*loop, at(a, r - off)) ? 0 : 1;
                    wrong += fold_detail::PointInLoop(*loop, at(a, r + off)) ? 1 : 0;
                }
                EXPECT_EQ(wrong, 0) << (loop == &one ? "one arc" : "two halves");
            }
        }
    // The rectangle 1..5 x -6..-2 whose top side is the half circle over
    // it, bulging up (out of the rectangle) or down (into it).
    for (double bulge : {1.0, -1.0}) {
        SCOPED_TRACE(bulge > 0 ? "bulging out" : "bulging in");
        const fold_detail::Loop d{line(Point2d(1, -6), Point2d(5, -6)), line(Point2d(5, -6), Point2d(5, -2)),
                                  arc(0, bulge * pi), line(Point2d(1, -2), Point2d(1, -6))};
        // Clear of the arc's ends, where outside the circle is outside
        // the rectangle's sides as well.
        // Inside the circle lies inside the figure for the arc bulging
        // out, outside it for the arc bulging in.
        int wrong = 0;
        for (int i = 8; i <= 312; ++i) {
            const double a = bulge * pi * i / 320;
            wrong += fold_detail::PointInLoop(d, at(a, r - off)) == (bulge > 0) ? 0 : 1;
            wrong += fold_detail::PointInLoop(d, at(a, r + off)) == (bulge < 0) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
    }
}
