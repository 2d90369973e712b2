// The annotation store: records in and out by value with their pools,
// the order and numbering of stored parts, and copies between stores.
#include <gtest/gtest.h>

#include <cmath>

#include "exchange/cadreader/annotation/ImpDrawing.h"

using namespace cadreader;

namespace {

// Absolute tolerance for coordinates that went through float matrix products; the largest expected
// values here are around 60.
constexpr float kTol = 1e-4f;

void ExpectPoint(const AnnPoint& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
    EXPECT_NEAR(p.z, z, kTol);
}

// A vertical line at x from y 0 to y 5, so x alone tells one witness from another once it is read
// back. A standalone of 0 marks a part owned by a dimension.
std::unique_ptr<WitnessLineRec> Witness(float x, int level, int standalone = 0) {
    auto w = std::make_unique<WitnessLineRec>(level);
    w->AddPoint(x, 0, 0, 1, nullptr);
    w->AddPoint(x, 5, 0, 1, nullptr);
    w->standalone = standalone;
    return w;
}

// The head is at (x, 1, 0) and the points climb by one in x and y: Leader(10, 7) has the points
// (11, 2), (12, 3) and (13, 4). With a scale of 1 the height stays 0.5 and the width 0.25.
std::unique_ptr<LeaderRec> Leader(float x, int level, int standalone = 0) {
    auto l = std::make_unique<LeaderRec>(Point3d(x, 1, 0), 11, 0.5f, 0.25f, 1.0f, nullptr, level);
    l->AddPoint(x + 1, 2, 0, 1, nullptr);
    l->AddPoint(x + 2, 3, 0, 1, nullptr);
    l->AddPoint(x + 3, 4, 0, 1, nullptr);
    l->standalone = standalone;
    return l;
}

// A note without a transform, at a scale of 1, so its start, width and height are stored as given
// here.
NoteRec Note(const char* text, int level, int standalone = 0) {
    NoteRec n(Point3d(1, 2, 0), 10, 2.5f, 0.5f, 0, 0, 1, 1.0f, nullptr, level);
    n.SetText(text);
    n.standalone = standalone;
    return n;
}

std::unique_ptr<NoteList> Notes(std::initializer_list<const char*> texts, int level) {
    auto list = std::make_unique<NoteList>();
    for (const char* t : texts) list->push_back(Note(t, level));
    return list;
}

// 90° about z, then a move by (10, 20, 30).
Transform3d Turn() { return Transform3d(0, -1, 0, 1, 0, 0, 0, 0, 1, 10, 20, 30, 0); }

}  // namespace

// Checks the shared part lists by number: the parts of a dimension go into the same lists as
// standalone items, and the dimension must find its own again behind a leader that was there
// first.
TEST(AnnotationStore, DimensionPartsAreStoredFirstInOrderAndRebuiltWhole) {
    ImpDrawing d;
    // Something already in the pools, so item numbers do not start at 1.
    auto lone = Leader(-5, 3, 1);
    ASSERT_EQ(d.Add(lone.get()), 1);

    AngularDimRec a(Point3d(1, 1, 0), Notes({"45", "deg"}, 7), Witness(1, 7), Witness(2, 7), 4.0f, Leader(0, 7),
                    Leader(10, 7), 1.0f, nullptr, 7);
    EXPECT_EQ(a.noteCount, 2);
    // Dimensions are numbered apart from their parts: this is number 1 although the leader list
    // already holds a record.
    ASSERT_EQ(d.Add(&a), 1);
    // The record keeps what it owns.
    ASSERT_TRUE(a.witness1 && a.notes && a.notes->size() == 2u);

    EXPECT_EQ(d.Count<WitnessLineRec>(), 2);
    EXPECT_EQ(d.Count<LeaderRec>(), 3);
    EXPECT_EQ(d.Count<NoteRec>(), 2);
    // lone leader 3 points, witness 2 + 2, leaders 3 + 3.
    EXPECT_EQ(d.Points().Count(), 13);
    // "45" and "deg" take 2 + 3 characters, so the pool holds no terminators.
    EXPECT_EQ(d.Characters().Count(), 5);

    // Number 2 must be the second witness line, the one at x 2; storing the two in the other order
    // would give x 1 here.
    auto w2 = d.Get<WitnessLineRec>(2);
    ASSERT_TRUE(w2);
    ExpectPoint(w2->points.at(0), 2, 0, 0);
    // The lone leader is number 1 and the dimension's first leader number 2, so number 3 is its
    // second, with its head at x 10.
    auto l3 = d.Get<LeaderRec>(3);
    ASSERT_TRUE(l3);
    ExpectPoint(l3->head, 10, 1, 0);
    EXPECT_EQ(l3->form, 11);
    EXPECT_FLOAT_EQ(l3->width, 0.25f);

    auto back = d.Get<AngularDimRec>(1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, 7);
    EXPECT_FLOAT_EQ(back->radius, 4.0f);
    ExpectPoint(back->normal, 0, 0, 1);
    ASSERT_TRUE(back->notes);
    ASSERT_EQ(back->notes->size(), 2u);
    EXPECT_EQ((*back->notes)[0].Text(), "45");
    EXPECT_EQ((*back->notes)[1].Text(), "deg");
    ASSERT_TRUE(back->witness1 && back->witness2 && back->leader1 && back->leader2);
    ExpectPoint(back->witness1->points.at(1), 1, 5, 0);
    ASSERT_EQ(back->leader2->points.size(), 3u);
    ExpectPoint(back->leader2->points[2], 13, 4, 0);
    EXPECT_EQ(back->leader2->pointCount, 3);

    // Record numbers start at 1; both 0 and the number after the last record give null.
    EXPECT_EQ(d.Get<AngularDimRec>(0), nullptr);
    EXPECT_EQ(d.Get<AngularDimRec>(2), nullptr);
}

