// The tool list, the inventory dialog, the die clearance dialog and the
// tool setup wizard, run headless with scripted input on a small catalogue.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/CFile.h"
#include "platform/core/Paths.h"
#include "platform/win/AfxModule.h"
#include "platform/win/Screenshot.h"
#include "platform/win/testing/DialogScript.h"
#include "tooling/toolroster/DieClearance.h"
#include "tooling/toolroster/ToolRoster.h"
#include "tooling/toolroster/ToolSetupDlg.h"
#include "tooling/toolroster/ToolSetupWizard.h"
#include "tooling/toolroster/ResourceIds.h"

namespace {
using namespace toolroster;
namespace fs = std::filesystem;
namespace ds = dialogscript;
namespace r = toolroster::res;

// Five makers; TRELSA and VORDA carry tools.
constexpr const char* kCatalog = R"(<ToolData>
  <M><Name>ALPHA</Name><Keywords><Keyword>AL</Keyword></Keywords>
     <ToolMfrs><T><Name>Amt</Name><Tools><Tool><Shape>Round</Shape><Size>0.5</Size><DimX>0.2</DimX></Tool></Tools></T></ToolMfrs></M>
  <M><Name>BETA</Name><Keywords><Keyword>BE</Keyword></Keywords></M>
  <M><Name>GAMMA</Name><Keywords><Keyword>GM</Keyword></Keywords></M>
  <M><Name>TRELSA</Name><Keywords><Keyword>TR</Keyword></Keywords>
     <DieClearances><Die>0.004</Die></DieClearances>
     <ToolMfrs>
       <T><Name>Toolco</Name><Tools><Tool><Shape>Round</Shape><Size>0.5</Size><DimX>0.25</DimX></Tool>
                                    <Tool><Shape>Round</Shape><Size>0.5</Size><DimX>0.125</DimX></Tool></Tools></T>
       <T><Name>Brix</Name><Tools><Tool><Shape>Square</Shape><Size>1.25</Size><DimX>0.5</DimX></Tool></Tools></T>
     </ToolMfrs></M>
  <M><Name>VORDA</Name><Keywords><Keyword>PX</Keyword></Keywords>
     <DieClearances><Die>0.004</Die><Die>0.006</Die><Die>0.008</Die></DieClearances>
     <StationSizes><S><Value>1.25</Value><Letter>B</Letter></S></StationSizes>
     <ToolMfrs><T><Name>Mate</Name><Tools>
       <Tool><Shape>Round</Shape><Size>0.5</Size><DimX>0.25</DimX><Angle>45</Angle></Tool>
       <Tool><Shape>Rectangle</Shape><Size>1.25</Size><DimX>1</DimX><DimY>0.5</DimY><Angle>90</Angle><Angle>0</Angle></Tool>
       <Tool><Shape>Square</Shape><Size>1.3</Size><DimX>0.75</DimX></Tool>
     </Tools></T></ToolMfrs></M>
</ToolData>)";

// Fixture giving a test its own folder tree, a freshly loaded copy of kCatalog and a recorder for
// message boxes. Drive paths handed to the dialogs end up under this tree: what is saved to
// "D:\inv" is looked for in root/d/inv. The catalogue is a process-wide singleton, so state put
// into it by one test has to be dropped again in TearDown.
class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("toolroster-dialogs-" + std::to_string(::getpid()));
        // The name holds only the process id, so a folder left by an earlier run that ended early
        // under the same id is cleared first.
        fs::remove_all(root);
        fs::create_directories(root / "d" / "inv");
        setenv("KORVEN_ROOT", root.c_str(), 1);
        catalogPath = (root / "ToolData.xml").string();
        // The stream is a temporary that closes at the end of this statement, so the text is
        // completely on disk before Load opens the file.
        std::ofstream(catalogPath) << kCatalog;
        ASSERT_TRUE(ToolCatalog::Instance().Load(catalogPath));
        // Answers IDOK at once, since nobody is there to press a button, and keeps the text so
        // that a test can check how many boxes came and what they said. The hook holds this
        // fixture's pointer, so TearDown must remove it before the object goes away.
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return win::IDOK;
        });
    }
    // Takes down in one place what the process would otherwise carry into the next test: the two
    // hooks, the singleton catalogue and the environment variable.
    void TearDown() override {
        win::SetModalHook(nullptr);
        win::SetMessageBoxHook(nullptr);
        ToolCatalog::Release();
        fs::remove_all(root);
        unsetenv("KORVEN_ROOT");
    }
    // The result refers into the singleton's own data, so edits through it are seen by the dialogs
    // and it must not be used after Release. A name that a filter has removed or that never
    // existed makes at() throw, which fails the test.
    MacMfrData& Maker(const char* name) { return ToolCatalog::Instance().GetMakers().at(name); }
    // Images go to the working directory rather than root, so they are still there after TearDown
    // has deleted the tree.
    std::string Shot(const char* name) { return (fs::current_path() / name).string(); }

    fs::path root;
    std::string catalogPath;
    std::vector<std::string> boxes;
};

