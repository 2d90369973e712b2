// The model database: tables and their lifetime, journalling steps, reset,
// counting and dumps; records appended into their chains, read, closed,
// stored and made current through the cursor; a second cursor kept true;
// the width table; the 65535-record limit of references.
#include <string>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity3d.h"

namespace {

using modeltest::Capture;
using modeltest::ModelTest;

using modeltest::El;
using modeltest::Fig;
using modeltest::Fl;
// Kinds seen in the links below: 1 is an element, 2 a figure, 4 a flange. Kind 3 carries a
// figure's id and marks both ends of that figure's item chain.
EntityRef R(int kind, int id) { return EntityRef(kind, id, 0); }

// gtest builds a new fixture object for each test, so records, steps and widths never carry over
// from one test to the next.
class DatabaseTest : public ModelTest {
protected:
    ModelDb db{8, 5, 0.02};
};

TEST_F(DatabaseTest, NewDatabaseHasElementAndGeometryTablesOnly) {
    EXPECT_NE(db.Table(1), nullptr);
    EXPECT_NE(db.Table(0), nullptr);
    EXPECT_EQ(db.Table(2), nullptr);
    EXPECT_EQ(db.Table(4), nullptr);
    EXPECT_EQ(db.Step(), 0u);
    EXPECT_EQ(db.Listener(), nullptr);
    EXPECT_EQ(db.LastWidthIndex(), -1);
    // Even with 1 as the second argument, which makes a missing table, types 3 and 7 yield null.
    EXPECT_EQ(db.GetTable(3, 1), nullptr);
    EXPECT_EQ(db.GetTable(7, 1), nullptr);
    // 24 bytes is the size of three 8-byte doubles and 16 that of two; the first constructor
    // argument, 8 or 4, decides which the geometry table gets.
    EXPECT_EQ(db.Table(0)->PayloadSize(), 24u);
    ModelDb flat(4, 5, 0.02);
    EXPECT_EQ(flat.Table(0)->PayloadSize(), 16u);
}

TEST_F(DatabaseTest, JournallingStepsAndMark) {
    // A second argument of 0 drops the element table that a new database starts with. Without this
    // call EnableJournal would find a table and succeed.
    db.GetTable(1, 0);
    EXPECT_EQ(db.EnableJournal(1), 0) << "no ELEMENT, FIGURE or FLANGE table";
    EXPECT_EQ(db.Step(), 0u);
    db.GetTable(1, 1);
    EXPECT_EQ(db.NewStep(1), 0u) << "journalling off";
    ASSERT_EQ(db.EnableJournal(1), 1);
    // Step 0 is what a database reports with journalling off, so switching it on starts one below
    // the wrap: adding 1 gives 0 in 32 bits, which is skipped for 1.
    EXPECT_EQ(db.Step(), 0xFFFFFFFFu);
    EXPECT_EQ(db.NewStep(1), 1u) << "the counter wraps to 1, never 0";
    EXPECT_EQ(db.Mark(), 1u);
    // The argument decides whether the mark follows. NewStep(1) put both at 1; NewStep(0) moves
    // the step to 2 and leaves the mark at 1.
    EXPECT_EQ(db.NewStep(0), 2u);
    EXPECT_EQ(db.Mark(), 1u);
    JournalledStore* figures = db.GetTable(2, 1);
    ASSERT_NE(figures->GetJournal(), nullptr) << "tables made while journalling get a journal";
    // The step belongs to the database and is shared out: a table made at step 2 and the older
    // element table both report 2.
    EXPECT_EQ(figures->GetStep(), 2u);
    EXPECT_EQ(db.Table(1)->GetStep(), 2u);
    db.EnableJournal(0);
    EXPECT_EQ(db.Step(), 0u);
    EXPECT_EQ(figures->GetJournal(), nullptr);
}

TEST_F(DatabaseTest, ResetEmptiesTablesAndKeepsTheStores) {
    db.EnableJournal(1);
    db.NewStep(1);
    // Table 5 is the tree list. It has to exist before the appends, since they are what fill it.
    db.GetTable(5, 1);
    db.Append(4);
    db.Append(2);
    Entity3d line;
    line.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
    line.SetWidth(0.5);
    ASSERT_NE(db.AddElement3d(line, 0, 1), 0);
    ASSERT_EQ(db.LastWidthIndex(), 0);
    ASSERT_GT(db.TreeList()->Count(), 0u);
    // The flange, figure and element are still current here, so the reset must clear the cursor as
    // well as the tables.
    db.Reset(7);
    EXPECT_EQ(db.Step(), 0u);
    for (int t : {0, 1, 2, 4}) {
        ASSERT_NE(db.Table(t), nullptr) << t;
        EXPECT_EQ(db.Count(t), 0u) << t;
    }
    EXPECT_EQ(db.LastWidthIndex(), -1);
    EXPECT_EQ(db.TreeList()->Count(), 0u);
    std::int32_t el = 0, fig = 0, fl = 0;
    db.GetCurrent(&el, &fig, &fl, 0);
    // The bitwise OR is zero just when all three ids are zero, signs included.
    EXPECT_EQ(el | fig | fl, 0);
    // Count includes deleted records.
    GeometryRecord g(1, 2, 3);
    // Id 0 asks for a new record and returns its id; a null record with an id deletes that one.
    // The sole record is then deleted, yet Count and HasRecords still see it.
    const std::int32_t id = db.WriteGeometry(&g, 0);
    db.WriteGeometry(nullptr, id);
    EXPECT_EQ(db.Count(0), 1u);
    EXPECT_EQ(db.HasRecords(0), 1);
    EXPECT_EQ(db.HasRecords(2), 0);
}

TEST_F(DatabaseTest, ResetCodesClearTheirTables) {
    // Each flag tells whether the reset code empties that table. Codes 3 and 9 empty none of them,
    // but the step still returns to 0.
    struct Case {
        int code;
        bool geometry, elements, figures, flanges, tree, boxes;
    };
    const Case cases[] = {
        {0, true, false, false, false, false, false}, {1, false, true, false, false, false, false},
        {2, false, false, true, false, false, false}, {3, false, false, false, false, false, false},
        {4, false, false, false, true, false, false}, {5, false, false, false, false, true, false},
        {6, false, false, false, false, false, true}, {7, true, true, true, true, true, true},
        {9, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A fresh database per code, with something put in all six tables, so that a table left
        // alone can be told from one that was cleared.
        ModelDb m(8, 5, 0.02);
        m.EnableJournal(1);
        m.NewStep(1);
        m.GetTable(5, 1);
        m.GetTable(6, 1);
        m.Append(4);
        m.Append(2);
        Entity3d line;
        line.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
        m.AddElement3d(line, 0, 1);
        m.Reset(c.code);
        EXPECT_EQ(m.Step(), 0u) << c.code;
        // Comparing two booleans checks both directions: a table that should be emptied and is not
        // fails, and so does one that should be kept and is emptied.
        EXPECT_EQ(m.Count(0) == 0, c.geometry) << c.code;
        EXPECT_EQ(m.Count(1) == 0, c.elements) << c.code;
        // The width table has no code of its own: it goes with the elements, under codes 1 and 7.
        EXPECT_EQ(m.LastWidthIndex() == -1, c.elements) << c.code;
        EXPECT_EQ(m.Count(2) == 0, c.figures) << c.code;
        EXPECT_EQ(m.Count(4) == 0, c.flanges) << c.code;
        EXPECT_EQ(m.TreeList()->Count() == 0, c.tree) << c.code;
        EXPECT_EQ(m.MaxMin()->Count() == 0, c.boxes) << c.code;
    }
}

TEST_F(DatabaseTest, AppendLinksChainsByTheInsertionRules) {
    const std::int32_t f1 = db.Append(4);
    const std::int32_t g1 = db.Append(2);  // d: first figure of the open flange
    const std::int32_t e1 = db.Append(1);  // c: first item of the open figure
    const std::int32_t e2 = db.Append(1);  // a: after the element
    // Flush closes the current record and returns its id. The open or closed state steers the next
    // Append: an open figure takes the new record inside, a closed one gets it as its successor.
    ASSERT_EQ(db.Flush(1), static_cast<std::int32_t>(e2));
    ASSERT_EQ(db.Flush(2), g1);
    EXPECT_EQ(El(db, e1).Prev(), R(3, g1));
    // The test never flushes e1 itself; appending e2 is what leaves e1 stored with this link.
    EXPECT_EQ(El(db, e1).Next(), R(1, e2));
    EXPECT_EQ(El(db, e2).Prev(), R(1, e1));
    EXPECT_EQ(El(db, e2).Next(), R(3, g1));
    EXPECT_EQ(El(db, e2).Parent(), R(2, g1));
    EXPECT_EQ(Fig(db, g1).FirstItem(), R(1, e1));
    EXPECT_EQ(Fig(db, g1).LastItem(), R(1, e2));
    EXPECT_EQ(Fig(db, g1).Parent(), R(4, f1));
    // Figure chains end on the flange itself, kind 4, unlike element chains, which end on kind 3.
    EXPECT_EQ(Fig(db, g1).Prev(), R(4, f1));
    EXPECT_EQ(Fig(db, g1).FlagC(), 1);

    // b: a figure after the closed one, which was last in the flange.
    const std::int32_t g2 = db.Append(2);
    db.Flush(2);
    EXPECT_EQ(Fig(db, g1).Next(), R(2, g2));
    EXPECT_EQ(Fig(db, g2).Prev(), R(2, g1));
    EXPECT_EQ(Fig(db, g2).Next(), R(4, f1));
    EXPECT_EQ(Fl(db, f1).FirstFigure(), R(2, g1));
    EXPECT_EQ(Fl(db, f1).LastFigure(), R(2, g2));
    // b again from the first figure: the old successor's back link follows.
    db.Read(2, g1);
    // Read opens g1 and Flush closes it again, keeping it current. Without the Flush, g3 would
    // become an item inside g1. The order is now g1, g3, g2.
    db.Flush(2);
    const std::int32_t g3 = db.Append(2);
    db.Flush(2);
    EXPECT_EQ(Fig(db, g1).Next(), R(2, g3));
    EXPECT_EQ(Fig(db, g3).Next(), R(2, g2));
    EXPECT_EQ(Fig(db, g2).Prev(), R(2, g3));

    // c into a non-empty chain: new first item, the old first's prev follows.
    db.Read(2, g1);
    // This time g1 stays open after the Read, so the element goes to the front: e0, e1, e2. The
    // last item is not touched.
    const std::int32_t e0 = db.Append(1);
    db.Flush(1);
    EXPECT_EQ(Fig(db, g1).FirstItem(), R(1, e0));
    EXPECT_EQ(El(db, e1).Prev(), R(1, e0));
    EXPECT_EQ(El(db, e0).Next(), R(1, e1));
    EXPECT_EQ(Fig(db, g1).LastItem(), R(1, e2));
}

TEST_F(DatabaseTest, FlangesBecomeChildrenOrBrothers) {
    const std::int32_t a = db.Append(4);
    const std::int32_t b = db.Append(4);  // open a: first child
    ASSERT_EQ(db.Flush(4), b);
    const std::int32_t c = db.Append(4);  // closed b: its brother
    db.Flush(4);
    // Flange links are plain unsigned ids, so they are compared without R.
    EXPECT_EQ(Fl(db, a).Child(), static_cast<std::uint32_t>(b));
    EXPECT_EQ(Fl(db, b).Parent(), static_cast<std::uint32_t>(a));
    EXPECT_EQ(Fl(db, b).Brother(), static_cast<std::uint32_t>(c));
    EXPECT_EQ(Fl(db, c).Parent(), static_cast<std::uint32_t>(a));
    // Flush on a closed flange steps up to its parent, closed.
    EXPECT_EQ(db.Flush(4), a);
    // A negative id in the slot means that the record is current but closed; a positive one means
    // open; 0 means none is current.
    EXPECT_EQ(*db.CurrentIdSlot(4), -a);
    EXPECT_EQ(db.Flush(4), 0) << "a root: nothing above";
    const std::int32_t d = db.Append(4);
    EXPECT_EQ(Fl(db, d).Parent(), 0u) << "no current flange: a new root";
}

TEST_F(DatabaseTest, FlushStepsUpFromAClosedSubFigure) {
    db.Append(4);
    const std::int32_t outer = db.Append(2);
    const std::int32_t inner = db.Append(2);  // first item of the open outer figure
    EXPECT_EQ(Fig(db, inner).Parent(), R(2, outer)) << "stored at once by InitRecord";
    ASSERT_EQ(db.Flush(2), inner);
    EXPECT_EQ(db.Flush(2), outer) << "closed sub-figure: up to its parent";
    // The parent arrives already closed, so the next Flush steps up again instead of closing it
    // first.
    EXPECT_EQ(*db.CurrentIdSlot(2), -outer);
    EXPECT_EQ(db.Flush(2), 0) << "the parent is a flange: no figure current";
    EXPECT_EQ(*db.CurrentIdSlot(2), 0);
}

TEST_F(DatabaseTest, ReadFollowsTheIdTable) {
    for (int i = 0; i < 4; ++i) {
        db.Append(1);
        db.Flush(1);
    }
    // Records 1, 2 and 4 stay live, with a gap at 3 for the rows below to meet.
    db.Table(1)->Delete(3);
    // The slot is set to current, Read is called with id, and after is what the slot must hold
    // then. Id -1 looks for the next live record, 0 takes exactly the next number. In the rows
    // that fail, the slot ends at 0.
    struct Case {
        std::int32_t current, id, result, after;
    };
    const Case cases[] = {
        {2, -1, 4, 4},   // skips the deleted record
        {2, 0, 0, 0},    // does not skip: fails on it
        {1, 0, 2, 2},    // the next record
        {4, 0, 0, 0},    // beyond the table
        {-2, -5, 2, 2},  // reopens the current record
        {0, 3, 0, 0},    // deleted
        {0, 9, 0, 0},    // outside
        {4, -1, 0, 0},   // nothing left
    };
    for (const Case& c : cases) {
        *db.CurrentIdSlot(1) = c.current;
        EXPECT_EQ(db.Read(1, c.id), c.result) << c.current << " " << c.id;
        EXPECT_EQ(*db.CurrentIdSlot(1), c.after) << c.current << " " << c.id;
    }
    // Reading the current record keeps buffered changes.
    ASSERT_EQ(db.Read(1, 2), 2);
    // The changed layer would be lost if Read loaded the stored record over the buffer again.
    db.Cursor()->GetElementBuffer()->SetLayer(77);
    EXPECT_EQ(db.Read(1, 2), 2);
    EXPECT_EQ(db.Cursor()->GetElementBuffer()->Layer(), 77);
    EXPECT_TRUE(db.Cursor()->GetElementBuffer()->IsModified());
    // A record appended and not yet flushed is readable only while current.
    const std::int32_t fresh = db.Append(1);
    EXPECT_EQ(db.Read(1, fresh), fresh);
    // Moving to record 1 without a Flush leaves the fresh record unstored, so its id can no longer
    // be read.
    db.Read(1, 1);
    EXPECT_EQ(db.Read(1, fresh), 0);
}

TEST_F(DatabaseTest, StoreWritesOnlyChangedBuffersUnlessForced) {
    const std::int32_t e = db.Append(1);
    db.Flush(1);
    // Journalling starts after the first Flush, so the end position taken here is a baseline and
    // later differences count just the writes made by Store.
    const std::uint32_t entries = [&] {
        db.EnableJournal(1);
        db.NewStep(1);
        return db.Table(1)->GetJournal()->End();
    }();
    ASSERT_EQ(db.Read(1, e), e);
    // Id 0 stands for the current record. Store returns its id and leaves it closed, even when
    // nothing had to be written.
    EXPECT_EQ(db.Store(1, 0), e);
    EXPECT_EQ(*db.CurrentIdSlot(1), -e);
    EXPECT_EQ(db.Table(1)->GetJournal()->End(), entries) << "unchanged: nothing written";
    db.Read(1, e);
    db.Store(1, -e);
    EXPECT_EQ(db.Table(1)->GetJournal()->End(), entries + 1) << "a negated id forces the write";
    // Store with another id writes the buffer there (a new record when outside).
    db.Read(1, e);
    db.Cursor()->GetElementBuffer()->SetLayer(9);
    // Id 50 lies outside the table, so the buffer goes to the next free number. With e at 1 and
    // the backup at 2, that is 3, and the copy becomes the current record, closed.
    const std::int32_t copy = db.Store(1, 50);
    EXPECT_EQ(copy, 3) << "record 2 is the held backup of the forced write";
    EXPECT_EQ(El(db, 3).Layer(), 9);
    EXPECT_EQ(*db.CurrentIdSlot(1), -3);
}

TEST_F(DatabaseTest, SetCurrentDropsDeadIdsAndSecondCursorsStayTrue) {
    db.Append(4);
    const std::int32_t g = db.Append(2);
    const std::int32_t e1 = db.Append(1);
    const std::int32_t e2 = db.Append(1);
    db.Flush(1);
    db.Flush(2);
    db.Flush(4);
    db.Table(1)->Delete(e1);
    // One id of each sort: deleted, valid but closed, and beyond the table. SetCurrent writes the
    // corrected values back through the pointers.
    std::int32_t el = e1, fig = -g, fl = 77;
    db.SetCurrent(&el, &fig, &fl);
    EXPECT_EQ(el, 0) << "deleted";
    EXPECT_EQ(fig, -g) << "kept with its sign";
    EXPECT_EQ(fl, 0) << "out of range";
    EXPECT_EQ(*db.CurrentIdSlot(2), -g);
    // A null pointer counts as no id, so the figure set just before is dropped.
    db.SetCurrent(nullptr, nullptr, nullptr);
    EXPECT_EQ(*db.CurrentIdSlot(2), 0);

    // A second cursor on e2 with a pending change; the database's own cursor
    // relinks around it.
    ModelCursor other(1);
    ASSERT_EQ(db.Read(1, e2, &other), e2);
    other.GetElementBuffer()->SetLayer(42);
    // Saving must come before the database's own cursor reads e2, or that cursor would work from
    // the record without layer 42.
    db.SaveCursor(&other);
    EXPECT_EQ(El(db, e2).Layer(), 42) << "saved";
    EXPECT_EQ(other.ElementId(), e2) << "sign kept";
    ASSERT_EQ(db.Read(1, e2), e2);
    db.Cursor()->GetElementBuffer()->SetLayer(43);
    db.Flush(1);
    // The other cursor still buffers layer 42 while the table holds 43; reloading replaces its
    // buffer with the stored record.
    db.ReloadCursor(&other);
    EXPECT_EQ(other.GetElementBuffer()->Layer(), 43);
    db.Table(1)->Delete(e2);
    db.ReloadCursor(&other);
    EXPECT_EQ(other.ElementId(), 0) << "a deleted record drops out";
}

TEST_F(DatabaseTest, RelinkAndLinkMoveRecordsBetweenChains) {
    db.Append(4);
    const std::int32_t g1 = db.Append(2);
    const std::int32_t e1 = db.Append(1);
    db.Flush(1);
    db.Flush(2);
    const std::int32_t g2 = db.Append(2);
    const std::int32_t e2 = db.Append(1);
    db.Flush(1);
    db.Flush(2);
    // Move e1 (the only item of g1) after e2, reversed.
    ASSERT_EQ(db.Read(1, e2), e2);
    // Link takes e1 out of its old chain and puts it behind the current element, e2. The last
    // argument becomes the Reversed flag.
    db.Link(1, e1, 1);
    EXPECT_EQ(Fig(db, g1).FirstItem().Index(), 0u) << "g1 emptied";
    EXPECT_EQ(Fig(db, g1).LastItem().Index(), 0u);
    EXPECT_EQ(El(db, e2).Next(), R(1, e1));
    EXPECT_EQ(El(db, e1).Prev(), R(1, e2));
    // e1 takes over the end link that e2 held, and its parent changes to g2 as well.
    EXPECT_EQ(El(db, e1).Next(), R(3, g2));
    EXPECT_EQ(El(db, e1).Parent(), R(2, g2));
    EXPECT_EQ(El(db, e1).Reversed(), 1);
    EXPECT_EQ(Fig(db, g2).LastItem(), R(1, e1));
    // SetNeighbourLink with nothing to write.
    const EntityRef none;
    EXPECT_EQ(db.SetNeighbourLink(R(1, 1), &none, &none), 0);
}

TEST_F(DatabaseTest, WidthTableHoldsSixtyFourWidths) {
    EXPECT_EQ(db.WidthIndex(0.5f), 0);
    EXPECT_EQ(db.WidthIndex(0.5004f), 0) << "within the coordinate tolerance";
    // Widths 2 to 64 fill indices 1 to 63, after 0.5 at index 0.
    for (int i = 1; i < 64; ++i) ASSERT_EQ(db.WidthIndex(1.0f + static_cast<float>(i)), i);
    // 0 is also the index of the first width, 0.5, so the result alone does not tell a full table
    // from a match; LastWidthIndex stays at 63.
    EXPECT_EQ(db.WidthIndex(500.0f), 0) << "a 65th width";
    EXPECT_EQ(db.LastWidthIndex(), 63);
    EXPECT_FLOAT_EQ(static_cast<float>(db.Width(63)), 64.0f);
}

TEST_F(DatabaseTest, ReferencesStopAt65535Records) {
    // Appending straight to the store skips linking and brings the table to 65535 records, the
    // largest value 16 bits can hold. Both ways of adding an element through the database must
    // then refuse.
    JournalledStore* el = db.Table(1);
    for (std::uint32_t i = 0; i < 65535; ++i) ASSERT_NE(el->Append(), 0);
    const std::uint32_t count = el->Count();
    EXPECT_EQ(db.Append(1), 0);
    Entity3d p;
    p.SetPoint(Point3d(1, 1, 1));
    EXPECT_EQ(db.AddElement3d(p, 0, 0), 0);
    EXPECT_EQ(el->Count(), count) << "nothing changed";
}

TEST_F(DatabaseTest, DumpsByLevel) {
    // Level 3 has no part to print but still succeeds, while a level whose table is empty or
    // absent gives 0.
    EXPECT_EQ(Capture([&](std::FILE* f) { EXPECT_EQ(db.Dump(3, f), 1); }), "");
    EXPECT_EQ(db.Dump(1, nullptr), 0) << "no elements";
    EXPECT_EQ(db.Dump(4, nullptr), 0) << "no FLANGE table";
    Entity3d line;
    line.SetLine(Point3d(0, 0, 0), Point3d(10, 0, 0));
    line.SetWidth(0.25);
    db.AddElement3d(line, 0, 0);
    // One line is stored as two geometry records, its end points, which is why the count is 2. The
    // element row refers to them as 1 and 2 under S and T.
    EXPECT_EQ(Capture([&](std::FILE* f) { db.Dump(0, f); }),
              "\n\n  GEOMETRY  Number of element: 2\n"
              "\n\n    #      X/Vx             Y/Vy             Z/Vz\n"
              "    1) 1   0.000000e+00     0.000000e+00     0.000000e+00\n"
              "    2) 1   1.000000e+01     0.000000e+00     0.000000e+00\n"
              "End of Geometry\n");
    EXPECT_EQ(Capture([&](std::FILE* f) { db.Dump(1, f); }),
              "\n\n   ELEMENT  Number of element: 1     Numbers of width: 1  width 2.500000e-01\n"
              "   #  S   ID Type Style   L  W D S Prnt  PFig  NFig   PBin NBin     S    T    C    Ref\n"
              "   1) 1    1 LINE SOLID   0  0 0 0    0     0     0      0    0     1    2    0      0\n"
              "End of Elements\n");
    // The heading shows just the first width, 0.25. From the second on, the others follow in a
    // numbered list, so 1.5 appears there as entry 1.
    db.WidthIndex(1.5f);
    const std::string withWidths = Capture([&](std::FILE* f) { db.Dump(1, f); });
    EXPECT_NE(withWidths.find("   Numbers of width: 2  width 2.500000e-01\n"
                              "  1       2       3       4       5       6       7       8       9       10\n"
                              "  1.5000\n\n"),
              std::string::npos)
        << withWidths;
    // Empty figure and flange tables are enough for level 7 to print their parts, with a count of
    // 0. The order runs from flange through figure and element to geometry.
    db.GetTable(2, 1);
    db.GetTable(4, 1);
    const std::string all = Capture([&](std::FILE* f) { db.Dump(7, f); });
    const auto at = [&](const char* s) { return all.find(s); };
    EXPECT_LT(at("FLANGE  Number of flange: 0"), at("FIGURE  Number of figure: 0"));
    EXPECT_LT(at("End of Figures"), at("ELEMENT  Number of element: 1"));
    EXPECT_LT(at("End of Elements"), at("GEOMETRY  Number of element: 2"));
    EXPECT_EQ(at("Tree  Number"), std::string::npos) << "no tree: its part is left out";
}

}  // namespace
