// The drawing container (records with numbered parts), its copy through a
// transform, the arrowhead and flag outlines, the block list, and the DXF
// reader's texts, dimensions and block notes going into them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/import/readers/CrossingElem.h"
#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpDxf.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"

using namespace imp;

namespace {

// The box size is passed in and not measured from the text, so a test can choose width and height
// freely. FlagOutline uses this to get a 5 by 1 box for a four-letter word.
DimFrame Note(const std::string& text, double width = 1.0, double height = 1.0) {
    DimFrame f = DimFrame::Build(Point3d(1, 2, 0), width, height, 0.0, 0, 0, 1, 1.0, nullptr, 3);
    f.SetText(text);
    return f;
}

// The head sits at the origin and the one tail point defaults to (10, 0, 0), so an arrowhead of
// width w and height h has its back at x = w and its corners at y = h/2 and -h/2. The expected
// outlines below can be read off directly.
PlacedPolyline3d Leader(int kind, double w = 2.0, double h = 1.0, Point3d tail = Point3d(10, 0, 0)) {
    PlacedPolyline3d l(Point3d(0, 0, 0), kind, w, h, 1.0, nullptr, 0);
    l.AddPoint(tail.x(), tail.y(), tail.z(), 1.0, nullptr);
    return l;
}

// The size check comes first because the loop indexes both vectors. A failed ASSERT leaves this
// helper and not the calling test, so `what` has to tell which check failed.
void ExpectPoints(const std::vector<Point3d>& got, const std::vector<Point3d>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].z(), want[i].z(), 1e-9) << what << " point " << i;
    }
}

}  // namespace

TEST(DrawingContainerTest, LabelStoresItsPartsInTheSharedLists) {
    ImpDrawing d;
    EXPECT_EQ(d.HasData(), 0);
    ImpLabel label(NoteList{Note("abc"), Note("defgh")}, 7);
    PlacedPolyline3d l = Leader(1);
    l.AddPoint(20, 5, 0, 1.0, nullptr);
    label.AddLeader(std::move(l));
    EXPECT_EQ(ImpIlstG::Append(label, d), 1);
    // Three characters of "abc" and five of "defgh"; nothing is counted for an end mark.
    EXPECT_EQ(d.Text().Count(), 8);
    EXPECT_EQ(d.Notes().Count(), 2);
    // These are the tail points (10, 0, 0) and (20, 5, 0). The leader's head is not in the shared
    // point list, which is why Points() below returns two points as well.
    EXPECT_EQ(d.Points().Count(), 2);
    EXPECT_EQ(d.Leaders().Count(), 1);
    const LabelRecord* r = d.Labels().At(1);
    ASSERT_NE(r, nullptr);
    // Record numbers start at 1, which leaves 0 free to mean "none" in the fields that hold a
    // number.
    EXPECT_EQ(r->firstNote, 1);
    EXPECT_EQ(r->noteCount, 2);
    EXPECT_EQ(r->firstLeader, 1);
    EXPECT_EQ(r->leaderCount, 1);
    // The item is left as it was: it still owns its parts.
    EXPECT_EQ(label.notes.size(), 2u);
    EXPECT_EQ(label.leaders.size(), 1u);

    auto back = ImpIlstG::Read(1, d);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, 7);
    ASSERT_EQ(back->notes.size(), 2u);
    EXPECT_EQ(back->notes[0].Text(), "abc");
    EXPECT_EQ(back->notes[1].Text(), "defgh");
    ASSERT_EQ(back->leaders.size(), 1u);
    ExpectPoints(back->leaders[0].Points(), {Point3d(10, 0, 0), Point3d(20, 5, 0)}, "tail");
    // The drawing holds one label, so 0 and 2 lie just outside the valid numbers on either side;
    // both give null.
    EXPECT_EQ(ImpIlstG::Read(0, d), nullptr);
    EXPECT_EQ(ImpIlstG::Read(2, d), nullptr);
    EXPECT_EQ(d.HasData(), 1);

    // Points with no item that uses them are enough for the drawing to count as holding data.
    ImpDrawing p;
    p.Points().AppendPoints({Point3d(1, 1, 1)});
    EXPECT_EQ(p.HasData(), 1);
}

