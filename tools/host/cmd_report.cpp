// Report templates through the report engine, without its drawing:
//
//   report-resave IN.rep OUT.rep [--catalog FILE]   load, convert to view units, save
//   report-dump IN.rep [--catalog FILE]             one line per page and shape, print units
//
// A failing load or save exits 1 and leaves no OUT. report-print, which
// draws, is in cmd_reportprint.cpp.
#ifdef HOST_HAS_FORMDESIGNERBASE

#include <ostream>
#include <string>

#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Shape.h"
#include "tools/host/Command.h"
#include "tools/host/detail/ReportLoad.h"

namespace {
using namespace fdb;
using host::detail::Load;
using host::detail::Options;

// The registered range of 2 to 4 arguments cannot tell file names from the catalog option, so the
// number of files is checked here once Options has sorted them. Nothing is loaded until that check
// passes.
int Resave(host::Context& ctx, const host::Args& args) {
    std::vector<std::string> files;
    std::string catalog;
    if (!Options(args, files, catalog) || files.size() != 2) return host::kUsage;
    CFormDesigner* doc = Load(ctx, files[0], catalog);
    if (!doc) return host::kFailed;
    const int ok = doc->SaveToFile(files[1].c_str());
    // The error text is fetched from the document, so this has to come before Release.
    if (!ok) ctx.err << "report: cannot save " << files[1] << ": " << doc->LastError() << "\n";
    doc->Release();
    return ok ? host::kOk : host::kFailed;
}

// The position in the table is the shape's type number: 2 gives "label" and 7 "group". The range
// check keeps a type such as -1 or 8 from indexing outside the eight names and yields "?" instead.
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
    // Load is called without the extra false that report-print passes, so the coordinates are in
    // view units here; each one goes through this conversion to be listed in print units.
    const auto p = [](int v) { return CFDDrawTool::CordConvert_ViewToPrint(v); };
    CPageSet* set = doc->InqPageSet();
    for (int i = 0; i < set->InqPageCount(); ++i) {
        CPage* page = set->InqPage(i);
        ctx.out << "page " << i + 1 << " shapes " << page->InqPatternList().size() << " groups "
                << page->InqGroupList().size() << " header \"" << page->InqPageHeader()->CustomText() << "\"\n";
        // The list is copied so that appending the groups leaves the page's own pattern list as it
        // was. Groups therefore come after all the plain shapes of the page, whatever their
        // drawing order.
        std::vector<CShape*> all = page->InqPatternList();
        all.insert(all.end(), page->InqGroupList().begin(), page->InqGroupList().end());
        for (CShape* s : all) {
            ctx.out << "  " << Kind(s->InqType());
            // A line is listed by its two end points, which keeps its direction; a rectangle would
            // lose it. The cast to CLine depends on this type test.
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
    // Past a successful Load there is no early return, so this single Release covers every path; a
    // new return inside the loop would need its own.
    doc->Release();
    return host::kOk;
}

// Four arguments are two files plus the option and its value.
const host::CommandRegistrar resave({"report-resave", "IN.rep OUT.rep [--catalog FILE]",
                                     "load a report template and save it again", 2, 4, Resave});
// Three arguments are one file plus the option and its value.
const host::CommandRegistrar dump({"report-dump", "IN.rep [--catalog FILE]",
                                   "list a report template's pages and shapes in print units", 1, 3, Dump});
}  // namespace

#endif
