// The bridge's records as the host builds and reads them: accessors and
// their ranges, the list iterators, the Release operations, records shared
// by every bridge object, copies of the bridge and the resource source.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/win/AfxModule.h"
#include "tooling/vexalink/tests/Product.h"

namespace {

using vexatest::Bridge;

// A missing file reads as empty text, since nothing can be streamed from an unopened buffer. The
// caller's searches then fail instead of this helper.
std::string ReadStore(const char* relative) {
    std::ifstream in(plat::RootFolder() / "vexa" / relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A new machine record tells "not chosen" from zero: its type, holder shape and chute side start
// at -1, while counts, sizes and flags start at 0.
TEST(VexaMachineRecord, NewRecordAndIndexRanges) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    v.ZqVexaCreateMacInfo();
    EXPECT_EQ(v.GetMacType(), -1);
    EXPECT_EQ(v.GetHolderShape(), -1);
    EXPECT_EQ(v.GetWorkChuteDropSide(), -1);
    EXPECT_EQ(v.GetClampCount(), 0);
    EXPECT_EQ(v.GetTableSizeX(), 0.0f);
    EXPECT_FALSE(v.GetPDCFlag());
    char name[20] = "x";
    v.GetMacName(name);
    EXPECT_STREQ(name, "");

    v.SetTableSize(2500, 1250);
    EXPECT_EQ(v.GetTableSizeX(), 2500.0f);
    EXPECT_EQ(v.GetTableSizeY(), 1250.0f);
    // Clamp slots run from 0 to 7. Writes to 8 and -1 are dropped and reads there give 0, and slot
    // 7 still holding 3.5 shows that the write next to it did not spill over.
    v.SetClampLocation(7, 3.5f);
    v.SetClampLocation(8, 1.0f);
    v.SetClampLocation(-1, 1.0f);
    EXPECT_EQ(v.GetClampLocation(7), 3.5f);
    EXPECT_EQ(v.GetClampLocation(8), 0.0f);
    EXPECT_EQ(v.GetClampLocation(-1), 0.0f);
    v.SetWorkChuteSize(1, 1, 2, 3, 4);
    v.SetWorkChuteSize(2, 9, 9, 9, 9);
    // The outputs start at 7 so that the zeros expected below prove the getter writes them even
    // for index 2, which is out of range. Index 0 is in range but was never set, so it gives zeros
    // as well.
    float a = 7, c = 7, d = 7, e = 7;
    v.GetWorkChuteRect(1, a, c, d, e);
    EXPECT_EQ(std::vector<float>({a, c, d, e}), std::vector<float>({1, 2, 3, 4}));
    v.GetWorkChuteRect(2, a, c, d, e);
    EXPECT_EQ(std::vector<float>({a, c, d, e}), std::vector<float>({0, 0, 0, 0}));
    v.GetWorkChuteRect(0, a, c, d, e);
    EXPECT_EQ(std::vector<float>({a, c, d, e}), std::vector<float>({0, 0, 0, 0}));
}

TEST(VexaToolRecords, NewToolRangesAndIterators) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    v.ZqVexaCreateZqToolInv();
    v.ZqVexaCreateResToolInv();
    EXPECT_FALSE(v.ResetResToolItrator());
    EXPECT_FALSE(v.ResetZqToolItrator());
    EXPECT_FALSE(v.NextZqToolInfo());

    // The -1 in a new tool's toolID matters later: VexToolInvUpward gives a negative id the next
    // free number, while an id of 0 or more replaces the stored tool that has it.
    v.ZqVexaCreateToolInfo();
    EXPECT_EQ(v.GetToolInfo_ToolID(), -1);
    EXPECT_EQ(v.GetToolInfo_OldToolID(), -1);
    char text[256] = "x";
    v.GetToolInfo_ToolComment(text);
    EXPECT_STREQ(text, "");
    // Angles have six slots, 0 to 5. Index 6 is ignored on write and reads as 0.
    v.SetToolInfo_ToolAngle(5, 2.0f);
    v.SetToolInfo_ToolAngle(6, 1.0f);
    EXPECT_EQ(v.GetToolInfo_ToolAngle(5), 2.0f);
    EXPECT_EQ(v.GetToolInfo_ToolAngle(6), 0.0f);
    v.SetToolInfo_ToolName(nullptr);  // null texts are not copied
    v.GetToolInfo_ToolName(nullptr);
    // The record being built is replaced: the bridge frees it (the leak
    // checker of the sanitizer build sees the rest).
    v.ZqVexaCreateToolInfo();
    // Each pass needs its own Create, because Attach puts the current record itself in the list.
    // Without it, one record would be listed three times and end with id 3.
    for (int id = 1; id <= 3; ++id) {
        v.ZqVexaCreateToolInfo();
        v.SetToolInfo_ToolID(id);
        EXPECT_TRUE(v.AttachToolInfoToZqInv());
    }
    // Reset makes the first record current, so id 1 is readable before any Next. Two steps then
    // reach id 3, and the third finds no further record.
    EXPECT_TRUE(v.ResetZqToolItrator());
    EXPECT_EQ(v.GetToolInfo_ToolID(), 1);
    EXPECT_TRUE(v.NextZqToolInfo());
    EXPECT_TRUE(v.NextZqToolInfo());
    EXPECT_EQ(v.GetToolInfo_ToolID(), 3);
    EXPECT_FALSE(v.NextZqToolInfo());
    EXPECT_EQ(v.GetToolInfo_ToolID(), 3);  // the last record stays current
    EXPECT_FALSE(v.ResetResToolItrator());

    v.ReleaseToolInv();
    EXPECT_FALSE(v.ResetZqToolItrator());
    // With no current record the getter answers 0, unlike the -1 of a newly created tool.
    EXPECT_EQ(v.GetToolInfo_ToolID(), 0);  // the current record went with its list
}

// Builds both kinds of sharing before the release: one record twice in the host's list, and one
// record in the host's and the product's lists at once. Release has to free by distinct record,
// not by list entry.
TEST(VexaToolRecords, ReleaseFreesARecordHeldTwiceOnce) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    v.ZqVexaCreateZqToolInv();
    v.ZqVexaCreateResToolInv();
    v.ZqVexaCreateToolInfo();
    v.SetToolInfo_ToolName("RO5");
    v.AttachToolInfoToZqInv();
    v.AttachToolInfoToZqInv();
    // The tool still has toolID -1, so each of its two entries is stored as a new tool. Starting
    // from an empty inventory they become 1 and 2, and the result list gets copies of both.
    ASSERT_EQ(v.ZqVexaToolInvUpward(), 1);  // the product's copy comes back in its list
    // Besides checking the list, this makes the product's first record current, which is what the
    // next Attach hands to the host's list.
    ASSERT_TRUE(v.ResetResToolItrator());
    v.AttachToolInfoToZqInv();  // a product record handed back to the host's list
    v.ReleaseToolInv();         // the sanitizer build fails on a double free
    EXPECT_FALSE(v.ResetZqToolItrator());
    EXPECT_FALSE(v.ResetResToolItrator());
}