// The point is in client coordinates of w. The release carries no MK_LBUTTON because the button is
// up by then, and pumping afterwards lets the reactions to the click finish before the caller
// checks anything.
void ClickAt(win::HWND w, win::POINT p) {
    win::SimulateMouse(w, win::WM_LBUTTONDOWN, p.x, p.y, win::MK_LBUTTON);
    win::SimulateMouse(w, win::WM_LBUTTONUP, p.x, p.y, 0);
    ds::Pump();
}

// A failed assertion here leaves only this helper: the caller runs on, with the failure recorded
// and no click sent.
void ClickCell(win::CListCtrl& list, int row, int column) {
    win::CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(row, column, win::LVIR_LABEL, cell)) << row << "," << column;
    ClickAt(list.m_hWnd, cell.CenterPoint());
}

// The item rectangle is relative to the header control, so the click has to go to the header's
// window and not to the list that contains it.
void ClickHeader(win::CListCtrl& list, int column) {
    win::CRect r;
    list.GetHeaderCtrl()->GetItemRect(column, &r);
    ClickAt(list.GetHeaderCtrl()->m_hWnd, r.CenterPoint());
}

// Picks a combo item as a user would. CB_SETCURSEL changes the selection without notifying the
// parent, so the CBN_SELCHANGE command is sent by hand, with the control id in the low word, the
// notification in the high word and the combo's handle as the last parameter.
void Choose(win::HWND dialog, int id, int item) {
    win::SendDlgItemMessage(dialog, id, win::CB_SETCURSEL, static_cast<win::WPARAM>(item), 0);
    win::SendMessage(dialog, win::WM_COMMAND, win::MAKEWPARAM(static_cast<WORD>(id), win::CBN_SELCHANGE),
                     reinterpret_cast<win::LPARAM>(win::GetDlgItem(dialog, id)));
    ds::Pump();
}

// Reads the cells from the top row down, so the result also shows the current sort order.
std::vector<std::string> Column(win::CListCtrl& list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.emplace_back(list.GetItemText(i, column).GetString());
    return out;
}

