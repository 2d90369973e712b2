// Geometry editor: previews that only notify, moves, copies with and without
// structure, the radial scale, deletes of paired lines, and the rounding of
// a plate corner on both faces and in the flat pattern with its refusals.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/GeometryEditor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"

namespace {

using foldtest::FoldTest;

// Runs the geometry editor on small models and checks the ids, coordinates and status codes it
// leaves. Notices records what the editor reports to its listener, and Dump turns a database into
// text so that two states can be compared as strings. A range to edit is given as a first and a
// last EntityRef (table, id), where table 1 holds elements, 2 figures and 4 flanges. The plain
// fixture starts with two databases that each test fills itself, while CornerTest builds a plate
// and unfolds it before any corner is rounded.
class Notices : public ModelVisitor {
public:
    int VisitEntity2d(ModelDb*, std::int32_t id, const Entity2d* e, int code) override {
        lines.push_back("2d " + std::to_string(id) + " " + std::to_string(code));
        // A notice without an entity or without a start point leaves last2d at the value of the
        // one before.
        if (e && e->StartPoint()) last2d = *e->StartPoint();
        return 1;
    }
    int VisitEntity3d(ModelDb*, std::int32_t id, const Entity3d*, int code) override {
        lines.push_back("3d " + std::to_string(id) + " " + std::to_string(code));
        return 1;
    }
    std::vector<std::string> lines;
    Point2d last2d{0, 0};
};

// Returns the database's dump as a string by way of a temporary file, because Dump writes to a
// FILE. Equal strings before and after a call are how the tests show that it changed nothing the
// dump lists.
std::string Dump(ModelDb& db) {
    std::FILE* f = std::tmpfile();
    db.Dump(3, f);
    std::fflush(f);
    // A stream open for both writing and reading has to be repositioned between the two; the
    // rewind does this and also puts the reading at the start.
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

class GeometryEditorTest : public FoldTest {
protected:
    // Adds a line outside any figure: the last argument is 0 here, while the lines added between
    // Append(2) and Flush(2) in the tests pass 1.
    std::int32_t FlatLine(double x0, double y0, double x1, double y1, int pointMode = 1) {
        Entity2d e;
        e.SetLine(Point2d(x0, y0), Point2d(x1, y1));
        return flat.AddElement2d(e, pointMode, 0);
    }
    // Reads the element from the database on each call, so the result shows the state after the
    // latest edit.
    Entity2d Flat(std::int32_t id) {
        Entity2d e;
        flat.ReadElementEntity2d(&e, id, 0, nullptr);
        return e;
    }
    ModelDb model{8, 5, 0.02};
    ModelDb flat{4, 5, 0.02};
    Notices notices;
};

TEST_F(GeometryEditorTest, PreviewNotifiesAndLeavesTheModel) {
    const std::int32_t id = FlatLine(0, 0, 10, 0);
    const std::string before = Dump(flat);
    GeometryEditor editor(&model, &flat, &notices);
    const EntityRef r(1, id, 0);
    // The last argument 1 asks for a preview. The same reference is given as first and last, which
    // makes a range of one element.
    ASSERT_EQ(editor.MoveFlat(r, r, Vector2d(5, 1), 1), 1);
    // The previewed element is reported twice under its negated id, so id 1 would show as "2d -1
    // 78" and then "2d -1 1000".
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"2d -" + std::to_string(id) + " 78",
                                                        "2d -" + std::to_string(id) + " 1000"}));
    // The notice carries the moved geometry: the start (0, 0) shifted by (5, 1) has x = 5, while
    // the stored line is still where it was.
    EXPECT_DOUBLE_EQ(notices.last2d.x(), 5.0);
    EXPECT_EQ(Dump(flat), before);
    GeometryEditor silent(&model, &flat, nullptr);
    EXPECT_EQ(silent.MoveFlat(r, r, Vector2d(5, 1), 1), 0) << "a preview needs a listener";

    // With 0 the move is written. The start lands at x = 5 and not 10, which also shows that the
    // earlier preview left no shift behind.
    ASSERT_EQ(editor.MoveFlat(r, r, Vector2d(5, 1), 0), 1);
    EXPECT_DOUBLE_EQ(Flat(id).StartPoint()->x(), 5.0);
    EXPECT_DOUBLE_EQ(Flat(id).EndPoint()->y(), 1.0);
}

