/*
 * Gives the host plain functions over the one shared ToolCatalog. SetXmlFile fills it, the two
 * filters mark makers in it, and CreateToolInvs shows a dialog on what is marked, so they are
 * called in that order. MergeToolInv and Reset drop the catalogue, after which it has to be loaded
 * again.
 */
#include "tooling/toolroster/ToolRoster.h"

#include <string>

#include "platform/win/Dialog.h"
#include "tooling/toolroster/DieClearance.h"
#include "tooling/toolroster/ToolCatalog.h"
#include "tooling/toolroster/ToolSetupDlg.h"
#include "tooling/toolroster/ToolSetupWizard.h"
#include "tooling/toolroster/detail/ResourceScope.h"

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

int CreateToolInvs(const CString& folder, win::CRect& rect, int focusCode) {
    toolroster::detail::ResourceScope scope;
    toolroster::CToolSetupDlg dialog;
    // Handing over the catalogue already removes the makers that are not selected, so later calls
    // see only the remaining ones until a file is loaded again.
    dialog.SetCatalog(&toolroster::ToolCatalog::Instance());
    dialog.SetFolder(folder.GetString());
    dialog.SetDialogRect(rect);
    dialog.SetFocusCode(focusCode);
    const int result = static_cast<int>(dialog.DoModal());
    // Read after DoModal, because the dialog records its rectangle while its window is being
    // destroyed.
    dialog.GetDialogRect(rect);
    return result;
}

// A catalogue loaded earlier by the host is gone afterwards, on failure as well as on success.
int MergeToolInv(const CString& machineName, toolroster::ToolInventory* inventory) {
    toolroster::ToolCatalog& catalog = toolroster::ToolCatalog::Instance();
    if (!catalog.LoadDefaultToolData()) {
        toolroster::ToolCatalog::Release();
        return 0;
    }
    {
        // The inner block destroys the wizard and its resource scope before Release drops the
        // catalogue.
        toolroster::detail::ResourceScope scope;
        toolroster::CToolSetupWizard wizard;
        wizard.SetMachineName(machineName.GetString());
        wizard.SetInventory(inventory);
        wizard.DoModal();
    }
    toolroster::ToolCatalog::Release();
    return 1;
}

int AddDieClearances(toolroster::Tool* tool, int millimetres) {
    if (!tool) return 0;
    toolroster::ToolCatalog& catalog = toolroster::ToolCatalog::Instance();
    // Empty is tested again after loading, since a file can be read and yet hold no maker, and
    // begin() below needs one. The catalogue stays loaded for later calls.
    if (catalog.Empty() && (!catalog.LoadDefaultToolData() || catalog.Empty())) return 0;
    toolroster::detail::ResourceScope scope;
    toolroster::CDieClearance dialog(nullptr, 1);
    dialog.Init(&catalog.GetMakers().begin()->second, tool, millimetres);
    return dialog.DoModal() == win::IDOK ? 1 : 0;
}

int Reset() {
    toolroster::ToolCatalog::Release();
    return 1;
}