std::vector<std::string> ComboItems(win::HWND dialog, int id) {
    std::vector<std::string> out;
    const int n = static_cast<int>(win::SendDlgItemMessage(dialog, id, win::CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT takes no buffer length, so an item must fit in 128 bytes with its ending
        // zero. The names in kCatalog are a few letters long.
        char text[128] = {};
        win::SendDlgItemMessage(dialog, id, win::CB_GETLBTEXT, static_cast<win::WPARAM>(i),
                                reinterpret_cast<win::LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

bool Enabled(win::HWND dialog, int id) { return win::IsWindowEnabled(win::GetDlgItem(dialog, id)) != FALSE; }

// Checks the text functions on a list that has no window. The settings add up along the test: the
// letter mode stays on when millimetres are switched on, and millimetres still apply to the die
// clearances further down.
TEST_F(Windows, ListCellTexts) {
    CToolSetupListCtrl list;
    list.SetMakerData(&Maker("VORDA"));
    CatalogTool t;
    t.size = 1.25f;
    EXPECT_EQ(list.StationSizeText(t), "1.250") << "by number until byLetter is set";
    list.SetByLetter(1);
    // VORDA's StationSizes pair 1.25 with the letter B, so the letter replaces the number.
    EXPECT_EQ(list.StationSizeText(t), "B");
    t.size = 1.3f;
    EXPECT_EQ(list.StationSizeText(t), "1.300") << "no letter stored for 1.3";
    list.SetMillimetres(1);
    // Letter mode is still on, but 1.3 has no letter and falls back to the number, now 1.3 * 25.4
    // = 33.020.
    EXPECT_EQ(list.StationSizeText(t), "33.020");

    // Angle texts by shape. Round gives an empty text in either case even when angles are stored.
    // The Triangle's angles go in unsorted and come out ascending, with 30.7 shown as 30; six of
    // the seven values appear and the largest, 180, does not.
    struct Case {
        const char* shape;
        std::vector<float> angles;
        const char* text;
    } cases[] = {
        {"Round", {45, 90}, ""},
        {"ROUND", {45}, ""},
        {"Triangle", {150, 0, 30.7f, 60, 90, 120, 180}, "0 30 60 90 120 150"},
        {"Obround", {}, ""},
    };
    for (const Case& c : cases) {
        CatalogTool a;
        a.shape = c.shape;
        a.angles.insert(c.angles.begin(), c.angles.end());
        EXPECT_EQ(CToolSetupListCtrl::AngleText(a), c.text) << c.shape;
    }
    CatalogTool d;
    // Entered in descending order and shown ascending in millimetres: 0.004 * 25.4 = 0.1016,
    // rounded to 0.102, then 2.540. A blank follows each value, the last one included.
    d.dieClearances = {0.1f, 0.004f};
    EXPECT_EQ(list.DieClearanceText(d), "0.102 2.540 ");
    // NumberText is static, so the list's millimetre setting has no effect here; the 0 passed in
    // leaves the value in inches.
    EXPECT_EQ(CToolSetupListCtrl::NumberText(0.1f, 0), "0.100");
    // Maker names are matched without regard to case, and a maker with no picture of its own gets
    // the general product image.
    EXPECT_EQ(CMnfctSelectPage::PictureFor("TrElSa"), r::kTrelsaImage);
    EXPECT_EQ(CMnfctSelectPage::PictureFor("vorda"), r::kVordaImage);
    EXPECT_EQ(CMnfctSelectPage::PictureFor("ALPHA"), r::kProductImage);
}

TEST_F(Windows, InventoryDialogPagesTheSelectedMakersAndWritesTheirFiles) {
    // VORDA is named first on purpose: the dialog is expected to page in name order and so to open
    // on TRELSA.
    ASSERT_TRUE(ToolCatalog::Instance().FilterMacMfrs({"VORDA", "TRELSA"}));
    CToolSetupDlg dlg;
    dlg.SetCatalog(&ToolCatalog::Instance());
    // The folder ends in two backslashes, while the paths checked below have a single one before
    // the file name.
    dlg.SetFolder("D:\\inv\\\\");
    dlg.SetFocusCode(1);
    const std::string shot = Shot("tool-setup.png");
    // The script has to be handed over before DoModal, which does not return until the dialog
    // closes. Capturing locals by reference works because the script runs inside that call.
    ds::WhenRunning([&](win::HWND h) {
        ds::Pump();
        EXPECT_EQ(win::GetFocus(), win::GetDlgItem(h, r::kBack)) << "focus code 1";
        EXPECT_EQ(ds::FieldText(h, r::kMakerName), "TRELSA");
        EXPECT_EQ(ds::FieldText(h, r::kPath), "D:\\inv\\TRELSA.inv");
        EXPECT_FALSE(Enabled(h, r::kPrevMaker));
        EXPECT_TRUE(Enabled(h, r::kNextMaker));
        // The catalogue lists Toolco before Brix; the combo sorts them, so Brix with its single
        // tool is the one on show.
        EXPECT_EQ(ComboItems(h, r::kToolMaker), (std::vector<std::string>{"Brix", "Toolco"}));
        EXPECT_GT(win::SendDlgItemMessage(h, r::kToolMaker, win::CB_GETDROPPEDWIDTH, 0, 0), 0);
        CToolSetupListCtrl& list = dlg.Panel().List();
        EXPECT_EQ(list.GetItemCount(), 1) << "the first tool maker in name order";

        ds::Click(h, r::kNextMaker);
        EXPECT_EQ(ds::FieldText(h, r::kMakerName), "VORDA");
        EXPECT_EQ(ds::FieldText(h, r::kPath), "D:\\inv\\VORDA.inv");
        EXPECT_FALSE(Enabled(h, r::kNextMaker));
        EXPECT_EQ(ComboItems(h, r::kToolMaker), std::vector<std::string>{"Mate"});
        EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Round", "Rectangle", "Square"}));
        EXPECT_EQ(Column(list, 7), (std::vector<std::string>{"", "0 90", ""})) << "no angles shown for Round";
        // Only the Rectangle has a DimY in the catalogue. A dimension of zero leaves the cell
        // blank instead of showing 0.000.
        EXPECT_EQ(Column(list, 5), (std::vector<std::string>{"", "0.500", ""}));
        // No tool is checked yet, so there is nothing the die clearances could be applied to. The
        // button comes on once the tools are checked.
        EXPECT_FALSE(Enabled(h, r::kDieButton));

        ds::Click(h, r::kCheckAll);
        EXPECT_EQ(win::IsDlgButtonChecked(h, r::kCheckAll), win::BST_CHECKED);
        EXPECT_TRUE(list.GetCheck(0) && list.GetCheck(1) && list.GetCheck(2));
        EXPECT_TRUE(Enabled(h, r::kDieButton));
        // Item 1 of the unit combo is millimetres. The widths 0.25, 1 and 0.75 inch become 6.350,
        // 25.400 and 19.050.
        Choose(h, r::kUnit, 1);
        EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"6.350", "25.400", "19.050"}));
        // CheckDlgButton sets the mark without telling the dialog, so the command a real click
        // would cause is sent separately.
        win::CheckDlgButton(h, r::kByLetter, win::BST_CHECKED);
        win::SendMessage(h, win::WM_COMMAND, r::kByLetter, 0);
        // Both settings act together: 1.25 has a letter and shows B, while 0.5 and 1.3 have none
        // and appear in millimetres as 12.700 and 33.020.
        EXPECT_EQ(Column(list, 3), (std::vector<std::string>{"12.700", "B", "33.020"}));
        EXPECT_TRUE(win::SaveWindowImage(h, shot));

        // Leaves from TRELSA's page, so the VORDA file checked below has to come from choices kept
        // for a maker that is no longer on display.
        ds::Click(h, r::kPrevMaker);
        EXPECT_EQ(ds::FieldText(h, r::kMakerName), "TRELSA");
        ds::Click(h, r::kNext);
    });
    // Closing with Next returns 2; Cancel returns 0 in the test after this one.
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ToolCatalog::Instance().GetMakers().size(), 2u) << "the selection was applied";
    // A maker with nothing checked still gets a file. It holds the fixed parts alone: a 166-byte
    // head and two 4-byte counts for the info and name lists, 174 in all.
    EXPECT_EQ(fs::file_size(root / "d" / "inv" / "TRELSA.inv"), 174u) << "nothing checked there";
    // Each ordinary tool adds one 380-byte record, so three tools make 174 + 1140 = 1314 bytes.
    EXPECT_EQ(fs::file_size(root / "d" / "inv" / "VORDA.inv"), 174u + 3 * 380u) << "three tools";
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(Windows, QuantityEditingCheckingAndSorting) {
    ToolCatalog::Instance().FilterMacMfrs({"VORDA"});
    CToolSetupDlg dlg;
    dlg.SetCatalog(&ToolCatalog::Instance());
    dlg.SetFolder("D:\\inv");
    // Refers to the very tools the dialog edits, so the script can check a quantity or a check
    // mark without closing the dialog. It is taken after the filter has been set.
    std::vector<CatalogTool>& tools = Maker("VORDA").toolMfrs.at("Mate");
    ds::WhenRunning([&](win::HWND h) {
        ds::Pump();
        EXPECT_EQ(win::GetFocus(), win::GetDlgItem(h, r::kNext)) << "focus code 2 after construction";
        CToolSetupListCtrl& list = dlg.Panel().List();
        detail::InPlaceEdit& edit = list.QuantityEdit();
        // Column 1 is the quantity. Row 1 is the Rectangle, which is tools[1] as long as the list
        // has not been sorted.
        ClickCell(list, 1, 1);
        ASSERT_TRUE(edit.Visible());
        EXPECT_EQ(edit.Text(), "1");
        // The two values lie just outside the accepted range of 1 to 32000.
        for (const char* bad : {"0", "32001"}) {
            win::SimulateText(bad);
            ds::Pump();
            // Moving the focus away is what commits the edit. A refused value brings up the
            // message, then the edit again with the focus in it, so the loop can type the next
            // value straight away.
            win::SetFocus(win::GetDlgItem(h, r::kNext));
            ds::Pump();
            EXPECT_TRUE(edit.Visible()) << bad << " is refused and the edit opened again";
            EXPECT_EQ(win::GetFocus(), edit.m_hWnd);
        }
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "Please input an integer between 1 and 32000.");
        // Typing replaces the earlier content: with the x filtered out the quantity becomes 12,
        // not digits added to what stood there.
        win::SimulateText("1x2");  // the letter never reaches the field
        ds::Pump();
        win::SetFocus(win::GetDlgItem(h, r::kNext));
        ds::Pump();
        EXPECT_FALSE(edit.Visible());
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_EQ(tools[1].quantity, 12);
        EXPECT_EQ(list.GetItemText(1, 1), CString("12"));

        // The first click on a header sorts ascending, a second click on the same one turns the
        // order round.
        ClickHeader(list, 1);
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"1", "1", "12"}));
        ClickHeader(list, 1);
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"12", "1", "1"}));
        EXPECT_EQ(list.Header().GetSortColumn(), 1);
        EXPECT_FALSE(list.Header().IsAscending());
        win::HDITEM item;
        // GetItem fills only the fields named in the mask, so the format has to be asked for
        // before fmt is read.
        item.mask = win::HDI_FORMAT;
        list.Header().GetItem(1, &item);
        EXPECT_TRUE(item.fmt & win::HDF_OWNERDRAW) << "the arrow is drawn by the header";
        ClickHeader(list, 4);  // Dim X, ascending; refreshing keeps the sort
        EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"0.250", "0.750", "1.000"}));
        list.Refresh();
        EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"0.250", "0.750", "1.000"}));

        // Checking row by row: indeterminate, then checked with the die button on.
        list.SetCheck(0, TRUE);
        list.SetCheck(1, TRUE);
        ds::Pump();
        // Two of three rows are checked, which the check-all button shows as its third state.
        EXPECT_EQ(win::IsDlgButtonChecked(h, r::kCheckAll), win::BST_INDETERMINATE);
        list.SetCheck(2, TRUE);
        ds::Pump();
        EXPECT_EQ(win::IsDlgButtonChecked(h, r::kCheckAll), win::BST_CHECKED);
        EXPECT_TRUE(Enabled(h, r::kDieButton));
        EXPECT_TRUE(tools[0].checked && tools[1].checked && tools[2].checked);
        // "Die Clrs." on the checked tools; after Apply the list shows them.
        ds::WhenRunning([](win::HWND die) {
            // In this dialog the id kDieButton belongs to the list control, whereas in the
            // inventory dialog it is the button that opens it.
            auto* dies = static_cast<win::CListCtrl*>(win::CWnd::FromHandle(win::GetDlgItem(die, r::kDieButton)));
            ASSERT_EQ(dies->GetItemCount(), 3);
            // Row 2 is the last of VORDA's standard values 0.004, 0.006 and 0.008, hence the 0.008
            // expected for the three tools.
            dies->SetCheck(2, TRUE);
            win::SendMessage(die, win::WM_COMMAND, win::IDOK, 0);
        });
        // The click opens a second modal dialog and comes back only when that one has closed, so
        // its script had to be registered beforehand.
        ds::Click(h, r::kDieButton);
        EXPECT_EQ(Column(list, 8), (std::vector<std::string>(3, "0.008 ")));
        // The header keeps its column widths in an archive.
        const std::string widths = (root / "widths.bin").string();
        {
            CFile f(widths.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&f, CArchive::store);
            list.Header().Serialize(ar);
            // The archive buffers its data, so it is closed before the file below it; only then is
            // the content complete for reading back.
            ar.Close();
            f.Close();
        }
        // Changes the width between storing and loading. Without this the 60 checked below could
        // simply be the width the column had all along.
        list.SetColumnWidth(2, 140);
        {
            CFile f(widths.c_str(), CFile::modeRead);
            CArchive ar(&f, CArchive::load);
            list.Header().Serialize(ar);
        }
        EXPECT_EQ(list.GetColumnWidth(2), 60);
        EXPECT_EQ(fs::file_size(widths), 4u * 10);

        // This click clears the three check marks, and the button ends unchecked although its own
        // cycle would have put it in the third state.
        ds::Click(h, r::kCheckAll);  // checked -> indeterminate, taken as unchecked
        EXPECT_EQ(win::IsDlgButtonChecked(h, r::kCheckAll), win::BST_UNCHECKED);
        EXPECT_FALSE(tools[0].checked || tools[1].checked || tools[2].checked);
        ds::Click(h, win::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_FALSE(fs::exists(root / "d" / "inv" / "VORDA.inv")) << "Cancel writes nothing";
}