// Stores one record of eight kinds in a single drawing. Their notes, witness lines and leaders mix
// in the shared lists, so a wrong first number or count in a record would bring back another
// record's parts.
TEST(AnnotationStore, EveryKindComesBackFromItsOwnList) {
    ImpDrawing d;
    DiameterDimRec dia(Point3d(5, 5, 0), Notes({"D10"}, 1), Leader(0, 1), Leader(1, 1), 1.0f, nullptr, 1);
    RadiusDimRec rad(Point3d(6, 6, 0), Notes({"R5"}, 2), Leader(2, 2), 1.0f, nullptr, 2);
    LinearDimRec lin(Notes({"20", "+0.1"}, 3), Witness(0, 3), Witness(20, 3), Leader(0, 3), Leader(20, 3), 3);
    OrdinateDimRec ord(Notes({"7"}, 4), Witness(7, 4), Leader(7, 4), 4);
    PointDimRec pt(Notes({"P"}, 5), Leader(1, 5), 5);
    FlagNoteRec flag(Point3d(3, 4, 0), Notes({"F"}, 6), 0.75f, 1.0f, nullptr, 6);
    flag.AddLeader(Leader(3, 6));
    flag.AddLeader(Leader(4, 6));
    GeneralLabelRec label(Notes({"L1", "L2"}, 8), 8);
    label.AddLeader(Leader(9, 8));
    CenterlineRec centre(9);
    for (float x : {0.f, 1.f, 2.f, 3.f}) centre.AddPoint(x, 0, 0, 1, nullptr);

    // Each kind counts for itself, so all eight calls return 1 in the same drawing.
    EXPECT_EQ(d.Add(&dia), 1);
    EXPECT_EQ(d.Add(&rad), 1);
    EXPECT_EQ(d.Add(&lin), 1);
    EXPECT_EQ(d.Add(&ord), 1);
    EXPECT_EQ(d.Add(&pt), 1);
    EXPECT_EQ(d.Add(&flag), 1);
    EXPECT_EQ(d.Add(&label), 1);
    EXPECT_EQ(d.Add(&centre), 1);
    // The casts pick the overload for a bare null pointer. Adding nothing returns 0, which is no
    // valid record number.
    EXPECT_EQ(d.Add(static_cast<const LeaderRec*>(nullptr)), 0);
    EXPECT_EQ(d.Add(static_cast<const WitnessLineRec*>(nullptr)), 0);
    EXPECT_EQ(d.Add(static_cast<const CenterlineRec*>(nullptr)), 0);

    auto r = d.Get<RadiusDimRec>(1);
    ASSERT_TRUE(r && r->leader1);
    EXPECT_EQ(r->leader2, nullptr);  // stored with a second leader of 0
    ExpectPoint(r->centre, 6, 6, 0);
    EXPECT_EQ((*r->notes)[0].Text(), "R5");

    auto di = d.Get<DiameterDimRec>(1);
    ASSERT_TRUE(di && di->leader2);
    ExpectPoint(di->leader2->head, 1, 1, 0);

    auto li = d.Get<LinearDimRec>(1);
    ASSERT_TRUE(li && li->notes && li->witness2);
    EXPECT_EQ(li->noteCount, 2);
    EXPECT_EQ((*li->notes)[1].Text(), "+0.1");
    ExpectPoint(li->witness2->points[0], 20, 0, 0);

    auto o = d.Get<OrdinateDimRec>(1);
    ASSERT_TRUE(o && o->witness && o->leader);
    EXPECT_EQ(o->level, 4);

    auto p = d.Get<PointDimRec>(1);
    ASSERT_TRUE(p && p->leader);
    EXPECT_EQ(p->noteCount, 1);
    EXPECT_EQ((*p->notes)[0].Text(), "P");

    auto f = d.Get<FlagNoteRec>(1);
    ASSERT_TRUE(f && f->leaders);
    EXPECT_EQ(f->leaderCount, 2);
    ASSERT_EQ(f->leaders->size(), 2u);
    // Both leaders of the flag note come back in the order they were added; the second has its
    // head at x 4.
    ExpectPoint((*f->leaders)[1].head, 4, 1, 0);
    EXPECT_FLOAT_EQ(f->angle, 0.75f);

    auto g = d.Get<GeneralLabelRec>(1);
    ASSERT_TRUE(g && g->leaders && g->notes);
    EXPECT_EQ(g->leaders->size(), 1u);
    EXPECT_EQ((*g->notes)[1].Text(), "L2");

    auto c = d.Get<CenterlineRec>(1);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->points.size(), 4u);
    ExpectPoint(c->points[3], 3, 0, 0);

    // Next walks a list from a rewind and ends with null.
    d.Rewind<NoteRec>();
    int notes = 0;
    while (d.Next<NoteRec>()) ++notes;
    EXPECT_EQ(notes, d.Count<NoteRec>());
    // Notes by owner: diameter 1, radius 1, linear 2, ordinate 1, point 1, flag 1 and label 2,
    // which makes 9.
    EXPECT_EQ(notes, 9);
}