TEST(DrawingContainerTest, EmptyPartsAndMissingLeaders) {
    ImpDrawing d;
    // This label takes note number 1 and no leader, so the diameter that follows must show a first
    // note of 2 but a first leader of 1. In an empty drawing the two numberings could not be told
    // apart.
    ImpIlstG::Append(ImpLabel(NoteList{Note("x")}, 1), d);
    // No notes: the next free number and a count of 0; no second leader: 0.
    ImpRadialDim dia(Point3d(5, 5, 0), NoteList{}, std::make_unique<PlacedPolyline3d>(Leader(2)), nullptr, 1.0,
                     nullptr, 4);
    EXPECT_EQ(ImpIlstD::Append(dia, d), 1);
    const RadialRecord* r = d.Diameters().At(1);
    EXPECT_EQ(r->firstNote, 2);
    EXPECT_EQ(r->noteCount, 0);
    EXPECT_EQ(r->firstLeader, 1);
    EXPECT_EQ(r->secondLeader, 0);
    auto back = ImpIlstD::Read(1, d);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->notes.empty());
    ASSERT_NE(back->first, nullptr);
    EXPECT_EQ(back->second, nullptr);
    EXPECT_EQ(back->centre.x(), 5.0);

    // ReadNext visits every record after a rewind.
    ImpIlstD::Append(dia, d);
    // The reading position belongs to the list, so the rewind is done on Diameters() and not
    // through ImpIlstD. A null item ends the loop below.
    d.Diameters().Rewind();
    int seen = 0;
    while (ImpIlstD::ReadNext(d)) ++seen;
    EXPECT_EQ(seen, 2);
}

TEST(DrawingContainerTest, BlockNamesAndShownSwitch) {
    ImpBlocks b;
    b.Append(ImpBlock("ABCDEFGHIJKLMNOPQRSTUVWXY", nullptr, 3, 4, 1));
    // The 25-letter name is cut to its first 19 letters, A to S.
    EXPECT_STREQ(b.At(1)->name, "ABCDEFGHIJKLMNOPQRS");
    // An entry is found by its start and its count together. Start 3 agrees here but count 5 does
    // not, so the call returns 0 and leaves the switch alone; 3 and 4 both agree below and it
    // returns 1.
    EXPECT_EQ(b.SetShown(3, 5, 0), 0);
    EXPECT_EQ(b.At(1)->shown, 1);
    EXPECT_EQ(b.SetShown(3, 4, 0), 1);
    EXPECT_EQ(b.At(1)->shown, 0);
    EXPECT_EQ(b.At(2), nullptr);
}

// A source with one item of every kind, built at scale 1.
void Fill(ImpDrawing& d) {
    // The dimensions take ownership of their witness lines, so each call makes a new one. It runs
    // from (x, 0, 0) to (x, 3, 0), and x tells the lines apart later: the linear dimension's
    // second one is at x = 10.
    auto witness = [](double x) {
        auto w = std::make_unique<Polyline3d>(0);
        w->AddPoint(x, 0, 0, 1.0, nullptr);
        w->AddPoint(x, 3, 0, 1.0, nullptr);
        return w;
    };
    auto leader = [](int k) { return std::make_unique<PlacedPolyline3d>(Leader(k)); };
    ImpIAlst::Append(ImpAngularDim(Point3d(1, 1, 0), NoteList{Note("45")}, witness(1), witness(2), 5.0, leader(1),
                                   leader(2), 1.0, nullptr, 1),
                     d);
    ImpCentreLine c(2);
    c.AddPoint(1, 2, 3, 1.0, nullptr);
    ImpIClst::Append(c, d);
    ImpIlstD::Append(ImpRadialDim(Point3d(4, 4, 0), NoteList{Note("D")}, leader(1), nullptr, 1.0, nullptr, 3), d);
    ImpIlstL::Append(DimGraphic(NoteList{Note("10")}, witness(0), witness(10), leader(1), leader(1), 1), d);
    ImpIOlst::Append(ImpOrdinateDim(NoteList{Note("O")}, witness(4), nullptr, 1), d);
    ImpIPlst::Append(ImpPointDim(NoteList{Note("P")}, leader(4), 1), d);
    ImpIRlst::Append(ImpRadialDim(Point3d(6, 0, 0), NoteList{Note("R")}, leader(1), leader(1), 1.0, nullptr, 3), d);
    ImpFlagNote f(Point3d(2, 0, 0), NoteList{Note("F")}, 0.5, 1.0, nullptr, 1);
    f.AddLeader(Leader(1));
    ImpIFlst::Append(f, d);
    ImpLabel l(NoteList{Note("L")}, 1);
    l.AddLeader(Leader(2));
    ImpIlstG::Append(l, d);
    DimFrame loose = Note("free", 4.0, 2.0);
    // The flag marks a part that belongs to no dimension or label. The copy has to carry such
    // parts by themselves without carrying the owned ones twice, which the equal counts in the
    // identity test check.
    loose.SetStandAlone(1);
    ImpINlst::AppendNotes(NoteList{loose}, d);
    auto w = witness(7);
    w->SetStandAlone(1);
    ImpIWl::Append(*w, d);
    PlacedPolyline3d sl = Leader(1);
    sl.SetStandAlone(1);
    ImpILl::Append(sl, d);
    // The four numbers point at nothing real; the entry exists so that the copy can be seen to
    // leave it behind.
    d.DimensionRefs().Add(ImpXDRef{1, 2, 3, 4});
}

