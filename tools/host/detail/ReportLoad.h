// Loading a report template for the report commands.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "tools/host/Command.h"

namespace host::detail {

// Each command library keeps its own copy: neither exports them.

// Splits off "--catalog FILE"; false on a bad option.
[[gnu::visibility("hidden")]] inline bool Options(const host::Args& args, std::vector<std::string>& files,
                                                  std::string& catalog) {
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

// The template in view units (print units when toView is false); null after
// saying why it cannot be read.
[[gnu::visibility("hidden")]] inline fdb::CFormDesigner* Load(host::Context& ctx, const std::string& in,
                                                              const std::string& catalog, bool toView = true) {
    if (!catalog.empty() && fdb::CProductAttrMgr::Instance()->LoadProductAttrFile(catalog.c_str()) == 0) {
        // Say why where the file's size is the reason (it is read whole).
        std::string why;
        plat::WithinReadLimit(plat::MapPath(catalog), std::uint64_t{64} << 20, &why);
        ctx.err << "report: cannot read the catalogue " << catalog << (why.empty() ? "" : ": " + why) << "\n";
        return nullptr;
    }
    fdb::CFormDesigner* doc = fdb::CReportFactory::InitInstance();
    doc->CreateNewReport(fdb::CProductAttrMgr::Instance()->GetDefaultReportType());
    if (!doc->LoadFromFile(in.c_str())) {
        ctx.err << "report: cannot load " << in << ": " << doc->LastError() << "\n";
        doc->Release();
        return nullptr;
    }
    if (toView) doc->InqPageSet()->CoordConvert_PrintToView();
    return doc;
}

}  // namespace host::detail
