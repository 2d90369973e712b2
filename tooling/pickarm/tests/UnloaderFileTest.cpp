// The unloader file: the XML document inside a FoldPack pack, written and
// read through private work folders.
#include <gtest/gtest.h>

#include <memory>

#include "platform/win/Dialog.h"
#include "tooling/foldpack/FoldPack.h"
#include "tooling/foldpack/FoldPackClient.h"
#include "tooling/pickarm/TkManager.h"
#include "tooling/pickarm/TkSerializer.h"
#include "tooling/pickarm/TkUnloader.h"
#include "tooling/pickarm/tests/Sandbox.h"

namespace {
using namespace pickarm;

// Builds a new unloader with id 3, one arm and two cups. The values match kSampleXml line by line,
// and the settings mostly differ from each other so that two swapped fields show up in the text. A
// value changed here has to be changed there too.
std::unique_ptr<TkUnloader> Sample() {
    auto u = std::make_unique<TkUnloader>(3);
    u->SetTableLength(1200);
    u->SetTableHeight(600.5f);
    u->SetMaxStroageHeight(250);
    u->SetCutDiv(true);
    u->SetAutoDetect(false);
    // The stored speed 0 appears in kSampleXml as Speed 1, so this line exercises the writer's
    // replacement of 0.
    u->SetSpeed(0);
    u->SetMovedSpeed(4);
    u->SetDist(20);
    u->SetMinDist(15);
    u->SetMaxDist(40);
    u->SetXDirection(1);
    u->SetYDirectionOuter(2);
    u->SetYDirectionCenter(3);
    u->SetYDirectionInner(4);
    u->SetXDirectionM383(5);
    u->SetYDirectionM383(6);
    u->SetXDirectionM384(7);
    u->SetYDirectionM384(8.25f);
    auto* arm = new TkArm(1);
    arm->SetLength(500);
    arm->SetWidth(10);
    // The cups differ on purpose: cup 1 sits at x 40 with group 0, TkCupModel1 and PLC code 11,
    // cup 2 at x 80 with group 3, TkCupModel0 and PLC code 12.
    for (int i = 1; i <= 2; ++i) {
        auto* c = new TkCup(i);
        c->SetCenter(TkPoint(40.0f * i, 5));
        c->SetRadius(12.5f);
        c->SetGroupId(i == 2 ? 3 : 0);
        c->SetModelType(i == 2 ? TkCupModel0 : TkCupModel1);
        c->SetLinkId(1);
        c->SetPlcCode(10 + i);
        arm->AddAndAttachCup(c);
    }
    u->AddAndAttachArm(arm);
    return u;
}

// The exact text expected for Sample(), compared as a whole, so tabs, element order and line ends
// count. Floats carry six decimals, flags are 1 or 0, and CupsCount is written like a float. The
// unloader's id 3 appears nowhere in it.
const char* const kSampleXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Unloader>\n"
    "\t<TableLength>1200.000000</TableLength>\n"
    "\t<TableHeight>600.500000</TableHeight>\n"
    "\t<MaxStorageHeight>250.000000</MaxStorageHeight>\n"
    "\t<CuttingDivided>1</CuttingDivided>\n"
    "\t<AutoDetect>0</AutoDetect>\n"
    "\t<Speed>1</Speed>\n"
    "\t<MovedSpeed>4</MovedSpeed>\n"
    "\t<ArmDistance>20.000000</ArmDistance>\n"
    "\t<MinArmDistance>15.000000</MinArmDistance>\n"
    "\t<MaxArmDistance>40.000000</MaxArmDistance>\n"
    "\t<X-Direction>1.000000</X-Direction>\n"
    "\t<Y-DirectionOuterTrack>2.000000</Y-DirectionOuterTrack>\n"
    "\t<Y-DirectionCenterTrack>3.000000</Y-DirectionCenterTrack>\n"
    "\t<Y-DirectionInnerTrack>4.000000</Y-DirectionInnerTrack>\n"
    "\t<X-DirectionM383>5.000000</X-DirectionM383>\n"
    "\t<Y-DirectionM383>6.000000</Y-DirectionM383>\n"
    "\t<X-DirectionM384>7.000000</X-DirectionM384>\n"
    "\t<Y-DirectionM384>8.250000</Y-DirectionM384>\n"
    "\t<Arm ArmID=\"1\" ArmLength=\"500.000000\" ArmWidth=\"10.000000\" CupsCount=\"2.000000\">\n"
    "\t\t<Cup ArmID=\"1\" CupID=\"1\" LocationX=\"40.000000\" LocationY=\"5.000000\" Radius=\"12.500000\" Link=\"1\" "
    "PlcCode=\"11\" Model=\"1\" Group=\"0\" />\n"
    "\t\t<Cup ArmID=\"1\" CupID=\"2\" LocationX=\"80.000000\" LocationY=\"5.000000\" Radius=\"12.500000\" Link=\"1\" "
    "PlcCode=\"12\" Model=\"0\" Group=\"3\" />\n"
    "\t</Arm>\n"
    "</Unloader>\n";

// Collects the text of each message box in messages, so a test can check what the user would have
// been told and no box waits for an answer.
class UnloaderFileTest : public sandbox::Sandbox {
protected:
    void SetUp() override {
        Sandbox::SetUp();
        // The hook captures this, so it has to be removed before the fixture object goes; TearDown
        // does that first.
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, ::UINT) {
            messages.push_back(text);
            return win::IDOK;
        });
    }
    void TearDown() override {
        win::SetMessageBoxHook(nullptr);
        // One test points the module name at a missing DLL. Restoring it here rather than in that
        // test also covers an ASSERT that leaves the test early, since gtest still runs TearDown.
        foldpack::SetModuleName("FoldPack.dll");
        TkManager::Release();
        Sandbox::TearDown();
    }
    // The document inside a pack, unpacked with the module itself.
    std::string PackedXml(const std::string& pack, const std::string& member) {
        const auto out = Scratch("unpacked");
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_EQ(Extract(pack.c_str(), out.c_str()), 1);
        return ReadText(out / member);
    }
    // Passes text through a scratch file, as the serializer reads from a path. The result is a
    // bare pointer that the caller has to own; the tests wrap it in a unique_ptr.
    TkUnloader* ReadXml(const std::string& text) {
        const auto p = Scratch("in.xml");
        WriteText(p, text);
        TkSerializer s;
        return s.ReadXml(p.c_str());
    }
    std::vector<std::string> messages;
};