TEST_F(GeometryEditorTest, AMovedBendLineStaysMated) {
    // Two pieces of the flat pattern mated along y 0; the upper one moves,
    // once as a figure and once as its single line.
    flat.Append(4);
    flat.Append(2);
    const std::int32_t fig = flat.Cursor()->FigureId();
    Entity2d a, side;
    // The upper line runs from x = 4 to 0 and its mate from 0 to 4, so the two cover the same
    // stretch in opposite directions.
    a.SetLine(Point2d(4, 0), Point2d(0, 0));
    side.SetLine(Point2d(0, 0), Point2d(0, 3));
    const std::int32_t upper = flat.AddElement2d(a, 3, 1);
    flat.AddElement2d(side, 1, 1);
    flat.Flush(2);
    flat.Flush(4);
    const std::int32_t lower = FlatLine(0, 0, 4, 0, 2);
    {
        // Each line names the other, the upper with point mode 3 and the lower with mode 2. The
        // inner scope ends both handles before the editor works on the same records.
        ElementHandle u(&flat, upper), l(&flat, lower);
        u.Buffer().SetPartner(3, lower);
        l.Buffer().SetPartner(2, upper);
    }
    GeometryEditor editor(&model, &flat, nullptr);
    const EntityRef f(2, fig, 0), line(1, upper, 0);
    // The first pass moves the whole figure, the second the upper line alone; y goes from 0 to 1
    // and then to 2. The lower line is in neither range, yet the partner ids on both sides must
    // survive each move.
    for (const EntityRef& what : {f, line}) {
        ASSERT_EQ(editor.MoveFlat(what, what, Vector2d(0, 1), 0), 1);
        int mode = 0;
        ElementHandle u(&flat, upper), l(&flat, lower);
        EXPECT_EQ(u.Buffer().Partner(&mode), lower);
        EXPECT_EQ(mode, 3);
        EXPECT_EQ(l.Buffer().Partner(&mode), upper);
    }
    EXPECT_DOUBLE_EQ(Flat(upper).StartPoint()->y(), 2.0) << "moved twice";
}

TEST_F(GeometryEditorTest, MovesAndCopiesOfFigures) {
    flat.Append(4);
    flat.Append(2);
    const std::int32_t fig = flat.Cursor()->FigureId();
    Entity2d a, b;
    a.SetLine(Point2d(0, 0), Point2d(4, 0));
    b.SetLine(Point2d(4, 0), Point2d(4, 3));
    const std::int32_t ea = flat.AddElement2d(a, 1, 1);
    const std::int32_t eb = flat.AddElement2d(b, 1, 1);
    flat.Flush(2);
    flat.Flush(4);
    GeometryEditor editor(&model, &flat, &notices);
    const EntityRef f(2, fig, 0);
    ASSERT_EQ(editor.MoveFlat(f, f, Vector2d(1, 1), 0), 1);
    EXPECT_DOUBLE_EQ(Flat(ea).StartPoint()->x(), 1.0);
    EXPECT_DOUBLE_EQ(Flat(eb).EndPoint()->y(), 4.0);

    // The counts are taken before copying because new records go to the end: the copy of ea is
    // then element elements + 1 and that of eb elements + 2.
    const std::uint32_t figures = flat.Count(2), elements = flat.Count(1);
    MatrixP shift;
    shift.SetTranslationXY(0, 10);
    // The first 0 after the matrix asks for a copy without structure. The two elements are made,
    // but the reference returned names neither of them, so they are found through the count.
    const EntityRef copy = editor.CopyFlat(f, f, shift, 0, 0);
    EXPECT_EQ(copy.Index(), 0u) << "no figure made: the null reference";
    EXPECT_EQ(flat.Count(2), figures);
    ASSERT_EQ(flat.Count(1), elements + 2);
    ElementHandle c(&flat, static_cast<std::int32_t>(elements + 1));
    EXPECT_EQ(c.Buffer().Layer(), 0);
    EXPECT_EQ(c.Buffer().PointMode(), 0);
    EXPECT_EQ(c.Buffer().Parent().Index(), 0u) << "a loose element";
    // The source had already been moved to y = 1, and the shift adds 10.
    EXPECT_DOUBLE_EQ(Flat(static_cast<std::int32_t>(elements + 1)).StartPoint()->y(), 11.0);

    // With structure the figure is copied too, and the reference returned names a record of the
    // figure table.
    const EntityRef structured = editor.CopyFlat(f, f, shift, 1, 0);
    EXPECT_EQ(structured.Table(), 2);
    EXPECT_EQ(flat.Count(2), figures + 1);
}

