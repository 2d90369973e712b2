// The procedure interpreter on hand-written procedures: calls and returns,
// resolution branches over D rows, resuming after a stopped report, the
// one-sided entry rows, previews that change nothing, the step limit, and
// the builders of faces, thickness lines and bend arcs.
#include <cstring>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/checking/tests/CheckTestSupport.h"
#include "apps/sheetsolver/fold/BendSearchVisitor.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/model/JournalledStore.h"

namespace {

using checktest::CheckTest;
using checktest::ErrorEntry;

// Hears what the part model passes on.
class EntityWatcher : public ModelVisitor {
public:
    int VisitEntity3d(ModelDb*, std::int32_t id, const Entity3d* e, int code) override {
        if (e) seen.push_back({id, code, *e});
        return 1;
    }
    struct Seen {
        std::int32_t id;
        int code;
        Entity3d entity;
    };
    std::vector<Seen> seen;
};

class InterpreterTest : public CheckTest {
protected:
    CheckTableEngine* T() { return checker_->Tables(); }
    void Make(const std::vector<std::string>& rows, int minRows = 0,
              const std::vector<std::pair<std::int32_t, std::vector<int>>>& situations = {{0, std::vector<int>(48, 1)}}) {
        MakeChecker(SituationText(situations), ProcedureText(rows, minRows),
                    {{2005, {2580, {2, 3}}}, {4005, {2620, {-16}}}});
        checker_->SetStage(2);
        checker_->SetSideState(0);
        checker_->EdgeEnd(0) = Point3d(0, 0, 0);
        checker_->EdgeEnd(1) = Point3d(0, 0, 1);
        const Vector3d up(0, 0, 1);
        const Point3d origin(0, 0, 0);
        checker_->Plane()->SetFrame(&up, &origin, nullptr);
    }
    int Run(std::int32_t row) {
        T()->SetCurrentRow(row);
        return T()->RunProcedure();
    }
    // Every record of the model's tables, byte for byte.
    std::string Snapshot() {
        std::string out;
        for (int k : {0, 1, 2, 4}) {
            JournalledStore* s = db_->Table(k);
            if (!s) continue;
            std::vector<std::uint8_t> b(s->RecordSize());
            out += "table" + std::to_string(k) + ":" + std::to_string(s->Count()) + ";";
            for (std::uint32_t i = 1; i <= s->Count(); ++i) {
                s->ReadAt(i, b.data());
                out.append(reinterpret_cast<const char*>(b.data()), b.size());
            }
        }
        return out;
    }
    // Sets the decoded operand registers as a row with these operands would.
    void Operands(int a, int b) {
        ProcedureRow r;
        r.operandA = a;
        r.operandB = b;
        EntityRef out;
        T()->DecodeOperand(r, 1, &out);
        T()->DecodeOperand(r, 2, &out);
    }
    void Member(int k, int item, EntityRef ref) {
        checker_->SetMember(k, static_cast<std::int32_t>(ref.Raw()), item, 1);
        if (T()->Count(k) < item) T()->SetCount(k, item);
    }
};

TEST_F(InterpreterTest, CallsReturnTrueAndFalseToTheCaller) {
    Make({
        "M 0 3.00 0.00 22 0 2 0",    // 1: call 3; true: next choice 2; false: stage 2 -> 4
        "M 0 4.00 0.00 22 0 2 0",    // 2: call 4
        "T 0 0.00 0.00 0 -2 0 0",    // 3: return true
        "T 0 0.00 0.00 0 -3 0 0",    // 4: return false
        "M 0 3.00 0.00 0 -2 0 0",    // 5: a call whose caller returns itself
    });
    EXPECT_EQ(Run(1), 1);
    EXPECT_EQ(T()->NextChoiceSide(), 2);
    EXPECT_EQ(checker_->Stage(), 2);
    EXPECT_EQ(T()->CallDepth(), 0u);
    T()->SetNextChoiceSide(3);
    EXPECT_EQ(Run(2), 1);
    EXPECT_EQ(T()->NextChoiceSide(), 3);
    EXPECT_EQ(checker_->Stage(), 4);
    // A return with no caller ends the procedure with success.
    EXPECT_EQ(Run(3), 1);
    EXPECT_EQ(T()->CurrentRow(), -2);
    EXPECT_EQ(Run(5), 1);
    EXPECT_EQ(T()->CallDepth(), 0u);
}

TEST_F(InterpreterTest, ResolutionRowsReadTheFollowingDRows) {
    Make({
        "R 102 0.00 0.00 22 0 2 0",  // Ignore true, Delete false
        "D 304 0.00 0.00 1 0 29 0",  // Replace true, Connect false
    });
    struct Case {
        int mode, stage, choice;
        int result;
    } cases[] = {
        {CheckIssue::kIgnore, 2, 2, 1},  {CheckIssue::kDelete, 4, 3, 1}, {CheckIssue::kReplace, 3, 3, 1},
        {CheckIssue::kConnect, 5, 3, 1}, {CheckIssue::kAdd, 3, 3, 1},    {1, 2, 3, 0},
    };
    for (const Case& c : cases) {
        checker_->SetStage(2);
        T()->SetNextChoiceSide(3);
        T()->SetResolutionMode(c.mode);
        T()->SetBranch(1);  // an unmatched number keeps the previous outcome
        EXPECT_EQ(Run(1), c.result) << c.mode;
        EXPECT_EQ(checker_->Stage(), c.stage) << c.mode;
        EXPECT_EQ(T()->NextChoiceSide(), c.choice) << c.mode;
        if (c.result) {
            EXPECT_EQ(T()->ResolutionMode(), 1) << "turned back to asking";
        }
    }
    // An R row followed by a row of another kind stops.
    Make({"R 102 0.00 0.00 22 0 2 0", "T 0 0.00 0.00 0 0 0 0"});
    T()->SetResolutionMode(CheckIssue::kAdd);
    EXPECT_EQ(Run(1), 0);
}

TEST_F(InterpreterTest, AStoppedReportResumesWhereTheUserAnswers) {
    Make({
        "T 0 0.00 0.00 -2005 7 0 0",  // 1: report; resume at 7
        "T 0 0.00 0.00 0 -9 0 0",     // 2: stop with resume row 9
        "T 0 0.00 0.00 0 0 0 0",
        "T 0 0.00 0.00 0 0 0 0",
        "T 0 0.00 0.00 0 0 0 0",
        "T 0 0.00 0.00 0 0 0 0",
        "R 200 0.00 0.00 1 0 0 0",    // 7: Delete chosen: stage 2 -> 3
    });
    sink_.answer = 0;  // the dialog is shown and the run stops
    EXPECT_EQ(T()->Decide(), 0);
    ASSERT_EQ(sink_.shown.size(), 1u);
    EXPECT_EQ(sink_.shown[0].code, 2005);
    EXPECT_EQ(T()->CurrentRow(), 7);
    T()->SetResolutionMode(CheckIssue::kDelete);
    EXPECT_EQ(T()->Decide(), 1);
    EXPECT_EQ(checker_->Stage(), 3);
    EXPECT_EQ(T()->CurrentRow(), 0);
    EXPECT_EQ(Run(2), 0);
    EXPECT_EQ(T()->CurrentRow(), 9);
}

TEST_F(InterpreterTest, SituationEntriesAndMissingKeys) {
    std::vector<int> entries(48, 0);
    entries[8 * 1 + 1] = 2;    // side state 1, column of stages 2 and 5
    entries[8 * 1 + 5] = -2005;  // column of stages 7 and 10
    Make({"T 0 0.00 0.00 0 0 0 0", "T 0 0.00 0.00 22 0 0 0"}, 0, {{0, entries}, {101, entries}});
    checker_->SetSideState(1);
    for (int stage : {2, 5}) {
        checker_->SetStage(stage);
        T()->SetNextChoiceSide(3);
        EXPECT_EQ(T()->Decide(), 1) << stage;
        EXPECT_EQ(T()->NextChoiceSide(), 2) << "stages 2 and 5 share a column";
    }
    checker_->SetStage(10);
    EXPECT_EQ(T()->Decide(), 1) << "the entry reports 2005, the sink goes on";
    ASSERT_EQ(sink_.shown.size(), 1u);
    EXPECT_EQ(sink_.shown[0].code, 2005);
    EXPECT_EQ(T()->ResolutionMode(), CheckIssue::kDelete) << "the record's first resolution";
    T()->SetResolutionMode(1);
    checker_->SetStage(1);
    T()->SetNextChoiceSide(3);
    EXPECT_EQ(T()->Decide(), 1) << "entry 0: nothing to run";
    EXPECT_EQ(T()->NextChoiceSide(), 3);
    T()->SetCount(0, 1);
    T()->SetCount(1, 1);
    EXPECT_EQ(T()->Decide(), 1) << "key 101 is there";
    T()->SetCount(1, 2);
    sink_.shown.clear();
    EXPECT_EQ(T()->Decide(), 0) << "key 201 is not";
    ASSERT_EQ(sink_.shown.size(), 1u);
    EXPECT_EQ(sink_.shown[0].code, 3001);
    EXPECT_NE(T()->ResolutionMode(), CheckIssue::kContinue) << "a critical issue is not continued unchanged";
    T()->SetResolutionMode(1);
    T()->SetCount(1, 1);
    checker_->SetStage(11);
    EXPECT_EQ(T()->Decide(), 0) << "no column for stage 11";
}

TEST_F(InterpreterTest, OneSidedEntryRows) {
    std::vector<std::string> rows(256, "T 0 0.00 0.00 0 0 0 0");
    rows[4] = "T 0 0.00 0.00 -1005 0 0 0";
    rows[249] = "T 0 0.00 0.00 -1010 0 0 0";
    rows[251] = "T 0 0.00 0.00 -1011 0 0 0";
    rows[253] = "T 0 0.00 0.00 -1012 0 0 0";
    rows[255] = "T 0 0.00 0.00 -1013 0 0 0";
    Make(rows);
    struct Case {
        int c0, c1, stage, side;
        int code;  // 0: nothing runs
        int result;
    } cases[] = {
        {1, 0, 1, 0, 1010, 1}, {1, 0, 5, 3, 1010, 1}, {1, 0, 7, 0, 1012, 1}, {0, 2, 3, 0, 1011, 1},
        {0, 1, 6, 4, 1013, 1}, {1, 0, 1, 2, 1005, 1}, {1, 0, 9, 5, 1005, 1}, {3, 0, 2, 5, 1010, 1},
        {0, 1, 8, 2, 1013, 1}, {0, 1, 4, 5, 1005, 1}, {1, 1, 1, 0, 0, 1},    {0, 0, 7, 0, 0, 1},
        {1, 0, 11, 0, 0, 0},   {0, 1, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        sink_.shown.clear();
        checker_->SetStage(c.stage);
        checker_->SetSideState(c.side);
        EXPECT_EQ(T()->RunOneSided(c.c0, c.c1), c.result) << c.stage << "/" << c.side;
        if (c.code) {
            ASSERT_EQ(sink_.shown.size(), 1u) << c.stage << "/" << c.side;
            EXPECT_EQ(sink_.shown[0].code, c.code) << c.stage << "/" << c.side;
        } else {
            EXPECT_TRUE(sink_.shown.empty());
        }
    }
}

TEST_F(InterpreterTest, APreviewShowsAndLeavesTheModelAsItWas) {
    Make({
        "T 0 0.00 0.00 -2005 2 0 0",   // 1: report; resume at 2
        "R 300 1.01 0.00 14 0 0 0",    // 2: Replace: thickness line
        "R 200 1.01 0.00 11 0 0 0",    // 3: Delete: delete member 1 of class 0
        "D 2 1.01 0.00 19 15 0 0",     // 4: face lines and face copies
    });
    const std::int32_t a = Line(Point3d(0, 0, 0), Point3d(4, 0, 0));
    Member(0, 1, EntityRef(1, a, 0));
    EntityWatcher window;
    model_->SetWindow(&window);
    const std::string before = Snapshot();
    const int countsBefore = T()->Count(0) + T()->Count(2);
    for (int row : {2, 3, 4}) {
        window.seen.clear();
        T()->SetCurrentRow(row);
        T()->SetResolutionMode(row == 3 ? CheckIssue::kDelete : CheckIssue::kReplace);
        T()->SetTrial(1);
        EXPECT_EQ(T()->Decide(), 0) << "a preview ends after its outcome";
        EXPECT_EQ(T()->CurrentRow(), row) << "rows do not advance in a trial";
        EXPECT_FALSE(window.seen.empty()) << row;
        EXPECT_EQ(Snapshot(), before) << "row " << row << " changed the model";
        EXPECT_EQ(T()->Count(0) + T()->Count(2), countsBefore);
    }
    T()->SetTrial(0);
    // What the thickness line preview showed: the line from A to B.
    T()->SetCurrentRow(2);
    T()->SetResolutionMode(CheckIssue::kReplace);
    T()->SetTrial(1);
    window.seen.clear();
    T()->Decide();
    ASSERT_FALSE(window.seen.empty());
    EXPECT_EQ(window.seen.back().code, 1000);
    EXPECT_TRUE(*window.seen.back().entity.EndPoint() == Point3d(0, 0, 1));
    T()->SetTrial(0);
    model_->SetWindow(nullptr);
}

// A disconnected vertex offered Continue: on the unchanged part the step
// met the same vertex and asked again, for ever. Its way on is Connect.
TEST_F(InterpreterTest, ADisconnectedVertexOffersOnlyTheConnection) {
    for (int code : {2001, 2002}) {
        SCOPED_TRACE(code);
        MakeChecker(SituationText({{0, std::vector<int>(48, 1)}}),
                    ProcedureText({"T 0 0.00 0.00 -" + std::to_string(code) + " 0 0 0"}, 0),
                    {{code, {2550, {4, -16}}}});
        sink_.answer = 0;
        T()->SetCurrentRow(1);
        EXPECT_EQ(T()->RunProcedure(), 0);
        ASSERT_NE(T()->Issue(), nullptr);
        EXPECT_EQ(T()->Issue()->Code(), code);
        EXPECT_TRUE(T()->Issue()->Offers(CheckIssue::kConnect));
        EXPECT_FALSE(T()->Issue()->Offers(CheckIssue::kContinue));
    }
}

TEST_F(InterpreterTest, RunawayTablesStopWithACriticalIssue) {
    Make({"T 0 0.00 0.00 0 1 0 1", "D 3 0.00 0.00 22 0 5 0"});
    EXPECT_EQ(Run(1), 0);
    ASSERT_EQ(sink_.shown.size(), 1u);
    EXPECT_EQ(sink_.shown[0].code, CheckTableEngine::kRunawayIssue);
    EXPECT_GT(T()->Steps(), CheckTableEngine::kStepLimit);
    // The same tables on the same part would only run away again.
    EXPECT_FALSE(T()->Issue()->Offers(CheckIssue::kContinue));
    // A D row's action 0 ends its action list: 22 runs, 5 does not.
    T()->SetCount(0, 0);
    EXPECT_EQ(Run(2), 1);
    EXPECT_EQ(T()->NextChoiceSide(), 2);
    EXPECT_EQ(T()->CurrentRow(), 0);
    // Unknown tests and actions stop at their row.
    Make({"T 13 0.00 0.00 0 0 0 0", "T 0 0.00 0.00 35 0 0 0", "T 31 0.00 0.00 0 0 0 0"});
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(T()->CurrentRow(), 1);
    EXPECT_EQ(Run(2), 0);
    EXPECT_EQ(T()->CurrentRow(), 2);
    EXPECT_EQ(Run(3), 0);
    // In a trial only geometry is previewed: an action of no preview, or of
    // no number at all, does nothing and lets the trial go on.
    T()->SetTrial(1);
    for (int number : {0, 13, 35, 39, 99, -4}) EXPECT_EQ(T()->Act(number, EntityRef(), EntityRef()), 1) << number;
    T()->SetTrial(0);
    for (int number : {13, 35, 39, -4}) EXPECT_EQ(T()->Act(number, EntityRef(), EntityRef()), 0) << number;
}

TEST_F(InterpreterTest, OperandsDecodeToClassMembers) {
    Make({});
    const EntityRef a(1, 11, 0), b(1, 12, 1), c(2, 13, 0);
    Member(0, 1, a);
    Member(1, 2, b);
    Member(4, 1, c);
    T()->Issue()->SetSelection(EntityRef(1, 77, 0));
    T()->Issue()->AddElement(EntityRef(1, 88, 0));
    struct Case {
        int field;
        int ok;
        EntityRef ref;
        int column;
    } cases[] = {
        {101, 1, a, 0}, {202, 1, b, 1}, {401, 1, c, 4}, {102, 0, {}, 0}, {301, 0, {}, 3},
        {501, 1, EntityRef(1, 77, 0), 5}, {601, 1, EntityRef(1, 88, 0), 6}, {602, 0, {}, 6},
        {100, 0, {}, 1}, {5, 0, {}, -1}, {701, 0, {}, 7}, {-101, 0, {}, -1},
    };
    for (const Case& k : cases) {
        ProcedureRow r;
        r.operandA = k.field;
        EntityRef out(1, 5, 0);
        EXPECT_EQ(T()->DecodeOperand(r, 1, &out), k.ok) << k.field;
        EXPECT_EQ(out, k.ref) << k.field;
        EXPECT_EQ(T()->OperandColumn(1), k.column) << k.field;
    }
    ProcedureRow r;
    EntityRef out(1, 5, 0);
    EXPECT_EQ(T()->DecodeOperand(r, 3, &out), 0);
    EXPECT_TRUE(out.IsNull());
}

TEST_F(InterpreterTest, ClassEditsAndStageMoves) {
    Make({});
    for (int i = 1; i <= 4; ++i) Member(0, i, EntityRef(1, 10 + i, 0));
    // Action 7: operand 1 first; operand 2's item then holds what moved into it.
    Operands(102, 103);
    EXPECT_EQ(T()->Act(7, EntityRef(), EntityRef()), 1);
    EXPECT_EQ(T()->Count(0), 2);
    EXPECT_EQ(EntityRef::FromRaw(checker_->Member(0, 1)).Id(), 11);
    EXPECT_EQ(EntityRef::FromRaw(checker_->Member(0, 2)).Id(), 13);
    // Action 8 opens an empty slot; class edits succeed outside the classes too.
    Operands(101, 0);
    EXPECT_EQ(T()->Act(8, EntityRef(), EntityRef()), 1);
    EXPECT_EQ(T()->Count(0), 3);
    EXPECT_EQ(checker_->Member(0, 1), 0);
    EXPECT_EQ(EntityRef::FromRaw(checker_->Member(0, 2)).Id(), 11);
    Operands(0, 0);
    EXPECT_EQ(T()->Act(5, EntityRef(), EntityRef()), 1);
    EXPECT_EQ(T()->RemoveFromClass(1), 0);
    // Action 23 moves members between classes 0 and 3.
    Operands(102, 0);
    EXPECT_EQ(T()->Act(23, EntityRef(1, 11, 0), EntityRef()), 1);
    EXPECT_EQ(T()->Count(0), 2);
    EXPECT_EQ(T()->Count(3), 1);
    EXPECT_EQ(EntityRef::FromRaw(checker_->Member(3, 1)).Id(), 11);
    // Action 25 lists an empty operand as an empty entry.
    T()->Issue()->AddElement(EntityRef());
    EXPECT_EQ(T()->Act(25, EntityRef(1, 3, 0), EntityRef()), 1);
    EXPECT_EQ(T()->Issue()->ElementCount(), 2);
    EXPECT_EQ(T()->Act(13, EntityRef(), EntityRef()), 0);
    EXPECT_EQ(T()->Act(39, EntityRef(), EntityRef()), 0);
    // Stage moves.
    const int moves[11][3] = {{0, 0, 0}, {1, 2, 1}, {3, 4, 5}, {3, 4, 5}, {1, 2, 4}, {3, 4, 5},
                              {6, 7, 7}, {8, 9, 9}, {8, 9, 9}, {6, 7, 7}, {8, 9, 9}};
    const int actions[3] = {1, 2, 29};
    for (int stage = 1; stage <= 10; ++stage) {
        for (int j = 0; j < 3; ++j) {
            checker_->SetStage(stage);
            EXPECT_EQ(T()->Act(actions[j], EntityRef(), EntityRef()), 1);
            EXPECT_EQ(checker_->Stage(), moves[stage][j]) << stage << " action " << actions[j];
        }
    }
    checker_->SetStage(11);
    EXPECT_EQ(T()->Act(1, EntityRef(), EntityRef()), 0);
}

TEST_F(InterpreterTest, BuildersAddTheirElementAndMember) {
    struct Case {
        const char* what;
        int action;
        int operandA;
        Point3d start, end;  // the element expected (start, end)
        int cls;             // class of the new member, -1 none
        int count;           // its count after
    } cases[] = {
        {"thickness line", 14, 0, {0, 0, 0}, {0, 0, 1}, 2, 1},
        {"face line replaces the operand", 19, 101, {0, 0, 0}, {1, 0, 0}, 0, 1},
        {"copy to the face", 15, 101, {0, 0, 0}, {4, 0, 0}, 3, 1},
        {"offset to the face of B", 16, 101, {5, 5, 1}, {9, 5, 1}, 1, 1},
        {"offset to the face of A", 17, 101, {5, 5, -1}, {9, 5, -1}, -1, 0},
        {"concentric copy on the axis falls back", 34, 101, {5, 5, -1}, {9, 5, -1}, 3, 1},
        {"offset round the engine's bend falls back", 36, 101, {5, 5, 1}, {9, 5, 1}, 1, 1},
        {"copy of a reference slot to the face", 18, 0, {-4, 0, 0}, {0, 0, 0}, 3, 1},
    };
    for (const Case& c : cases) {
        Make({});
        T()->SetStepCode(9);
        const std::int32_t a = Line(Point3d(5, 5, 0), Point3d(9, 5, 0));
        Member(0, 1, EntityRef(1, a, 0));
        const Vector3d axis(0, 1, 0);
        const Point3d onAxis(5, 5, 0);
        const Vector3d side(1, 0, 0);
        T()->OwnBendSearch()->SetTarget(1.0, &axis, &onAxis, &side);
        Operands(c.operandA, 0);
        T()->Act(28, EntityRef(1, a, 0), EntityRef());  // the reference slots
        T()->SetNextChoiceSide(1);
        const int before = LiveElements();
        const EntityRef op = c.operandA ? EntityRef(1, a, 0) : EntityRef();
        EXPECT_EQ(T()->Act(c.action, op, EntityRef()), 1) << c.what;
        EXPECT_TRUE(HasElement(c.start, c.end)) << c.what;
        const bool replaced = c.action == 19;
        EXPECT_EQ(LiveElements(), before + (replaced ? 0 : 1)) << c.what;
        if (c.cls >= 0) {
            EXPECT_EQ(T()->Count(c.cls), c.count) << c.what;
            const EntityRef m = EntityRef::FromRaw(static_cast<std::uint32_t>(checker_->Member(c.cls, c.count)));
            Entity3d e;
            ASSERT_EQ(db_->ReadElementEntity3d(&e, m.Id(), 0, nullptr), 1) << c.what;
            EXPECT_TRUE(*e.StartPoint() == c.start) << c.what;
            EXPECT_EQ(checker_->Member(c.cls, 1, 0), c.count) << c.what << ": row 1 follows";
        } else {
            EXPECT_EQ(T()->Count(0), 1) << c.what << ": class -1 is no class";
        }
        if (c.action == 19) {
            EXPECT_TRUE(T()->WorkVector() == Vector3d(1, 0, 0));
        }
    }
    // Marker points at both faces; the point at B is returned.
    Make({});
    Operands(301, 401);
    const EntityRef last = T()->AddMarkerPoints(2, 1);
    Entity3d p;
    ASSERT_EQ(db_->ReadElementEntity3d(&p, last.Id(), 0, nullptr), 1);
    EXPECT_EQ(p.Type(), Entity3d::POINT);
    EXPECT_TRUE(*p.StartPoint() == Point3d(0, 0, 1));
    EXPECT_EQ(T()->Count(3), 1);
    EXPECT_EQ(T()->Count(4), 1);
    // The bend arc built on the thickness line.
    Make({});
    const std::int32_t line = Line(Point3d(0, 0, 1), Point3d(0, 0, 0));
    const Vector3d axis(0, 1, 0), normal(1, 0, 0);
    const Point3d at(0, 0, 1);
    T()->OwnBendSearch()->SetTarget(1.0, &axis, &at, &normal);
    T()->OwnPlane()->SetFrame(&normal, nullptr, nullptr);
    T()->SetSideFlag(0);
    EXPECT_EQ(T()->Act(38, EntityRef(1, line, 0), EntityRef()), 1);
    EXPECT_EQ(T()->Count(3), 1);
    const EntityRef arc = EntityRef::FromRaw(static_cast<std::uint32_t>(checker_->Member(3, 1)));
    Entity3d e;
    ASSERT_EQ(db_->ReadElementEntity3d(&e, arc.Id(), 0, nullptr), 1);
    EXPECT_TRUE(Entity3d::IsArc(e.Type()));
    EXPECT_TRUE(*e.StartPoint() == Point3d(0, 0, 0));
    EXPECT_TRUE(*e.EndPoint() == Point3d(1, 0, 1));
    EXPECT_TRUE(*e.Center() == Point3d(0, 0, 1));
    EXPECT_EQ(T()->Act(38, EntityRef(), EntityRef()), 0) << "needs an element";
}


// The ends of a border's first (last = 0) or last contour element.
std::pair<Point3d, Point3d> ContourEnds(ModelDb* db, std::int32_t border, bool last) {
    int dir = 2;
    const std::int32_t id = last ? db->ContourLast(border, &dir) : db->ContourFirst(border, &dir);
    Entity3d e;
    if (id <= 0 || db->ReadElementEntity3d(&e, id, 0, nullptr) <= 0 || !e.StartPoint() || !e.EndPoint()) return {};
    return {*e.StartPoint(), *e.EndPoint()};
}

bool SameEnds(const std::pair<Point3d, Point3d>& a, const std::pair<Point3d, Point3d>& b) {
    auto near = [](const Point3d& p, const Point3d& q) { return Distance3d(p, q) < 1e-6; };
    return (near(a.first, b.first) && near(a.second, b.second)) || (near(a.first, b.second) && near(a.second, b.first));
}

std::string Ends(const std::pair<Point3d, Point3d>& e) {
    char b[160];
    std::snprintf(b, sizeof b, "(%g %g %g)-(%g %g %g)", e.first.x(), e.first.y(), e.first.z(), e.second.x(),
                  e.second.y(), e.second.z());
    return b;
}

// The bend arc on a sharp corner: the corner of a 20 x 30 plate, thickness
// 1, whose thickness line starts at the face point. The inner border's first
// line runs past the outer's; after the corner is arced the inner border
// begins and ends as the outer one does, one thickness across.
TEST_F(InterpreterTest, ABendArcOnASharpCornerReEndsTheOtherBorder) {
    foldtest::PartSpec spec = foldtest::LBracket(30, 10, 1.5707963267948966, 2, 1, 0.5);
    spec.flanges.resize(1);
    foldtest::BuiltPart built;
    ASSERT_TRUE(foldtest::BuildPart(*model_, spec, &built));
    Make({});
    std::int32_t corner = 0, outer = 0, inner = 0, sub = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db_->Count(1)); ++id) {
        Entity3d e;
        if (db_->ReadElementEntity3d(&e, id, 0, nullptr) <= 0 || e.Type() != Entity3d::LINE) continue;
        if (Distance3d(*e.StartPoint(), Point3d(0, 0, 0)) < 1e-9 && Distance3d(*e.EndPoint(), Point3d(0, 0, 1)) < 1e-9)
            corner = id;
    }
    ASSERT_NE(corner, 0);
    EntityRef width, parent;
    db_->GetParent(&width, EntityRef(1, corner, 0));
    db_->GetParent(&parent, width);
    sub = parent.Id();
    ASSERT_EQ(db_->FindChildFigures(sub, 14, &outer, 15, &inner), 1);
    ASSERT_NE(outer, 0);
    ASSERT_NE(inner, 0);
    // The inner border's first line runs 1 past the outer's far end.
    int dir = 2;
    const std::int32_t longer = db_->ContourFirst(inner, &dir);
    Entity3d e;
    ASSERT_GT(db_->ReadElementEntity3d(&e, longer, 0, nullptr), 0);
    ASSERT_TRUE(SameEnds({*e.StartPoint(), *e.EndPoint()}, {Point3d(0, 0, 1), Point3d(20, 0, 1)}));
    e.SetLine(Point3d(0, 0, 1), Point3d(21, 0, 1));
    ASSERT_NE(db_->UpdateElement3d(longer, e), 0);
    checker_->SetFlange(built.flange[0], sub);
    checker_->EdgeEnd(0) = Point3d(0, 0, 0);
    checker_->EdgeEnd(1) = Point3d(0, 0, 1);
    const Vector3d axis(0, 0, 1), side(1, 0, 0);
    const Point3d at(0, 0, 0);
    T()->OwnBendSearch()->SetTarget(1.0, &axis, &at, &side);
    T()->OwnPlane()->SetFrame(&axis, &at, nullptr);
    T()->SetSideFlag(0);
    EXPECT_EQ(T()->Act(38, EntityRef(1, corner, 0), EntityRef()), 1);
    // The corner is arced on both faces: the outer border now begins 1
    // along its first line and ends with the corner's arc.
    const auto outerFirst = ContourEnds(db_.get(), outer, false), outerLast = ContourEnds(db_.get(), outer, true);
    EXPECT_TRUE(SameEnds(outerFirst, {Point3d(1, 0, 0), Point3d(20, 0, 0)})) << Ends(outerFirst);
    EXPECT_TRUE(SameEnds(outerLast, {Point3d(0, 1, 0), Point3d(1, 0, 0)})) << Ends(outerLast);
    // The inner border begins and ends as the outer one, one thickness up.
    const Vector3d up(0, 0, 1);
    const auto innerFirst = ContourEnds(db_.get(), inner, false), innerLast = ContourEnds(db_.get(), inner, true);
    EXPECT_TRUE(SameEnds(innerFirst, {outerFirst.first + up, outerFirst.second + up})) << Ends(innerFirst);
    EXPECT_TRUE(SameEnds(innerLast, {outerLast.first + up, outerLast.second + up})) << Ends(innerLast);
    // The checker's points moved to the new flange end.
    EXPECT_GT(Distance3d(checker_->EdgeEnd(0), Point3d(0, 0, 0)), 0.5);
    EXPECT_LT(Distance3d(checker_->EdgeEnd(1), checker_->EdgeEnd(0) + up), 1e-9);
    EXPECT_LT(Distance3d(checker_->BasePoint(1), checker_->BasePoint(0) + up), 1e-9);
}

}  // namespace