// Takes one unloader through export and import twice: first to check the files and values, then to
// check that a second export to the same path wins.
TEST_F(UnloaderFileTest, ExportWritesThePackOnlyAndImportReadsItBack) {
    TkManager* m = TkManager::GetSingleton();
    auto u = Sample();
    std::filesystem::create_directories(Drive("d/jobs"));
    ASSERT_TRUE(m->ExportDevice("D:\\jobs\\unl7.pck", *u));
    // The set lists folders as well as files, so anything extra left on the drive makes the
    // comparison fail.
    EXPECT_EQ(Files(Drive("")), (std::set<std::string>{"d", "d/jobs", "d/jobs/unl7.pck"}))
        << "no work file at the drive root or beside the pack";
    EXPECT_TRUE(Files(Tmp()).empty()) << "the private work folder is gone";
    // The document inside is named after the pack: unl7.pck holds unl7.xml.
    EXPECT_EQ(PackedXml(Drive("d/jobs/unl7.pck").string(), "unl7.xml"), kSampleXml);

    std::unique_ptr<TkUnloader> back(m->ImportDevice("D:\\jobs\\unl7.pck"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Files(Tmp()).empty());
    EXPECT_EQ(Files(Drive("d/jobs")), (std::set<std::string>{"unl7.pck"}));
    // The id is not part of the document, so the sample's 3 comes back as 0.
    EXPECT_EQ(back->GetId(), 0);
    // 600.5 and 8.25 are exact in binary and fit in six decimals, so plain equality holds after
    // the trip through text.
    EXPECT_EQ(back->GetTableHeight(), 600.5f);
    EXPECT_FALSE(back->IsAutoDetect());
    EXPECT_EQ(back->GetStoredSpeed(), 1) << "a stored 0 is written as 1";
    EXPECT_EQ(back->GetMovedSpeed(), 4);
    EXPECT_EQ(back->GetYDirectionM384(), 8.25f);
    ASSERT_EQ(back->GetNumberOfArms(), 1);
    const TkArm& arm = **back->GetArmsBegin();
    ASSERT_EQ(arm.GetNumberOfCups(), 2);
    // The second cup is the one checked, because its group, model and position differ from the
    // first, which shows that each Cup element is read on its own.
    const TkCup& c2 = **std::next(arm.GetCupsBegin());
    EXPECT_EQ(c2.GetId(), 2);
    EXPECT_EQ(c2.GetGroupId(), 3);
    EXPECT_EQ(c2.GetPlcCode(), 12);
    EXPECT_EQ(c2.GetModelType(), TkCupModel0);
    EXPECT_EQ(c2.GetShape().GetCenter().x, 80);
    // The link from cup to arm is not taken from the file as a pointer; the import has to set it
    // up again.
    EXPECT_EQ(c2.GetArm(), &arm);
    EXPECT_TRUE(messages.empty());

    // Exporting again replaces the document in the pack.
    u->SetTableLength(99);
    ASSERT_TRUE(m->ExportDevice("D:\\jobs\\unl7.pck", *u));
    std::unique_ptr<TkUnloader> again(m->ImportDevice("D:\\jobs\\unl7.pck"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTableLength(), 99);
}

// Covers the reader's leniency with unknown or absent settings and its strictness with arms and
// cups.
TEST_F(UnloaderFileTest, ReaderTakesWhatItKnowsAndRefusesIncompleteArmsAndCups) {
    const std::string arm = "<Arm ArmID=\"4\" ArmLength=\"300\" ArmWidth=\"8\">"
                            "<Cup CupID=\"9\" LocationX=\"1\" LocationY=\"2\" Radius=\"3\" Link=\"1\" PlcCode=\"1\" "
                            "Model=\"7\" Group=\"0\"/><Other/></Arm>";
    // With no known setting in the document, the table length reads as 0, the cut division as true
    // and the speed as 1. The Cup has no ArmID and the Arm no CupsCount, and both are still
    // accepted; the Other element is passed over.
    std::unique_ptr<TkUnloader> onlyArms(ReadXml("<Unloader>" + arm + "<tablelength>5</tablelength></Unloader>"));
    ASSERT_NE(onlyArms, nullptr);
    EXPECT_EQ(onlyArms->GetTableLength(), 0) << "names compare case-sensitively";
    EXPECT_TRUE(onlyArms->IsCutDiv());
    EXPECT_EQ(onlyArms->GetSpeed(), 1);
    ASSERT_EQ(onlyArms->GetNumberOfArms(), 1);
    const TkArm& a = **onlyArms->GetArmsBegin();
    EXPECT_EQ(a.GetId(), 4);
    ASSERT_EQ(a.GetNumberOfCups(), 1);
    EXPECT_EQ((*a.GetCupsBegin())->GetModelType(), TkCupModel1) << "Model 7 reads as 1";

    struct Case {
        const char* xml;
        bool cutDiv;
    };
    // Only 1 means true; 2 reads as false although it is not zero. When the element is repeated
    // the last one counts: 0 followed by 1 gives true. The root's name U is accepted as well as
    // Unloader.
    for (const Case& c : {Case{"<U><CuttingDivided>2</CuttingDivided></U>", false},
                          Case{"<U><CuttingDivided>1</CuttingDivided></U>", true},
                          Case{"<U><CuttingDivided>0</CuttingDivided><CuttingDivided>1</CuttingDivided></U>", true}}) {
        std::unique_ptr<TkUnloader> u(ReadXml(c.xml));
        ASSERT_NE(u, nullptr) << c.xml;
        EXPECT_EQ(u->IsCutDiv(), c.cutDiv) << c.xml;
    }

    // One missing attribute in an arm or cup makes the whole document fail, not just that element.
    for (const char* bad : {
             "<U><Arm ArmID=\"1\" ArmLength=\"1\" ArmWidth=\"1\"><Cup CupID=\"1\" LocationX=\"1\" LocationY=\"1\" "
             "Radius=\"1\" Link=\"1\" PlcCode=\"1\" Model=\"1\"/></Arm></U>",  // no Group
             "<U><Arm ArmID=\"1\" ArmLength=\"1\"/></U>",                      // no ArmWidth
             "<U><Arm>",                                                       // not well-formed
             "",
         })
        EXPECT_EQ(std::unique_ptr<TkUnloader>(ReadXml(bad)), nullptr) << bad;
    TkSerializer s;
    EXPECT_EQ(s.ReadXml(nullptr), nullptr);
    EXPECT_EQ(s.ReadXml(Scratch("missing.xml").c_str()), nullptr);
}

// Runs the failing paths one after another on one sample; the checks on messages depend on this
// order.
TEST_F(UnloaderFileTest, FailuresTellTheTruthAndLeaveNothingBehind) {
    TkManager* m = TkManager::GetSingleton();
    auto u = Sample();
    // A pack in a folder that does not exist cannot be written.
    EXPECT_FALSE(m->ExportDevice("D:\\nowhere\\unl.pck", *u));
    std::filesystem::create_directories(Drive("d"));
    EXPECT_FALSE(m->ExportDevice(nullptr, *u));
    EXPECT_EQ(m->ImportDevice(nullptr), nullptr);

    // A damaged pack: the message names it and the import gives null.
    WriteText(Drive("d/bad.pck"), "FOLDPACK garbage");
    EXPECT_EQ(m->ImportDevice("D:\\bad.pck"), nullptr);
    // Comparing the whole vector also proves that the three earlier failures, a missing folder and
    // two null paths, showed no box.
    EXPECT_EQ(messages, std::vector<std::string>{"Fail to load Unloader file: D:\\bad.pck."});

    // A pack without the document of its name.
    ASSERT_TRUE(m->ExportDevice("D:\\one.pck", *u));
    // After the rename, two.pck still holds one.xml, while the import looks for two.xml.
    std::filesystem::rename(Drive("d/one.pck"), Drive("d/two.pck"));
    EXPECT_EQ(m->ImportDevice("D:\\two.pck"), nullptr);

    // Without the pack module nothing is called and nothing is written.
    foldpack::SetModuleName("NoSuchPackModule.dll");
    EXPECT_FALSE(m->ExportDevice("D:\\three.pck", *u));
    EXPECT_FALSE(std::filesystem::exists(Drive("d/three.pck")));
    EXPECT_EQ(m->ImportDevice("D:\\two.pck"), nullptr);
    EXPECT_TRUE(Files(Tmp()).empty());
    // Still the one message from the damaged pack: neither the missing document nor the missing
    // module adds another.
    EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