TEST_F(Windows, SaveAsWritesAtOnceAndTheChosenPathStays) {
    ToolCatalog::Instance().FilterMacMfrs({"VORDA", "TRELSA"});
    // Set in the catalogue before the dialog exists, so the saved file has content without the
    // script having to check a row.
    for (CatalogTool& t : Maker("VORDA").toolMfrs.at("Mate")) t.checked = true;
    CToolSetupDlg dlg;
    dlg.SetCatalog(&ToolCatalog::Instance());
    dlg.SetFolder("D:\\inv");
    // The folder behind "D:\inv" plus the name typed below. Only "mine" is typed; the .inv ending
    // is added for it.
    const fs::path chosen = root / "d" / "inv" / "mine.inv";
    ds::WhenRunning([&](win::HWND h) {
        ds::Click(h, r::kNextMaker);
        // Runs in the file dialog that Save As opens, where edt1 is the file name field. It is
        // offered the name the maker's file would have had.
        ds::WhenRunning([](win::HWND frame) {
            EXPECT_EQ(ds::FieldText(frame, win::edt1), "VORDA.inv");
            win::SetDlgItemText(frame, win::edt1, "mine");
            win::SendMessage(frame, win::WM_COMMAND, win::IDOK, 0);
        });
        ds::Click(h, r::kSaveAs);
        EXPECT_EQ(ds::FieldText(h, r::kPath), chosen.string());
        // The file is there while the dialog is still open, so Save As does not wait for Next.
        EXPECT_TRUE(fs::exists(chosen));
        // Paging to another maker and back fills the path field anew; the chosen path has to be
        // remembered with the maker to appear again.
        ds::Click(h, r::kPrevMaker);
        ds::Click(h, r::kNextMaker);
        EXPECT_EQ(ds::FieldText(h, r::kPath), chosen.string());
        ds::Click(h, r::kNext);
    });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(Maker("VORDA").invFileName, "mine.inv");
    // Next writes VORDA.inv in the folder as well, under the maker's usual name. Both files carry
    // the same three tools and so have the same size. file_size throws if either is missing.
    EXPECT_EQ(fs::file_size(chosen), fs::file_size(root / "d" / "inv" / "VORDA.inv"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Windows, AFileThatCannotBeWrittenIsReported) {
    ToolCatalog::Instance().FilterMacMfrs({"VORDA"});
    const fs::path blocked = root / "d" / "inv" / "VORDA.inv";
    std::ofstream(blocked) << "kept";
    // Takes away write permission so that saving must fail. TearDown can still delete the file,
    // because that depends on the folder's permissions.
    fs::permissions(blocked, fs::perms::owner_read | fs::perms::group_read);
    CToolSetupDlg dlg;
    dlg.SetCatalog(&ToolCatalog::Instance());
    dlg.SetFolder("D:\\inv");
    ds::WhenRunning([](win::HWND h) { ds::Click(h, r::kNext); });
    // The failure does not change the result: Next returns 2 as after a successful save, and the
    // message box is the only sign of it.
    EXPECT_EQ(dlg.DoModal(), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("VORDA.inv could not be written (764)"), std::string::npos) << boxes[0];
    // Still the four bytes of "kept", so the attempt did not empty the file first.
    EXPECT_EQ(fs::file_size(blocked), 4u);
}

// Follows clearances through typing, duplicates, deletion, Apply and Cancel. Two stores are
// involved: the maker's standard list, which changes as soon as a value is edited, and the sets of
// the individual tools, which change only on Apply and only for checked tools.
TEST_F(Windows, DieClearancesTypedInMillimetresDeletedAndApplied) {
    MacMfrData& vorda = Maker("VORDA");
    std::vector<CatalogTool>& tools = vorda.toolMfrs.at("Mate");
    tools[0].checked = true;
    tools[1].dieClearances = {0.5f};  // unchecked: left alone
    CDieClearance dlg(nullptr, 0);
    // The last argument 1 selects millimetres for display and typing; the stored values stay in
    // inches, so 0.004 shows as 0.102. The later dialogs pass 0 and work in inches.
    ASSERT_TRUE(dlg.Init(&vorda, &tools, 1));
    const std::string shot = Shot("die-clearances.png");
    ds::WhenRunning([&](win::HWND h) {
        CDiesListCtrl& list = dlg.List();
        detail::InPlaceEdit& edit = list.ValueEdit();
        char caption[64] = {};
        win::GetWindowText(h, caption, sizeof caption);
        EXPECT_STREQ(caption, "Die Clearances");
        EXPECT_EQ(ds::FieldText(h, win::IDOK), "Apply");
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"0.102", "0.152", "0.203"}));
        win::CRect last;
        list.GetSubItemRect(2, 1, win::LVIR_LABEL, last);
        // One row height under the bottom of the last row, which is empty list area. A click there
        // starts a new value at 0.000 instead of editing an existing one.
        const win::POINT below{last.CenterPoint().x, last.bottom + last.Height()};
        ClickAt(list.m_hWnd, below);
        ASSERT_TRUE(edit.Visible());
        EXPECT_EQ(edit.Text(), "0.000");
        // 2.54 mm is 0.1 inch, the value expected at the end of the maker's list below.
        win::SimulateText("2.54");
        win::SimulateKeyPress(win::VK_RETURN);
        ds::Pump();
        EXPECT_TRUE(win::IsWindow(h)) << "Enter in the edit does not apply the dialog";
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"0.102", "0.152", "0.203", "2.540"}));
        EXPECT_FLOAT_EQ(vorda.dieClearances.back(), 0.1f);
        // 0.1524 mm is 0.006 inch, already in the list.
        ClickAt(list.m_hWnd, win::POINT{below.x, below.y + last.Height()});
        // The click before this was moved down by one more row height because the list has grown
        // by a row. The value is typed but not added, so the count stays at four.
        win::SimulateText("0.1524");
        win::SimulateKeyPress(win::VK_RETURN);
        ds::Pump();
        EXPECT_EQ(list.GetItemCount(), 4);
        // Emptying the first value deletes it; the later rows are renumbered.
        ClickCell(list, 0, 1);
        ASSERT_TRUE(edit.Visible());
        // Selects the whole text, so that a single Delete empties the field.
        win::SendMessage(edit.m_hWnd, win::EM_SETSEL, 0, -1);
        win::SimulateKeyPress(win::VK_DELETE);
        win::SimulateKeyPress(win::VK_RETURN);
        ds::Pump();
        ASSERT_EQ(list.GetItemCount(), 3);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(list.GetItemData(row), static_cast<win::DWORD_PTR>(row));
        // After the deletion rows 1 and 2 are 0.203 and 2.540 mm, which is 0.008 and 0.1 inch in
        // the tools.
        list.SetCheck(1, TRUE);
        list.SetCheck(2, TRUE);
        ds::Pump();
        EXPECT_TRUE(win::SaveWindowImage(h, shot));
        ds::Click(h, win::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), win::IDOK);
    // Compared exactly: 2.54 mm must have become the very same float as 0.1f, where the check in
    // the script allowed a few units of rounding. The deleted 0.004 is gone from the maker's list.
    EXPECT_EQ(vorda.dieClearances, (std::vector<float>{0.006f, 0.008f, 0.1f}));
    // Only the checked tool receives the checked values. The two unchecked tools keep what they
    // had, 0.5 and nothing.
    EXPECT_EQ(tools[0].dieClearances, (std::set<float>{0.008f, 0.1f}));
    EXPECT_EQ(tools[1].dieClearances, std::set<float>{0.5f});
    EXPECT_TRUE(tools[2].dieClearances.empty());

    // Cancel applies nothing to the tools, and the edits of the
    // maker's standard list stay for the next opening.
    CDieClearance again(nullptr, 0);
    again.Init(&vorda, &tools, 0);
    ds::WhenRunning([&](win::HWND h) {
        CDiesListCtrl& list = again.List();
        ClickCell(list, 0, 1);
        // This dialog was opened in inches, so 5 is stored as typed and shown as 5.000.
        win::SimulateText("5");
        win::SimulateKeyPress(win::VK_RETURN);
        ds::Pump();
        EXPECT_EQ(list.GetItemText(0, 1), CString("5.000"));
        ds::Click(h, win::IDCANCEL);
    });
    EXPECT_EQ(again.DoModal(), win::IDCANCEL);
    ASSERT_EQ(vorda.dieClearances.size(), 3u);
    // Counting the values leaves open where the edited one stands in the list: the old 0.006 must
    // be gone and the other two still present once.
    EXPECT_EQ(std::count(vorda.dieClearances.begin(), vorda.dieClearances.end(), 0.006f), 0) << "the edited value";
    EXPECT_EQ(std::count(vorda.dieClearances.begin(), vorda.dieClearances.end(), 0.008f), 1);
    EXPECT_EQ(std::count(vorda.dieClearances.begin(), vorda.dieClearances.end(), 0.1f), 1);
    EXPECT_EQ(tools[0].dieClearances, (std::set<float>{0.008f, 0.1f})) << "no tool changed";
    CDieClearance third(nullptr, 0);
    third.Init(&vorda, &tools, 0);
    // Filled while the dialog is open, because the list's rows cannot be read after it has closed.
    std::vector<CString> shown;
    ds::WhenRunning([&](win::HWND h) {
        CDiesListCtrl& list = third.List();
        for (int row = 0; row < list.GetItemCount(); ++row) shown.push_back(list.GetItemText(row, 1));
        ds::Click(h, win::IDCANCEL);
    });
    third.DoModal();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), CString("5.000")), 1) << "shown again at the next opening";
}

