// Machine selection: kind, capability, booked time, the preferred work
// centre, the preferred-machine check and the operation names.
#include <gtest/gtest.h>

#include "schedule/shopcore/CKVBendingMachine.h"
#include "schedule/shopplanner/tests/PlannerTestSupport.h"

using namespace plannertest;

namespace {

// Three punches share one thickness limit across two work centres, a in 1, b and c in 2, so a
// choice between them turns on bookings and the preferred work centre. The painters differ in
// their speed table: paintZero has none, paint has one entry of 1000 by 1000.
class SelectionTest : public shoptest::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        CKVMaterialGroupList* mats = CKVMaterialGroupList::Instance();
        mats->AddNewMatGroup(1)->AddNewMatType(11)->SetThickness(2.0f);
        mats->FindGroup(1)->AddNewMatType(12)->SetThickness(5.0f);
        mats->AddNewMatGroup(2)->AddNewMatType(21)->SetThickness(1.0f);
        a = AddMachine<CKVPunchMachine>(1, KV_MAC_PUNCH, 1);
        b = AddMachine<CKVPunchMachine>(2, KV_MAC_PUNCH, 2);
        c = AddMachine<CKVPunchMachine>(2, KV_MAC_PUNCH, 3);
        // Only group 1 gets an entry: type 11 at 2 mm fits under 3, type 12 at 5 mm does not, and
        // type 21 belongs to group 2, which starts without one.
        for (CKVPunchMachine* m : {a, b, c}) m->m_PunchCuttingCommon.AddOrUpdMaxThickness(1, 3.0f);
        paintZero = AddMachine<CKVPaintingMachine>(2, KV_MAC_PAINTING, 4);
        paint = AddMachine<CKVPaintingMachine>(3, KV_MAC_PAINTING, 5);
        paint->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(60), 1000, 1000);
        part.SetPartID(9);
        part.SetMaterialTypeID(11);
        part.SetWidth(100);
        part.SetHeight(100);
        // The list order numbers the steps from 1, so step 2 is painting and there is no step 3.
        part.SetOperationList({KV_MAC_PUNCH, KV_MAC_PAINTING});
    }
    CKVPunchMachine *a = nullptr, *b = nullptr, *c = nullptr;
    CKVPaintingMachine *paintZero = nullptr, *paint = nullptr;
    CKVPart part;
    CKVAlgorithmTool tool;
};

// Four booked hours on a would lose to the idle b and c, so getting a shows that the preferred
// work centre comes before the shop-wide comparison. Result 1 reports a pick from there.
TEST_F(SelectionTest, PreferredWorkCentreFirst) {
    Busy(a, At(2024, 3, 4, 8), At(2024, 3, 4, 12));  // a is the most booked
    part.SetPreferWCID(1);
    CKVMachine* m = nullptr;
    EXPECT_EQ(tool.SelectMachine(part, KV_MAC_PUNCH, m), 1);
    EXPECT_EQ(m, a);
}

// Result 2 reports a pick from the whole shop, either with no preference set or when the preferred
// work centre has no fitting machine.
TEST_F(SelectionTest, LeastBookedAmongAllWorkCentres) {
    Busy(a, At(2024, 3, 4, 8), At(2024, 3, 4, 12));
    CKVMachine* m = nullptr;
    EXPECT_EQ(tool.SelectMachine(part, KV_MAC_PUNCH, m), 2);
    EXPECT_EQ(m, b);  // b and c are equally free: the first visited wins
    Busy(b, At(2024, 3, 4, 8), At(2024, 3, 4, 9));
    EXPECT_EQ(tool.SelectMachine(part, KV_MAC_PUNCH, m), 2);
    // Booked hours are now a 4, b 1 and c 0.
    EXPECT_EQ(m, c);
    part.SetPreferWCID(3);  // a work centre without punches
    EXPECT_EQ(tool.SelectMachine(part, KV_MAC_PUNCH, m), 2);
}

TEST_F(SelectionTest, BusyMachineNeverReadsAsIdle) {
    // Regression: a finished task at the front of a machine's list made the
    // rest of its bookings invisible, so the busiest machine was chosen.
    Busy(b, At(2024, 3, 3, 8), At(2024, 3, 3, 9));    // before now
    Busy(b, At(2024, 3, 4, 8), At(2024, 3, 4, 17));  // a full day ahead
    Busy(c, At(2024, 3, 4, 8), At(2024, 3, 4, 9));
    Busy(a, At(2024, 3, 4, 8), At(2024, 3, 4, 10));
    CKVMachine* m = nullptr;
    // With the bookings ahead counted, c has one hour, a two and b its full day; if b read as idle
    // it would win.
    EXPECT_EQ(tool.SelectMachine(part, KV_MAC_PUNCH, m), 2);
    EXPECT_EQ(m, c);
}

