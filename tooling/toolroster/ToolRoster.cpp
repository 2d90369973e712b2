#include "tooling/toolroster/ToolRoster.h"

#include <string>

#include "tooling/toolroster/ToolCatalog.h"

namespace {

std::vector<std::string> Names(const win::CStringList& list) {
    std::vector<std::string> out;
    for (win::POSITION pos = list.GetHeadPosition(); pos;) out.emplace_back(list.GetNext(pos).GetString());
    return out;
}

}  // namespace

int SetXmlFile(const CString& path) { return toolroster::ToolCatalog::Instance().Load(path.GetString()) ? 1 : 0; }

int SetFilterMachines(const win::CStringList& machineNames) {
    return toolroster::ToolCatalog::Instance().FilterMachines(Names(machineNames)) ? 1 : 0;
}

int SetFilterMacMfrs(const win::CStringList& makerNames) {
    return toolroster::ToolCatalog::Instance().FilterMacMfrs(Names(makerNames)) ? 1 : 0;
}

void GetKeywordsVec(std::vector<CMacMfrKeywords>& out) {
    for (const auto& [name, maker] : toolroster::ToolCatalog::Instance().GetMakers()) {
        CMacMfrKeywords k;
        k.name = name.c_str();
        for (const std::string& w : maker.keywords) k.keywords.emplace_back(w.c_str());
        out.push_back(std::move(k));
    }
}

int Reset() {
    toolroster::ToolCatalog::Release();
    return 1;
}
