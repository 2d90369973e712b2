// The calls into the product: each operation reaches its module's function
// with the arguments of the call table (the stand-in logs them), records
// travel to the product's store and back, and a bridge whose folder has no
// VexaAPI tells the user and answers 0.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <new>
#include <sstream>

#include "tooling/vexalink/tests/Product.h"

namespace {

namespace fs = std::filesystem;
using vexatest::Bridge;
using vexatest::ProductModule;

// The rows depend on the records built first and on the rows before them. The two inventory rows
// expect the result inventory as &tools[0], the layout rows after them as &tools[1], so moving or
// adding a row can change what later rows must expect.
TEST(VexaProductCalls, EachOperationPassesTheTablesArguments) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    // The records the calls hand over.
    v.ZqVexaCreateMacInfo();
    v.SetMacName("M1");
    v.ZqVexaCreateZqToolInv();
    v.ZqVexaCreateResToolInv();
    v.ZqVexaCreateToolInfo();
    // This one tool is why the logs show tools[1] for the original inventory; the result inventory
    // starts without any.
    v.AttachToolInfoToZqInv();
    v.ZqVexaCreateZqTurret();
    v.SetOrgZqTurretName("T1");
    v.SetOrgZqStationCount(2);
    // The result turret gets neither a name nor a station count, so the layout rows show it as
    // turret{"",0,stations[0]} next to the filled turret{"T1",2,stations[0]}.
    v.ZqVexaCreateResTurret();
    v.ZqVexaCreateSettingPlanData();
    v.SetSettingPlan_MachineType(1);
    v.SetSettingPlan_MachineCode(7);
    v.SetSettingPlan_MachineName("M1");
    v.SetSettingPlan_MaterialName("AL");
    v.SetSettingPlan_Thickness(1.5f);
    v.SetSettingPlan_LasMatName("LAS");
    v.ZqVexaCreateSheetInfo();
    v.SetSheetInfo_SheetName("S1");

    short version = 0;
    char tool[16], comment[16];
    // x starts at 0.5 so that the log, which prints the value behind a pointer, can tell the first
    // of the three output pointers from the other two.
    double x = 0.5, y = 0, t = 0;
    ProductModule& common = *b.common;
    ProductModule& param = *b.intParameter;
    ProductModule& op = *b.operation;
    // A row holds the call, the module that must receive it and the exact log text. The lambdas
    // capture by reference, so they use the locals as they stand when the row runs.
    struct Case {
        std::function<long long()> call;
        ProductModule* module;
        const char* logged;
    } cases[] = {
        {[&] { return v.ZqCheckVexa("user", 3, &version); }, &common, "checkVexa \"user\" 3 &short\n"},
        {[&] { return v.ZqGetVexaUnit(); }, &common, "getVexaUnit\n"},
        {[&] { return v.ZqGetToolNameFromTurret("T1", 4, tool, comment, 16); }, &param,
         "GetToolNameFromTurret \"T1\" 4 buffer buffer 16\n"},
        {[&] { return v.ZqVexaMacInfoDownward("M1", 2); }, &param, "VexaMacInfoDownward \"M1\" 2 &mac{\"M1\"}\n"},
        {[&] { return v.ZqVexaMacInfoUpward(); }, &param, "VexaMacInfoUpward mac{\"M1\"}\n"},
        {[&] { return v.ZqVexaToolInvDownward(); }, &param, "VexToolInvDownward tools[1] &tools[0]\n"},
        {[&] { return v.ZqVexaToolInvUpward(); }, &param, "VexToolInvUpward tools[1] &tools[0]\n"},
        {[&] { return v.ZqVexaToolLayoutDownward("T1"); }, &param,
         "VexaToolLayoutDownward \"T1\" turret{\"T1\",2,stations[0]} tools[1] &turret{\"\",0,stations[0]} "
         "&tools[1]\n"},
        {[&] { return v.ZqVexaToolLayoutUpward("T1"); }, &param,
         "VexaToolLayoutUpward \"T1\" turret{\"T1\",2,stations[0]} tools[1] &turret{\"\",0,stations[0]} "
         "&tools[1] 0 1\n"},
        {[&] { return v.ZqVexaSettingPlan(); }, &op, "SettingPlan plan{1,7,\"M1\",\"AL\",1.5,\"LAS\"}\n"},
        {[&] { return v.ZqGetPartFromVexa("P", "F", "M1", "AL", &x, &y, &t); }, &op,
         "GetPartFromVexa \"P\" \"F\" \"M1\" \"AL\" &0.5 &0 &0\n"},
        {[&] { return v.ZqGetShtFromVexa("S1", nullptr); }, &op, "getShtFromVexa \"S1\" null\n"},
        {[&] { return v.ZqSaveSheetToVexa(); }, &op, "SaveSheetToVexa sheet{\"S1\",punch[0],repeat[0],cmp[0]}\n"},
        {[&] { return v.ZqCheckSheetInfo(); }, &op, "CheckSheetInfo sheet{\"S1\",punch[0],repeat[0],cmp[0]}\n"},
    };
    for (const Case& c : cases) {
        // The answer is dropped on purpose: this test looks at the arguments, and the tests below
        // look at answers.
        c.call();
        EXPECT_EQ(c.module->Take(), c.logged);
        // Take has just emptied the expected module's log, so the sum over all three is empty
        // unless that module was called twice or another one was reached.
        EXPECT_EQ(common.Take() + param.Take() + op.Take(), "") << "another module was called: " << c.logged;
    }
    EXPECT_EQ(version, 40);  // the product's answer through the caller's pointer
    EXPECT_TRUE(b.messages.empty());
    v.ReleaseTurret();
    v.ReleaseToolInv();
}

