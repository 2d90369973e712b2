// What the flat-pattern edits keep besides the outline: text figures with
// their points, polyline figures in the loops (nested as they were), and
// the grouped patterns of the export, where a polyline that fits an arc is
// exported as that arc.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/ExportReference.h"
#include "apps/sheetsolver/fold/tests/FigureList.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace {

using foldtest::FigureEntry;

constexpr double kPi = 3.14159265358979323846;

class FigureKeepingTest : public foldtest::FoldTest {
protected:
    PartModel part{nullptr, nullptr};
    ModelDb* flat = nullptr;

    void SetUp() override {
        FoldTest::SetUp();
        part.SetThickness(1);
        flat = part.SetFlatDb(nullptr);
    }
    void Type(int t) { flat->Cursor()->GetFigureBuffer()->SetFields(nullptr, &t, nullptr, nullptr); }
    void Figure(int t) {
        flat->Append(2);
        Type(t);
    }
    void Line(double x0, double y0, double x1, double y1, int pointMode = 1) {
        Entity2d e;
        e.SetLine(Point2d(x0, y0), Point2d(x1, y1));
        e.SetLayer(1);
        flat->AddElement2d(e, pointMode, 1);
    }
    void Dot(double x, double y) {
        Entity2d p;
        p.SetPoint(Point2d(x, y));
        flat->AddElement2d(p, 0, 1);
    }
    // A loose record after the root.
    std::int32_t Loose(int type) { return fold_detail::AppendLooseFlange(flat, type); }

    // The strip of the probe: one SUBBND 0..50 x 0..6 whose right side is a
    // polyline of three pieces, and a text figure with one point at (10, 5).
    std::int32_t ProbeStrip(int polylineType = 21) {
        flat->Append(4);
        const int t = 11;
        flat->Cursor()->GetFlangeBuffer()->SetFields(nullptr, &t);
        const std::int32_t id = flat->Cursor()->FlangeId();
        Figure(12);
        Figure(14);
        Line(0, 0, 50, 0, 2);
        Figure(polylineType);
        Line(50, 0, 50, 2);
        Line(50, 2, 50, 4);
        Line(50, 4, 50, 6);
        flat->Flush(2);  // the polyline closed, the outline goes on after it
        Line(50, 6, 0, 6, 3);
        Line(0, 6, 0, 0);
        flat->Flush(2);  // up to the closed outline
        Figure(19);
        Dot(10, 5);
        flat->Flush(2);
        flat->Flush(2);  // up to the sub-figure
        flat->Flush(4);
        flat->Flush(4);
        return id;
    }
    std::vector<FigureEntry> List(std::int32_t flange) { return foldtest::ListFigures(*flat, flange); }
};

// The figures of a kind, with their paths.
std::vector<FigureEntry> OfType(const std::vector<FigureEntry>& all, int type) {
    std::vector<FigureEntry> out;
    for (const FigureEntry& f : all)
        if (f.type == type) out.push_back(f);
    return out;
}

// The sum of the lengths of the elements of the polyline figures; each must
// lie in a BOR_OT and on x = 50.
double PolylineLengthOnTheRightSide(const std::vector<FigureEntry>& all) {
    double length = 0;
    for (const FigureEntry& f : OfType(all, 21)) {
        EXPECT_EQ(f.Parent(), 14) << f.path;
        for (const auto& [a, b] : f.segments) {
            EXPECT_NEAR(a.x(), 50, 1e-9);
            EXPECT_NEAR(b.x(), 50, 1e-9);
            length += std::hypot(b.x() - a.x(), b.y() - a.y());
        }
    }
    return length;
}