TEST_F(GeometryEditorTest, CopyFlangesWithStructure) {
    PartModel part(nullptr, nullptr);
    part.SetFlatDb(nullptr);
    ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(30, 40, 1.5707963267948966, 2, 1, 0.5)));
    DudevuProcessor dudevu(&part);
    // The pattern is unfolded before its database is referenced and its flanges are counted, so
    // that the count covers the finished pattern and the first copied flange gets the next id.
    ASSERT_EQ(dudevu.Dudevu(0), 1);
    ModelDb& pf = *part.FlatDb();
    const std::uint32_t flanges = pf.Count(4);
    GeometryEditor editor(&part, &notices);
    MatrixP shift;
    shift.SetTranslationXY(100, 0);
    const EntityRef first = editor.CopyFlat(EntityRef(4, 2, 0), EntityRef(4, 3, 0), shift, 1, 0);
    ASSERT_EQ(first.Table(), 4);
    EXPECT_EQ(first.Id(), static_cast<std::int32_t>(flanges + 1));
    FlangeHandle copy(&pf, first.Id());
    // The copy keeps the type of a bend strip, 11, but has no reference to a 3D flange, so it
    // stands apart from the part it was copied from.
    EXPECT_EQ(copy.Buffer().Ref(), 0);
    EXPECT_EQ(copy.Buffer().Type(), 11);
    Point2d o(0, 0), oldO(0, 0);
    Vector2d x(1, 0);
    copy.GetFrame2d(nullptr, nullptr, &o, &x);
    FlangeHandle old(&pf, 2);
    // Both calls write their axis into the same x, since only the two origins are compared.
    old.GetFrame2d(nullptr, nullptr, &oldO, &x);
    EXPECT_NEAR(o.x(), oldO.x() + 100, 1e-9);
    // The range runs from a flange (table 4) to a figure (table 2); both ends must belong to one
    // table.
    EXPECT_EQ(editor.Delete(EntityRef(4, 2, 0), EntityRef(2, 1, 0), 4), 0) << "mixed range refused";
}

TEST_F(GeometryEditorTest, DeletingAPairedLineFreesItsPartner) {
    flat.Append(4);
    flat.Append(2);
    const std::int32_t fig = flat.Cursor()->FigureId();
    Entity2d line;
    line.SetLine(Point2d(0, 0), Point2d(10, 0));
    const std::int32_t a = flat.AddElement2d(line, 2, 1);
    flat.Flush(2);
    flat.Flush(4);
    // The partner is added after the figure and flange are flushed and lies outside them, so
    // deleting the figure does not take it along.
    const std::int32_t b = FlatLine(0, 0, 10, 0, 3);
    {
        ElementHandle ha(&flat, a);
        ha.Buffer().SetPartner(2, b);
        ElementHandle hb(&flat, b);
        hb.Buffer().SetPartner(3, a);
    }
    GeometryEditor editor(&model, &flat, &notices);
    // Only the figure is named, yet its line a goes with it; a later read of a returns 0 or less,
    // which marks a record that is gone.
    ASSERT_EQ(editor.Delete(EntityRef(2, fig, 0), EntityRef(2, fig, 0), 4), 1);
    Entity2d gone;
    EXPECT_LE(flat.ReadElementEntity2d(&gone, a, 0, nullptr), 0);
    ElementHandle hb(&flat, b);
    int mode = 0;
    EXPECT_EQ(hb.Buffer().Partner(&mode), 0);
    // The partner came in with point mode 3 and is set back to 1, the mode FlatLine gives an
    // ordinary line, so no bend line is left pointing at a deleted one.
    EXPECT_EQ(hb.Buffer().PointMode(), 1);
    EXPECT_TRUE(notices.lines.empty()) << "deletes are not previewed or reported";
}

