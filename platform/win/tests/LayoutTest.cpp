// The layer's own dialogs (print, open and save, font, colour, message
// boxes) checked as a user sees them, with their pictures written to the
// build folder's dialog-shots/; and what the message box shows: its icon
// and the lines of its text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "platform/win/Afx.h"
#include "platform/win/LayoutCheck.h"
#include "platform/win/Screenshot.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;

namespace {

struct LayoutFixture : ::testing::Test {
    void TearDown() override { SetModalHook(nullptr); }
};

std::string ShotPath(const std::string& name) {
    const std::filesystem::path dir = LAYOUT_SHOTS;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return (dir / ("platform_" + name + ".png")).string();
}

// Opens a dialog through `open`; when it shows, checks its layout, saves
// its picture and hands it to `look`, then closes it.
void WhenShown(const std::string& name, const std::function<void()>& open,
               const std::function<void(HWND)>& look = nullptr) {
    bool seen = false;
    SetModalHook([&](HWND dlg) {
        seen = true;
        wintest::Pump();
        for (const LayoutFault& f : CheckDialogLayout(dlg)) ADD_FAILURE() << name << ": " << DescribeLayoutFault(f);
        std::string error;
        EXPECT_TRUE(SaveWindowImage(dlg, ShotPath(name), &error)) << error;
        if (look) look(dlg);
        // Closed by its default button (a yes/no box has no close box).
        const int def = LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0));
        if (def && GetDlgItem(dlg, def) && def != IDOK)
            PostMessage(dlg, WM_COMMAND, MAKEWPARAM(def, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, def)));
        else
            PostMessage(dlg, WM_CLOSE, 0, 0);
    });
    open();
    SetModalHook(nullptr);
    EXPECT_TRUE(seen) << name << " never showed";
}

// A control's pixels, through a file of the test's own (not a dialog's picture).
QImage Picture(HWND control) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("layout-part-" + std::to_string(::getpid()) + ".png")).string();
    EXPECT_TRUE(SaveWindowImage(control, path));
    return QImage(QString::fromStdString(path));
}

HWND FirstChildOfClass(HWND dlg, const char* cls, DWORD type) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char name[32];
        GetClassName(c, name, sizeof name);
        if (std::string(name) == cls && (static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)) & SS_TYPEMASK) == type) return c;
    }
    return nullptr;
}

}  // namespace

// The Print dialog's closed Printer combo covered OK and Cancel,
// every file dialog's "Files of type" reached past the dialog's edge.
TEST_F(LayoutFixture, TheLayersDialogsAreLaidOutAsDrawn) {
    WhenShown("print", [] {
        PRINTDLG pd{};
        PrintDlg(&pd);
    });
    WhenShown("open", [] {
        CFileDialog d(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST, "Text files (*.txt)|*.txt|All files (*.*)|*.*||");
        d.DoModal();
    });
    WhenShown("save_as", [] {
        CFileDialog d(FALSE, "txt", "name.txt", OFN_OVERWRITEPROMPT, "Text files (*.txt)|*.txt||");
        d.DoModal();
    });
    WhenShown("font", [] {
        CFontDialog d;
        d.DoModal();
    });
    WhenShown("color", [] {
        CColorDialog d(RGB(10, 20, 30));
        d.DoModal();
    });
    for (UINT type : {MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, MB_ABORTRETRYIGNORE, MB_RETRYCANCEL})
        WhenShown("messagebox_" + std::to_string(type), [type] {
            MessageBox(nullptr, "Current part was not saved!! Do\nyou want to save your part?", "FormDesigner",
                       type | MB_ICONQUESTION);
        });
}

// A closed combo box is one line high, wherever its maker puts it.
TEST_F(LayoutFixture, AClosedComboBoxIsOneLineHigh) {
    DialogTemplate t;
    t.cx = 200;
    t.cy = 100;
    t.items = {DlgComboBox(10, 5, 5, 100, 80), DlgComboBox(11, 5, 40, 100, 80, CBS_DROPDOWN),
               DlgControl("", 12, "COMBOBOX", CBS_SIMPLE | WS_VISIBLE, 110, 5, 80, 60)};
    HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    const int line = HIWORD(GetDialogBaseUnits());
    for (int id : {10, 11}) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, id), &r);
        EXPECT_GT(r.bottom - r.top, line) << id;
        EXPECT_LT(r.bottom - r.top, 2 * line) << id;
        // Moved with a list height, it stays one line high.
        MoveWindow(GetDlgItem(dlg, id), 5, 60, 100, 200, FALSE);
        GetWindowRect(GetDlgItem(dlg, id), &r);
        EXPECT_LT(r.bottom - r.top, 2 * line) << id;
    }
    RECT simple;
    GetWindowRect(GetDlgItem(dlg, 12), &simple);
    EXPECT_EQ(simple.bottom - simple.top, 60 * line / 8) << "a simple combo shows its list always";
    DestroyWindow(dlg);
}