TEST_F(FigureKeepingTest, EveryStripEditKeepsTheTextAndThePolyline) {
    struct Case {
        const char* name;
        double w;           // the resize across y 3; 0 with into: the copy
        bool into;          // the result goes to a distinct record
        double textY;       // where the text point ends up
        double polyline;    // the length left of the polyline
        double lo, hi;      // the y range it spans
    };
    const Case cases[] = {
        {"copy into another record", 0, true, 5, 6, 0, 6},
        {"widened by 2", 2, false, 6, 6, -1, 7},
        {"narrowed by 2", -2, false, 4, 4, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part.SetFlatDb(nullptr);
        flat = part.FlatDb();
        const std::int32_t F = ProbeStrip();
        const std::vector<FigureEntry> before = List(F);
        ASSERT_EQ(OfType(before, 19).size(), 1u);
        ASSERT_EQ(OfType(before, 21).size(), 1u);
        const std::int32_t T = c.into ? Loose(11) : F;
        FoldWorkSet ws(flat);
        Entity2d line;
        line.SetLine(Point2d(-1, 3), Point2d(51, 3));
        ASSERT_EQ(ws.ResizeBendStrip(F, &line, c.w, c.into ? T : 0), 0);
        const std::vector<FigureEntry> after = List(T);
        if (c.into) {
            EXPECT_EQ(foldtest::Signature(after), foldtest::Signature(before)) << "the copy is the figure list as it was";
            EXPECT_EQ(foldtest::Signature(List(F)), foldtest::Signature(before)) << "the source is left as it was";
        }
        const auto texts = OfType(after, 19);
        ASSERT_EQ(texts.size(), 1u) << "the text figure is kept";
        EXPECT_EQ(texts[0].path, "12/19") << "in its sub-figure";
        ASSERT_EQ(texts[0].points.size(), 1u);
        EXPECT_NEAR(texts[0].points[0].x(), 10, 1e-9);
        EXPECT_NEAR(texts[0].points[0].y(), c.textY, 1e-9) << "it moves with its side of the strip";
        ASSERT_FALSE(OfType(after, 21).empty()) << "the polyline is not flattened into the outline";
        EXPECT_NEAR(PolylineLengthOnTheRightSide(after), c.polyline, 1e-9);
        double lo = 1e9, hi = -1e9;
        for (const FigureEntry& f : OfType(after, 21))
            for (const auto& [a, b] : f.segments) {
                lo = std::min({lo, a.y(), b.y()});
                hi = std::max({hi, a.y(), b.y()});
            }
        EXPECT_NEAR(lo, c.lo, 1e-9);
        EXPECT_NEAR(hi, c.hi, 1e-9);
    }
}

TEST_F(FigureKeepingTest, APolylineOfEveryKindInALoopStaysPartOfTheOutline) {
    for (int type : {20, 21, 22}) {
        SCOPED_TRACE(type);
        part.SetFlatDb(nullptr);
        flat = part.FlatDb();
        const std::int32_t F = ProbeStrip(type);
        FoldWorkSet ws(flat);
        Entity2d line;
        line.SetLine(Point2d(-1, 3), Point2d(51, 3));
        ASSERT_EQ(ws.ResizeBendStrip(F, &line, 2, 0), 0);
        fold_detail::Piece p;
        ASSERT_TRUE(fold_detail::ReadPiece(flat, F, &p));
        EXPECT_NEAR(fold_detail::PieceArea(p), 50 * 8, 1e-9) << "its edges still close the outline";
        const auto after = List(F);
        ASSERT_FALSE(OfType(after, type).empty());
        for (const FigureEntry& f : OfType(after, type)) EXPECT_EQ(f.Parent(), 14);
    }
}

TEST_F(FigureKeepingTest, ACutThroughAPolylineOfEveryKindLeavesEachSideItsOutline) {
    for (int type : {20, 21, 22}) {
        SCOPED_TRACE(type);
        part.SetFlatDb(nullptr);
        flat = part.FlatDb();
        const std::int32_t F = ProbeStrip(type);
        const std::int32_t A = Loose(11), B = Loose(11);
        FoldWorkSet ws(flat);
        Entity2d along;
        along.SetLine(Point2d(-1, 3), Point2d(51, 3));
        ASSERT_EQ(ws.SplitFlange(&along, F, A, B, 3, 1), 0);
        for (const std::int32_t side : {A, B}) {
            fold_detail::Piece p;
            ASSERT_TRUE(fold_detail::ReadPiece(flat, side, &p));
            EXPECT_NEAR(fold_detail::PieceArea(p), 50 * 3, 1e-9) << "each side is a closed outline of its half";
            const auto figures = List(side);
            ASSERT_EQ(OfType(figures, 14).size(), 1u);
            const auto polylines = OfType(figures, type);
            ASSERT_EQ(polylines.size(), 1u) << "its part of the polyline, in its outline";
            EXPECT_EQ(polylines[0].Parent(), 14);
            double length = 0;
            for (const auto& [a, b] : polylines[0].segments) {
                EXPECT_NEAR(a.x(), 50, 1e-9);
                length += std::hypot(b.x() - a.x(), b.y() - a.y());
            }
            EXPECT_NEAR(length, 3, 1e-9);
        }
        ASSERT_EQ(ws.JoinFlanges(A, B, 0, 1, 0, 0), 0);
        fold_detail::Piece joined;
        ASSERT_TRUE(fold_detail::ReadPiece(flat, A, &joined));
        EXPECT_NEAR(fold_detail::PieceArea(joined), 50 * 6, 1e-9) << "joined back whole";
        EXPECT_EQ(OfType(List(A), type).size(), 2u) << "each side's part of the polyline stays one";
    }
}

TEST_F(FigureKeepingTest, SplitAndJoinCarryTheFiguresWithTheirMaterial) {
    const std::int32_t F = ProbeStrip();
    const std::int32_t A = Loose(9), B = Loose(11);
    FoldWorkSet ws(flat);
    // Across the strip at x 30: the text stays left of it, the polyline
    // (on x 50) goes right.
    Entity2d across;
    across.SetLine(Point2d(30, -1), Point2d(30, 7));  // +y: the forward piece is x > 30
    ASSERT_EQ(ws.SplitFlange(&across, F, A, B, 2, 1), 0);
    const auto right = List(A), left = List(B);
    EXPECT_TRUE(OfType(right, 19).empty());
    ASSERT_EQ(OfType(left, 19).size(), 1u);
    EXPECT_EQ(OfType(left, 19)[0].Parent(), 12) << "in the strip piece's sub-figure";
    EXPECT_TRUE(OfType(left, 21).empty());
    ASSERT_EQ(OfType(right, 21).size(), 1u);
    EXPECT_NEAR(PolylineLengthOnTheRightSide(right), 6, 1e-9);
    // Joined back along the cut: one outline, one polyline, one text.
    ASSERT_EQ(ws.JoinPair(A, B, 0, 0, 0), 0);
    const auto joined = List(A);
    EXPECT_EQ(OfType(joined, 19).size(), 1u);
    EXPECT_EQ(OfType(joined, 21).size(), 1u);
    EXPECT_NEAR(PolylineLengthOnTheRightSide(joined), 6, 1e-9);

    // Along the strip (y 3) through the polyline: each side keeps its part
    // of it, and the join keeps both parts, one after the other.
    const std::int32_t G = ProbeStrip(), C = Loose(9), D = Loose(11);
    Entity2d along;
    along.SetLine(Point2d(-1, 3), Point2d(51, 3));  // +x: the forward piece is below
    ASSERT_EQ(ws.SplitFlange(&along, G, C, D, 2, 1), 0);
    const auto below = List(C), above = List(D);
    EXPECT_NEAR(PolylineLengthOnTheRightSide(below), 3, 1e-9);
    EXPECT_NEAR(PolylineLengthOnTheRightSide(above), 3, 1e-9);
    ASSERT_EQ(OfType(above, 19).size(), 1u) << "the text at y 5 goes with the upper side";
    ASSERT_EQ(ws.JoinFlanges(C, D, 0, 1, 0, 0), 0);
    const auto back = List(C);
    EXPECT_EQ(OfType(back, 21).size(), 2u) << "each side's part stays a polyline of its own";
    EXPECT_NEAR(PolylineLengthOnTheRightSide(back), 6, 1e-9);
    EXPECT_EQ(OfType(back, 19).size(), 1u);
}

TEST_F(FigureKeepingTest, AJoinWithFittingMakesEachPolylineTheElementItFits) {
    // A plate 0..40 x 0..20 with a slot of polyline half circles, and a
    // strip above it sharing the bend line y 20.
    auto plate = [&](int type, double y0, double y1, int lowMode, int highMode) {
        flat->Read(4, 1);
        flat->Flush(4);
        const std::int32_t id = Loose(type);
        flat->Read(4, id);
        Figure(type == 11 ? 12 : 10);
        Figure(14);
        Line(0, y0, 40, y0, lowMode);
        Line(40, y0, 40, y1);
        Line(40, y1, 0, y1, highMode);
        Line(0, y1, 0, y0);
        flat->Flush(2);
        Figure(16);
        flat->Flush(2);
        flat->Flush(2);
        flat->Read(4, id);
        flat->Flush(4);
        return id;
    };
    flat->Append(4);
    flat->Flush(4);
    flat->Flush(4);
    struct Case {
        int fit;
        int polylines, arcs;
    };
    for (const Case c : {Case{1, 0, 2}, Case{0, 2, 0}}) {
        SCOPED_TRACE(c.fit);
        const std::int32_t A = plate(9, 0, 20, 1, 3), B = plate(11, 20, 24, 2, 1);
        foldtest::AddSlotAndTexts(*flat, A, Point2d(12, 10), 10, 3, 18);
        FoldWorkSet ws(flat);
        ASSERT_EQ(ws.JoinPair(A, B, 0, 0, c.fit), 0);
        const auto joined = List(A);
        EXPECT_EQ(OfType(joined, 21).size(), static_cast<std::size_t>(c.polylines));
        int arcs = 0;
        double sweep = 0;
        for (const FigureEntry& f : joined)
            if (f.type == 18) {
                arcs += f.arcs;
                sweep += f.sweep;
            }
        EXPECT_EQ(arcs, c.arcs);
        if (c.fit) {
            EXPECT_NEAR(sweep, 2 * kPi, 1e-6) << "two half circles";
            for (const FigureEntry& f : joined)
                if (f.type == 18) { EXPECT_EQ(f.segments.size(), 4u) << "two lines and two arcs"; }
        }
        EXPECT_EQ(OfType(joined, 19).size(), 2u) << "the texts stay";
        fold_detail::Piece p;
        ASSERT_TRUE(fold_detail::ReadPiece(flat, A, &p));
        EXPECT_NEAR(fold_detail::PieceArea(p), 40 * 24 - (10 * 6 + kPi * 9), c.fit ? 1e-6 : 0.2);
    }
}

// An L bracket whose base flange carries a slot cut-out made of two lines
// and two polyline half circles, a text figure and a text at flange level.
class RealPartFigures : public foldtest::FoldTest {
protected:
    PartModel part{nullptr, nullptr};
    foldtest::BuiltPart built;

    // A fresh part each time; the slot lies well inside the base flange.
    void Make() {
        part.SetModelDb(nullptr);
        part.SetFlatDb(nullptr);
        ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(50, 30, kPi / 2, 3, 1, 0.4), &built));
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.BuildFlat(), 0);
        const foldtest::Extent e = foldtest::FlatExtent(*part.FlatDb(), 1);
        ASSERT_GT(e.count, 0);
        const Point2d centre((e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2);
        foldtest::AddSlotAndTexts(*part.FlatDb(), 1, Point2d(centre.x() - 2, centre.y()), 4, 2, 18);
    }
};