TEST_F(SelectionTest, SheetMachinesMustTakeTheMaterial) {
    part.SetMaterialTypeID(12);  // 5 mm: too thick for every punch
    // Starting from a non-null m makes the check below prove that result 3 clears it.
    CKVMachine* m = a;
    EXPECT_EQ(tool.SelectMachine(part, KV_MAC_PUNCH, m), 3);
    EXPECT_EQ(m, nullptr);
    part.SetMaterialTypeID(21);  // a group the punches have no entry for
    EXPECT_EQ(tool.SelectMachine(part, KV_MAC_PUNCH, m), 3);
    // The limit is inclusive: type 21 is 1 mm thick and so is the new entry.
    c->m_PunchCuttingCommon.AddOrUpdMaxThickness(2, 1.0f);
    EXPECT_EQ(tool.SelectMachine(part, KV_MAC_PUNCH, m), 2);
    EXPECT_EQ(m, c);
}

TEST_F(SelectionTest, PartMachineWithZeroProcessTimeCannotMakeThePart) {
    CKVMachine* m = nullptr;
    part.SetPreferWCID(2);  // holds only the painter without a speed table
    EXPECT_EQ(tool.SelectMachine(part, 2, m), 2);
    EXPECT_EQ(m, paint);
    m = a;
    EXPECT_EQ(tool.SelectMachine(part, 3, m), 4);  // no step 3
    EXPECT_EQ(m, a);                               // not written
    // A width of 2000 is beyond paint's 1000 entry and paintZero has no table, so no painter is
    // left.
    part.SetWidth(2000);
    EXPECT_EQ(tool.SelectMachine(part, 2, m), 3);
}

// No machine is handed back here: the pick goes into the part's actual machine id, with 0 for
// success and -1 when nothing fits.
TEST_F(SelectionTest, SelectMachineForGroupPart) {
    EXPECT_EQ(tool.SelectMachineForGroupPart(part), 0);
    EXPECT_EQ(part.GetActualMacID(), 1);
    part.SetMaterialTypeID(12);
    EXPECT_EQ(tool.SelectMachineForGroupPart(part), -1);
}

TEST_F(SelectionTest, CheckPreferredMachine) {
    CKVSchedulePartList* schedule = CKVSchedulePartList::Instance(ScheduleList{});
    CKVSchedulePartList* errors = CKVSchedulePartList::Instance(ErrorList{});
    struct Case {
        const char* what;
        int preferred;
        int typeId;
        bool ok;
        int actual;
        std::list<std::string> errors;
    };
    // A preferred id of 0 means none. The unknown id 77 and the painter 5 are accepted even with
    // the 5 mm type 12, so the thickness limit does not decide those cases. When punch 3 cannot
    // take type 21, machine 1 replaces it; when nothing fits, the actual id stays 3.
    const Case cases[] = {
        {"no preferred machine, one found", 0, 11, true, 1, {}},
        {"no preferred machine, none can", 0, 12, false, 0,
         {"User didn't specify prefer machine.", "No available machine is found."}},
        {"preferred machine unknown", 77, 12, true, 77, {}},
        {"preferred punch takes the material", 3, 11, true, 3, {}},
        {"preferred punch cannot, a substitute can", 3, 21, true, 1, {}},
        {"preferred punch cannot, nor any other", 3, 12, false, 3,
         {"The material thickness exceed the process range.", "No available machine is found."}},
        {"preferred part machine", 5, 12, true, 5, {}},
    };
    a->m_PunchCuttingCommon.AddOrUpdMaxThickness(2, 1.0f);  // only a takes aluminium
    int id = 100;
    for (const Case& c : cases) {
        CKVPart* p = NewPart(id++, {KV_MAC_PUNCH}, 1, At(2024, 3, 8, 12));
        p->SetMaterialTypeID(c.typeId);
        p->SetPreferMacID(c.preferred);
        // The expected lists lack this entry, so a failed check must have dropped errors left from
        // before.
        p->AddError("old");
        schedule->AddPart(p);
        EXPECT_EQ(tool.CheckPreferMac(*p, At(2024, 3, 4, 6)), c.ok) << c.what;
        EXPECT_EQ(p->GetActualMacID(), c.actual) << c.what;
        if (!c.ok) {
            EXPECT_EQ(p->GetErrorList(), c.errors) << c.what;
            EXPECT_EQ(errors->FindPartPtr(p->GetPartID()), p) << c.what;
            EXPECT_EQ(schedule->FindPartPtr(p->GetPartID()), nullptr) << c.what;
        }
    }
}

TEST(OperationNameTest, Names) {
    const char* names[] = {"Cutting", "Punch", "Combo", "Painting", "Deburring",
                           "Weldding", "Assembly", "Bending", "HardWare", "Other"};
    // The array index is the operation id and the spelling is compared exactly; ids just outside 0
    // to 9 give an empty string.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(CKVAlgorithmTool::ConvertOpIDToName(k), names[k]);
    EXPECT_EQ(CKVAlgorithmTool::ConvertOpIDToName(10), "");
    EXPECT_EQ(CKVAlgorithmTool::ConvertOpIDToName(-1), "");
}

}  // namespace
