// The part document's automatic save on a fake clock and its messages, and
// the headless CAD/CAM export: questions, folder keys, the three stages with
// their progress, the CAD/CAM view, and the failures that write no file
// (the loop collection failing, a part past the file's 16-bit counts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/sheetsolver/files/CadCamExport.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/files/tests/FilesTestSupport.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "lib/window/Palette.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/win/Menu.h"

namespace {

using sheetfiles::CadCamExport;
using sheetfiles::PartDocument;
namespace fs = std::filesystem;

Entity2d L(double x0, double y0, double x1, double y1) {
    Entity2d e;
    e.SetLine(Point2d(x0, y0), Point2d(x1, y1));
    return e;
}

class DocumentTest : public files_test::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // The time of the last save is static and outlives a document, so it is put back to zero
        // or one test would see the save of another.
        PartDocument::SetLastAutoSave(0);
        plat::SetClockSource([this] { return now; });
    }
    void TearDown() override {
        // The clock lambda holds this fixture's address and must be gone before the fixture is.
        plat::SetClockSource(nullptr);
        FilesTest::TearDown();
    }
    std::int64_t now = 1000;
};

TEST_F(DocumentTest, AutomaticSaveFollowsTheSettingOnTheClock) {
    AppSettings settings;
    PartModel part(nullptr, nullptr);
    Entity3d line;
    line.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
    part.ModelDb()->AddElement3d(line, 0, 0);
    PartDocument document(&part, nullptr, &settings, nullptr);
    // Without FONTPATH the font shipped beside the program is
    // used; only without one there the start says it is missing.
    if (fs::is_regular_file(plat::ExecutableFolder() / "font.txt")) {
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_NE(document.Font(), nullptr);
    } else {
        ASSERT_EQ(boxes.size(), 1u) << "no font.txt here";
        EXPECT_EQ(boxes[0].rfind("Plianta Warning: Cannot find the file font.txt.", 0), 0u);
    }
    // The constructor may have reported the missing font; later checks should start from an empty
    // list.
    boxes.clear();
    // The base fixture sets PCHECK_PATH to C:\cfg\, and that folder is where the automatic save
    // goes.
    const fs::path saved = OnC("cfg/AUTOSAVE.MDL");
    Entity2d none;

    // The setting counts minutes and the clock seconds: 5 means more than 300 seconds. From 1000,
    // a notice at 1300 is exactly 300 later and saves nothing, while one at 1301 does.
    settings.SetAutoSave(5);
    document.VisitEntity2d(part.FlatDb(), 0, &none, 1000);
    EXPECT_EQ(PartDocument::LastAutoSave(), 1000) << "the first notice only takes the time";
    EXPECT_FALSE(fs::exists(saved));
    now = 1300;
    document.VisitEntity2d(part.FlatDb(), 0, &none, 1000);
    EXPECT_FALSE(fs::exists(saved)) << "not more than five minutes";
    // Id 7 names a single element, id 0 the whole model. The same call is repeated at 1301, when a
    // save is due, to show that the id alone holds it back.
    document.VisitEntity2d(part.FlatDb(), 7, &none, 1000);
    now = 1301;
    document.VisitEntity2d(part.FlatDb(), 7, &none, 1000);
    EXPECT_FALSE(fs::exists(saved)) << "only whole-model notices save";
    document.VisitEntity2d(part.FlatDb(), 0, &none, 1000);
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(PartDocument::LastAutoSave(), 1301);

    // Removed so that the next existence checks speak of new saves only.
    fs::remove(saved);
    settings.SetAutoSave(0);
    document.VisitEntity2d(part.FlatDb(), 0, &none, 1000);
    EXPECT_FALSE(fs::exists(saved));
    // The clock still stands at 1301, the time of the last save, so no interval has passed and
    // only the special value can cause this one.
    settings.SetAutoSave(-1);
    document.VisitEntity2d(part.FlatDb(), 0, &none, 1000);
    EXPECT_TRUE(fs::exists(saved)) << "-1 saves every time";

    // The key is given without a final separator, and the file name must still come out with one.
    Profile("PCHECK_PATH", "D:\\CHECK");
    EXPECT_EQ(PartDocument::AutoSaveFile(), "D:\\CHECK\\AUTOSAVE.MDL");
    // Writing null removes the key, which brings the built-in folder back.
    Profile("PCHECK_PATH", nullptr);
    EXPECT_EQ(PartDocument::AutoSaveFile(), "C:\\KORVEN3D\\SYS\\AUTOSAVE.MDL");
}