TEST_F(GeometryEditorTest, ScaleToRadiusAcrossTheAxis) {
    Entity3d arc;
    arc.SetArcByAxis(Point3d(10, 0, 5), Point3d(0, 0, 5), Vector3d(0, 0, 1.0));
    const std::int32_t id = model.AddElement3d(arc, 1, 0);
    GeometryEditor editor(&model, &flat, &notices);
    Space axis;
    const EntityRef r(1, id, 0);
    // The arc has radius 10 about the z axis and is to get 12, a factor of 1.2 across the axis
    // only. The start goes from x = 10 to 12 while z stays 5; a uniform scale would have lifted it
    // to 6.
    const EntityRef copy = editor.ScaleToRadius(r, r, axis, Point3d(0, 0, 0), 12, 0, 0);
    ASSERT_GT(copy.Id(), 0);
    Entity3d e;
    model.ReadElementEntity3d(&e, copy.Id(), 0, nullptr);
    EXPECT_NEAR(e.StartPoint()->x(), 12.0, 1e-9);
    EXPECT_NEAR(e.StartPoint()->z(), 5.0, 1e-9);
    EXPECT_NEAR(Distance3d(*e.EndPoint(), Point3d(0, 0, 5)), 12.0, 1e-9);
    Entity3d onAxis;
    onAxis.SetLine(Point3d(0, 0, 0), Point3d(0, 0, 4));
    const EntityRef a(1, model.AddElement3d(onAxis, 1, 0), 0);
    // A line on the axis has radius 0, which no factor can bring to 12, so the null reference
    // comes back.
    EXPECT_EQ(editor.ScaleToRadius(a, a, axis, Point3d(0, 0, 0), 12, 0, 0).Index(), 0u);
}

// A 20 x 30 plate, thickness 1, with its flat pattern; the corner line is
// the thickness line at the plate's corner at the origin.
class CornerTest : public FoldTest {
protected:
    void SetUp() override {
        FoldTest::SetUp();
        part.SetFlatDb(nullptr);
        foldtest::PartSpec s = foldtest::LBracket(30, 10, 1.5707963267948966, 2, 1, 0.5);
        // Keeping just the first flange turns the bracket into a plain plate without a bend.
        s.flanges.resize(1);
        ASSERT_TRUE(foldtest::BuildPart(part, s));
        DudevuProcessor dudevu(&part);
        ASSERT_EQ(dudevu.Dudevu(0), 1);
        ModelDb& m = *part.ModelDb();
        // Looks for the element on layer 3 that starts at the origin. Ids whose records cannot be
        // read are skipped, and corner stays 0 when nothing matches, which the assertion after the
        // loop catches.
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)); ++id) {
            Entity3d e;
            if (m.ReadElementEntity3d(&e, id, 0, nullptr) <= 0) continue;
            ElementHandle h(&m, id);
            if (h.Buffer().Layer() == 3 && Distance3d(*e.StartPoint(), Point3d(0, 0, 0)) < 1e-9) corner = id;
        }
        ASSERT_NE(corner, 0);
    }
    PartModel part{nullptr, nullptr};
    Notices notices;
    std::int32_t corner = 0;
};

