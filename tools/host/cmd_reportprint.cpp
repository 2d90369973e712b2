// report-print IN.rep OUT.pdf [--catalog FILE]: every page of a report
// template printed into a PDF file. A failing load or print exits 1.
#ifdef HOST_HAS_FORMDESIGNERBASE

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "platform/win/Print.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/Shape.h"
#include "tools/host/Command.h"
#include "tools/host/detail/WindowCommandText.h"
#include "tools/host/detail/ReportLoad.h"

namespace {
using namespace fdb;
using host::detail::Load;
using host::detail::Options;

// The sheet of every page is the report's paper, turned as the page is laid
// out (wider than high: landscape), so nothing of a page hangs off its sheet.
win::DEVMODE SheetOf(const CFormDesigner& doc) {
    const float w = doc.InqPapeWidth(), h = doc.InqPapeHeight();
    win::DEVMODE mode;
    mode.dmFields = win::DM_ORIENTATION;
    mode.dmOrientation = w > h ? win::DMORIENT_LANDSCAPE : win::DMORIENT_PORTRAIT;
    // Upright, in tenths of a millimetre.
    const auto tenthsMm = [](float inches) { return static_cast<short>(std::lround(inches * 254.0f)); };
    if (w > 0 && h > 0) {
        mode.dmFields |= win::DM_PAPERWIDTH | win::DM_PAPERLENGTH;
        mode.dmPaperWidth = tenthsMm(std::min(w, h));
        mode.dmPaperLength = tenthsMm(std::max(w, h));
    }
    return mode;
}

// Printing draws in print units: the shapes stay as the file has them and
// the printer works in hundredths of an inch with y upward (MM_LOENGLISH),
// the page's bottom-left corner at the paper's.
int Print(host::Context& ctx, const host::Args& args) {
    std::vector<std::string> files;
    std::string catalog;
    if (!Options(args, files, catalog) || files.size() != 2) return host::kUsage;
    CFormDesigner* doc = Load(ctx, files[0], catalog, false);
    if (!doc) return host::kFailed;
    win::SetPrintTarget(win::PrintTarget::PdfFile, files[1]);
    win::HDC dc = win::CreatePrinterDC();
    int rc = host::kFailed;
    win::DOCINFO info;
    info.lpszDocName = "report";
    if (!dc || win::StartDoc(dc, &info) <= 0) {
        ctx.err << "report: cannot write " << files[1] << "\n";
    } else {
        win::CDC cdc;
        cdc.Attach(dc);
        CPageSet* set = doc->InqPageSet();
        // Every step of the job is checked: a page that cannot be drawn or a
        // document that cannot be finished is a failure, never "printed".
        bool ok = true;
        for (int i = 0; i < set->InqPageCount() && ok; ++i) {
            CPage* page = set->InqPage(i);
            const win::DEVMODE sheet = SheetOf(*doc);
            if (!win::ResetDC(dc, &sheet) || win::StartPage(dc) <= 0) {
                ok = false;
                break;
            }
            win::SetMapMode(dc, win::MM_LOENGLISH);
            win::SetWindowOrgEx(dc, 0, static_cast<int>(doc->InqPapeHeight() * 100), nullptr);
            page->ProcessAllCtrlBeforePrint(&cdc, 2);
            page->Draw_JustMainBody(&cdc, 2);
            for (ShapeList* list : {&page->InqBackPatternList(), &page->InqPatternList(), &page->InqFrontPatternList()})
                for (CShape* s : *list) s->Draw(&cdc, 2);
            if (win::EndPage(dc) <= 0) ok = false;
        }
        if (ok) {
            ok = win::EndDoc(dc) > 0;
        } else {
            win::AbortDoc(dc);
        }
        cdc.Detach();
        if (ok) {
            rc = host::kOk;
            ctx.out << "printed " << set->InqPageCount() << " page(s) to " << win::LastPrintFile() << "\n";
        } else {
            ctx.err << "report: cannot write " << files[1] << "\n";
        }
    }
    if (dc) win::DeleteDC(dc);
    win::SetPrintTarget(win::PrintTarget::Automatic);
    doc->Release();
    return rc;
}

const host::CommandRegistrar print(host::detail::WithRun(host::detail::kReportPrintText, Print));
}  // namespace

#endif
