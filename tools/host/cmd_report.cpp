// Report templates through the report engine:
//
//   report-resave IN.rep OUT.rep [--catalog FILE]   load, convert to view units, save
//   report-dump IN.rep [--catalog FILE]             one line per page and shape, print units
//   report-print IN.rep OUT.pdf [--catalog FILE]    every page printed into a PDF file
//
// A failing load or save exits 1 and leaves no OUT.
#ifdef HOST_HAS_FORMDESIGNERBASE

#include <ostream>
#include <string>

#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "platform/win/Print.h"
#include "reports/formdesignerbase/Shape.h"
#include "tools/host/Command.h"

namespace {
using namespace fdb;

// Splits off "--catalog FILE"; false on a bad option.
bool Options(const host::Args& args, std::vector<std::string>& files, std::string& catalog) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--catalog") {
            if (i + 1 >= args.size()) return false;
            catalog = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return false;
        } else {
            files.push_back(args[i]);
        }
    }
    return true;
}

CFormDesigner* Load(host::Context& ctx, const std::string& in, const std::string& catalog, bool toView = true) {
    if (!catalog.empty() && CProductAttrMgr::Instance()->LoadProductAttrFile(catalog.c_str()) == 0) {
        ctx.err << "report: cannot read the catalogue " << catalog << "\n";
        return nullptr;
    }
    CFormDesigner* doc = CReportFactory::InitInstance();
    doc->CreateNewReport(CProductAttrMgr::Instance()->GetDefaultReportType());
    if (!doc->LoadFromFile(in.c_str())) {
        ctx.err << "report: cannot load " << in << ": " << doc->LastError() << "\n";
        doc->Release();
        return nullptr;
    }
    if (toView) doc->InqPageSet()->CoordConvert_PrintToView();
    return doc;
}

int Resave(host::Context& ctx, const host::Args& args) {
    std::vector<std::string> files;
    std::string catalog;
    if (!Options(args, files, catalog) || files.size() != 2) return host::kUsage;
    CFormDesigner* doc = Load(ctx, files[0], catalog);
    if (!doc) return host::kFailed;
    const int ok = doc->SaveToFile(files[1].c_str());
    if (!ok) ctx.err << "report: cannot save " << files[1] << ": " << doc->LastError() << "\n";
    doc->Release();
    return ok ? host::kOk : host::kFailed;
}

const char* Kind(int type) {
    static const char* names[] = {"line", "rectangle", "label", "bitmap", "data", "table", "picture", "group"};
    return type >= 0 && type < 8 ? names[type] : "?";
}

int Dump(host::Context& ctx, const host::Args& args) {
    std::vector<std::string> files;
    std::string catalog;
    if (!Options(args, files, catalog) || files.size() != 1) return host::kUsage;
    CFormDesigner* doc = Load(ctx, files[0], catalog);
    if (!doc) return host::kFailed;
    const auto p = [](int v) { return CFDDrawTool::CordConvert_ViewToPrint(v); };
    CPageSet* set = doc->InqPageSet();
    for (int i = 0; i < set->InqPageCount(); ++i) {
        CPage* page = set->InqPage(i);
        ctx.out << "page " << i + 1 << " shapes " << page->InqPatternList().size() << " groups "
                << page->InqGroupList().size() << " header \"" << page->InqPageHeader()->CustomText() << "\"\n";
        std::vector<CShape*> all = page->InqPatternList();
        all.insert(all.end(), page->InqGroupList().begin(), page->InqGroupList().end());
        for (CShape* s : all) {
            ctx.out << "  " << Kind(s->InqType());
            if (s->InqType() == kShapeLine) {
                const auto* l = static_cast<CLine*>(s);
                ctx.out << " " << p(l->InqStartPt().x) << " " << p(l->InqStartPt().y) << " " << p(l->InqEndPt().x) << " "
                        << p(l->InqEndPt().y) << "\n";
            } else {
                const CRect r = s->InqRect();
                ctx.out << " " << p(r.left) << " " << p(r.top) << " " << p(r.right) << " " << p(r.bottom) << "\n";
            }
        }
    }
    doc->Release();
    return host::kOk;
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
            if (win::StartPage(dc) <= 0) {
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

const host::CommandRegistrar print({"report-print", "IN.rep OUT.pdf [--catalog FILE]",
                                    "print a report template's pages into a PDF file", 2, 4, Print});
const host::CommandRegistrar resave({"report-resave", "IN.rep OUT.rep [--catalog FILE]",
                                     "load a report template and save it again", 2, 4, Resave});
const host::CommandRegistrar dump({"report-dump", "IN.rep [--catalog FILE]",
                                   "list a report template's pages and shapes in print units", 1, 3, Dump});
}  // namespace

#endif
