// Figure queries and record edits on a hand-built nested model: parents,
// owning flanges, ancestor figures, reversal parity, contour kinds and
// layers, child figures; detaching items and flanges, deleting elements
// with their points and paired partners; record handles.
#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace {

using modeltest::ModelTest;

// The line is one unit long on the x axis, so Line(0) and Line(1) meet at (1, 0, 0) and can share
// a point record, while Line(5) touches neither. No layer is set here; the layer the tests read
// comes from the figures around the element.
Entity3d Line(double x) {
    Entity3d e;
    e.SetLine(Point3d(x, 0, 0), Point3d(x + 1, 0, 0));
    return e;
}

// flange 1 > SUBBND figure 1 (reversed) > BOR_IN figure 2 (reversed) >
// CUT_OT figure 3 > elements 1, 2; figure 2 also holds element 3 after 3.
class QueryEditTest : public ModelTest {
protected:
    void SetUp() override {
        // Nesting comes from the order of calls: an Append made while a figure is still open puts
        // the new one inside it. Each Set follows its Append at once because it fills the buffer
        // of the record the cursor has just opened.
        db.Append(4);
        db.Cursor()->GetFlangeBuffer()->Set(1, 11);  // BEND
        db.Append(2);
        db.Cursor()->GetFigureBuffer()->Set(1, 12, 1, 1);
        db.Append(2);
        db.Cursor()->GetFigureBuffer()->Set(2, 15, 1, 1);
        db.Append(2);
        db.Cursor()->GetFigureBuffer()->Set(3, 16, 0, 1);
        db.AddElement3d(Line(0), 0, 1);
        db.AddElement3d(Line(1), 0, 1);
        db.Flush(2);  // closes figure 3
        db.AddElement3d(Line(5), 0, 1);
        db.Flush(2);
        db.Flush(2);
        db.Flush(2);
        db.Flush(4);
        db.Flush(4);
    }
    ElementRecord El(std::int32_t id) { return modeltest::El(db, id); }
    FigureRecord Fig(std::int32_t id) { return modeltest::Fig(db, id); }
    ModelDb db{8, 5, 0.02};
};

TEST_F(QueryEditTest, HierarchyQueries) {
    EntityRef p;
    EXPECT_EQ(*db.GetParent(&p, EntityRef(1, 1, 0)), EntityRef(2, 3, 0));
    EXPECT_EQ(*db.GetParent(&p, EntityRef(2, 1, 0)), EntityRef(4, 1, 0));
    EXPECT_EQ(*db.GetParent(&p, EntityRef(4, 1, 0)), EntityRef(4, 0, 0));
    std::int32_t out = -1;
    EXPECT_EQ(db.FindAncestorFigure(1, 1, 15, &out), 2);
    EXPECT_EQ(out, 3) << "the figure examined before";
    EXPECT_EQ(db.FindAncestorFigure(1, 1, 0, &out), 1) << "type 0: the top figure";
    EXPECT_EQ(db.FindAncestorFigure(1, 1, 27, &out), 0);
    EXPECT_EQ(out, 1) << "no such ancestor: the top figure is left in out";
    std::int32_t top = 0;
    EXPECT_EQ(db.OwningFlange(1, 3, &top), 1);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(db.OwningFlange(4, 1, nullptr), 0) << "a root flange";
    EXPECT_EQ(db.IsInFigure(1, 1, 2), 1);
    EXPECT_EQ(db.IsInFigure(1, 3, 3), 0);
    // Reversed: figures 1 (top) and 2.
    struct Case {
        int mode, id, want;
    };
    // Read from the inside out, the reversed bits above element 1 are 0, 1, 1 and above element 3
    // they are 1, 1. Both chains hold an even number of ones, yet mode 0 gives 1 for both, so the
    // mode decides what part of the chain counts.
    for (const Case c : {Case{0, 1, 1}, Case{1, 1, 0}, Case{2, 1, 0}, Case{3, 1, 0}, Case{0, 3, 1}, Case{2, 3, 0}})
        EXPECT_EQ(db.AncestorReversal(c.mode, 1, c.id), c.want) << c.mode << " " << c.id;
    EXPECT_EQ(El(1).Reversed(), 0) << "two reversed ancestors cancel";
    EXPECT_EQ(El(3).Reversed(), 0);
}