TEST_F(CornerTest, PlateCornerGetsTangentArcsOnBothFacesAndInTheFlat) {
    ModelDb& m = *part.ModelDb();
    ModelDb& f = *part.FlatDb();
    const std::string flatBefore = Dump(f), modelBefore = Dump(m);
    GeometryEditor preview(&part, &notices);
    // ArcSharpCorner returns a status in which 0 is success, unlike MoveFlat and Delete, which
    // return 1. The preview must report something to the listener and still leave both databases
    // as they were.
    ASSERT_EQ(preview.ArcSharpCorner(corner, 3.0, 1), 0);
    EXPECT_EQ(Dump(m), modelBefore);
    EXPECT_EQ(Dump(f), flatBefore);
    EXPECT_FALSE(notices.lines.empty());

    GeometryEditor editor(&part, &notices);
    ASSERT_EQ(editor.ArcSharpCorner(corner, 3.0, 0), 0);
    // The result slots used here hold element ids: 1 and 4 the arcs on the two faces, 0 a
    // shortened side line, 6 the old corner line and 7 the new thickness line.
    const std::int32_t* r = editor.CornerResult();
    for (const std::int32_t arcId : {r[1], r[4]}) {
        ASSERT_GT(arcId, 0);
        Entity3d arc;
        ASSERT_GT(m.ReadElementEntity3d(&arc, arcId, 0, nullptr), 0);
        ASSERT_NE(arc.Center(), nullptr);
        // An arc of radius 3 that touches both edges, x = 0 and y = 0, has its center 3 from each
        // of them.
        EXPECT_NEAR(arc.Center()->x(), 3.0, 1e-9);
        EXPECT_NEAR(arc.Center()->y(), 3.0, 1e-9);
        EXPECT_NEAR(Distance3d(*arc.StartPoint(), *arc.Center()), 3.0, 1e-9);
        // The corner is square, so the arc turns a quarter circle; the sign depends on its
        // direction and is dropped.
        EXPECT_NEAR(std::fabs(arc.Parameter(nullptr)), 1.5707963267948966, 1e-9);
        // Tangent points on the plate edges.
        for (const Point3d* p : {arc.StartPoint(), arc.EndPoint()})
            EXPECT_NEAR(std::min(std::fabs(p->x()), std::fabs(p->y())), 0.0, 1e-9);
        // The model face's arc has a flat counterpart of the same radius;
        // the other face never reaches the flat pattern.
        ElementHandle h(&m, arcId);
        if (arcId == r[4]) {
            EXPECT_EQ(h.Buffer().Ref(), 0);
            continue;
        }
        ASSERT_GT(h.Buffer().Ref(), 0);
        Entity2d fa;
        ASSERT_GT(f.ReadElementEntity2d(&fa, h.Buffer().Ref(), 0, nullptr), 0);
        ASSERT_NE(fa.Center(), nullptr);
        EXPECT_NEAR(std::hypot(fa.StartPoint()->x() - fa.Center()->x(), fa.StartPoint()->y() - fa.Center()->y()), 3.0,
                    1e-9);
    }
    // The corner line moved to one arc end; a new thickness line at the other.
    Entity3d k, n;
    ASSERT_GT(m.ReadElementEntity3d(&k, r[6], 0, nullptr), 0);
    ASSERT_GT(m.ReadElementEntity3d(&n, r[7], 0, nullptr), 0);
    EXPECT_NEAR(Distance3d(*k.StartPoint(), *k.EndPoint()), 1.0, 1e-9);
    EXPECT_NEAR(Distance3d(*n.StartPoint(), *n.EndPoint()), 1.0, 1e-9);
    // The arc ends at (3, 0) and (0, 3), where the two thickness lines now stand, so they are 3 *
    // sqrt(2), about 4.243, apart.
    EXPECT_NEAR(Distance3d(*k.StartPoint(), *n.StartPoint()), 3.0 * std::sqrt(2.0), 1e-9);
    // Side lines shortened by the tangent length.
    Entity3d side;
    ASSERT_GT(m.ReadElementEntity3d(&side, r[0], 0, nullptr), 0);
    const double len = side.Length();
    // At a right angle the tangent length equals the radius, so the 20 edge becomes 17 and the 30
    // edge 27. Either one may be in slot 0.
    EXPECT_TRUE(std::fabs(len - 17.0) < 1e-9 || std::fabs(len - 27.0) < 1e-9) << len;
}

