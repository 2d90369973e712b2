// Printing: the print dialog gives a printer DC; the page is drawn with the
// GDI functions and StartDoc/StartPage/EndPage/EndDoc (Gdi.h). Where the
// pages go is the print target: a CUPS printer when the machine has one, a
// PDF file otherwise (and in tests), or page images for checks.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinDefs.h"

namespace win {

struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    void* hDevMode = nullptr;
    void* hDevNames = nullptr;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 1;
    WORD nToPage = 1;
    WORD nMinPage = 1;
    WORD nMaxPage = 1;
    WORD nCopies = 1;
};

// The page settings a job can change between pages (ResetDC): the
// orientation and the sheet's size. The size is given as Windows gives a
// custom paper, upright, in tenths of a millimetre (dmPaperWidth the short
// side, dmPaperLength the long one); the orientation turns it. Without a size
// the sheet is A4.
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
struct DEVMODE {
    WORD dmSize = sizeof(DEVMODE);
    DWORD dmFields = 0;
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperLength = 0;
    short dmPaperWidth = 0;
};
// Takes the fields dmFields names for the pages that follow (before
// StartDoc or between pages); returns hdc, or nullptr when hdc is no
// printer DC, a page is open, or a size is not positive.
HDC ResetDC(HDC hdc, const DEVMODE* mode);

// Shows the printer choice (no dialog with PD_RETURNDEFAULT); with
// PD_RETURNDC fills hDC. FALSE when cancelled.
BOOL PrintDlg(PRINTDLG* pd);

enum class PrintTarget {
    Automatic,  // CUPS's default printer when there is one, else a PDF file
    PdfFile,    // the file given (empty: <document>.pdf in the user's documents folder, else in <root>/print)
    Cups,       // the named CUPS printer (empty: the default one)
    Images,     // pages kept as images (and written as PNG files when a path is given)
};
void SetPrintTarget(PrintTarget target, const std::string& fileOrPrinter = "");
// A DC on the current target without a dialog; nullptr when none can be made.
HDC CreatePrinterDC();
// A DC whose pages are kept as images whatever the target (print preview).
HDC CreatePreviewDC();
// The pages of the last finished job on the Images target, as ARGB32 images
// wrapped for the caller: width, height and 0x00BBGGRR pixels row by row.
struct PrintedPage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
};
std::vector<PrintedPage> LastPrintedPages();
// The file the last finished PDF job wrote, and how many such files were
// written (a caller tells a new one by the count).
std::string LastPrintFile();
int PrintFilesWritten();

}  // namespace win