TEST(VexaStationRecords, AccessorsMultiToolEntriesAndRelease) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    v.ZqVexaCreateZqTurret();
    v.ZqVexaCreateResTurret();
    v.ZqVexaCreateZqToolInv();
    v.ZqVexaCreateResToolInv();
    v.SetOrgZqTurretName("TURRET-A-LONGER-THAN-TWENTY");
    v.SetOrgZqStationCount(2);
    char name[32];
    v.GetOrgZqTurretName(name);
    // The name is cut to 19 characters, which leaves room for the terminator in a field of 20.
    EXPECT_STREQ(name, "TURRET-A-LONGER-THA");
    // The count is a value the host sets, not the length of the list: it reads 2 while no station
    // is attached yet.
    EXPECT_EQ(v.GetOrgZqStationCount(), 2);

    v.ZqVexaCreateStation();
    EXPECT_EQ(v.GetStation_StationID(), -1);
    EXPECT_EQ(v.GetStation_Type(), -1);
    EXPECT_EQ(v.GetStation_ToolID(), -1);
    EXPECT_EQ(v.GetStation_VKToolToolID(), -1);
    v.SetStation_StationID(5);
    v.SetStation_StationOT(1, 2, 3, 4);
    float ot[4] = {};
    v.GetStation_StationOT(ot[0], ot[1], ot[2], ot[3]);
    v.GetStation_StationOT(ot[0], ot[1], ot[2], ot[3]);  // reading leaves the station as it was
    EXPECT_EQ(std::vector<float>(ot, ot + 4), std::vector<float>({1, 2, 3, 4}));
    v.SetStation_VKToolToolDimension(10, 20, 30);
    float dim[3] = {};
    v.GetStation_VKToolToolDimension(dim[0], dim[1], dim[2]);
    EXPECT_EQ(std::vector<float>(dim, dim + 3), std::vector<float>({10, 20, 30}));
    v.SetStation_KeyAngle(6, 1.0f);
    EXPECT_EQ(v.GetStation_KeyAngle(6), 0.0f);
    v.SetStation_VKToolToolName("MT8");
    EXPECT_TRUE(v.AttachStationToOrgZqTurret());

    // A multi-tool station lists the station number it was given, and only
    // a number the host's turret holds.
    v.ZqVexaCreateStation();
    // This relies on station 5 having been attached above: 5 is accepted because the host's turret
    // already holds it, and 6 is refused.
    v.SetStation_StationID(9);
    v.SetStation_MultiToolType(2);
    EXPECT_TRUE(v.AttachStationMultiToolStationNo(5));
    EXPECT_FALSE(v.AttachStationMultiToolStationNo(6));
    v.AttachStationToOrgZqTurret();
    // The call writes the host's turret to layouts/multi.lay and then parses that file into the
    // product's turret. The checks on the file and the iteration below therefore cover both halves
    // of the round trip.
    ASSERT_EQ(v.ZqVexaToolLayoutUpward("multi"), 1);
    const std::string layout = ReadStore("layouts/multi.lay");
    EXPECT_NE(layout.find("stationID 9\n"), std::string::npos) << layout;
    // The newline in the searched text closes the list, so a refused 6 written after the 5 would
    // make this fail.
    EXPECT_NE(layout.find("multiToolStations 5\n"), std::string::npos) << layout;

    // The product's turret came back: iterate it.
    ASSERT_TRUE(v.ResetResStationItrator());
    EXPECT_EQ(v.GetStation_StationID(), 5);
    v.GetStation_VKToolToolName(name);
    EXPECT_STREQ(name, "MT8");
    ASSERT_TRUE(v.NextResStationInfo());
    EXPECT_EQ(v.GetStation_StationID(), 9);
    EXPECT_EQ(v.GetStation_MultiToolType(), 2);
    EXPECT_FALSE(v.NextResStationInfo());
    // Sending the layout up leaves the host's own stations in place; they go only with
    // ReleaseTurret.
    EXPECT_TRUE(v.ResetZqStationItrator());

    v.ReleaseTurret();
    v.ReleaseToolInv();
    EXPECT_FALSE(v.ResetZqStationItrator());
    EXPECT_FALSE(v.ResetResStationItrator());
    EXPECT_EQ(v.GetStation_StationID(), 0);
}