// Covers references that point at nothing: a note without text, note lists that are empty or null,
// and ranges that start before or run past the stored notes.
TEST(AnnotationStore, EmptyAndFailedReferences) {
    ImpDrawing d;
    NoteRec some = Note("abc", 1, 1);
    d.Add(&some);

    // A note without characters points one past the pool.
    NoteRec empty = Note(nullptr, 1, 1);
    empty.SetText("");
    ASSERT_EQ(d.Add(&empty), 2);
    auto back = d.Get<NoteRec>(2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->charCount, 0);
    EXPECT_TRUE(back->chars.empty());

    // An empty note list still gives the next number, with a count of 0.
    NoteList none;
    // Two notes are stored, so the next number is 3. Neither call stores anything, which is why
    // the second one gets the same answer.
    EXPECT_EQ(d.AddNotes(&none), 3);
    EXPECT_EQ(d.AddNotes(nullptr), 3);
    LinearDimRec lin(std::make_unique<NoteList>(), nullptr, nullptr, nullptr, nullptr, 1);
    d.Add(&lin);
    // The two kinds of absence differ on reading: an empty note list comes back as an empty list,
    // a missing witness line as null.
    auto l = d.Get<LinearDimRec>(1);
    ASSERT_TRUE(l && l->notes);
    EXPECT_TRUE(l->notes->empty());
    EXPECT_EQ(l->noteCount, 0);
    EXPECT_EQ(l->witness1, nullptr);

    EXPECT_EQ(d.NotesAt(0, 3), nullptr);
    // Past the end: what is there, no more.
    auto tail = d.NotesAt(2, 5);
    // Five notes are asked for from number 2, but the list ends there, so one comes back.
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->size(), 1u);

    // Get leaves the list on the record it read.
    d.Get<NoteRec>(1);
    // After reading number 1, Next must give number 2, the note without text; its count of 0 tells
    // it from "abc", which has 3.
    auto next = d.Next<NoteRec>();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->charCount, 0);
}

