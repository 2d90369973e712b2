// Nest grouping (batches by due date that fit into idle machine time, the
// window halving, substitutes), nesting through the host's callback, the
// closure of parts and sheets linked by nesting, and sheet reverts.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/CKVSuperGroup.h"
#include "schedule/shopplanner/tests/PlannerTestSupport.h"

using namespace plannertest;

namespace {

// A nest callback that records what it is given and answers as told.
class RecordingNest : public CKVNestImp {
public:
    // Handed back by each NestParts call. A value of 1 makes DoNest put the sub group's parts on
    // the error list with "Nesting failed".
    int result = 0;
    // Run time of each part. Batch spans are sums of it, so two parts try to fit 120 seconds and
    // one part 60.
    int runSeconds = 60;
    std::vector<std::vector<int>> calls;  // part ids per NestParts call
    std::vector<std::size_t> sheetsSeen;  // the sheet list's size on entry
    int before = 0, after = 0;
    std::vector<CKVSheet*> made;

    // Notes the part ids and the sheet count before adding a sheet of its own, so sheetsSeen shows
    // what the caller passed in. The sheet is made even when result reports a failure.
    int NestParts(int, int, int, std::list<CKVPart*>& parts, std::list<CKVSheet*>& sheets, CTime,
                  CKVTask*) override {
        std::vector<int> ids;
        for (CKVPart* p : parts) ids.push_back(p->GetPartID());
        calls.push_back(ids);
        sheetsSeen.push_back(sheets.size());
        auto* sheet = new CKVSheet();
        // The call is already recorded here, so the first sheet gets id 1001, the second 1002, and
        // no two calls share an id.
        sheet->SetSheetID(1000 + static_cast<int>(calls.size()));
        CKVSheetList::Instance()->AddSheet(sheet);  // the model owns it
        sheets.push_back(sheet);
        return result;
    }
    void BeforeNest() override { ++before; }
    void AfterNest() override { ++after; }
    // A run time of 0 counts as a failed calculation: grouping then rejects the part with "Failed
    // to calculate run time."
    int CalcPartRunTime(CKVPart* part) override { return part->GetFileName() == "norun" ? 0 : runSeconds; }
};

// Records the batches the grouping tries to fit.
class RecordingTool : public CKVAlgorithmTool {
public:
    std::vector<std::int64_t> tried;  // total span per FindIdleTimeSpanBefore
    // Logs the span, then hands over to the real search, so the grouping still gets true answers.
    // The qualified call is needed: an unqualified one would come straight back here.
    CTime FindIdleTimeSpanBefore(int id, const CTimeSpan& span, const CTime& due, const CTime& now) override {
        tried.push_back(span.GetTotalSeconds());
        return CKVAlgorithmTool::FindIdleTimeSpanBefore(id, span, due, now);
    }
    using CKVAlgorithmTool::FindIdleTimeSpanBefore;
};

// Shop with one punch and two materials: type 11 is thin enough for the punch, type 12 is not.
// Tests queue parts with Waiting, run the tool, then read the singleton lists and what nest and
// tool recorded.
class NestTest : public shoptest::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        CKVMaterialGroupList* mats = CKVMaterialGroupList::Instance();
        CKVMaterialType* steel = mats->AddNewMatGroup(1)->AddNewMatType(11);
        steel->SetThickness(1.0f);
        CKVMaterialSize* size = steel->AddNewMatSize(500);
        // Starting stock for the revert tests: a sheet quantity of 3 going back turns 10 available
        // and 3 committed into 13 and 0.
        size->SetQtyAvailable(10);
        size->SetQtyCommitted(3);
        // At 9.0 this type is over the punch's limit of 3.0 set below, so a part switched to type
        // 12 has no machine that takes it.
        mats->FindGroup(1)->AddNewMatType(12)->SetThickness(9.0f);
        punch = AddMachine<CKVPunchMachine>(1, KV_MAC_PUNCH, 1);
        punch->m_PunchCuttingCommon.AddOrUpdMaxThickness(1, 3.0f);
        tool.Init(&nest);
    }
    // Queues a part the punch can take: material 11, preferred machine 1. Tests that need a
    // rejection change the returned part before they start the grouping.
    CKVPart* Waiting(int id, const CTime& due, int qty = 1, std::list<int> steps = {KV_MAC_PUNCH}) {
        CKVPart* p = NewPart(id, steps, qty, due);
        p->SetMaterialTypeID(11);
        p->SetPreferMacID(1);
        CKVSchedulePartList::Instance(ScheduleList{})->AddPart(p);
        return p;
    }
    // Flattens all super groups in list order. Parts still in an init sub group do not show up
    // here, which is why tests check that one separately.
    std::vector<CKVSubGroup*> SubGroups() {
        std::vector<CKVSubGroup*> out;
        for (auto g = CKVSuperGroupList::Instance()->Begin(); g != CKVSuperGroupList::Instance()->End(); ++g)
            for (auto s = (*g)->Begin(); s != (*g)->End(); ++s) out.push_back(*s);
        return out;
    }
    static std::vector<int> Ids(const std::list<CKVPart*>& parts) {
        std::vector<int> ids;
        for (const CKVPart* p : parts) ids.push_back(p->GetPartID());
        return ids;
    }
    CKVPunchMachine* punch = nullptr;
    // Declared before tool, which is given its address in SetUp, so it is destroyed after the
    // tool.
    RecordingNest nest;
    RecordingTool tool;
    const CTime now = At(2024, 3, 4, 6);
};