TEST_F(Windows, AddDieClearancesKeepsSixValuesOnTheHostsTool) {
    Tool tool;
    const float six[6] = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f};
    tool.SetDieClearances(six);
    // The test sets the count itself to match the six values it has just stored.
    tool.dieCount = 6;
    ds::WhenRunning([](win::HWND h) {
        win::CListCtrl* list = static_cast<win::CListCtrl*>(win::CWnd::FromHandle(win::GetDlgItem(h, r::kDieButton)));
        ASSERT_EQ(list->GetItemCount(), 6) << "six tool values, then ALPHA's empty standard list";
        // OK without touching a row keeps the six values, so the tool's own values start out
        // checked.
        ds::Click(h, win::IDOK);
    });
    // The host's resource module is back after the dialog.
    const win::HINSTANCE hosts = win::GetModuleHandle(nullptr);
    // Sets a known handle first, so that the comparison after the call shows whether
    // AddDieClearances put the caller's module back.
    win::AfxSetResourceHandle(hosts);
    EXPECT_EQ(AddDieClearances(&tool, 0), 1);
    EXPECT_EQ(tool.dieCount, 6);
    EXPECT_EQ(win::AfxGetResourceHandle(), hosts);
    // The handle is process-wide and would otherwise stay set for the tests that follow.
    win::AfxSetResourceHandle(nullptr);

    // With the first maker given a standard value, checking it adds a
    // seventh value, which is dropped.
    Maker("ALPHA").dieClearances = {0.07f};
    ds::WhenRunning([](win::HWND h) {
        win::CListCtrl* list = static_cast<win::CListCtrl*>(win::CWnd::FromHandle(win::GetDlgItem(h, r::kDieButton)));
        ASSERT_EQ(list->GetItemCount(), 7);
        list->SetCheck(6, TRUE);
        // Row 0 is the tool's 0.01. Without it five of the old values remain, and 0.07 from row 6
        // brings the number back to six.
        list->SetCheck(0, FALSE);
        ds::Click(h, win::IDOK);
    });
    EXPECT_EQ(AddDieClearances(&tool, 1), 1);
    float got[6];
    tool.GetDieClearances(got);
    EXPECT_EQ(tool.dieCount, 6);
    EXPECT_EQ(std::vector<float>(got, got + 6), (std::vector<float>{0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f}));
    ds::WhenRunning([](win::HWND h) { ds::Click(h, win::IDCANCEL); });
    // Cancel and a null tool both give 0, so the result alone does not tell a host which of them
    // happened.
    EXPECT_EQ(AddDieClearances(&tool, 0), 0);
    EXPECT_EQ(AddDieClearances(nullptr, 0), 0);
}