// Looks at the constructors alone, without a drawing: which values take the scale and the
// transform at once, and which are left for the note's placement.
TEST(AnnotationStore, RecordConstructorsPlaceTheirGeometry) {
    const Transform3d m = Turn();
    // Placed points: M(p) times s.
    LeaderRec l(Point3d(1, 0, 0), 1, 2, 3, 2.0f, &m, 0);
    // Turn takes (1, 0, 0) to (0, 1, 0) and moves it to (10, 21, 30); times 2 that is (20, 42,
    // 60). Scaling before the move would give (10, 22, 30).
    ExpectPoint(l.head, 20, 42, 60);
    EXPECT_FLOAT_EQ(l.height, 4.0f);
    EXPECT_FLOAT_EQ(l.width, 6.0f);

    // A note under a transform keeps its own values and carries the
    // matrix with the scale in the rotation; without one it is scaled.
    NoteRec placed(Point3d(1, 2, 3), 10, 5, 0.1f, 1, 0, 17, 2.0f, &m, 0);
    ExpectPoint(placed.start, 1, 2, 3);
    EXPECT_FLOAT_EQ(placed.width, 10.0f);
    // The scale of 2 is multiplied into the rotation entry, -1 to -2, while the translation entry
    // stays at 10.
    EXPECT_FLOAT_EQ(placed.placement.Matrix().R12, -2.0f);
    EXPECT_FLOAT_EQ(placed.placement.Matrix().T1, 10.0f);
    NoteRec plain(Point3d(1, 2, 3), 10, 5, 0.1f, 1, 0, 17, 2.0f, nullptr, 0);
    ExpectPoint(plain.start, 2, 4, 6);
    EXPECT_FLOAT_EQ(plain.height, 10.0f);
    EXPECT_EQ(plain.placement.Type(), floatgeom::kVoidAll);

    // The angular normal turns with the whole chain.
    Transform3d flip(1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0);  // z -> -y
    flip.AppendCopy(Turn());                                       // then -y -> x
    AngularDimRec a(Point3d(0, 0, 0), nullptr, nullptr, nullptr, 1, nullptr, nullptr, 1.0f, &flip, 0);
    // The normal is a direction: the move of (10, 20, 30) in the chain must not reach it, and it
    // keeps its length of 1.
    ExpectPoint(a.normal, 1, 0, 0);
    EXPECT_EQ(a.noteCount, 0);
}

// Copies one block twice into a target that already has records. A part owned by a dimension must
// travel with the dimension and not a second time as an item of its own.
TEST(AnnotationStore, CopyToCarriesOwnedPartsOnceAndKeepsTheTarget) {
    ImpDrawing block;
    LinearDimRec lin(Notes({"20"}, 3), Witness(0, 3), Witness(20, 3), Leader(0, 3), Leader(20, 3), 3);
    block.Add(&lin);
    auto loneW = Witness(50, 3, 1);
    block.Add(loneW.get());
    NoteRec loneNote = Note("free", 3, 1);
    block.Add(&loneNote);

    ImpDrawing target;
    auto earlier = Leader(-1, 9, 1);
    target.Add(earlier.get());
    NoteRec earlierNote = Note("kept", 9, 1);
    target.Add(&earlierNote);

    block.CopyTo(target, nullptr, 1.0f);
    block.CopyTo(target, nullptr, 1.0f);

    // Two inserts: two linear dimensions, each with its own parts; the
    // standalone witness and note twice; nothing copied a second time.
    EXPECT_EQ(target.Count<LinearDimRec>(), 2);
    // Each insert brings the dimension's two witness lines and the lone one, and the target had
    // none before: 2 * 3 = 6.
    EXPECT_EQ(target.Count<WitnessLineRec>(), 1 * 0 + 2 * 3);
    EXPECT_EQ(target.Count<LeaderRec>(), 1 + 2 * 2);
    // The target's own note, then for each insert the dimension's "20" and the standalone "free":
    // 1 + 2 * 2 = 5.
    EXPECT_EQ(target.Count<NoteRec>(), 1 + 2 * 2);

    // Earlier records and their numbers are untouched.
    auto first = target.Get<LeaderRec>(1);
    ASSERT_TRUE(first);
    ExpectPoint(first->head, -1, 1, 0);
    EXPECT_EQ(target.Get<NoteRec>(1)->Text(), "kept");

    // The copied records refer to the target's pools.
    for (int n = 1; n <= 2; ++n) {
        auto c = target.Get<LinearDimRec>(n);
        ASSERT_TRUE(c && c->witness2 && c->leader1 && c->notes);
        ExpectPoint(c->witness2->points[1], 20, 5, 0);
        ASSERT_EQ(c->leader1->points.size(), 3u);
        ExpectPoint(c->leader1->points[0], 1, 2, 0);
        EXPECT_EQ((*c->notes)[0].Text(), "20");
        // With no transform and a scale of 1 the copied note gets no placement matrix.
        EXPECT_EQ((*c->notes)[0].placement.Type(), floatgeom::kVoidAll);
    }
    // Standalone items come after the dimensions' own.
    auto w = target.Get<WitnessLineRec>(3);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->standalone, 1);
    ExpectPoint(w->points[0], 50, 0, 0);

    // A store copied into itself doubles once and ends.
    block.CopyTo(block, nullptr, 1.0f);
    // Source and target are the same lists here; a walk that also visited the records it appends
    // would never end.
    EXPECT_EQ(block.Count<LinearDimRec>(), 2);
}