TEST_F(QueryEditTest, ContourKindsAndLayers) {
    // ContourKind takes no id; it works on the element the cursor holds, so this read has to come
    // first.
    ASSERT_EQ(db.Read(1, 1), 1);
    int cut = -1, ownerType = -1;
    std::int32_t owner = -1;
    // Passing null for the owner's type and id makes the search end at the nearest figure. Asking
    // for them makes it climb to the flange, and the answer then changes from figure 3 to figure
    // 2, which is why cut goes from 1 to 0.
    EXPECT_EQ(db.ContourKind(&cut, nullptr, nullptr), 0) << "nearest: CUT_OT, outer";
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(db.ContourKind(&cut, &ownerType, &owner), 1) << "outermost on the way: BOR_IN, inner";
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(ownerType, 11);
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(El(1).Layer(), 3 + 1 + 6) << "CUT_OT, BOR_IN, SUBBND";
    EXPECT_EQ(ModelDb::ContourLayer(11, 17), 10);
    EXPECT_EQ(ModelDb::ContourLayer(9, 20), 0);
    EXPECT_EQ(ModelDb::ContourLayer(10, 14), 1);
    std::int32_t a = -1, b = -1;
    // One call looks for two types among the children of figure 2. It returns 1 though type 13 is
    // missing, and the missing one comes back as 0, not as the -1 set before.
    EXPECT_EQ(db.FindChildFigures(2, 16, &a, 13, &b), 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    int dir = 0;
    EXPECT_EQ(db.ChildFigureOfType(16, 2, &dir), 3);
    EXPECT_EQ(dir, 1) << "flipped by the reversed figure";
    EXPECT_EQ(db.ChildFigureOfType(17, 2, nullptr), 0);
}

TEST_F(QueryEditTest, DetachAndDelete) {
    // The only item of figure 1 is figure 2.
    ASSERT_EQ(db.Detach(2, 2), 1);
    EXPECT_EQ(Fig(1).FirstItem().Index(), 0u);
    EXPECT_EQ(Fig(1).LastItem().Index(), 0u);
    // A middle item: element 2 between 1 and the end of figure 3.
    ASSERT_EQ(db.Detach(1, 1), 1);
    // The first item has no element before it, so its Prev refers back to the figure, with kind 3
    // and the figure's id in place of an element.
    EXPECT_EQ(Fig(3).FirstItem(), EntityRef(1, 2, 0));
    EXPECT_EQ(El(2).Prev(), EntityRef(3, 3, 0));
    // Deleting an element releases its points; a shared joint keeps a holder.
    const std::uint32_t joint = El(2).Start();
    ASSERT_EQ(El(1).End(), joint);
    ASSERT_EQ(db.DeleteEntity(2, 1), 1);
    std::int32_t state = 0;
    db.Table(0)->TrailerWords(static_cast<std::int32_t>(joint), &state, nullptr);
    // State 0 means one holder and -1 two, so deleting element 2 moved the joint from -1 to 0.
    EXPECT_EQ(state, 0) << "still held by element 1";
    db.Table(0)->TrailerWords(static_cast<std::int32_t>(El(2).End()), &state, nullptr);
    EXPECT_GT(state, 0) << "released";
    EXPECT_EQ(db.DeleteEntity(2, 1), 0) << "already deleted";
}

TEST_F(QueryEditTest, DetachFlangesAndPartners) {
    ModelDb m(4, 5, 0.02);
    m.EnableJournal(1);
    const std::int32_t root = m.Append(4);
    const std::int32_t c1 = m.Append(4);
    m.Flush(4);
    const std::int32_t c2 = m.Append(4);
    m.Flush(4);
    const std::int32_t c3 = m.Append(4);
    m.Flush(4);
    m.Flush(4);
    m.Flush(4);
    // A new step separates the detachment from the building above; without it Undo would take back
    // more than the detachment.
    m.NewStep(1);
    ASSERT_EQ(m.Detach(c2, 4), 1);
    FlangeRecord f;
    m.Table(4)->Read(f.Data(), c1);
    EXPECT_EQ(f.Brother(), static_cast<std::uint32_t>(c3));
    ASSERT_EQ(m.Undo(), 1);
    m.Table(4)->Read(f.Data(), c1);
    EXPECT_EQ(f.Brother(), static_cast<std::uint32_t>(c2)) << "undo restores the flange tree";
    (void)root;

    // Deleting one of a pair of lines clears its partner's reference.
    Entity2d a, b;
    a.SetLine(Point2d(0, 0), Point2d(1, 0));
    b.SetLine(Point2d(0, 1), Point2d(1, 1));
    const std::int32_t ea = m.AddElement2d(a, 2, 0);
    const std::int32_t eb = m.AddElement2d(b, 3, 0);
    {
        // The handles live in their own scope because the plain reads after it go straight to the
        // table and would miss changes still held in a handle.
        ElementHandle ha(&m, ea), hb(&m, eb);
        ha.Buffer().SetPartner(2, eb);
        hb.Buffer().SetPartner(3, ea);
    }
    ElementRecord r;
    m.Table(1)->Read(r.Data(), eb);
    ASSERT_EQ(r.Partner(nullptr), ea) << "handles wrote back on destruction";
    ASSERT_EQ(m.DeleteEntity(ea, 1), 1);
    m.Table(1)->Read(r.Data(), eb);
    // A line keeps its partner as a negated centre, so a cleared reference reads as centre 0.
    EXPECT_EQ(r.Centre(), 0);

    // A line whose partner has been mated with a copy since: deleting the
    // old line leaves the new pair alone.
    Entity2d c;
    c.SetLine(Point2d(0, 2), Point2d(1, 2));
    const std::int32_t old = m.AddElement2d(a, 2, 0), copy = m.AddElement2d(c, 2, 0);
    {
        // After this scope old and copy both name eb, but eb names only copy. A deletion therefore
        // has to look at what the partner names before clearing it.
        ElementHandle ho(&m, old), hc(&m, copy), hb(&m, eb);
        ho.Buffer().SetPartner(2, eb);
        hc.Buffer().SetPartner(2, eb);
        hb.Buffer().SetPartner(3, copy);
    }
    ASSERT_EQ(m.DeleteEntity(old, 1), 1);
    m.Table(1)->Read(r.Data(), eb);
    EXPECT_EQ(r.Partner(nullptr), copy);
    EXPECT_EQ(r.PointMode(), 3);
}

TEST_F(QueryEditTest, HandlesSeeTheCursorsBufferedRecord) {
    ASSERT_EQ(db.Read(1, 1), 1);
    db.Cursor()->GetElementBuffer()->SetLayer(33);
    {
        ElementHandle h(&db, 1);
        EXPECT_EQ(h.Buffer().Layer(), 33) << "the cursor's unsaved change";
        h.Buffer().SetLineStyle(4);
        // Loading the id the handle already holds must not fetch the stored record over the
        // unsaved style.
        EXPECT_EQ(h.Load(1), 1);
        EXPECT_EQ(h.Buffer().LineStyle(), 4) << "loading while modified keeps the change";
    }
    EXPECT_EQ(El(1).LineStyle(), 4);
    EXPECT_EQ(db.Cursor()->GetElementBuffer()->LineStyle(), 4) << "the cursor sees the stored record";
    ElementHandle none(&db, 0);
    EXPECT_EQ(none.Id(), 0);
    none.Buffer().SetAll(0, 1, 1, 1, 0, 0, 0, EntityRef(), EntityRef(), EntityRef(), 0, 0, 0, 0, 0);
    // Storing with id 0 appends; nothing in this model has been deleted, so the new record takes
    // the highest id, equal to Count. The handle then keeps that id, which the next Store reaches
    // through 2147483647.
    const std::int32_t made = none.Store(0);
    EXPECT_EQ(made, static_cast<std::int32_t>(db.Count(1)));
    EXPECT_EQ(none.Store(2147483647), made) << "its own id";
}

TEST_F(QueryEditTest, HandlesGiveTheirRecordAFrame) {
    {
        FlangeHandle h(&db, 1);
        const Point3d o(4, 5, 6);
        ASSERT_EQ(h.SetFrame(&o, nullptr, nullptr, nullptr), 1);
    }  // written back on destruction
    FlangeHandle again(&db, 1);
    EXPECT_EQ(again.Buffer().FrameC(), 1);
    Point3d o;
    ASSERT_EQ(again.GetFrame(nullptr, nullptr, &o, nullptr, nullptr), 1);
    EXPECT_EQ(o.y(), 5);
    EXPECT_EQ(db.Cursor()->FlangeId(), 0) << "the database's cursor is left alone";
}

}  // namespace