TEST(DrawingCopyTest, IdentityCopyRenumbersIntoTheDestination) {
    ImpDrawing src, dst;
    Fill(src);
    ImpIlstG::Append(ImpLabel(NoteList{Note("pre")}, 9), dst);  // the destination already holds something
    src.CopyTransformed(dst, nullptr, 1.0);
    EXPECT_EQ(dst.Angular().Count(), 1);
    EXPECT_EQ(dst.Linears().Count(), 1);
    EXPECT_EQ(dst.Labels().Count(), 2);
    EXPECT_EQ(dst.DimensionRefs().Count(), 0);  // references are not carried
    // Each dimension's witness lines once; the stand-alone one once more.
    EXPECT_EQ(dst.Witnesses().Count(), src.Witnesses().Count());
    // The extra note is "pre", which was in the destination before the copy.
    EXPECT_EQ(dst.Notes().Count(), src.Notes().Count() + 1);
    EXPECT_EQ(dst.Leaders().Count(), src.Leaders().Count());
    auto label = ImpIlstG::Read(2, dst);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->notes[0].Text(), "L");
    EXPECT_EQ(dst.Labels().At(2)->firstNote, 9);  // after "pre" and the seven items before it
    auto lin = ImpIlstL::Read(1, dst);
    ExpectPoints(lin->secondWitness->Points(), {Point3d(10, 0, 0), Point3d(10, 3, 0)}, "witness");
    // The source is unchanged and can be copied again.
    ImpDrawing again;
    // A second copy into an empty drawing gives the plain source count, which shows that the first
    // one neither used up nor renumbered the source.
    src.CopyTransformed(again, nullptr, 1.0);
    EXPECT_EQ(again.Notes().Count(), src.Notes().Count());

    ImpDrawing empty, none;
    // Copying nothing must not leave records behind that would make the destination look filled.
    empty.CopyTransformed(none, nullptr, 2.0);
    EXPECT_EQ(none.HasData(), 0);
}