// The Bridge starts with an empty store, which is why the first lookup must answer 0 and the tools
// further down get the IDs 1 and 2.
TEST(VexaProductCalls, MachineAndInventoryTravelToTheStoreAndBack) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    EXPECT_EQ(v.ZqVexaMacInfoDownward("PX-1250", 0), 0);  // not in the store yet
    v.ZqVexaCreateMacInfo();
    v.SetMacName("PX-1250");
    v.SetTableSize(2500, 1250);
    v.SetClampLocation(2, 910.5f);
    v.SetWorkChuteSize(1, 5, 6, 7, 8);
    ASSERT_EQ(v.ZqVexaMacInfoUpward(), 1);
    // A new record takes the place of the filled one, so the values read below can only have come
    // back from the store.
    v.ZqVexaCreateMacInfo();
    ASSERT_EQ(v.ZqVexaMacInfoDownward("PX-1250", 0), 1);
    EXPECT_EQ(v.GetTableSizeY(), 1250.0f);
    EXPECT_EQ(v.GetClampLocation(2), 910.5f);
    // The type was not set, so the initial -1 has to survive the way to the store and back.
    EXPECT_EQ(v.GetMacType(), -1);
    float q[4];
    v.GetWorkChuteRect(1, q[0], q[1], q[2], q[3]);
    EXPECT_EQ(std::vector<float>(q, q + 4), std::vector<float>({5, 6, 7, 8}));
    // A name that is not a plain file name never reaches the store's folder.
    v.SetMacName("../x");
    // Upward takes the name from the record and Downward from its argument, so the refusal is
    // checked on both ways in.
    EXPECT_EQ(v.ZqVexaMacInfoUpward(), 0);
    EXPECT_EQ(v.ZqVexaMacInfoDownward("../machines/PX-1250", 0), 0);

    // Tools without an ID get the product's next ones.
    v.ZqVexaCreateZqToolInv();
    v.ZqVexaCreateResToolInv();
    for (const char* name : {"RO10", "SQ20"}) {
        v.ZqVexaCreateToolInfo();
        v.SetToolInfo_ToolName(name);
        v.AttachToolInfoToZqInv();
    }
    ASSERT_EQ(v.ZqVexaToolInvUpward(), 1);
    // Both inventories are let go and made anew before reading, so that no tool of the upward call
    // can be mistaken for one read from the store.
    v.ReleaseToolInv();
    v.ZqVexaCreateZqToolInv();
    v.ZqVexaCreateResToolInv();
    ASSERT_EQ(v.ZqVexaToolInvDownward(), 1);
    std::vector<std::pair<int, std::string>> read;
    // The tool name field keeps 7 characters and a terminator, so 8 bytes are enough.
    char name[8];
    // Reset moves to the first tool and tells whether there is one; Next does the same for the
    // following tool. An empty inventory would skip the loop.
    for (bool more = v.ResetResToolItrator(); more; more = v.NextResToolInfo()) {
        v.GetToolInfo_ToolName(name);
        read.emplace_back(v.GetToolInfo_ToolID(), name);
    }
    EXPECT_EQ(read, (std::vector<std::pair<int, std::string>>{{1, "RO10"}, {2, "SQ20"}}));
    v.ReleaseToolInv();
}

