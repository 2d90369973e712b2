// A shop built through work centres with every machine kind: process times,
// material limits, defaults, the machine and work centre lists, dummies.
#include <gtest/gtest.h>

#include <map>

#include "schedule/shopcore/CKVBendingMachine.h"
#include "schedule/shopcore/CKVMachineVisitor.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartMachines.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/CKVSheetMachines.h"
#include "schedule/shopcore/tests/ShopTestSupport.h"

using namespace shoptest;

namespace {

// Reports the bends it was given for any path and remembers the path.
class FixedBends : public CKVBendingMachineTool {
public:
    // Returned for whatever path is asked, so a test sets the bends directly and no part file is
    // read.
    std::list<PartBend> bends;
    std::string lastPath;
    // Appends to the caller's list and leaves what is already there. The path is kept so a test
    // can check which file the brake asked for.
    void GetPartBends(const char* path, std::list<PartBend>& out) override {
        lastPath = path;
        out.insert(out.end(), bends.begin(), bends.end());
    }
};

// Counts the visits per kind.
class KindCounter : public CKVMachineVisitor {
public:
    // A key appears only once its kind is visited, so the size of the map is the number of
    // distinct kinds met.
    std::map<std::string, int> seen;
    void VisitPunchMachine(CKVPunchMachine*) override { ++seen["punch"]; }
    void VisitCuttingMachine(CKVCuttingMachine*) override { ++seen["cutting"]; }
    void VisitComboMachine(CKVComboMachine*) override { ++seen["combo"]; }
    void VisitBendingMachine(CKVBendingMachine*) override { ++seen["bending"]; }
    void VisitWeldingMachine(CKVWeldingMachine*) override { ++seen["welding"]; }
    void VisitAssemblyMachine(CKVAssemblyMachine*) override { ++seen["assembly"]; }
    void VisitDeburringMachine(CKVDeburringMachine*) override { ++seen["deburring"]; }
    void VisitPaintingMachine(CKVPaintingMachine*) override { ++seen["painting"]; }
    void VisitHardwareMachine(CKVHardwareMachine*) override { ++seen["hardware"]; }
    void VisitOtherMachine(CKVOtherMachine*) override { ++seen["other"]; }
};

// Builds one machine of each kind 0..9 under the id 100 + kind, named "M" plus the kind. Kinds 0,
// 1, 2 and 7 go to work centre 1, the other six to work centre 2. The counts, ids and list
// positions expected in the tests below follow from this split, and the base class empties the
// model after each test.
class ShopBuildTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        CKVWorkCenterList* wcs = CKVWorkCenterList::Instance();
        wcs->AddWC(1, "Sheet metal");
        wcs->AddWC(2, "Finishing");
        CKVWorkCenter* sheet = wcs->FindWorkCenter(1);
        CKVWorkCenter* finish = wcs->FindWorkCenter(2);
        for (int kind = 0; kind <= 9; ++kind) {
            CKVWorkCenter* wc = kind <= 2 || kind == 7 ? sheet : finish;
            EXPECT_EQ(wc->AddMachine(static_cast<KV_MACHINE_TYPE>(kind), 100 + kind, ("M" + std::to_string(kind)).c_str(),
                                     "pic.png", CTime(5), 3),
                      1);
        }
        // Steel (group 1): 2 mm and 3 mm; aluminium (group 2): 1 mm.
        CKVMaterialGroupList* mats = CKVMaterialGroupList::Instance();
        // Types are looked up by their own id later, so 11, 12 and 21 must stay distinct across
        // the groups.
        mats->AddNewMatGroup(1)->AddNewMatType(11)->SetThickness(2.0f);
        mats->FindGroup(1)->AddNewMatType(12)->SetThickness(3.0f);
        mats->AddNewMatGroup(2)->AddNewMatType(21)->SetThickness(1.0f);
    }
    template <class M>
    M* Get(int kind) {
        // The iterator is dereferenced without a test against End(), so the kind must be one built
        // in SetUp. Asking for the wrong class gives nullptr through the dynamic_cast.
        return dynamic_cast<M*>(*CKVMachineList::Instance()->FindMachine(100 + kind));
    }
};