// The icons were a boxed letter; they are drawn as a user knows
// them (red for an error, yellow for a warning, blue for a question and an
// information).
TEST_F(LayoutFixture, MessageBoxIconsAreDrawn) {
    struct Case {
        UINT type;
        const char* name;
        std::function<bool(QRgb)> ink;
    };
    const Case cases[] = {
        {MB_ICONSTOP, "error", [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }},
        {MB_ICONEXCLAMATION, "warning", [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 150 && qBlue(c) < 100; }},
        {MB_ICONQUESTION, "question", [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 100; }},
        {MB_ICONINFORMATION, "information", [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 100; }},
    };
    for (const Case& c : cases) {
        WhenShown(std::string("messagebox_") + c.name, [&] { MessageBox(nullptr, "Something happened.", "Box", c.type); },
                  [&](HWND box) {
                      HWND icon = FirstChildOfClass(box, "STATIC", SS_ICON);
                      ASSERT_NE(icon, nullptr) << c.name;
                      const QImage img = Picture(icon);
                      int inked = 0;
                      for (int y = 0; y < img.height(); ++y)
                          for (int x = 0; x < img.width(); ++x) inked += c.ink(img.pixel(x, y)) ? 1 : 0;
                      // A good part of a 32 x 32 icon is its colour.
                      EXPECT_GT(inked, 200) << c.name;
                  });
    }
}

// "\n" in a message box's text was shown as a blank.
TEST_F(LayoutFixture, MessageBoxTextKeepsItsLineBreaks) {
    WhenShown("messagebox_lines", [] { MessageBox(nullptr, "First line\nSecond line\nThird", "Lines", MB_OK); },
              [](HWND box) {
                  HWND text = GetDlgItem(box, 0xFFFF);
                  ASSERT_NE(text, nullptr);
                  const QImage img = Picture(text);
                  // Bands of rows with dark pixels: one per line of text.
                  int bands = 0;
                  bool inBand = false;
                  for (int y = 0; y < img.height(); ++y) {
                      bool dark = false;
                      for (int x = 0; x < img.width() && !dark; ++x) dark = qGray(img.pixel(x, y)) < 100;
                      if (dark && !inBand) ++bands;
                      inBand = dark;
                  }
                  EXPECT_EQ(bands, 3);
              });
}

// A one-line label too short for its text (a long folder name)
// showed the text's first piece; it shows both ends, the whole in its tip.
TEST_F(LayoutFixture, ALabelTooShortIsElidedInTheMiddle) {
    DialogTemplate t;
    t.cx = 120;
    t.cy = 40;
    t.items = {DlgLText("", 10, 5, 5, 100, 8, SS_NOPREFIX)};
    HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOWNA);
    const std::string folder = "/home/someone/projects/gui/root/c(scratch)/parts/sheet/final";
    SetDlgItemText(dlg, 10, folder.c_str());
    wintest::Pump();
    // What the label shows: both ends of the folder, the whole in its tip.
    const QLabel* shown = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* l = qobject_cast<QLabel*>(w); l && l->toolTip() == QString::fromStdString(folder)) shown = l;
    ASSERT_NE(shown, nullptr) << "no label has the whole text as its tool tip";
    EXPECT_TRUE(shown->text().startsWith("/home")) << shown->text().toStdString();
    EXPECT_TRUE(shown->text().endsWith("final")) << shown->text().toStdString();
    EXPECT_TRUE(shown->text().contains(QChar(0x2026))) << shown->text().toStdString();
    char back[256];
    GetDlgItemText(dlg, 10, back, sizeof back);
    EXPECT_EQ(std::string(back), folder) << "the control keeps its whole text";
    DestroyWindow(dlg);
}