TEST_F(NestTest, BatchesByDueDateWindow) {
    Waiting(1, At(2024, 3, 5, 8));
    Waiting(2, At(2024, 3, 5, 10));
    // Due 12 hours after part 1, outside the 8-hour window, while part 2 at 2 hours is inside it.
    // Hence the batches {1, 2} and {3}.
    Waiting(3, At(2024, 3, 5, 20));
    CKVPart* bending = Waiting(4, At(2024, 3, 5, 9), 1, {KV_MAC_BENDING});
    bending->SetState(KV_PART_SCHEDULED);  // as the backward pass leaves it
    tool.GroupPartsForNest(8, now);
    auto subs = SubGroups();
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(Ids(subs[0]->GetPartList()), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(subs[1]->GetPartList()), (std::vector<int>{3}));
    // Batched parts must leave the init sub group, or they would be held twice.
    EXPECT_EQ((*CKVSuperGroupList::Instance()->Begin())->GetInitSubGroup()->GetPartCount(), 0);
    // One try per batch: both fit before their due dates at once, so no window was halved.
    EXPECT_EQ(tool.tried, (std::vector<std::int64_t>{120, 60}));
    EXPECT_EQ(bending->GetRunTime(), CTimeSpan(0));  // not a sheet part: untouched
    // Each batch that fits holds its machine time with one reserved task.
    EXPECT_EQ(punch->GetReservedTaskList().size(), 2u);
    EXPECT_TRUE(MachinesConsistent());
}

TEST_F(NestTest, LateBatchIsRetriedWithHalvedWindows) {
    Busy(punch, At(2024, 3, 4, 8), At(2024, 3, 5, 17));  // booked past both due dates
    Waiting(1, At(2024, 3, 5, 8));
    // Only 30 minutes after part 1, so even the 1-hour window keeps the pair together. It splits
    // only when 1 halves to 0.
    Waiting(2, At(2024, 3, 5, 8, 30));
    tool.GroupPartsForNest(8, now);
    // The pair at 8, 4, 2 and 1 hours, then each part alone at 0 hours; a
    // late single part takes a substitute (here the same punch again).
    EXPECT_EQ(tool.tried, (std::vector<std::int64_t>{120, 120, 120, 120, 60, 60}));
    // Being late is no error as long as a substitute is found: both parts still get a sub group.
    EXPECT_EQ(SubGroups().size(), 2u);
}

TEST_F(NestTest, ZeroHoursMakesEveryPartItsOwnBatch) {
    // The due dates are equal on purpose: with a window of 0 even these parts must not share a
    // batch.
    for (int id = 1; id <= 3; ++id) Waiting(id, At(2024, 3, 5, 8));
    tool.GroupPartsForNest(0, now);
    EXPECT_EQ(tool.tried, (std::vector<std::int64_t>{60, 60, 60}));
    EXPECT_EQ(SubGroups().size(), 3u);
}

TEST_F(NestTest, LateSinglePartWithoutASubstituteFails) {
    Busy(punch, At(2024, 3, 4, 8), At(2024, 3, 5, 17));
    CKVPart* p = Waiting(1, At(2024, 3, 5, 8));
    p->SetMaterialTypeID(12);  // no punch takes it
    // Set by hand because ConfirmPreferMac is called directly. GroupPartsForNest would work out
    // the run time, but it would also reject this part for its thickness before any substitute is
    // sought.
    p->SetRunTime(CTimeSpan(60));
    CKVSuperGroupList::Instance()->InitSuperGroupList();
    tool.ConfirmPreferMac(*CKVSuperGroupList::Instance()->Begin(), 8, now);
    EXPECT_EQ(p->GetErrorList(), (std::list<std::string>{"Failed to substitute prefer machine."}));
    EXPECT_EQ(CKVSchedulePartList::Instance(ErrorList{})->FindPartPtr(1), p);
    EXPECT_EQ((*CKVSuperGroupList::Instance()->Begin())->GetInitSubGroup()->GetPartCount(), 0);
    tool.ConfirmPreferMac(nullptr, 8, now);  // nothing to do
}