TEST_F(ShopBuildTest, MachinesAreCreatedWithTheirDefaults) {
    EXPECT_EQ(CKVMachineList::Instance()->Size(), 10);
    auto* punch = Get<CKVPunchMachine>(KV_MAC_PUNCH);
    ASSERT_NE(punch, nullptr);
    EXPECT_EQ(CKVWorkCenterList::Instance()->FindWorkCenter(1)->FindMachine(101), punch);
    EXPECT_EQ(CKVWorkCenterList::Instance()->FindMachine(101), punch);
    EXPECT_EQ(CKVWorkCenterList::Instance()->FindMachine(std::string("M1")), punch);
    // Names are matched with regard to case.
    EXPECT_EQ(CKVWorkCenterList::Instance()->FindMachine(std::string("m1")), nullptr);
    EXPECT_EQ(punch->GetOperaState(), KV_MAC_OPERA_DEFAULT);
    EXPECT_EQ(punch->GetWCID(), 1);
    EXPECT_EQ(punch->GetToolInvID(), 3);
    EXPECT_EQ(punch->GetMachineTypeID(), KV_MAC_PUNCH);
    // A machine made with AddMachine starts with the same 08:00 to 17:00 window on all seven days.
    for (int d = 0; d < 7; ++d) {
        KVOnTimeNode node;
        punch->GetTimeNode(node, d);
        EXPECT_EQ(node.Begin, CTimeSpan(0, 8, 0, 0));
        EXPECT_EQ(node.End, CTimeSpan(0, 17, 0, 0));
    }
    EXPECT_FALSE(punch->m_PunchCommon.GetUseFixedTurret());
    EXPECT_FALSE(punch->m_PunchCuttingCommon.GetCanExceedTravel());
    EXPECT_EQ(Get<CKVOtherMachine>(KV_MAC_OTHER)->GetPartSpeedType(), MAC_CALC_BY_SIZE);
    // A kind outside 0..9 makes nothing.
    EXPECT_EQ(CKVWorkCenterList::Instance()->FindWorkCenter(1)->AddMachine(static_cast<KV_MACHINE_TYPE>(10), 200, "X", "",
                                                                          CTime(0), 0),
              0);
    // Still the ten from SetUp: the refused kind left no entry behind in the machine list.
    EXPECT_EQ(CKVMachineList::Instance()->Size(), 10);

    KindCounter counter;
    CKVWorkCenterList::Instance()->Accept(counter);
    // Ten keys, each with a count of one, show that every kind reaches its own Visit method and
    // that no machine is visited twice.
    EXPECT_EQ(counter.seen.size(), 10u);
    for (const auto& [kind, n] : counter.seen) EXPECT_EQ(n, 1) << kind;
}