TEST_F(RealPartFigures, BendEditsKeepEveryFigure) {
    Make();
    const std::vector<FigureEntry> before = foldtest::ListFigures(*part.FlatDb(), 1);
    ASSERT_EQ(OfType(before, 21).size(), 2u);
    ASSERT_EQ(OfType(before, 19).size(), 2u);
    struct Case {
        const char* name;
        double radius, factor;
        int keep;
    };
    for (const Case& c : {Case{"factor, flanges move", 3, 0.2, 0}, Case{"radius, flanges kept", 5, 0.4, 1}}) {
        SCOPED_TRACE(c.name);
        Make();
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(built.bend[1], c.radius, 0, kPi / 2, c.factor, c.keep, 0, 0, 0, 0), 0);
        const std::vector<FigureEntry> after = foldtest::ListFigures(*part.FlatDb(), 1);
        EXPECT_EQ(foldtest::Signature(OfType(after, 21)), foldtest::Signature(OfType(before, 21)))
            << "the slot's polylines, nested and placed as they were";
        EXPECT_EQ(foldtest::Signature(OfType(after, 19)), foldtest::Signature(OfType(before, 19)))
            << "both texts, with their points";
    }
}

TEST_F(RealPartFigures, GroupedPatternsExportTheSlotAsTwoArcs) {
    struct Case {
        int group;
        int arcs, slotLines;
    };
    for (const Case c : {Case{1, 2, 2}, Case{0, 0, 2 + 2 * 18}}) {
        SCOPED_TRACE(c.group);
        Make();
        // Joined per bend as the walk goes, the outline is the one the join
        // of all pieces at once gives, element for element.
        EXPECT_EQ(foldtest::ExportDiffersFromAllAtOnce(part, c.group), "");
        OperationVisitor op(&part, nullptr);
        const std::uint32_t id = op.CollectFlatLoops(1, 0, 0, c.group);
        ASSERT_NE(id, 0u);
        const std::vector<FigureEntry> out = foldtest::ListFigures(*part.FlatDb(), static_cast<std::int32_t>(id));
        int arcs = 0, slotLines = 0;
        double sweep = 0;
        for (const FigureEntry& f : out) {
            if (f.path.find("/18") == std::string::npos) continue;  // the cut-out's own elements
            arcs += f.arcs;
            sweep += f.sweep;
            slotLines += static_cast<int>(f.segments.size()) - f.arcs;
        }
        EXPECT_EQ(arcs, c.arcs);
        EXPECT_EQ(slotLines, c.slotLines);
        if (c.group) {
            EXPECT_NEAR(sweep, 2 * kPi, 1e-6) << "two half circles";
            EXPECT_TRUE(OfType(out, 21).empty()) << "no polyline left";
        }
        EXPECT_EQ(OfType(out, 19).size(), 2u) << "the texts are exported too";
    }
}

}  // namespace

