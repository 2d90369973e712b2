// The one-page print job over the platform's print dialog and printer
// device context.
#include "lib/window/WindowPrint.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "lib/window/PromptWind.h"
#include "platform/win/AfxFrame.h"
#include "platform/win/AfxWnd.h"
#include "platform/win/Gdi.h"
#include "platform/win/Print.h"
#include "platform/win/Window.h"

namespace {

struct PrintJobState {
    win::HDC dc = nullptr;
    bool printing = false;
    int savedMapMode = win::MM_TEXT;
    win::HWND owner = nullptr;
    int filesBefore = 0;
};

PrintJobState& Job() {
    static PrintJobState job;
    return job;
}

// Abort, retry and ignore with the stop icon; the answer is not used.
void ReportPrinterFailure(win::CWnd* owner) {
    win::MessageBox(owner ? owner->GetSafeHwnd() : nullptr,
                    "Fail to Get Current Device Printer\nPlease recheck WIN.INI file", "PRINT ERROR", 18);
}

PromptWind* PromptLineUnder(win::HWND top) {
    PromptWind* line = nullptr;
    win::EnumChildWindows(
        top,
        [](win::HWND h, win::LPARAM data) -> BOOL {
            auto* found = reinterpret_cast<PromptWind**>(data);
            if (auto* p = dynamic_cast<PromptWind*>(win::CWnd::FromHandlePermanent(h)); p && !*found) *found = p;
            return TRUE;
        },
        reinterpret_cast<win::LPARAM>(&line));
    return line;
}

// A job printed into a file says where the file is: in the prompt line of
// the window that printed, or of the window that owns it (a program's
// drawing windows are top-level windows owned by the frame that holds the
// prompt line), else in the status bar of the nearest frame that has one;
// with no window to say it in, on the error output.
void ShowPrintedFile(win::HWND owner) {
    const std::string text = "Printed to " + win::LastPrintFile();
    win::HWND top = owner && win::IsWindow(owner) ? win::GetAncestorTopLevel(owner) : nullptr;
    std::vector<win::HWND> chain;
    for (win::HWND h = top; h && chain.size() < 16; h = win::GetWindow(h, win::GW_OWNER)) {
        if (win::HWND t = win::GetAncestorTopLevel(h)) h = t;
        if (std::find(chain.begin(), chain.end(), h) != chain.end()) break;
        chain.push_back(h);
    }
    for (win::HWND h : chain)
        if (PromptWind* line = PromptLineUnder(h)) {
            line->ShowText(text.c_str());
            return;
        }
    for (win::HWND h : chain) {
        auto* frame = dynamic_cast<win::CFrameWnd*>(win::CWnd::FromHandlePermanent(h));
        if (frame && frame->GetMessageBar()) {
            frame->SetMessageText(text.c_str());
            return;
        }
    }
    std::cerr << text << "\n";
}

}  // namespace

int StartPrinting(win::CWnd* owner, std::int32_t width, std::int32_t height) {
    PrintJobState& job = Job();
    // One job at a time: a second start would lose the first job's context.
    if (job.printing) return 0;
    if (width < 1 || height < 1) return 0;

    win::PRINTDLG pd;
    pd.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    pd.Flags = win::PD_NOPAGENUMS | win::PD_NOSELECTION | win::PD_USEDEVMODECOPIES | win::PD_HIDEPRINTTOFILE;
    // The context is asked for after the dialog, so that a cancel (no
    // message) and a printer that gives no context (a message) differ.
    if (!win::PrintDlg(&pd)) return 0;
    win::HDC dc = win::CreatePrinterDC();
    if (!dc) {
        ReportPrinterFailure(owner);
        return 0;
    }
    const int pw = win::GetDeviceCaps(dc, win::HORZRES);
    const int ph = win::GetDeviceCaps(dc, win::VERTRES);

    win::DOCINFO info;
    info.lpszDocName = "";
    info.lpszOutput = nullptr;
    if (win::StartDoc(dc, &info) <= 0) {
        ReportPrinterFailure(owner);
        win::DeleteDC(dc);
        return 0;
    }
    if (win::StartPage(dc) <= 0) {
        ReportPrinterFailure(owner);
        win::EndDoc(dc);
        win::DeleteDC(dc);
        return 0;
    }

    // Window extent before viewport extent: the isotropic mode fits the
    // viewport to the window's aspect when the viewport extent is set.
    job.savedMapMode = win::SetMapMode(dc, win::MM_ISOTROPIC);
    win::SetWindowExtEx(dc, width, height, nullptr);
    win::SetWindowOrgEx(dc, width / 2, height / 2, nullptr);
    win::SetViewportOrgEx(dc, pw / 2, ph / 2, nullptr);
    win::SetViewportExtEx(dc, pw, -ph, nullptr);
    job.dc = dc;
    job.printing = true;
    job.owner = owner ? owner->GetSafeHwnd() : nullptr;
    job.filesBefore = win::PrintFilesWritten();
    return 1;
}

void PrintMoveTo(std::int32_t x, std::int32_t y) {
    if (Job().dc) win::MoveToEx(Job().dc, x, y, nullptr);
}

void PrintLineTo(std::int32_t x, std::int32_t y) {
    if (Job().dc) win::LineTo(Job().dc, x, y);
}

void PrintText(const char* text, std::int32_t x, std::int32_t y) {
    if (!Job().dc || !text) return;
    win::TextOut(Job().dc, x, y, text, static_cast<int>(std::strlen(text)));
}

win::HPEN PrintSelectPen(std::int32_t style, std::int32_t width, std::uint8_t red, std::uint8_t green,
                         std::uint8_t blue) {
    if (!Job().dc) return nullptr;
    win::HPEN pen = win::CreatePen(style, width, win::RGB(red, green, blue));
    if (!pen) return nullptr;
    return static_cast<win::HPEN>(win::SelectObject(Job().dc, pen));
}

void PrintRestorePen() {
    if (!Job().dc) return;
    win::HGDIOBJ displaced = win::SelectObject(Job().dc, win::GetStockObject(win::BLACK_PEN));
    if (displaced) win::DeleteObject(displaced);
}

void EndPrinting() {
    PrintJobState& job = Job();
    if (!job.printing) return;
    win::EndPage(job.dc);
    win::EndDoc(job.dc);
    win::SetMapMode(job.dc, job.savedMapMode);
    win::DeleteDC(job.dc);
    job.dc = nullptr;
    job.printing = false;
    if (win::PrintFilesWritten() != job.filesBefore) ShowPrintedFile(job.owner);
}

bool IsPrinting() { return Job().printing; }