// One part is reused for all machines, so values set for an earlier machine still hold further
// down. The order of the blocks matters.
TEST_F(ShopBuildTest, ProcessTimesOfThePartMachines) {
    CKVPart part;
    auto time = [&](CKVMachine* m) { return m->CalcProcessTime(part).GetTotalSeconds(); };

    auto* paint = Get<CKVPaintingMachine>(KV_MAC_PAINTING);
    // The arguments are the time, then the width and height the entry is good for.
    paint->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(50), 100, 50);
    paint->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(10), 200, 10);
    struct Size {
        float w, h;
        std::int64_t seconds;
    };
    // The first entry not below the part's size applies, with width compared first and height
    // deciding only between equal widths. So 150 x 40 gets the 200 x 10 entry although 40 is more
    // than 10, and 100 x 60 misses 100 x 50 by its height and moves on to the same entry. A width
    // of 250 is past the last entry and gives 0.
    for (const Size& s : {Size{150, 40, 10}, Size{100, 60, 10}, Size{100, 50, 50}, Size{250, 1, 0},
                          Size{99.9f, 50.9f, 50}}) {
        part.SetWidth(s.w);
        part.SetHeight(s.h);
        EXPECT_EQ(time(paint), s.seconds) << s.w << " x " << s.h;
    }

    auto* assembly = Get<CKVMachine>(KV_MAC_ASSEMBLY);
    dynamic_cast<CKVAssemblyMachine*>(assembly)->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(70), 300, 300);
    // The part still measures 99.9 x 50.9 from the last round of the loop, which the 300 x 300
    // entry covers.
    EXPECT_EQ(time(assembly), 70);

    auto* deburr = Get<CKVDeburringMachine>(KV_MAC_DEBURRING);
    deburr->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(20), 300, 300);
    deburr->AddOrUpdPerimeterPartSpeed(500.0f, CTimeSpan(40));
    // The perimeter has no effect while the machine still calculates by size, hence 20 first.
    // After the switch, 450 falls under the 500 entry and gives 40, while 501 is beyond the last
    // entry and gives 0.
    part.SetPerimeter(450.0f);
    EXPECT_EQ(time(deburr), 20);
    deburr->SetPartSpeedType(MAC_CALC_BY_PERIMETER);
    EXPECT_EQ(time(deburr), 40);
    part.SetPerimeter(501.0f);
    EXPECT_EQ(time(deburr), 0);
    for (MAC_CALC_TIME_OPT unsupported : {MAC_CALC_BY_QTY, MAC_CALC_BY_PIECE}) {
        deburr->SetPartSpeedType(unsupported);
        EXPECT_EQ(time(deburr), 0);
    }

    auto* weld = Get<CKVWeldingMachine>(KV_MAC_WELDING);
    CTimeSpan perInch(2);
    weld->SetTimeSpanPerInch(perInch);
    // 10.6 inches at 2 seconds make 21.2, cut to 21. The fraction has to survive until after the
    // multiplication: cutting the length to 10 first would give 20.
    part.SetWeldingLineLength(10.6f);
    EXPECT_EQ(time(weld), 21);

    auto* hardware = Get<CKVHardwareMachine>(KV_MAC_HARDWARE);
    hardware->AddOrUpdQtyPartSpeed(4, CTimeSpan(8));
    hardware->AddOrUpdQtyPartSpeed(10, CTimeSpan(15));
    // Five holes are too many for the entry of 4, so the next one up, 10, applies. Eleven exceed
    // every entry and give 0.
    part.SetHoleQty(5);
    EXPECT_EQ(time(hardware), 15);
    part.SetHoleQty(11);
    EXPECT_EQ(time(hardware), 0);

    auto* other = Get<CKVOtherMachine>(KV_MAC_OTHER);
    other->SetLoosePartSpeed(CTimeSpan(30));
    other->AddOrUpdQtyPartSpeed(5, CTimeSpan(60));
    other->AddOrUpdQtyPartSpeed(10, CTimeSpan(90));
    other->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(33), 1000, 1000);
    // The same quantity of 7 is read in three ways. By size it is ignored (33). By quantity the
    // entry for up to 10 gives the time of the whole lot, 90, with no multiplication. By piece it
    // is 7 x 30 = 210.
    part.SetQuantity(7);
    EXPECT_EQ(time(other), 33);
    other->SetPartSpeedType(MAC_CALC_BY_QTY);
    EXPECT_EQ(time(other), 90);
    other->SetPartSpeedType(MAC_CALC_BY_PIECE);
    EXPECT_EQ(time(other), 210);
    other->SetPartSpeedType(static_cast<MAC_CALC_TIME_OPT>(3));
    EXPECT_EQ(time(other), 0);

    CKVSheet sheet;
    // The sheet machines give zero for a sheet and for a part alike, even though the part has a
    // size, a perimeter and quantities set by now.
    for (int kind : {KV_MAC_CUTTING, KV_MAC_PUNCH, KV_MAC_COMBO}) {
        CKVMachine* m = Get<CKVMachine>(kind);
        EXPECT_EQ(m->CalcProcessTime(sheet), CTimeSpan(0)) << kind;
        EXPECT_EQ(m->CalcProcessTime(part), CTimeSpan(0)) << kind;
    }
}

