// The .trt file: the XML document byte for byte, the pack through private
// folders, and what the reader makes of other documents.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/win/Dialog.h"
#include "tooling/foldpack/FoldPack.h"
#include "tooling/foldpack/FoldPackClient.h"
#include "tooling/pickarm/tests/Sandbox.h"
#include "tooling/turretlayout/TurretLayout.h"
#include "tooling/turretlayout/detail/TrtFile.h"

namespace {
using namespace turret;
namespace fs = std::filesystem;

// Writes a sample turret as XML, compares it with a fixed text, sends it through a pack and back,
// and feeds the reader documents of other shapes. AddTo appends a new station to a static list,
// which holds the pointer from then on; Sample fills both lists and Golden is the text it must
// give. The fixture fixes the date, since it is part of the compared text, and works in a sandbox
// whose Drive folder stands behind paths such as D:\trt. Failure cases check that a refused call
// leaves the turret and the folders as they were.
CTurretLayout* AddTo(win::CObList& list, int id, float size) {
    auto* s = new CTurretLayout(0);
    s->m_ID = id;
    s->m_size = size;
    list.AddTail(s);
    return s;
}

class TrtFileTest : public sandbox::Sandbox {
protected:
    void SetUp() override {
        Sandbox::SetUp();
        CTurretLayout::ResetAll();
        detail::SetFileDate("12/15/26");
    }
    // The date, module name and modal hook outlive a test, so they are put back here even when a
    // test has changed just one of them. The sandbox goes last.
    void TearDown() override {
        CTurretLayout::ResetAll();
        detail::SetFileDate("");
        foldpack::SetModuleName("FoldPack.dll");
        win::SetModalHook(nullptr);
        Sandbox::TearDown();
    }
    // Holds one station of each sort the writer treats differently: plain with key angles,
    // deleted, multi-tool, and two sub-stations of which one is deleted.
    static void Sample() {
        CTurretLayout::trtType = kRound;
        CTurretLayout::stnNum = 0;
        CTurretLayout::SetWidth(40);
        CTurretLayout::SetLength(1.5f);
        CTurretLayout::actualKeyed = 1;
        CTurretLayout::IsviewStationNumbers = 1;
        CTurretLayout* a = AddTo(CTurretLayout::stnList, 1, 4);
        a->m_radius = 17.99f;
        a->m_angle = 0.25f;
        a->m_stnNumPosX = 37.5f;
        a->m_stnNumPosY = 21;
        a->m_keyAngleCount = 2;
        a->m_keyAngles[0] = 0.5f;
        a->m_keyAngles[1] = 1.5f;
        const float hv[4] = {1, 2, 3, 4};
        std::copy(hv, hv + 4, a->m_hvRect);
        a->m_clampPoint[2] = 7;
        AddTo(CTurretLayout::stnList, 2, 4)->m_deleted = 1;
        CTurretLayout* mt = AddTo(CTurretLayout::stnList, 3, 8);
        mt->m_flag = kMultiTool;
        mt->m_subTrtSize = 6;
        mt->m_type = 2;
        CTurretLayout* sub = AddTo(CTurretLayout::mainSubList, 4, 1.25f);
        sub->m_flag = kSubStation;
        sub->m_MTInfo = 3;
        AddTo(CTurretLayout::mainSubList, 5, 1)->m_deleted = 1;
        // The station just appended is the tail, and it needs the flag too, because the reader
        // sorts stations into the two lists by it.
        static_cast<CTurretLayout*>(CTurretLayout::mainSubList.GetTail())->m_flag = kSubStation;
    }
    // The arguments stand in the order in which the elements must appear in the document.
    static std::string Station(const char* id, const char* type, const char* size, const char* sub,
                               const char* radius, const char* angle, const char* numPos, const char* keys,
                               const char* hv, const char* clamp, const char* flag, const char* mt) {
        auto el = [](const char* name, const char* text) {
            // Empty text gives the short form, so no key angles become <AngleList /> and a flag of
            // 0 becomes <Flag />.
            return std::string("\t\t\t<") + name + (*text ? std::string(">") + text + "</" + name + ">\n" : " />\n");
        };
        return std::string("\t\t<Station ID=\"") + id + "\">\n" + el("Type", type) + el("Size", size) +
               el("SubTrtSize", sub) + el("Radius", radius) + el("Angle", angle) + el("StnNumPosition", numPos) +
               el("AngleList", keys) + el("HvRect", hv) + el("ClampPoint", clamp) + el("Flag", flag) +
               el("MTInfo", mt) + "\t\t</Station>\n";
    }
    static std::string Golden() {
        const char* zero4 = "0.000000,0.000000,0.000000,0.000000,";
        const char* zero3 = "0.000000,0.000000,0.000000,";
        // Numbers carry six decimals and each value in a list is followed by a comma. Stations 1
        // and 3 come from the main list, 4 and 5 from the sub-list. The multi-tool flag is written
        // as @ and the sub-station flag as one character of three UTF-8 bytes.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<?file version=\"Zentrova 10\" date=\"12/15/26\"?>\n"
               "<Turret>\n"
               "\t<TrtType>0</TrtType>\n"
               "\t<StnNum>0</StnNum>\n"
               "\t<TrtSize>40.000000,1.500000,0.000000,</TrtSize>\n"
               "\t<ActualKeyed>1</ActualKeyed>\n"
               "\t<ViewStationNumbers>1</ViewStationNumbers>\n"
               "\t<Stations>\n" +
               Station("1", "0", "4.000000", "0.000000", "17.990000", "0.250000", "37.500000,21.000000,",
                       "0.500000,1.500000,", "1.000000,2.000000,3.000000,4.000000,", "0.000000,0.000000,7.000000,",
                       "", "0") +
               Station("3", "2", "8.000000", "6.000000", "0.000000", "0.000000", "0.000000,0.000000,", "", zero4,
                       zero3, "@", "0") +
               Station("4", "0", "1.250000", "0.000000", "0.000000", "0.000000", "0.000000,0.000000,", "", zero4,
                       zero3, "\xE2\x82\xAC", "3") +
               Station("5", "0", "1.000000", "0.000000", "0.000000", "0.000000", "0.000000,0.000000,", "", zero4,
                       zero3, "\xE2\x82\xAC", "0") +
               "\t</Stations>\n"
               "</Turret>\n";
    }
};

TEST_F(TrtFileTest, DocumentBytesAndRoundTrip) {
    Sample();
    const fs::path xml = Scratch("t.xml");
    ASSERT_TRUE(detail::WriteTurretXml(xml.string()));
    EXPECT_EQ(ReadText(xml), Golden()) << "the deleted main station is left out, the deleted sub-station kept";

    // The pack's folder must exist beforehand; export does not create it.
    fs::create_directories(Drive("d/trt"));
    ASSERT_TRUE(detail::ExportTrt("D:\\trt\\mill.trt"));
    // The exact set shows that nothing but the pack is left on the drive, and the next line that
    // the work folder is gone.
    EXPECT_EQ(Files(Drive("")), (std::set<std::string>{"d", "d/trt", "d/trt/mill.trt"}));
    EXPECT_TRUE(Files(Tmp()).empty());
    // Unpacking separately checks the pack itself, so a fault that export and import share could
    // not hide. The inner name follows the pack's title, mill.
    ASSERT_EQ(Extract(Drive("d/trt/mill.trt").c_str(), Scratch("out").c_str()), 1);
    EXPECT_EQ(ReadText(Scratch("out") / "mill.xml"), Golden());

    // Emptied first, so that what is found afterwards can only come from the pack.
    CTurretLayout::ResetAll();
    ASSERT_TRUE(detail::ImportTrt("D:\\trt\\mill.trt"));
    EXPECT_TRUE(Files(Tmp()).empty());
    // Three main stations went in, but the marked one was never written. Both sub-stations return,
    // told apart by their flag.
    ASSERT_EQ(CTurretLayout::stnList.GetCount(), 2);
    ASSERT_EQ(CTurretLayout::mainSubList.GetCount(), 2);
    EXPECT_EQ(CTurretLayout::actualKeyed, 1);
    EXPECT_EQ(CTurretLayout::InqLength(), 1.5f);
    auto* a = static_cast<CTurretLayout*>(CTurretLayout::stnList.GetHead());
    EXPECT_EQ(a->m_keyAngleCount, 2);
    EXPECT_EQ(a->m_keyAngles[1], 1.5f);
    EXPECT_EQ(a->m_hvRect[3], 4);
    EXPECT_EQ(a->m_clampPoint[2], 7);
    EXPECT_EQ(a->m_stnNumPosX, 37.5f);
    auto* mt = static_cast<CTurretLayout*>(CTurretLayout::stnList.GetTail());
    EXPECT_EQ(mt->m_flag, kMultiTool);
    // The station before it has two key angles; none of them may carry over.
    EXPECT_EQ(mt->m_keyAngleCount, 0);
    auto* sub = static_cast<CTurretLayout*>(CTurretLayout::mainSubList.GetHead());
    EXPECT_EQ(sub->m_flag, kSubStation);
    EXPECT_EQ(sub->m_MTInfo, 3);
    EXPECT_EQ(sub->m_size, 1.25f);
}

TEST_F(TrtFileTest, ReaderStartsEachStationFreshAndSkipsTheUnknown) {
    AddTo(CTurretLayout::stnList, 99, 1);  // replaced (and deleted) by the import
    const fs::path xml = Scratch("in.xml");
    // Unknown elements and comments stand at turret level, between stations and inside one.
    // TrtSize has two values and no trailing comma, HvRect one value too many, StnNumPosition one
    // too few, and the second station has no ID.
    WriteText(xml,
              "<?xml version=\"1.0\"?>\n<Turret>\n  <!-- a note -->\n  <TrtType>2</TrtType>\n  <Other>5</Other>\n"
              "  <TrtSize>12,60</TrtSize>\n  <Stations>\n"
              "    <Station ID=\"7\"><Size>3</Size><AngleList>1.5</AngleList><Flag>@</Flag><Extra/>"
              "<HvRect>1,2,3,4,5,</HvRect><StnNumPosition>4</StnNumPosition></Station>\n"
              "    <!-- between stations -->\n"
              "    <Station><Size>2</Size></Station>\n"
              "    <Spare/>\n"
              "  </Stations>\n</Turret>\n");
    ASSERT_TRUE(detail::ReadTurretXml(xml.string()));
    // The kind is stored as a number, and 2 is the rack.
    EXPECT_EQ(CTurretLayout::trtType, kRack);
    EXPECT_EQ(CTurretLayout::InqWidth(), 12);
    EXPECT_EQ(CTurretLayout::InqLength(), 60);
    ASSERT_EQ(CTurretLayout::stnList.GetCount(), 2);
    auto* first = static_cast<CTurretLayout*>(CTurretLayout::stnList.GetHead());
    EXPECT_EQ(first->m_ID, 7);
    EXPECT_EQ(first->m_keyAngleCount, 1) << "a list without its trailing comma gives just its values";
    EXPECT_EQ(first->m_keyAngles[0], 1.5f);
    EXPECT_EQ(first->m_flag, kMultiTool);
    EXPECT_EQ(first->m_hvRect[3], 4) << "cut at the list's capacity";
    EXPECT_EQ(first->m_stnNumPosX, 4);
    EXPECT_EQ(first->m_stnNumPosY, 0) << "a missing coordinate reads as 0";
    auto* second = static_cast<CTurretLayout*>(CTurretLayout::stnList.GetTail());
    EXPECT_EQ(second->m_size, 2);
    EXPECT_EQ(second->m_ID, 0) << "nothing is inherited from the station before";
    EXPECT_EQ(second->m_keyAngleCount, 0);
    EXPECT_EQ(second->m_flag, 0);

    // Unreadable documents change nothing.
    for (const char* bad : {"<Turret><Stations>", "", "not xml"}) {
        // The good document read above is still loaded, so two stations and the rack kind show
        // that nothing was replaced.
        WriteText(xml, bad);
        EXPECT_FALSE(detail::ReadTurretXml(xml.string())) << bad;
        EXPECT_EQ(CTurretLayout::stnList.GetCount(), 2) << bad;
        EXPECT_EQ(CTurretLayout::trtType, kRack) << bad;
    }
    EXPECT_FALSE(detail::ReadTurretXml(Scratch("missing.xml").string()));
}

TEST_F(TrtFileTest, NumberPositionsAreSetWhenTheFirstTwoShareOne) {
    CTurretLayout::trtType = kRack;
    for (int i = 1; i <= 3; ++i) {
        CTurretLayout* s = AddTo(CTurretLayout::stnList, i, 4);
        // A rack keeps the position along its length in the radius, so the stations stand at 10,
        // 20 and 30.
        s->m_radius = 10.0f * i;
    }
    // No number position has been set, so the first two share (0, 0) and the third is placed too:
    // x = 30 and y = 0 - 4 / 2 = -2.
    detail::RenumberIfShared();
    auto* third = static_cast<CTurretLayout*>(CTurretLayout::stnList.GetTail());
    EXPECT_EQ(third->m_stnNumPosX, 30);
    EXPECT_EQ(third->m_stnNumPosY, -2);
    // A value that placing would never give shows whether the second call sets positions again.
    // The first two now have x = 10 and 20, so it does not.
    third->m_stnNumPosX = 99;
    detail::RenumberIfShared();
    EXPECT_EQ(third->m_stnNumPosX, 99) << "the first two differ now";
}

TEST_F(TrtFileTest, FailuresTellTheTruth) {
    Sample();
    EXPECT_FALSE(detail::ExportTrt("D:\\missing\\mill.trt")) << "no folder for the pack";
    fs::create_directories(Drive("d"));
    // Only the start of a pack, so the import has to fail before it touches the turret.
    WriteText(Drive("d/bad.trt"), "FOLDPACK\1");
    EXPECT_FALSE(detail::ImportTrt("D:\\bad.trt"));
    // Three, because the station marked as deleted stays in the list until a refresh or an import.
    EXPECT_EQ(CTurretLayout::stnList.GetCount(), 3) << "the turret is kept";
    // With no module to load the export fails, and it must leave neither a pack nor a work folder
    // behind.
    foldpack::SetModuleName("NoSuchPackModule.dll");
    EXPECT_FALSE(detail::ExportTrt("D:\\mill.trt"));
    EXPECT_FALSE(fs::exists(Drive("d/mill.trt")));
    EXPECT_TRUE(Files(Tmp()).empty());

    // A cancelled dialog: false, and the number positions step still runs.
    auto* head = static_cast<CTurretLayout*>(CTurretLayout::stnList.GetHead());
    // The second station's number was never set, so clearing the first one's makes the two share
    // (0, 0), the condition for numbering again.
    head->m_stnNumPosX = head->m_stnNumPosY = 0;
    // The cancel command is posted, not sent, so the dialog meets it in its own message loop.
    win::SetModalHook([](win::HWND dialog) { win::PostMessage(dialog, win::WM_COMMAND, win::IDCANCEL, 0); });
    EXPECT_FALSE(CTurretLayout::Export());
    char path[260] = "unchanged";
    EXPECT_FALSE(CTurretLayout::Import(path));
    // A cancelled import leaves the caller's buffer alone.
    EXPECT_STREQ(path, "unchanged");
    auto* third = static_cast<CTurretLayout*>(CTurretLayout::stnList.GetTail());
    // The station has radius 0 and sits at the centre (20, 20); with size 8 its number goes to 20
    // - 4 = 16.
    EXPECT_EQ(third->m_stnNumPosY, 16) << "the first two both sat at (0, 0)";
}

}  // namespace