// Points are moved into the target's coordinates when copied, whereas a note keeps its values and
// has its placement extended. Both ways must put the same point in the same place.
TEST(AnnotationStore, CopyToPlacesPointsAndNotesAlike) {
    ImpDrawing block;
    const Transform3d own(0, -1, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0);  // the note's own placement
    NoteRec note(Point3d(1, 0, 0), 8, 2, 0, 0, 0, 1, 1.0f, &own, 0);
    note.SetText("N");
    note.standalone = 1;
    block.Add(&note);
    FlagNoteRec flag(Point3d(1, 1, 0), nullptr, 0.3f, 1.0f, nullptr, 0);
    flag.AddLeader(Leader(0, 0));
    block.Add(&flag);
    AngularDimRec ang(Point3d(2, 0, 0), nullptr, nullptr, nullptr, 5, nullptr, nullptr, 1.0f, nullptr, 0);
    block.Add(&ang);

    ImpDrawing target;
    const Transform3d m = Turn();
    const float s = 2.0f;
    block.CopyTo(target, &m, s);

    // The expected position of a block point: the transform first, then the scale, as in the
    // constructors.
    auto place = [&](float x, float y, float z) { return PlacePoint(x, y, z, s, &m); };

    // A copied note lands where its former placement put it, then P.
    auto n = target.Get<NoteRec>(1);
    ASSERT_TRUE(n);
    ExpectPoint(n->start, 1, 0, 0);
    EXPECT_FLOAT_EQ(n->width, 8.0f);
    // Three points, two of them off the z = 0 plane, test the combined matrix in all axes. For (1,
    // 0, 0) the note's own placement gives (3, 1, 0), Turn then (9, 23, 30), and the scale (18,
    // 46, 60).
    for (const Point3d q : {Point3d(1, 0, 0), Point3d(0, 4, 2), Point3d(-3, 1, 7)}) {
        const Point3d before = own.TransformPoint(q);
        const AnnPoint want = place(before.x, before.y, before.z);
        const Point3d got = n->placement.TransformPoint(q);
        EXPECT_NEAR(got.x, want.x, kTol);
        EXPECT_NEAR(got.y, want.y, kTol);
        EXPECT_NEAR(got.z, want.z, kTol);
    }

    auto f = target.Get<FlagNoteRec>(1);
    ASSERT_TRUE(f && f->leaders && f->leaders->size() == 1u);
    const AnnPoint fp = place(1, 1, 0);
    ExpectPoint(f->position, fp.x, fp.y, fp.z);
    // The angle is copied as it is, although the transform turns the position by 90°.
    EXPECT_FLOAT_EQ(f->angle, 0.3f);
    const LeaderRec& lead = (*f->leaders)[0];
    const AnnPoint hp = place(0, 1, 0), sp = place(3, 4, 0);
    ExpectPoint(lead.head, hp.x, hp.y, hp.z);
    ExpectPoint(lead.points[2], sp.x, sp.y, sp.z);
    EXPECT_FLOAT_EQ(lead.height, 1.0f);
    // The flag note's leader was not standalone: only the flag's copy.
    EXPECT_EQ(target.Count<LeaderRec>(), 1);

    auto a = target.Get<AngularDimRec>(1);
    ASSERT_TRUE(a);
    const AnnPoint vp = place(2, 0, 0);
    ExpectPoint(a->vertex, vp.x, vp.y, vp.z);
    // Lengths take the scale, 5 * 2 = 10, but the normal below does not; a turn about z also
    // leaves it pointing along z.
    EXPECT_FLOAT_EQ(a->radius, 10.0f);
    ExpectPoint(a->normal, 0, 0, 1);
}