TEST_F(DocumentTest, MessagesAndNotices) {
    AppSettings settings;
    PartModel part(nullptr, nullptr);
    part.SetFlatDb(nullptr);
    PartDocument document(&part, nullptr, &settings, nullptr);
    boxes.clear();
    // With no text given, the id is looked up in the string table; a given text takes its place.
    // The caption is text 2041 both times.
    document.ShowMessage(nullptr, 2077, nullptr);
    document.ShowMessage(nullptr, 2077, "given text");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Plianta Message: Operation failed due internal software error!");
    EXPECT_EQ(boxes[1], "Plianta Message: given text");
    Entity3d line;
    line.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
    // The entity is a 3D line in both calls; only the database passed with it decides the space
    // recorded, 4 for the flat one and 8 for the model.
    document.VisitEntity3d(part.FlatDb(), 3, &line, 12);
    EXPECT_EQ(document.LastNotice().space, 4) << "a flat database's notice goes on as a 2D entity";
    document.VisitEntity3d(part.ModelDb(), 3, &line, 12);
    EXPECT_EQ(document.LastNotice().space, 8);
    // The palette follows the colour table as it changes.
    settings.ColorTable()->SetColor(6, 10, 20, 30);
    EXPECT_EQ(document.GetPalette()->CodeColor(2), Color(10, 20, 30).Value()) << "code 2 draws with the colour at offset 6";
    EXPECT_EQ(document.SetViewMode(1), 0);
    EXPECT_EQ(document.TestFlags(0xFFFF), 128) << "3D notices under a part window";
}

// A window of the tests: records what the document asks of it.
class Window : public DocumentWindow {
public:
    // The mode is fixed here and sorts the window into a list: the tests use 0 for a part window,
    // 1 for a flat pattern and 2 for CAD/CAM. The predecessor is only borrowed and has to outlive
    // this window.
    explicit Window(int mode, Window* from = nullptr) : mode_(mode), from_(from) {}
    int DisplayMode() const override { return mode_; }
    int Number() const override { return number; }
    void SetNumber(int n) override { number = n; }
    DocumentWindow* NextWindow() const override { return next; }
    void SetNextWindow(DocumentWindow* n) override { next = n; }
    DocumentWindow* Predecessor() const override { return from_; }
    void SetBorder(bool on) override { border = on; }
    void ScrollBarsOff() override {}
    void Activate() override { active = true; }
    void Deactivate() override { active = false; }
    void Hide() override { hidden = true; }
    bool IsOpen() const override { return true; }
    bool OutOfDate() const override { return false; }
    void Redraw(bool) override { ++redraws; }
    void ClearContents() override {}
    void UpdateMenus() override {}
    void SetToolbarCheck(std::int32_t, int) override {}
    bool TakesColours() const override { return true; }
    void ZoomToFit() override {}
    bool Draw(ModelDb*, const void*, int, int code, bool) override {
        // The code is recorded before the result is decided, so a draw that fails still leaves its
        // trace in the list.
        codes.push_back(code);
        return !failDraw;
    }
    bool ViewSpace(Space*) const override { return false; }
    int number = 0, redraws = 0;
    bool border = false, active = false, hidden = false, failDraw = false;
    DocumentWindow* next = nullptr;
    std::vector<int> codes;

private:
    int mode_;
    Window* from_;
};