namespace {

// The unfold takes every figure of a 3D flange into its flat twin: a text
// in the sub-flange and a text placed directly in the flange alike, each
// with its point where the flange lays it.
TEST_F(RealPartFigures, TheUnfoldKeepsATextPlacedDirectlyInTheFlange) {
    part.SetModelDb(nullptr);
    part.SetFlatDb(nullptr);
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(50, 30, kPi / 2, 3, 1, 0.4), &built));
    constexpr double r = 2;
    foldtest::AddSlotAndTexts3d(*part.ModelDb(), built.flange[0], Point2d(6, 15), 10, r, 6);
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.BuildFlat(), 0);
    const std::vector<FigureEntry> flat = foldtest::ListFigures(*part.FlatDb(), 1);
    const std::vector<FigureEntry> texts = OfType(flat, 19);
    ASSERT_EQ(texts.size(), 2u);
    std::vector<std::string> paths;
    for (const FigureEntry& t : texts) {
        paths.push_back(t.path);
        ASSERT_EQ(t.points.size(), 1u) << t.path;
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"10/19", "19"})) << "one in the sub-flange, one in the flange";
    // Laid flat by the one transform of the flange: 4 r apart as in 3D,
    // on either side of the slot's middle.
    const Point2d a = texts[0].points[0], b = texts[1].points[0];
    EXPECT_NEAR(std::hypot(a.x() - b.x(), a.y() - b.y()), 4 * r, 1e-9);
    const std::vector<FigureEntry> slots = OfType(flat, 18);
    ASSERT_EQ(slots.size(), 1u);
    const FigureEntry& slot = slots[0];
    ASSERT_FALSE(slot.segments.empty());
    const Point2d top = slot.segments[0].first;  // the top line's start, r above the left centre
    const Point2d mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    EXPECT_NEAR(std::hypot(mid.x() - top.x(), mid.y() - top.y()), std::hypot(5.0, r), 1e-9);
}

}  // namespace