TEST_F(CornerTest, RefusalsChangeNothing) {
    ModelDb& m = *part.ModelDb();
    const std::string before = Dump(m);
    GeometryEditor editor(&part, &notices);
    // Status 9 refuses the radius, and Limit then tells how far it could go: 0 after a radius of
    // 0, and 20 after 25 on edges of 20 and 30.
    EXPECT_EQ(editor.ArcSharpCorner(corner, 0.0, 0), 9);
    EXPECT_EQ(editor.Limit().x(), 0.0);
    EXPECT_EQ(editor.ArcSharpCorner(corner, 25.0, 0), 9);
    EXPECT_NEAR(editor.Limit().x(), 20.0, 1e-9) << "the shorter edge of two perpendicular ones";
    // An outline line is not a corner line.
    std::int32_t outline = 0;
    // The loop ends at the first element on layer 1, since a nonzero outline makes its condition
    // false.
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)) && !outline; ++id) {
        ElementHandle h(&m, id);
        if (h.Buffer().Layer() == 1) outline = id;
    }
    EXPECT_EQ(editor.ArcSharpCorner(outline, 1.0, 0), 7);
    // Compared here because the duplicate edge added next changes the model itself.
    EXPECT_EQ(Dump(m), before);
    // A third line at the corner (a duplicated edge): status 3.
    Entity3d dup;
    dup.SetLine(Point3d(0, 0, 0), Point3d(5, 0, 0));
    m.AddElement3d(dup, 1, 0);
    // The radius of 1 would fit on both edges, so the refusal comes from the third line alone.
    EXPECT_EQ(editor.ArcSharpCorner(corner, 1.0, 0), 3);
    EXPECT_EQ(editor.CornerResult()[6], 0) << "no earlier success";
}

TEST_F(CornerTest, ArcsAndMissingLinesAtTheCorner) {
    ModelDb& m = *part.ModelDb();
    Entity3d k;
    k.SetLine(Point3d(50, 0, 0), Point3d(50, 0, 1));
    // This thickness line stands at x = 50, clear of the plate, so no edges meet it and the status
    // is 4.
    const std::int32_t lone = m.AddElement3d(k, 1, 0);
    GeometryEditor editor(&part, &notices);
    EXPECT_EQ(editor.ArcSharpCorner(lone, 1.0, 0), 4);
    Entity3d arc;
    // The arc starts at the lone line's lower end, with radius 5 about (45, 0, 0). An arc at just
    // one of the two ends is enough to change the status from 4 to 1.
    arc.SetArcByAxis(Point3d(50, 0, 0), Point3d(45, 0, 0), Vector3d(0, 0, 1));
    m.AddElement3d(arc, 1, 0);
    EXPECT_EQ(editor.ArcSharpCorner(lone, 1.0, 0), 1);
    // Two collinear lines at each end: the limit normals never cross.
    Entity3d a, b, c, d, k2;
    k2.SetLine(Point3d(80, 0, 0), Point3d(80, 0, 1));
    const std::int32_t kk = m.AddElement3d(k2, 1, 0);
    a.SetLine(Point3d(70, 0, 0), Point3d(80, 0, 0));
    b.SetLine(Point3d(80, 0, 0), Point3d(90, 0, 0));
    c.SetLine(Point3d(70, 0, 1), Point3d(80, 0, 1));
    d.SetLine(Point3d(80, 0, 1), Point3d(90, 0, 1));
    // Each end of the new thickness line now has exactly two lines, so neither the status for a
    // third line nor the one for missing lines applies. What remains is the straight angle between
    // them, which has no corner to round and gives 12.
    for (const Entity3d* e : {&a, &b, &c, &d}) m.AddElement3d(*e, 1, 0);
    EXPECT_EQ(editor.ArcSharpCorner(kk, 1.0, 0), 12);
}

}  // namespace