TEST(VexaSheetRecords, PlanAndSheetFields) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    v.ZqVexaCreateSettingPlanData();
    EXPECT_EQ(v.GetSettingPlan_MachineType(), 0);
    v.SetSettingPlan_Thickness(1.5f);
    EXPECT_EQ(v.GetSettingPlan_Thickness(), 1.5f);
    const char* machine = "PX-1250";
    v.SetSettingPlan_MachineName(machine);
    char text[32] = "x";
    v.GetSettingPlan_MachineName(text);
    EXPECT_STREQ(text, "PX-1250");
    v.GetSettingPlan_LasMatName(text);  // never set: an empty text
    EXPECT_STREQ(text, "");

    v.ZqVexaCreateSheetInfo();
    // Process time is cut to a whole number toward zero, so -12.9 gives -12 and not -13. A value
    // too large for 32 bits stops at 2147483647.
    struct Case {
        double given;
        double read;
    } times[] = {{12.9, 12.0}, {-12.9, -12.0}, {0.4, 0.0}, {1e12, 2147483647.0}};
    for (const Case& c : times) {
        v.SetSheetInfo_ProcessTime(c.given);
        EXPECT_EQ(v.GetVexProcessTime(), c.read) << c.given;
    }
    const char* layout = "T-44";
    v.SetSheetInfo_ToolLayoutName(layout);
    // Both sides are character pointers, so this compares addresses: the sheet hands back the
    // caller's own pointer, and that text must outlive its use.
    EXPECT_EQ(v.GetVexTurretName(), layout);
    v.SetSheetInfo_MatThinkness(2.5);
    EXPECT_EQ(v.GetVexMaterialThickness(), 2.5);
    // An unset sheet text comes back as null, whereas the unset plan text above was copied out as
    // an empty string.
    EXPECT_EQ(v.GetVexSheetComment(), nullptr);

    // Punch tool uses reach the product in call order.
    for (int id = 1; id <= 3; ++id) {
        v.CreateSheetInfo_SPmPncInfo5();
        v.SetSheetInfo_SPmPncInfo5_StationID(id);
        v.AttachSPmPncInfo5();
    }
    v.CreateSheetInfo_SPmPncInfo5();  // built, never attached: freed by the next Create
    v.CreateSheetInfo_SPmPncInfo5();
    v.ZqCheckSheetInfo();
    // The sheet has no name, so the product refuses it, but it logs the call and keeps the records
    // before it checks anything. The result is therefore ignored here.
    EXPECT_EQ(b.operation->Take(), "CheckSheetInfo sheet{null,punch[3],repeat[0],cmp[0]}\n");
    for (int i = 0; i < 3; ++i) {
        const auto bytes = b.operation->Seen("SPmPncInfo5", i);
        ASSERT_EQ(bytes.size(), 133u);
        // Station ids 1 to 3 fit in one byte, so looking at byte 5 is enough to show both the
        // field's place in the record and the order of the records.
        EXPECT_EQ(bytes[5], i + 1);
    }
    v.ReleaseSheetInfoList();
    v.ZqCheckSheetInfo();
    EXPECT_EQ(b.operation->Take(), "CheckSheetInfo sheet{null,punch[0],repeat[0],cmp[0]}\n");
}