TEST(DrawingCopyTest, ScaleTwoDoublesGeometryNotNoteSizes) {
    ImpDrawing src, dst;
    Fill(src);
    src.CopyTransformed(dst, nullptr, 2.0);
    auto ang = ImpIAlst::Read(1, dst);
    // Lengths and positions double: radius 5 to 10, vertex 1 to 2, arrowhead 2 by 1 to 4 by 2,
    // tail 10 to 20. The flag's rotation of 0.5 below is an angle and stays.
    EXPECT_DOUBLE_EQ(ang->radius, 10.0);
    EXPECT_DOUBLE_EQ(ang->vertex.x(), 2.0);
    EXPECT_DOUBLE_EQ(ang->first->Width(), 4.0);
    EXPECT_DOUBLE_EQ(ang->first->Height(), 2.0);
    ExpectPoints(ang->first->Points(), {Point3d(20, 0, 0)}, "leader tail");
    auto flag = ImpIFlst::Read(1, dst);
    EXPECT_DOUBLE_EQ(flag->rotation, 0.5);
    EXPECT_DOUBLE_EQ(flag->anchor.x(), 4.0);
    ExpectPoints(ImpIClst::Read(1, dst)->points, {Point3d(2, 4, 6)}, "centre line");
    // A note keeps its own box; its placement gains the factor.
    auto note = ImpINlst::Read(dst.Notes().Count(), dst);
    // Fill adds the stand-alone note last and the copy keeps it last, so the note count is also
    // its number.
    EXPECT_EQ(note->Text(), "free");
    EXPECT_DOUBLE_EQ(note->Width(), 4.0);
    EXPECT_DOUBLE_EQ(note->Height(), 2.0);
    // The factor goes into the placement and not the box, so applying both gives the doubled size
    // once. Doubling the box as well would draw the text four times as large.
    EXPECT_DOUBLE_EQ(note->Placement().R11, 2.0);
    EXPECT_DOUBLE_EQ(note->Placement().R22, 2.0);

    // A translation then the scale: points move, then double.
    Transform3d shift(1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0);
    ImpDrawing moved;
    src.CopyTransformed(moved, &shift, 2.0);
    // The order matters: (2 + 1) * 2 = 6, while scaling first would give 2 * 2 + 1 = 5. The note's
    // placement below follows the same rule, its shift of 1 becoming 2.
    EXPECT_DOUBLE_EQ(ImpIFlst::Read(1, moved)->anchor.x(), 6.0);
    auto movedNote = ImpINlst::Read(moved.Notes().Count(), moved);
    EXPECT_DOUBLE_EQ(movedNote->Placement().T1, 2.0);
}

TEST(AnnotationOutlineTest, ArrowheadsByKind) {
    // With width 2, height 1 and the tail along +x, kinds 1 to 3 have their back at x = 2. Kind 3
    // ends in the middle of the back at (2, 0, 0) and not on the head. Kinds 5 and 7 reach half
    // the width, x = 1, towards the tail. Kind 10 gives no points.
    const Point3d H(0, 0, 0);
    struct Case {
        int kind;
        std::vector<Point3d> want;
    } cases[] = {
        {1, {Point3d(2, 0.5, 0), H, Point3d(2, -0.5, 0), H}},
        {2, {Point3d(2, 0.5, 0), H, Point3d(2, -0.5, 0), Point3d(2, 0.5, 0), H}},
        {3, {Point3d(2, 0.5, 0), H, Point3d(2, -0.5, 0), Point3d(2, 0.5, 0), Point3d(2, 0, 0)}},
        {4, {H}},
        {5, {H, Point3d(1, 0, 0)}},
        {7,
         {Point3d(1, 0.5, 0), Point3d(-1, 0.5, 0), Point3d(-1, -0.5, 0), Point3d(1, -0.5, 0), Point3d(1, 0.5, 0),
          Point3d(1, 0, 0)}},
        {9, {Point3d(1, 0.5, 0), Point3d(-1, -0.5, 0), H}},
        {10, {}},
    };
    for (const Case& c : cases) {
        std::vector<Point3d> out;
        Leader(c.kind).ArrowOutline(out, nullptr);
        ExpectPoints(out, c.want, "kind " + std::to_string(c.kind));
    }
    // A tail point on the head gives nothing, but a dot still its head.
    for (int k : {1, 4}) {
        std::vector<Point3d> out;
        // With the tail on the head there is no direction to lay an arrowhead along, so kind 1
        // gives nothing. Kind 4 is just the head point and needs no direction.
        Leader(k, 2, 1, H).ArrowOutline(out, nullptr);
        EXPECT_EQ(out.size(), k == 4 ? 1u : 0u) << k;
    }
    std::vector<Point3d> none;
    // A leader with no tail point at all must also give an empty outline.
    PlacedPolyline3d(H, 1, 2, 1, 1.0, nullptr, 0).ArrowOutline(none, nullptr);
    EXPECT_TRUE(none.empty());
}