// A child window's caption started highlighted, so a program that
// highlights the one it activates showed two captions active at once.
TEST_F(LayoutFixture, AChildCaptionStartsInactiveUntilItsProgramHighlightsIt) {
    HWND top = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 140, nullptr, nullptr, nullptr, nullptr);
    WNDCLASS wc{};
    wc.lpszClassName = "CaptionChild";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    HWND a = CreateWindowEx(0, "CaptionChild", "Part", WS_CHILD | WS_VISIBLE | WS_CAPTION, 5, 5, 140, 100, top, nullptr,
                            nullptr, nullptr);
    HWND b = CreateWindowEx(0, "CaptionChild", "Flat", WS_CHILD | WS_VISIBLE | WS_CAPTION, 150, 5, 140, 100, top,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(a && b);
    wintest::Pump();
    // The caption's colour, a few pixels into its bar.
    auto highlighted = [](HWND w) {
        const QImage img = Picture(w);
        const QRgb c = img.pixel(img.width() - 20, 4);
        return qBlue(c) > 100 && qRed(c) < 60;
    };
    EXPECT_FALSE(highlighted(a));
    EXPECT_FALSE(highlighted(b));
    FlashWindow(a, TRUE);  // the program highlights the one it activates
    wintest::Pump();
    EXPECT_TRUE(highlighted(a));
    EXPECT_FALSE(highlighted(b));
    DestroyWindow(top);
}

// Showing a window already shown raised it over the window shown
// after it (the Inquire window over its line data window).
TEST_F(LayoutFixture, ShowingAShownWindowLeavesTheLaterOneInFront) {
    HWND first = CreateWindowEx(0, "STATIC", "first", WS_POPUP | WS_CAPTION, 10, 10, 200, 100, nullptr, nullptr, nullptr,
                                nullptr);
    HWND second = CreateWindowEx(0, "STATIC", "second", WS_POPUP | WS_CAPTION, 40, 40, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    ShowWindow(first, SW_SHOWNORMAL);
    ShowWindow(second, SW_SHOWNORMAL);
    wintest::Pump();
    EXPECT_EQ(GetActiveWindow(), second);
    ShowWindow(first, SW_SHOWNORMAL);
    ShowWindow(first, SW_SHOW);
    wintest::Pump();
    EXPECT_EQ(GetActiveWindow(), second);
    // Hidden and shown again, it comes to the front.
    ShowWindow(first, SW_HIDE);
    ShowWindow(first, SW_SHOW);
    wintest::Pump();
    EXPECT_EQ(GetActiveWindow(), first);
    DestroyWindow(first);
    DestroyWindow(second);
}

// Every program's print went to <root>/print/print.pdf, without a
// word; a PDF is named after its document in the user's documents folder.
TEST_F(LayoutFixture, APrintedPdfGoesToTheDocumentsFolderUnderTheDocumentsName) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("layout-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "Documents");
    const char* oldHome = std::getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    SetPrintTarget(PrintTarget::PdfFile);
    const int before = PrintFilesWritten();
    HDC dc = CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    DOCINFO info{};
    info.lpszDocName = "Plianta :: hat";
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    EXPECT_EQ(PrintFilesWritten(), before + 1);
    EXPECT_EQ(LastPrintFile(), (home / "Documents" / "Plianta -- hat.pdf").string());
    EXPECT_TRUE(std::filesystem::exists(home / "Documents" / "Plianta -- hat.pdf"));
    SetPrintTarget(PrintTarget::Automatic);
    if (oldHome) ::setenv("HOME", saved.c_str(), 1);
    std::filesystem::remove_all(home);
}

// A box with an empty title showed the program's name as its title
// (the toolkit's fallback for an empty one); it shows a blank title, and the
// program still reads back the empty text it set.
TEST_F(LayoutFixture, ABoxWithAnEmptyTitleShowsNoProgramName) {
    WhenShown("messagebox_untitled", [] { MessageBox(nullptr, " Release 4.2", "", MB_OK); },
              [](HWND box) {
                  char title[64] = {'x', 0};
                  GetWindowText(box, title, sizeof title);
                  EXPECT_STREQ(title, "");
                  int shown = 0;
                  for (QWidget* w : QApplication::topLevelWidgets()) {
                      if (!w->isVisible()) continue;
                      ++shown;
                      EXPECT_FALSE(w->windowTitle().isEmpty()) << "an empty title lets the program name show";
                      EXPECT_TRUE(w->windowTitle().trimmed().isEmpty()) << w->windowTitle().toStdString();
                  }
                  EXPECT_GE(shown, 1);
              });
}