TEST_F(NestTest, PartsThatCannotBeGroupedAreReverted) {
    CKVPart* noRun = Waiting(1, At(2024, 3, 5, 8));
    noRun->SetFileName("norun");
    CKVPart* tooThick = Waiting(2, At(2024, 3, 5, 8));
    tooThick->SetMaterialTypeID(12);
    tool.GroupPartsForNest(8, now);
    EXPECT_EQ(noRun->GetErrorList(), (std::list<std::string>{"Failed to calculate run time."}));
    EXPECT_EQ(tooThick->GetErrorList(), (std::list<std::string>{"The material thickness exceed the process range.",
                                                                "No available machine is found."}));
    EXPECT_EQ(CKVSchedulePartList::Instance(ErrorList{})->GetPartCount(), 2);
    EXPECT_TRUE(SubGroups().empty());
}

TEST_F(NestTest, NestingThroughTheCallback) {
    Waiting(1, At(2024, 3, 5, 8));
    Waiting(2, At(2024, 3, 5, 10));
    // Due 36 hours after part 1, so it forms a second batch and the callback is called twice.
    Waiting(3, At(2024, 3, 6, 20));
    tool.GroupPartsForNest(8, now);
    tool.DoNest(now);
    EXPECT_EQ(nest.calls, (std::vector<std::vector<int>>{{1, 2}, {3}}));
    // Each sub group starts with a sheet list of its own.
    EXPECT_EQ(nest.sheetsSeen, (std::vector<std::size_t>{0, 0}));
    // The hooks run once for each sub group, not once for the whole DoNest.
    EXPECT_EQ(nest.before, 2);
    EXPECT_EQ(nest.after, 2);
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(CKVSchedulePartList::Instance(ScheduleList{})->FindPartPtr(id)->GetState(), KV_PART_SCHEDULED);
}

TEST_F(NestTest, FailedNestingRevertsTheSubGroup) {
    Waiting(1, At(2024, 3, 5, 8));
    Waiting(2, At(2024, 3, 5, 10));
    tool.GroupPartsForNest(8, now);
    nest.result = 1;
    tool.DoNest(now);
    CKVSchedulePartList* errors = CKVSchedulePartList::Instance(ErrorList{});
    // ASSERT, because the loop below would pass without checking anything on an empty list.
    ASSERT_EQ(errors->GetPartCount(), 2);
    for (CKVPart* p : errors->GetPartList()) {
        EXPECT_EQ(p->GetErrorList(), (std::list<std::string>{"Nesting failed"}));
        EXPECT_EQ(p->GetState(), KV_PART_WAITING);
    }
}

TEST_F(NestTest, WithoutACallbackNothingIsNested) {
    Waiting(1, At(2024, 3, 5, 8));
    tool.GroupPartsForNest(8, now);
    // Never given a callback through Init. The groups sit in a singleton list, so this tool meets
    // the same ones the first tool built.
    CKVAlgorithmTool bare;
    bare.DoNest(now);
    EXPECT_EQ(CKVSchedulePartList::Instance(ScheduleList{})->FindPartPtr(1)->GetState(), KV_PART_WAITING);
    EXPECT_TRUE(nest.calls.empty());
}

// --- the nest group closure ---

class NestGroupTest : public NestTest {
protected:
    // Registers a sheet with one task that is shared by the sheet, the punch and the global task
    // list. Removing the sheet has to clear the task from the last two as well.
    CKVSheet* Sheet(int id, std::initializer_list<int> parts, int qty = 1) {
        auto* s = new CKVSheet();
        s->SetSheetID(id);
        s->SetQuantity(qty);
        s->SetMaterialSizeID(500);
        for (int p : parts) s->AddPartID(p, 1);
        CKVSheetList::Instance()->AddSheet(s);
        auto* t = new CKVTask();
        t->SetID(id);
        t->SetSubID(1);
        t->SetOperationStep(1);
        t->SetMacineID(1);
        t->Set_IsSheetTask(true);
        s->AddTask(t);
        punch->AddTask(t);
        CKVTaskList::Instance()->AddTask(t);
        return s;
    }
    // Links run both ways by id: the sheet names its parts and the part names its sheets. Tests
    // must give both sides, as nothing here derives one from the other.
    CKVPart* Server(int id, std::initializer_list<int> sheets, KV_PART_STATE state) {
        auto* p = new CKVPart();
        p->SetPartID(id);
        p->SetState(state);
        for (int s : sheets) p->AddSheetID(s, 1);
        CKVServerPartList::Instance()->AddPart(p);
        return p;
    }
};