// The sheet is built, checked, saved and then read in two ways: as a text file, and through the
// size and thickness of one of its parts.
TEST(VexaProductCalls, SheetIsSavedFetchedAndItsPartsFound) {
    Bridge b;
    ASSERT_TRUE(b.Ready());
    vexa::VexaAPI40Imp& v = *b.api;
    const std::string sheetName = "SH-7", machine = "PX-1250", material = "AL 5754";
    v.ZqVexaCreateSheetInfo();
    v.SetSheetInfo_SheetName(sheetName.c_str());
    v.SetSheetInfo_MachineName(machine.c_str());
    EXPECT_EQ(v.ZqCheckSheetInfo(), 0u);  // no material yet
    v.SetSheetInfo_MaterialName(material.c_str());
    // This thickness belongs to the sheet, yet it comes back as the third output of the part
    // lookup below.
    v.SetSheetInfo_MatThinkness(1.25);
    v.SetSheetInfo_SheetSize(3000, 1500.5);
    // The saved line reads "processTime 95": the fraction is cut off, not rounded up to 96.
    v.SetSheetInfo_ProcessTime(95.7);
    v.SetSheetInfo_ClampCount(2);
    v.SetSheetInfo_ClampLocation(0, 400);
    // Slot 4 is the last one and is filled although the clamp count is 2. The saved line lists all
    // five slots, with 0 for those left unset.
    v.SetSheetInfo_ClampLocation(4, 2600);
    v.SetSheetInfo_ClampLocation(5, 9999);  // outside the five slots
    v.SetSheetInfo_InitSPmPncInfo12346();
    v.CreateCmpPartInfo();
    v.SetSheetInfo_CmpPartInfo_PartName("cover");
    v.SetSheetInfo_CmpPartInfo_Size(120, 80.25);
    v.SetSheetInfo_CmpPartInfo_numParts(4);
    v.AttachCmpPartInfo();
    EXPECT_EQ(v.ZqCheckSheetInfo(), 1u);
    ASSERT_EQ(v.ZqSaveSheetToVexa(), 1u);
    // The sheet record is let go before the lookups, so their answers come from what was saved.
    v.ReleaseSheetInfoList();

    // The process ID in the name keeps test processes running at the same time from writing the
    // same file.
    const fs::path out = fs::temp_directory_path() / ("vexa-sheet-" + std::to_string(::getpid()) + ".txt");
    ASSERT_EQ(v.ZqGetShtFromVexa("SH-7", out.c_str()), 1);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The newline at the end of the searched text stops a longer value from matching: "clampCount
    // 2" would also be found in "clampCount 20".
    for (const char* line : {"materialName AL 5754\n", "machineName PX-1250\n", "sheetSize 3000 1500.5\n",
                             "processTime 95\n", "clampCount 2\n", "clampLocations 400 0 0 0 2600\n",
                             "cmpPart 120 80.25 4 cover\n"})
        EXPECT_NE(text.str().find(line), std::string::npos) << line << text.str();
    fs::remove(out);
    EXPECT_EQ(v.ZqGetShtFromVexa("missing", out.c_str()), 0);

    double x = 0, y = 0, t = 0;
    // The empty second and fourth arguments do not hinder the match, although the sheet has a
    // material. The machine name does count, as the lookup with another machine shows.
    ASSERT_EQ(v.ZqGetPartFromVexa("cover", "", "PX-1250", "", &x, &y, &t), 1u);
    EXPECT_EQ(std::vector<double>({x, y, t}), std::vector<double>({120, 80.25, 1.25}));
    EXPECT_EQ(v.ZqGetPartFromVexa("cover", "", "other machine", "", &x, &y, &t), 0u);

    v.ZqVexaCreateSettingPlanData();
    v.SetSettingPlan_MachineName("PX-1250");
    // The machine was named in the sheet but never sent with ZqVexaMacInfoUpward, and the Bridge
    // had emptied the store.
    EXPECT_EQ(v.ZqVexaSettingPlan(), 0u);  // the product does not know the machine
}