TEST(AnnotationOutlineTest, ArrowOnAnArcTakesTheCrossingNearTheTail) {
    // A dimension arc of radius 10 about (0, -10): the head at its top.
    CrossingElem arc{Point3d(), Point3d()};
    // The arc runs anticlockwise about +z from (10, -10) over the top at (0, 0) to (-10, -10).
    arc.SetArc(Point3d(10, -10, 0), Vector3d(0, 0, 1), Point3d(0, -10, 0));
    arc.SetArcEnd(Point3d(-10, -10, 0));
    // The head must lie on the arc for this case, so that is checked before the outline is taken.
    EXPECT_GT(arc.PointOn(Point3d(0, 0, 0)), 0);
    // Kind 3 on an arc is drawn as kind 1; the back lies on the arc, 2 from
    // the head, on the tail's side.
    PlacedPolyline3d l(Point3d(0, 0, 0), 3, 2.0, 1.0, 1.0, nullptr, 0);
    // The tail is on the arc too: from the centre (0, -10) it is (8, 6) away, which is 10.
    l.AddPoint(8, -4, 0, 1.0, nullptr);
    std::vector<Point3d> out;
    l.ArrowOutline(out, &arc);
    // Four points are the shape of kind 1; kind 3 drawn on a straight leader gives five.
    ASSERT_EQ(out.size(), 4u);
    // Points 0 and 2 are the two back corners, so their middle is where the back meets the arc.
    // Two places on the circle are 2 from the head, at y = -0.2 and x about 1.99 or -1.99; the
    // tail at x = 8 selects the positive one.
    const Point3d M((out[0].x() + out[2].x()) / 2, (out[0].y() + out[2].y()) / 2, 0);
    EXPECT_NEAR(std::hypot(M.x(), M.y()), 2.0, 1e-9);
    EXPECT_NEAR(std::hypot(M.x(), M.y() + 10), 10.0, 1e-9);
    EXPECT_GT(M.x(), 0.0);
}

TEST(AnnotationOutlineTest, FlagOutline) {
    ImpFlagNote f(Point3d(0, 0, 0), NoteList{Note("flag", 5.0, 1.0)}, 0.0, 1.0, nullptr, 1);
    std::vector<Point3d> out;
    f.Outline(out);
    // The tip is at half the outline's height, 1 above the base, so it stands out by 1 over the
    // tangent of the angle: about 1.428 past the side at x = 5.4.
    const double t = 1.0 / std::tan(0.6108652330066892);
    ExpectPoints(out,
                 {Point3d(0, 0, 0), Point3d(5.4, 0, 0), Point3d(5.4 + t, 1, 0), Point3d(5.4, 2, 0), Point3d(0, 2, 0),
                  Point3d(0, 0, 0)},
                 "flag");
    std::vector<Point3d> bare;
    // Without notes there is no box to go round, so the outline shrinks to its usual six points,
    // all on the anchor. The rotation of 1.0 then changes nothing.
    ImpFlagNote(Point3d(3, 4, 5), NoteList{}, 1.0, 1.0, nullptr, 1).Outline(bare);
    ExpectPoints(bare, std::vector<Point3d>(6, Point3d(3, 4, 5)), "no notes");
}

// The DXF reader's annotation.

namespace {

std::string Dxf(const std::vector<std::string>& pairs) {
    std::ostringstream s;
    for (const std::string& p : pairs) {
        // Only the first space separates code from value, so a value may hold spaces itself, and
        // "1 " gives code 1 with an empty value.
        const std::size_t sp = p.find(' ');
        s << p.substr(0, sp) << "\n" << (sp == std::string::npos ? "" : p.substr(sp + 1)) << "\n";
    }
    s << "  0\nEOF\n";
    return s.str();
}

struct Imported {
    std::unique_ptr<GeomList> geometry;
    std::unique_ptr<ImpDrawing> drawing;
    std::unique_ptr<ImpBlocks> blocks;
};

Imported Import(const std::string& text, int dims = 1, int texts = 1) {
    static int n = 0;
    // The process id and the running number keep test processes that run side by side, and
    // repeated calls in one process, from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("dxfnotes-" + std::to_string(::getpid()) + "-" + std::to_string(++n)))
                                 .string();
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before Impfile opens the path.
    std::ofstream(path, std::ios::binary) << text;
    Impfile f(path);
    ImpDxf reader(&f, dims, texts);
    EXPECT_FALSE(reader.HasStatus());
    while (!reader.Read()) {
    }
    // The results are handed over as owning pointers, so they outlive the reader and the file,
    // both of which end with this function.
    Imported r{reader.TakeGeometry(), reader.TakeDrawing(), reader.TakeBlocks()};
    std::filesystem::remove(path);
    return r;
}

// Counts lines and arcs, full circles among them, and skips other records such as points. The walk
// leaves the list at its end, so a caller that reads it afterwards has to rewind first.
int Elements(GeomList* g) {
    if (g == nullptr) return 0;
    int n = 0;
    g->Rewind();
    for (int k = g->NextElement(0); k != GDONE; k = g->NextElement(0)) n += (k == GLINE || k == GARC);
    return n;
}

}  // namespace