TEST_F(ShopBuildTest, BendingTimeFromTheBendTool) {
    auto* brake = Get<CKVBendingMachine>(KV_MAC_BENDING);
    CKVPart part;
    part.SetPartID(42);
    part.SetFullPathName("D:\\Parts\\bracket.prt");
    EXPECT_EQ(brake->CalcProcessTime(part), CTimeSpan(0));  // no tool: no bends

    FixedBends tool;
    tool.bends = {{100.0f, 90.0f}, {100.5f, 45.0f}, {20.0f, 120.0f}};
    brake->SetKVBendTool(&tool);
    // Each rule holds the shortest and longest bend it covers, both included, a base time, the
    // extra time up to 90 degrees and the extra time above it. Rules that overlap add up.
    brake->m_BendRules = {{0, 100, 10, 5, 7}, {50, 200, 1, 2, 3}};
    // 100 @ 90: both rules, up to 90 -> (10+5) + (1+2) = 18
    // 100.5 @ 45: second rule only -> 1+2 = 3
    // 20 @ 120: first rule, over 90 -> 10+7 = 17
    EXPECT_EQ(brake->CalcProcessTime(part), CTimeSpan(38));
    EXPECT_EQ(tool.lastPath, "D:\\Parts\\bracket.prt");

    // Once scheduled, the part is read from the server parts folder under its id, and its own full
    // path is no longer used. The time is ignored here, as only the requested path matters.
    part.SetState(KV_PART_SCHEDULED);
    brake->CalcProcessTime(part);
    EXPECT_EQ(tool.lastPath,
              CKVBendingMachine::GetCurAppDir().str() + "\\Kalvero\\Client\\Server Parts\\42.prt");
    // An empty directory would satisfy the comparison above on both sides, so it is ruled out
    // separately.
    EXPECT_FALSE(CKVBendingMachine::GetCurAppDir().IsEmpty());
}

TEST_F(ShopBuildTest, SheetMachinesTakeMaterialsUpToTheirThickness) {
    // Limits are kept per material group, while the question is asked per type: the type leads to
    // its group and thickness, and the thickness is compared with the group's limit.
    auto& limits = Get<CKVPunchMachine>(KV_MAC_PUNCH)->m_PunchCuttingCommon;
    limits.AddOrUpdMaxThickness(1, 2.0f);
    EXPECT_TRUE(limits.CanAcceptMatType(11));   // 2 mm, equal to the limit
    EXPECT_FALSE(limits.CanAcceptMatType(12));  // 3 mm
    EXPECT_FALSE(limits.CanAcceptMatType(21));  // group without an entry
    EXPECT_FALSE(limits.CanAcceptMatType(99));  // no such type
}