TEST_F(NestGroupTest, ClosureThroughSheets) {
    CKVSheet* s1 = Sheet(50, {1, 2});
    CKVSheet* s2 = Sheet(51, {1, 2, 99});  // 99 is in no server list
    CKVPart* a = Server(1, {50, 51}, KV_PART_SCHEDULED);
    CKVPart* b = Server(2, {50, 51}, KV_PART_SCHEDULED);
    std::list<CKVPart*> parts;
    std::list<CKVSheet*> sheets;
    // From part 1 to sheets 50 and 51, and through them to part 2. The links form a circle, yet
    // each part and sheet is listed once, and 99 is dropped.
    tool.BuildNestGroup(*a, parts, sheets);
    EXPECT_EQ(parts, (std::list<CKVPart*>{a, b}));
    EXPECT_EQ(sheets, (std::list<CKVSheet*>{s1, s2}));
    parts.clear();
    sheets.clear();
    tool.BuildNestGroup(*s2, parts, sheets);
    EXPECT_EQ(parts, (std::list<CKVPart*>{a, b}));
    // The sheet the search starts from comes first, so the order is the reverse of the one above.
    EXPECT_EQ(sheets, (std::list<CKVSheet*>{s2, s1}));
}

TEST_F(NestGroupTest, DeleteNestGroupTakesPartsAndSheetsOut) {
    CKVSheet* s = Sheet(50, {1, 2}, 3);
    CKVPart* inProduction = Server(1, {50}, KV_PART_INPRODUCTION);
    auto* t = new CKVTask();
    t->SetID(1);
    t->SetSubID(1);
    t->SetOperationStep(2);
    t->SetMacineID(1);
    inProduction->AddTask(t);
    punch->AddTask(t);
    CKVTaskList::Instance()->AddTask(t);
    auto* waiting = new CKVPart();
    waiting->SetPartID(2);
    waiting->SetState(KV_PART_WAITING);
    // This part goes in the local list and the other in the server list, so the deletion is
    // checked against both.
    CKVLocalPartList::Instance()->AddPart(waiting);

    std::list<CKVPart*> parts{inProduction, waiting};
    std::list<CKVSheet*> sheets{s};
    tool.DeleteNestGroup(parts, sheets);
    EXPECT_EQ(inProduction->GetTaskCount(), 0);
    EXPECT_EQ(CKVServerPartList::Instance()->FindPartPtr(1), nullptr);
    EXPECT_EQ(CKVLocalPartList::Instance()->FindPartPtr(2), nullptr);
    EXPECT_EQ(CKVSheetList::Instance()->FindSheetPtr(50), nullptr);
    EXPECT_EQ(CKVTaskList::Instance()->GetTaskCount(), 0);
    EXPECT_EQ(punch->GetTaskCount(), 0);
    // The sheet's three runs went back to stock.
    CKVMaterialSize* size = CKVMaterialGroupList::Instance()->FindSize(500);
    // 10 + 3 available, and 3 - 3 committed.
    EXPECT_EQ(size->GetQtyAvailable(), 13);
    EXPECT_EQ(size->GetQtyCommitted(), 0);
    // Nothing was deleted: they are the caller's now.
    delete inProduction;
    delete waiting;
    delete s;
}

TEST_F(NestGroupTest, RevertSheetById) {
    // Mended: reverting by id left the sheet out of every list and never
    // freed (the sanitizer reports the leak otherwise).
    Sheet(50, {1}, 2);
    // Part 1 was never created, so the revert also has to cope with a sheet that names a part
    // found in no list.
    tool.RevertSheet(50);
    EXPECT_EQ(CKVSheetList::Instance()->GetSheetCount(), 0);
    EXPECT_EQ(CKVMaterialGroupList::Instance()->FindSize(500)->GetQtyAvailable(), 12);
    tool.RevertSheet(50);  // gone: nothing happens
}

}  // namespace