TEST(DxfAnnotationTest, TextBecomesAStandAloneNote) {
    const std::string text = Dxf({"0 SECTION", "2 ENTITIES", "0 TEXT", "8 NOTES", "10 1", "20 2", "30 0", "40 2.5",
                                  "41 0.8", "50 90", "1 abc", "0 TEXT", "1 ", "0 ENDSEC"});
    Imported r = Import(text);
    // The second TEXT has an empty string and makes no note.
    ASSERT_EQ(r.drawing->Notes().Count(), 1);
    auto note = ImpINlst::Read(1, *r.drawing);
    EXPECT_EQ(note->Text(), "abc");
    // Three characters times height 2.5 times width factor 0.8 is 6.
    EXPECT_DOUBLE_EQ(note->Width(), 6.0);
    EXPECT_DOUBLE_EQ(note->Height(), 2.5);
    EXPECT_NEAR(note->Direction().y(), 1.0, 1e-6);
    EXPECT_EQ(note->StandAlone(), 1);
    EXPECT_DOUBLE_EQ(note->Start().x(), 1.0);
    // The last argument switches texts off; the same drawing then gives no notes.
    EXPECT_EQ(Import(text, 1, 0).drawing->Notes().Count(), 0);
}

// An array repeated only the block's own geometry, its notes and
// nested inserts placed once; every cell repeats the whole block.
TEST(DxfAnnotationTest, InsertArrayRepeatsTheWholeBlock) {
    // Block B holds a line, a text at (1, 1) and block INNER at (0, 3). It is inserted at (100, 0)
    // with scale 2 in three columns 5 apart.
    const std::string text =
        Dxf({"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 INNER", "10 0", "20 0", "0 CIRCLE", "10 0", "20 0", "40 0.25",
             "0 ENDBLK", "0 BLOCK", "2 B", "10 0", "20 0", "0 LINE", "10 0", "20 0", "11 1", "21 0", "0 TEXT", "10 1",
             "20 1", "1 hi", "0 INSERT", "2 INNER", "10 0", "20 3", "0 ENDBLK", "0 ENDSEC", "0 SECTION",
             "2 ENTITIES", "0 INSERT", "2 B", "10 100", "20 0", "41 2", "42 2", "43 2", "70 3", "44 5", "0 INSERT",
             "2 NONE", "0 ENDSEC"});
    Imported r = Import(text);
    EXPECT_EQ(Elements(r.geometry.get()), 6) << "three lines, three circles";
    ASSERT_EQ(r.drawing->Notes().Count(), 3);
    for (int i = 1; i <= 3; ++i) {
        auto note = ImpINlst::Read(i, *r.drawing);
        const Point3d at = note->Placement().TransformPoint(note->Start());
        // The text's x of 1 is scaled to 2 and moved by 100, giving 102. The column spacing is not
        // scaled: the cells are 5 apart, not 10.
        EXPECT_NEAR(at.x(), 102.0 + 5 * (i - 1), 1e-9);
        EXPECT_NEAR(at.y(), 2.0, 1e-9);
    }
    // The cells lie 5 apart, each with its nested circle.
    GeomList& g = *r.geometry;
    g.Rewind();
    std::vector<double> lineStarts, circleCentres;
    for (int k = g.NextElement(0); k != GDONE; k = g.NextElement(0)) {
        if (k == GLINE) lineStarts.push_back(g.GetPoint().x());
        if (k == GARC) {
            // The second point of an arc record is its centre. INNER stands at y = 3 in B, so
            // scale 2 puts the circle at y = 6.
            circleCentres.push_back(g.GetSecondPoint().x());
            EXPECT_NEAR(g.GetSecondPoint().y(), 6.0, 1e-9);
        }
    }
    EXPECT_EQ(lineStarts, (std::vector<double>{100.0, 105.0, 110.0}));
    EXPECT_EQ(circleCentres, (std::vector<double>{100.0, 105.0, 110.0}));
    // The three nested placements, then the array as a whole; the undefined
    // block adds no entry.
    ASSERT_EQ(r.blocks->Count(), 4);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::string(r.blocks->At(i)->name).substr(0, 6), "INNER:");
    EXPECT_STREQ(r.blocks->At(4)->name, "B:3");
    // The array's entry starts at the first record and covers the whole list, because the nested
    // circles lie inside it and nothing else is drawn.
    EXPECT_EQ(r.blocks->At(4)->start, 1);
    EXPECT_EQ(r.blocks->At(4)->count, r.geometry->GetCount());
}