TEST_F(DocumentTest, WindowListsNumberActivateAndRemove) {
    AppSettings settings;
    PartModel part(nullptr, nullptr);
    win::HMENU menu = win::CreateMenu();
    for (std::int32_t id : {14014, 14031, 14068, 14007, 14033, 14071, 14099})
        win::AppendMenu(menu, win::MF_STRING, static_cast<unsigned>(id), "item");
    // The windows outlive the document, as the shell's do.
    Window main(0), second(0), flat(1, &second), cam(2);
    PartDocument document(&part, menu, &settings, nullptr);
    document.AddWindow(&main, nullptr);
    EXPECT_EQ(document.ActiveWindow(), &main);
    EXPECT_FALSE(main.border) << "the part window head has no border";
    document.AddWindow(&second, &main);
    document.AddWindow(&flat, nullptr);
    document.AddWindow(&cam, nullptr);
    EXPECT_EQ(second.number, 1);
    EXPECT_TRUE(second.border);
    EXPECT_EQ(main.next, &second);
    // Four windows have been added, so this count is not the plain total of them.
    EXPECT_EQ(document.CountWindows(), 3);
    EXPECT_EQ(document.ActiveWindow(), &cam);
    EXPECT_EQ(document.PreviousWindow(), &flat);
    // Were this treated as a real change, cam itself would become the previous window and flat
    // would be lost.
    document.SetActiveWindow(&cam, 1);
    EXPECT_EQ(document.PreviousWindow(), &flat) << "activating the active window changes nothing";

    // Checked by hand first; otherwise the test that removal clears the mark would pass without
    // anything having been cleared.
    win::CheckMenuItem(menu, 14014, win::MF_BYCOMMAND | win::MF_CHECKED);
    // RemoveWindow sets the pointer it is given to null, so it needs a variable of its own and not
    // the result of FlatWindow() directly.
    DocumentWindow* head = document.FlatWindow();
    document.RemoveWindow(head);
    EXPECT_EQ(head, nullptr);
    EXPECT_TRUE(flat.hidden);
    // The active window was cam, not the one removed, and still second takes over, because flat
    // was built with it as predecessor.
    EXPECT_EQ(document.ActiveWindow(), &second) << "the predecessor comes back";
    EXPECT_FALSE(win::GetMenuState(menu, 14014, win::MF_BYCOMMAND) & win::MF_CHECKED);

    // The edit commands' checks exclude each other; another id clears them.
    document.SetCommandCheck(14033, 1);
    EXPECT_TRUE(win::GetMenuState(menu, 14033, win::MF_BYCOMMAND) & win::MF_CHECKED);
    // 14099 lies outside the exclusive group of 14007, 14033 and 14071, so choosing it leaves none
    // of the three checked.
    document.SetCommandCheck(14099, 1);
    for (std::int32_t id : {14007, 14033, 14071})
        EXPECT_FALSE(win::GetMenuState(menu, static_cast<unsigned>(id), win::MF_BYCOMMAND) & win::MF_CHECKED) << id;
    document.ClearSelection();
    EXPECT_TRUE(win::GetMenuState(menu, 14031, win::MF_BYCOMMAND) & win::MF_GRAYED) << "only 14031 is grayed";
    EXPECT_FALSE(win::GetMenuState(menu, 14068, win::MF_BYCOMMAND) & win::MF_GRAYED);

    // Cam is still listed here; closing it empties its list and hands activation back to the head
    // of the part windows.
    document.CloseSideWindows();
    EXPECT_EQ(document.CamWindow(), nullptr);
    EXPECT_EQ(document.ActiveWindow(), &main);
    win::DestroyMenu(menu);
}