namespace {

// A text figure directly under each FLANGE record of a bent part, its point
// in the middle of the flange, is laid flat with the flange: in the flat
// twin, in the middle of the twin's outline.
TEST_F(RealPartFigures, TheUnfoldLaysATextOfEveryFlangeOnItsPattern) {
    part.SetModelDb(nullptr);
    part.SetFlatDb(nullptr);
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::UChannel(30, 40, 25, 3, 1, 0.4), &built));
    ModelDb& model = *part.ModelDb();
    for (std::int32_t flange : built.flange) {
        SCOPED_TRACE(flange);
        std::int32_t border = 0;
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(model.Count(2)) && !border; ++id) {
            FigureHandle h(&model, id);
            if (h.Id() > 0 && h.Buffer().Type() == 14 && model.OwningFlange(2, id, nullptr) == flange &&
                h.Buffer().FirstItem().Table() == 1)
                border = id;
        }
        ASSERT_GT(border, 0);
        // The middle of the outline's corners: inside the flange, clear of
        // its bend line.
        Point3d sum(0, 0, 0);
        int corners = 0;
        {
            FigureHandle h(&model, border);
            EntityRef item = h.Buffer().FirstItem();
            for (int guard = 0; item.Table() == 1 && item.Index() != 0 && guard < 64; ++guard) {
                const auto id = static_cast<std::int32_t>(item.Index());
                Entity3d edge;
                ASSERT_GT(model.ReadElementEntity3d(&edge, id, 0, nullptr), 0);
                const Point3d s = *edge.StartPoint();
                sum = Point3d(sum.x() + s.x(), sum.y() + s.y(), sum.z() + s.z());
                ++corners;
                ElementHandle e(&model, id);
                item = e.Buffer().Next();
            }
        }
        ASSERT_EQ(corners, 4) << "a rectangle";
        model.ReadLast(4, flange);
        model.Append(2);
        const int type = 19, flagC = 1;
        model.Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, &flagC);
        Entity3d dot;
        dot.SetPoint(Point3d(sum.x() / 4, sum.y() / 4, sum.z() / 4));
        model.AddElement3d(dot, 0, 1);
        model.Flush(2);
        model.Read(4, flange);
        model.Flush(4);
    }
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.BuildFlat(), 0);
    for (std::int32_t flange : built.flange) {
        SCOPED_TRACE(flange);
        std::int32_t twin = 0;
        {
            FlangeHandle h(&model, flange);
            twin = h.Buffer().Ref();
        }
        ASSERT_GT(twin, 0);
        const std::vector<FigureEntry> flat = foldtest::ListFigures(*part.FlatDb(), twin);
        std::vector<Point2d> points;
        for (const FigureEntry& f : flat)
            if (f.type == 19 && f.path == "19") points.insert(points.end(), f.points.begin(), f.points.end());
        ASSERT_EQ(points.size(), 1u) << "the flange's text, directly in its twin";
        fold_detail::Piece piece;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), twin, &piece));
        ASSERT_EQ(piece.subs.size(), 1u);
        EXPECT_TRUE(fold_detail::PointInLoop(piece.subs[0].outline, points[0])) << "on the flange's pattern";
        Point2d mid(0, 0);
        for (const fold_detail::Edge& e : piece.subs[0].outline)
            mid = Point2d(mid.x() + e.S().x() / piece.subs[0].outline.size(),
                          mid.y() + e.S().y() / piece.subs[0].outline.size());
        EXPECT_NEAR(points[0].x(), mid.x(), 1e-6) << "in its middle, as in 3D";
        EXPECT_NEAR(points[0].y(), mid.y(), 1e-6);
    }
}

}  // namespace