TEST(DxfAnnotationTest, DimensionGoesToTheDrawingsOwnGeometry) {
    const std::string text = Dxf(
        {"0 SECTION", "2 BLOCKS", "0 BLOCK", "2 *D1", "10 0", "20 0", "0 LINE", "10 0", "20 3", "11 10", "21 3",
         "0 POINT", "10 50", "20 50", "0 TEXT", "10 5", "20 3.5", "1 10.00", "0 ENDBLK", "0 BLOCK", "2 HOLDER",
         "0 DIMENSION", "2 *D1", "10 0", "20 0", "0 ENDBLK", "0 ENDSEC", "0 SECTION", "2 ENTITIES", "0 LINE", "10 0",
         "20 0", "11 10", "21 0", "0 DIMENSION", "2 *D1", "10 0", "20 3", "0 INSERT", "2 HOLDER", "10 0", "20 100",
         "0 ENDSEC"});
    Imported r = Import(text);
    EXPECT_EQ(Elements(r.geometry.get()), 1);  // the dimension lines are not wireframe
    ASSERT_NE(r.drawing->Geometry(), nullptr);
    // As stored (not moved by its POINT or definition point), and once more
    // through the insert of the block that holds it.
    GeomList& g = *r.drawing->Geometry();
    g.Rewind();
    int k = g.NextElement(0);
    while (k != GLINE && k != GDONE) k = g.NextElement(0);
    ASSERT_EQ(k, GLINE);
    // The line is stored at y = 3. Moving it by the definition point (0, 3) would give 6, and
    // taking the POINT at (50, 50) as a base would give -47.
    EXPECT_NEAR(g.GetPoint().y(), 3.0, 1e-9);
    EXPECT_EQ(Elements(&g), 2);
    ASSERT_EQ(r.drawing->DimensionRefs().Count(), 2);
    const ImpXDRef a = *r.drawing->DimensionRefs().At(1), b = *r.drawing->DimensionRefs().At(2);
    EXPECT_EQ(a.Glist_beg, 1u);
    EXPECT_EQ(a.Text_beg, 1u);
    EXPECT_EQ(a.Text_num, 1u);
    // Each reference names a run of geometry and a run of notes. The second dimension's run begins
    // right where the first one's ends, with no gap or overlap.
    EXPECT_EQ(b.Glist_beg, a.Glist_beg + a.Glist_num);
    EXPECT_EQ(b.Text_beg, 2u);
    auto moved = ImpINlst::Read(2, *r.drawing);
    // The text at y = 3.5 is moved by the holder's insert at y = 100.
    EXPECT_NEAR(moved->Placement().TransformPoint(moved->Start()).y(), 103.5, 1e-9);
    // The holder's insert adds no wireframe, so only the dimension is listed.
    EXPECT_EQ(r.blocks->Count(), 1);
    EXPECT_STREQ(r.blocks->At(1)->name, "*D1:0");

    Imported off = Import(text, 0, 1);
    EXPECT_EQ(off.drawing->DimensionRefs().Count(), 0);
    // With dimensions switched off the drawing's own geometry is null and not an empty list, so a
    // caller must test it before use.
    EXPECT_EQ(off.drawing->Geometry(), nullptr);
}