TEST_F(DocumentTest, NoticesDrawIntoTheWindowsOfTheirDatabase) {
    AppSettings settings;
    settings.SetAutoSave(0);
    PartModel part(nullptr, nullptr);
    part.SetFlatDb(nullptr);
    Window main(0), other(0);
    PartDocument document(&part, nullptr, &settings, nullptr);
    document.AddWindow(&main, nullptr);
    Entity2d flatLine = L(0, 0, 1, 0);
    document.VisitEntity2d(part.FlatDb(), 3, &flatLine, 5);
    EXPECT_TRUE(main.codes.empty()) << "a flat pattern notice with only a part window draws nothing";
    document.AddWindow(&other, nullptr);
    document.SetViewMode(0);
    Entity3d line;
    line.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
    // Main was added first and is drawn first, so its failure should keep the pass from reaching
    // other. Its own list still gains the 5.
    main.failDraw = true;
    document.VisitEntity3d(part.ModelDb(), 3, &line, 5);
    EXPECT_EQ(main.codes, (std::vector<int>{5}));
    EXPECT_TRUE(other.codes.empty()) << "a failed draw stops the pass";
    main.failDraw = false;
    // While a draw window is set, notices reach that window alone, which is why main's list keeps
    // its single entry.
    document.SetDrawWindow(&other);
    document.VisitEntity3d(part.ModelDb(), 3, &line, 1000);
    EXPECT_EQ(other.codes, (std::vector<int>{1000})) << "only the window being refreshed";
    EXPECT_EQ(main.codes.size(), 1u);
    // Lifted before the selection below, whose highlight is expected in main.
    document.SetDrawWindow(nullptr);

    // Selecting an element shows it highlighted and in the Inquire window.
    struct Inquire : InquireView {
        void ShowElement(ModelDb*, std::int32_t id) override { shown = id; }
        bool IsVisible() const override { return visible; }
        void Show() override { visible = true; }
        void Hide() override { visible = false; }
        void WindowChanged(bool) override {}
        std::int32_t shown = 0;
        bool visible = false;
    } inquire;
    document.SetInquireWindow(&inquire);
    const std::int32_t id = part.ModelDb()->AddElement3d(line, 0, 0);
    // Both lists are emptied so that the comparisons below hold the selection's codes only.
    other.codes.clear();
    main.codes.clear();
    EXPECT_EQ(document.Select(part.ModelDb(), 1, id, 1), &inquire);
    EXPECT_EQ(inquire.shown, id);
    EXPECT_TRUE(inquire.visible);
    EXPECT_EQ(main.codes, (std::vector<int>{12}));
    document.ClearSelection(1);
    EXPECT_FALSE(inquire.visible);
    EXPECT_FALSE(document.HasSelection());
    // 12 is the highlight from Select; clearing the selection then draws the element twice more,
    // with 45 and with 1000.
    EXPECT_EQ(main.codes, (std::vector<int>{12, 45, 1000})) << "redrawn plain when the selection goes";
    // The inquire object is declared after the document and destroyed before it, so the document
    // must let go of the pointer here.
    document.SetInquireWindow(nullptr);
}

// A part whose flat pattern holds one flange; the loop collection of the
// tests adds an export flange of a square and, when asked, many points.
class ExportTest : public files_test::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        fs::create_directories(OnC("parts"));
        part.SetFlatDb(nullptr);
        ModelDb* flat = part.FlatDb();
        // Each pass leaves one flange with one line, ids 1 and 2. The flange appended later by
        // collectLoops therefore gets id 3, the number the tests look for.
        for (int i = 0; i < 2; ++i) {
            flat->Append(4);
            flat->AddElement2d(L(0, i, 5, i), 1, 1);
            flat->Flush(4);
            flat->Flush(4);
        }
        // Without grouping, the square's four lines stay four separate records.
        settings.SetGroupPatterns(0);
        x.model = &part;
        x.settings = &settings;
        x.ask = [this](std::uint32_t id) {
            asked.push_back(id);
            return yes;
        };
        x.chooseFile = [this](const std::string& folder) {
            folders.push_back(folder);
            return chosen;
        };
        x.status = [this](const std::string& text) {
            // The progress clears the status with an empty text before each new one; those are
            // dropped to keep the list readable.
            if (!text.empty()) texts.push_back(text);
        };
        x.showMessage = [this](std::uint32_t id) { messages.push_back(id); };
        x.openCamWindow = [this](ModelDb* view) { shownView = view; };
        // Stands in for the unfold's loop collection: it reports both flanges, then returns the id
        // of a new flange holding the export geometry, or 0 for failure. The reports come first,
        // so a failing run has already shown progress.
        x.collectLoops = [this](EscapeChecker* progress, int, int, int, int) -> std::int32_t {
            progress->Progress(6, 1);
            progress->Progress(6, 2);
            if (failCollect) return 0;
            ModelDb* flat = part.FlatDb();
            const std::int32_t id = flat->Append(4);
            for (const Entity2d& e : {L(0, 0, 2, 0), L(2, 0, 2, 2), L(2, 2, 0, 2), L(0, 2, 0, 0)})
                flat->AddElement2d(e, 1, 1);
            // The extra lines lie 0.01 apart, above the fixture's distance tolerance of 0.001, and
            // start at y = 3, clear of the square that ends at 2.
            for (int i = 0; i < extraLines; ++i) flat->AddElement2d(L(0, 3 + i * 0.01, 1, 3 + i * 0.01), 1, 1);
            flat->Flush(4);
            flat->Flush(4);
            return id;
        };
    }

    // The export below keeps the addresses of part and settings; members are destroyed in reverse
    // order, so both outlive it.
    PartModel part{nullptr, nullptr};
    AppSettings settings;
    CadCamExport x;
    std::vector<std::uint32_t> asked, messages;
    std::vector<std::string> folders, texts;
    std::string chosen;
    bool yes = true;
    bool failCollect = false;
    int extraLines = 0;
    // Borrowed: the database belongs to the export's camView and is valid only as long as that is.
    ModelDb* shownView = nullptr;
};