TEST_F(ShopBuildTest, WorkCentreAndMachineListEdits) {
    CKVWorkCenterList* wcs = CKVWorkCenterList::Instance();
    CKVWorkCenter* finish = wcs->FindWorkCenter(2);
    EXPECT_EQ(finish->GetMachineCount(), 6);
    // List positions start at 0, so 6 is one past the last of the six machines.
    EXPECT_EQ(finish->GetCurrentMachineByListID(6), nullptr);
    EXPECT_EQ(finish->RemoveMachineByListID(6), 0);
    CKVMachine* first = finish->GetCurrentMachineByListID(0);
    // Read before the removal, because the machine no longer exists afterwards.
    const int firstId = first->GetMachineID();
    EXPECT_EQ(finish->RemoveMachineByListID(0), 1);  // deleted, gone from the machine list too
    EXPECT_EQ(CKVMachineList::Instance()->FindMachine(firstId), CKVMachineList::Instance()->End());
    // Adding or renaming by name alone reports success but adds nothing: the count below is 5, the
    // six from SetUp less the one removed.
    EXPECT_EQ(finish->AddMachine(KV_MAC_OTHER, "ignored"), 1);
    EXPECT_EQ(finish->UpdMachineNameByListID(0, "ignored"), 1);
    EXPECT_EQ(finish->GetMachineCount(), 5);

    // A machine listed in a work centre only.
    CKVMachine* dummy = wcs->CreateDummyMachine(KV_MAC_WELDING, 900);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetMachineTypeID(), KV_MAC_WELDING);
    EXPECT_EQ(finish->AddTaskMachineForPMA(dummy), 1);
    KindCounter viaWC, viaList;
    finish->Accept(viaWC);
    CKVMachineList::Instance()->Accept(viaList);
    // The work centre lists its own welding machine and the dummy, the machine list only the
    // former.
    EXPECT_EQ(viaWC.seen["welding"], 2);
    EXPECT_EQ(viaList.seen["welding"], 1);
    // Taken out by hand before the dummy is released, as the work centre would otherwise keep a
    // pointer to a released machine.
    finish->GetMachineList().remove(dummy);
    // A kind outside 0..9 keeps the existing dummy with the new id.
    EXPECT_EQ(wcs->CreateDummyMachine(static_cast<KV_MACHINE_TYPE>(12), 901), dummy);
    EXPECT_EQ(dummy->GetMachineID(), 901);
    wcs->ReleaseDummyMachine();
    EXPECT_EQ(wcs->GetDummyMachine(), nullptr);
    CKVWorkCenter* dwc = wcs->CreateDummyWC("spare", 77);
    EXPECT_EQ(dwc->GetWCID(), 77);
    // A dummy work centre is held apart from the list, so a search by its id does not find it.
    EXPECT_EQ(wcs->FindWorkCenter(77), nullptr);

    EXPECT_EQ(wcs->AddWC("ignored"), 1);
    EXPECT_EQ(wcs->GetWCCount(), 2);
    EXPECT_TRUE(wcs->UpdWCByListID(1, "Paint shop"));
    EXPECT_EQ(wcs->GetCurrentWCByListID(1)->GetWCName(), "Paint shop");
    EXPECT_EQ(wcs->RemoveWCByListID(5), 0);
    EXPECT_EQ(wcs->RemoveWCByListID(0), 1);  // its machines stay
    // Ten machines less the one deleted above. Removing a work centre leaves its machines in the
    // machine list.
    EXPECT_EQ(CKVMachineList::Instance()->Size(), 9);
    // The remaining work centre has moved up to position 0, so position 1 is now empty.
    EXPECT_EQ(wcs->GetCurrentWCByListID(1), nullptr);

    CKVMachineList::Release();
    // Instance() after a release gives a new, empty list.
    EXPECT_TRUE(CKVMachineList::Instance()->Empty());
}

TEST_F(ShopBuildTest, MachineFromDatabaseHasNoCalendar) {
    CKVWorkCenter* wc = CKVWorkCenterList::Instance()->FindWorkCenter(1);
    EXPECT_EQ(wc->AddMachineFromDB(KV_MAC_CUTTING, 300, "Laser", "", CTime(0), 0), 1);
    CKVMachine* laser = wc->FindMachine(300);
    for (int d = 0; d < 7; ++d) {
        KVOnTimeNode node;
        laser->GetTimeNode(node, d);
        // An end of zero on each day, where AddMachine would have set 17:00.
        EXPECT_EQ(node.End, CTimeSpan(0));
    }
    // Room for two characters and the terminator, so "Laser" is cut to "La" and stays a valid
    // string.
    char name[3];
    laser->GetMachineName(name, sizeof name);
    EXPECT_STREQ(name, "La");
}

TEST_F(ShopBuildTest, PropertyCopiesHaveTheirOwnCursors) {
    auto* paint = Get<CKVPaintingMachine>(KV_MAC_PAINTING);
    paint->m_PartSpeed.AddOrUpdPartSpeed(CTimeSpan(5), 1, 1);
    // The original's cursor is set before the copy is made, so the last check shows that clearing
    // the copy neither moves it nor removes the entry it stands on.
    paint->m_PartSpeed.MoveToFirstPartSpeed();
    CKVMachinePartSpeedProperty copy(paint->m_PartSpeed);
    copy.MoveToFirstPartSpeed();
    EXPECT_EQ(copy.GetCurrentPartSpeed()->second, CTimeSpan(5));
    copy.RemoveAllPartSpeed();
    EXPECT_EQ(paint->m_PartSpeed.GetPartSpeedCount(), 1);
    EXPECT_EQ(paint->m_PartSpeed.GetCurrentPartSpeed()->second, CTimeSpan(5));
}

}  // namespace