TEST(VexaBridge, ObjectsShareRecordsAndCopiesOwnTheirModules) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    {
        // This object is gone before the values are read through b.api, so the records must
        // outlive the object that created them.
        vexa::VexaAPI40Imp other;
        other.ZqVexaCreateMacInfo();
        other.SetMacName("SHARED");
        other.SetMacType(4);
    }
    char name[20];
    b.api->GetMacName(name);
    EXPECT_STREQ(name, "SHARED");
    EXPECT_EQ(b.api->GetMacType(), 4);

    // Each copy frees only its own reference to the modules: the last one
    // standing still reaches the product.
    auto first = std::make_unique<vexa::VexaAPI40Imp>();
    // Covers both ways of copying. The assigned object is already constructed when it takes over
    // from first, so assignment also has to deal with what it held before.
    vexa::VexaAPI40Imp copy(*first);
    vexa::VexaAPI40Imp assigned;
    assigned = *first;
    first.reset();
    b.api.reset();
    // Empties the log first, so that each later Take holds just the one call made before it.
    b.common->Take();
    // 0 is the product's answer when the store has no settings.txt or no unit in it.
    EXPECT_EQ(copy.ZqGetVexaUnit(), 0);
    EXPECT_EQ(b.common->Take(), "getVexaUnit\n");
    EXPECT_EQ(assigned.ZqCheckVexa("u", 1, nullptr), 1);
    EXPECT_EQ(b.common->Take(), "checkVexa \"u\" 1 null\n");
    EXPECT_TRUE(b.messages.empty());
}

TEST(VexaBridge, ResourceHandleNeverChangesTheHosts) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    win::HINSTANCE before = win::AfxGetResourceHandle();
    for (int which : {0, 1, 2, 3, -1}) {
        b.api->SetResourceHandle(which);
        EXPECT_EQ(win::AfxGetResourceHandle(), before) << which;
    }
    EXPECT_EQ(b.api->ZqCheckVK220Type(), 1);
}

}  // namespace