TEST_F(ExportTest, WritesThePatternShowsItAndTakesTheExportFlangeAway) {
    // No part folder is stored yet, so the dialog gets an empty one; the export then stores a
    // default made of this path and PARTS.
    Profile("MRVPATH", "C:\\MRV");
    chosen = OnC("parts/square.prt").string();
    ASSERT_EQ(sheetfiles::ExportToCadCam(x), 1);
    EXPECT_TRUE(asked.empty()) << "a checked, unchanged part goes straight to the file";
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0], "") << "no initial folder the first time";
    EXPECT_EQ(win::GetProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", ""), "C:\\MRV\\PARTS\\");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(x.records, 4u);
    EXPECT_GT(fs::file_size(chosen), 82u);
    // The progress runs through the flanges reported: total 2 flanges.
    const std::string half = "Exporting Part: Performing stage 2 out of 3 (identifying patterns). 50% Done...";
    // One of two flanges reported gives 50%.
    EXPECT_NE(std::find(texts.begin(), texts.end(), half), texts.end());
    ASSERT_EQ(shownView, x.camView.get());
    EXPECT_EQ(shownView->Count(1), 4u);
    EXPECT_EQ(shownView->Owner(), 3u);
    FlangeRecord r;
    // A negative result means that the record cannot be read. Flange 3 served the export only and
    // must not stay in the user's flat pattern.
    EXPECT_LT(part.FlatDb()->Table(4)->Read(r.Data(), 3), 0) << "the export flange is gone from the flat pattern";
}

TEST_F(ExportTest, DeclinedQuestionsAndCancelWriteNothing) {
    // 0 reports an unfinished part check, which brings up question 2082. The No ends the export
    // before a file is asked for.
    x.checkCompleted = [] { return 0; };
    yes = false;
    EXPECT_EQ(sheetfiles::ExportToCadCam(x), 0);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{2082}));
    EXPECT_TRUE(folders.empty());
    x.checkCompleted = [] { return 1; };
    // The check now counts as completed, but the part is marked as changed since, so the other
    // question, 2083, comes up.
    part.SetChangeLevels(3, 3);
    EXPECT_EQ(sheetfiles::ExportToCadCam(x), 0);
    EXPECT_EQ(asked.back(), 2083u);
    yes = true;
    Profile("QXZ_DEFAULT_PART_PATH", "C:\\parts\\");
    // An empty name is how the file dialog reports Cancel. The questions are answered Yes this
    // time, so the export gets as far as the stored folder.
    chosen.clear();
    EXPECT_EQ(sheetfiles::ExportToCadCam(x), 0) << "Cancel";
    EXPECT_EQ(folders.back(), "C:\\parts\\");
    // The collection would have appended a third flange.
    EXPECT_EQ(part.FlatDb()->Count(4), 2u) << "nothing ran";
}

TEST_F(ExportTest, FailuresKeepTheOldFile) {
    chosen = OnC("parts/old.prt").string();
    Write(chosen, "old part file");
    // The collection returns 0, which is reported as the internal error 2077 and leaves the
    // existing file untouched.
    failCollect = true;
    EXPECT_EQ(sheetfiles::ExportToCadCam(x), 0);
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{2077}));
    EXPECT_EQ(Read(chosen), "old part file");

    // 16,384 lines of four index steps each: the running index total would be
    // 65,536, one past the file's 16-bit count.
    failCollect = false;
    messages.clear();
    // With the square's four lines this makes 16,384, and four steps each give 65,536, where 16
    // bits end at 65,535.
    extraLines = 16380;
    EXPECT_EQ(sheetfiles::ExportToCadCam(x), 0);
    // The overflow is reported with the same text as a failed write, so 2167 does not always point
    // to the disk.
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{2167}));
    EXPECT_EQ(Read(chosen), "old part file");
    EXPECT_EQ(part.ModelDb()->Listener(), nullptr) << "no listener was given back wrong";
}

}  // namespace