// A copy of VexaLink in a folder of its own (with the product modules
// given, by the file names they take there); it has its own holder.
class LoneBridge {
public:
    // Each pair names a module beside the test and the name its copy takes. An empty list creates
    // no VexaAPI folder at all. If the library or its constructor is not found, bridge stays null,
    // so tests assert on it first.
    explicit LoneBridge(const std::vector<std::pair<std::string, std::string>>& modules = {}) {
        dir_ = fs::temp_directory_path() / ("vexalink-alone-" + std::to_string(::getpid()));
        // A folder left by an earlier run with the same process ID would otherwise make copy_file
        // fail on the existing files.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto& [from, to] : modules) {
            fs::create_directories(dir_ / "VexaAPI");
            fs::copy_file(plat::ExecutableFolder() / "VexaAPI" / from, dir_ / "VexaAPI" / to);
        }
        const fs::path copy = dir_ / "libVexaLinkAlone.so";
        fs::copy_file(plat::ExecutableFolder() / "libVexaLink.so", copy);
        handle_ = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) return;
        // This is the mangled name of the complete-object constructor of vexa::VexaAPI40Imp. It is
        // looked up in the copy because an ordinary new expression in this test would not pick the
        // copy's constructor by its handle.
        auto construct = reinterpret_cast<void (*)(void*)>(::dlsym(handle_, "_ZN4vexa12VexaAPI40ImpC1Ev"));
        if (!construct) return;
        // The hook must be in place before the constructor runs, since the constructor already
        // reports modules it cannot load.
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned) {
            messages.push_back(text);
            return 1;
        });
        construct(storage_);
        bridge = std::launder(reinterpret_cast<vexa::VexaAPI40Imp*>(storage_));
    }
    // The order matters: the object ends while the library holding its code is still loaded, the
    // hook goes before the messages it writes to, and the folder is removed last.
    ~LoneBridge() {
        // The object lives in storage_, so it is destroyed in place and not deleted. For the whole
        // object to end here, the interface's destructor has to be virtual.
        if (bridge) static_cast<vexa::VexaInterface*>(bridge)->~VexaInterface();
        win::SetMessageBoxHook(nullptr);
        if (handle_) ::dlclose(handle_);
        fs::remove_all(dir_);
    }
    // A copy would close the handle and remove the folder a second time, and the hook would still
    // point at the first object.
    LoneBridge(const LoneBridge&) = delete;
    LoneBridge& operator=(const LoneBridge&) = delete;

    vexa::VexaInterface* bridge = nullptr;
    std::vector<std::string> messages;

private:
    fs::path dir_;
    void* handle_ = nullptr;
    alignas(vexa::VexaAPI40Imp) unsigned char storage_[sizeof(vexa::VexaAPI40Imp)];
};

// Without VexaAPI the three modules are missing: every call tells the user
// and answers 0, and the copy's holder (no records yet) answers accessors
// with 0.
TEST(VexaProductCalls, MissingProductFolder) {
    LoneBridge lone;
    ASSERT_NE(lone.bridge, nullptr);
    vexa::VexaInterface* v = lone.bridge;
    // These come from the constructor, in the order it tries the modules. The texts are compared
    // exactly, and they differ from those of later calls, down to the newline in the first.
    EXPECT_EQ(lone.messages, (std::vector<std::string>{"Load VexOperation.dll failed!\n", "Load VexaCommon.dll failed!",
                                                       "Load VexaIntParameter.dll failed!"}));
    lone.messages.clear();
    EXPECT_EQ(v->ZqVexaSettingPlan(), 0u);
    EXPECT_EQ(v->ZqGetVexaUnit(), 0);
    EXPECT_EQ(v->ZqVexaMacInfoDownward("M1", 0), 0);
    // One message for each of the three calls, in call order: the setting plan needs the operation
    // module, the unit the common one and the machine the parameter one.
    EXPECT_EQ(lone.messages, (std::vector<std::string>{"Load VexOperation.dll failed!", "VexaCommon.dll Load error!",
                                                       "Load VexaIntParameter.dll failed!"}));
    // This answer does not depend on a product module: it is 1 even with none loaded.
    EXPECT_EQ(v->ZqCheckVK220Type(), 1);

    EXPECT_EQ(v->GetMacType(), 0);
    // The buffer starts as "x", so an empty string afterwards proves that the accessor wrote a
    // terminator and did not just return.
    char name[8] = "x";
    v->GetToolInfo_ToolName(name);
    EXPECT_STREQ(name, "");
    // With no station to write to, the setter has to do nothing; reaching the next line is the
    // check.
    v->SetStation_StationOT(1, 2, 3, 4);
    EXPECT_FALSE(v->ResetZqToolItrator());
    EXPECT_FALSE(v->NextResStationInfo());
    EXPECT_FALSE(v->AttachToolInfoToZqInv());
    EXPECT_EQ(v->GetVexTurretName(), nullptr);
    v->ReleaseSheetInfoList();
    v->ReleaseTurret();
}

// A module that lacks the function asked for is never called into.
TEST(VexaProductCalls, ModuleWithoutTheFunction) {
    // The operation module is stored under the common module's name. Loading therefore succeeds,
    // and what fails is the lookup of getVexaUnit.
    const std::vector<std::pair<std::string, std::string>> swapped = {{"libVexOperation.so", "libVexaCommon.so"}};
    LoneBridge lone(swapped);
    ASSERT_NE(lone.bridge, nullptr);
    // Drops what the constructor said about the two modules that are still absent.
    lone.messages.clear();
    EXPECT_EQ(lone.bridge->ZqGetVexaUnit(), 0);
    EXPECT_EQ(lone.messages, std::vector<std::string>{"VexaCommon.dll has no function \"getVexaUnit\"."});
}

}  // namespace