// Fixture for the wizard, which loads the catalogue by itself from the folder named in WIN.INI.
// The copy loaded by the base class is therefore released again after its SetUp. WIN.INI lies
// directly in root and points to c:\Zentrova, which is root/c/Zentrova on disk.
class Wizard : public Windows {
protected:
    void SetUp() override {
        Windows::SetUp();
        std::ofstream(root / "win.ini") << "[Morvalen]\nQXZ_DEFAULT_APP_PATH=c:\\Zentrova\\\n";
        ToolCatalog::Release();
    }
    // Kept apart from SetUp so that a test can first try the wizard with no catalogue in place.
    // Call it once per test: copy_file throws if the target already exists.
    void InstallCatalogue() {
        fs::create_directories(root / "c" / "Zentrova");
        fs::copy_file(catalogPath, root / "c" / "Zentrova" / "ToolData.xml");
    }
};

TEST_F(Wizard, AMachineNameWithAKeywordOpensTheToolPage) {
    ToolInventory inventory;
    EXPECT_EQ(MergeToolInv("Trelsa tr-2000", &inventory), 0) << "no catalogue at the default place";
    InstallCatalogue();
    const std::string shot = Shot("tool-wizard.png");
    ds::WhenRunning([&](win::HWND h) {
        // FromHandlePermanent finds only a window object that already exists and does not create a
        // temporary one, so the cast reaches the wizard's real sheet or the pointer is null.
        auto* sheet = static_cast<win::CPropertySheet*>(win::CWnd::FromHandlePermanent(h));
        ASSERT_NE(sheet, nullptr);
        ds::Pump();
        // TRELSA's keyword is TR, while the machine name has it only as "Tr" and "tr", so case
        // does not matter in the match.
        ASSERT_EQ(sheet->GetActiveIndex(), 1) << "the maker page was skipped";
        win::HWND page = sheet->GetActivePage()->m_hWnd;
        EXPECT_EQ(ComboItems(page, r::kToolMaker), (std::vector<std::string>{"Brix", "Toolco"}));
        ds::Click(page, r::kCheckAll);
        // Brix, item 0, was on show for the first check-all. Its mark has to survive the change to
        // Toolco: one tool from Brix and two from Toolco make the three expected.
        Choose(page, r::kToolMaker, 1);
        ds::Click(page, r::kCheckAll);
        EXPECT_TRUE(win::SaveWindowImage(h, shot));
        sheet->PressButton(win::PSBTN_FINISH);
    });
    EXPECT_EQ(MergeToolInv("Trelsa tr-2000", &inventory), 1);
    ASSERT_EQ(inventory.Count(), 3);
    Tool t;
    std::vector<float> xs;
    // Positions in the inventory count from 1.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(inventory.ReadAt(i, &t));
        xs.push_back(t.dimX);
    }
    // Neither the catalogue order nor the order of checking is kept. Toolco lists 0.25 before
    // 0.125, and the Square from Brix was checked first but comes last.
    EXPECT_EQ(xs, (std::vector<float>{0.125f, 0.25f, 0.5f})) << "Round tools by size, then the Square";
    EXPECT_TRUE(ToolCatalog::Instance().Empty()) << "the catalogue was released";
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(Wizard, ChoosingAnotherMakerAndCancelling) {
    InstallCatalogue();
    ToolInventory inventory;
    ds::WhenRunning([&](win::HWND h) {
        auto* sheet = static_cast<win::CPropertySheet*>(win::CWnd::FromHandlePermanent(h));
        ds::Pump();
        ASSERT_EQ(sheet->GetActiveIndex(), 0);
        win::HWND makers = sheet->GetActivePage()->m_hWnd;
        EXPECT_EQ(ds::FieldText(makers, r::kMakerList), "ALPHA");
        EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(h, static_cast<int>(win::ID_WIZBACK))));
        // The makers are listed by name, ALPHA to VORDA, so item 4 is VORDA and item 3, chosen
        // later, is TRELSA.
        Choose(makers, r::kMakerList, 4);
        EXPECT_TRUE(win::IsWindowVisible(win::GetDlgItem(makers, r::kVordaImage)));
        EXPECT_FALSE(win::IsWindowVisible(win::GetDlgItem(makers, r::kProductImage)));
        sheet->PressButton(win::PSBTN_NEXT);
        ds::Pump();
        win::HWND tools = sheet->GetActivePage()->m_hWnd;
        EXPECT_EQ(ComboItems(tools, r::kToolMaker), std::vector<std::string>{"Mate"});
        ds::Click(tools, r::kCheckAll);
        sheet->PressButton(win::PSBTN_BACK);
        ds::Pump();
        // Uses the page handle from before: the pages of the sheet are kept when the user moves
        // between them. The tool page must then fill itself for the new maker, dropping Mate.
        Choose(makers, r::kMakerList, 3);
        EXPECT_TRUE(win::IsWindowVisible(win::GetDlgItem(makers, r::kTrelsaImage)));
        sheet->PressButton(win::PSBTN_NEXT);
        ds::Pump();
        EXPECT_EQ(ComboItems(tools, r::kToolMaker), (std::vector<std::string>{"Brix", "Toolco"}));
        ds::Click(h, win::IDCANCEL);
    });
    // The name matches no keyword, so the wizard starts on the maker page. The result is 1 even
    // after Cancel, which means a host has to look at the inventory to see whether tools were
    // added.
    EXPECT_EQ(MergeToolInv("unknown press", &inventory), 1);
    EXPECT_EQ(inventory.Count(), 0) << "Cancel never changes the host's inventory";
}

TEST_F(Windows, CreateToolInvsShowsEveryMakerWithoutASelection) {
    // Used in both directions: the window opens at this position, and the rectangle holds its last
    // position and size when the call returns.
    win::CRect rect(40, 60, 40 + 700, 60 + 480);
    ds::WhenRunning([&](win::HWND h) {
        win::RECT w;
        win::GetWindowRect(h, &w);
        EXPECT_EQ(w.left, 40);
        EXPECT_EQ(w.top, 60);
        // Starts at 1 because the first maker is already on show. The loop then ends at the last
        // maker, where the button is disabled. BETA and GAMMA have no tools and still get a page.
        int seen = 1;
        while (Enabled(h, r::kNextMaker)) {
            ds::Click(h, r::kNextMaker);
            ++seen;
        }
        EXPECT_EQ(seen, 5);
        EXPECT_EQ(ds::FieldText(h, r::kMakerName), "VORDA");
        win::MoveWindow(h, 10, 20, 600, 400, TRUE);
        ds::Click(h, r::kBack);
    });
    EXPECT_EQ(CreateToolInvs("D:\\inv", rect, 2), 1);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.Width(), 600);
    EXPECT_EQ(ToolCatalog::Instance().GetMakers().size(), 5u);
}

}  // namespace
