// The tool inventory library's dialogs (ToolRoster) from the command line;
// tool-inventories, which writes the same files without them, is in
// cmd_toolinventories.cpp.
//
//   tool-setup CATALOG.xml FOLDER OUT.png [--machine NAME]... [--maker NAME]...
//       writes what tool-inventories writes, through the inventory dialog
//       (CreateToolInvs): on every
//       maker's page each tool maker is chosen and "Check All" pressed, a
//       picture of the first page is saved, and "Next >" writes the files.
//   tool-merge MACHINE OUT.inv OUT.png
//       runs the tool setup wizard (MergeToolInv) on a new inventory with the
//       default catalogue (ToolData.xml in QXZ_DEFAULT_APP_PATH of WIN.INI):
//       the maker page is passed when the machine name names no maker, every
//       tool of the maker is checked, a picture is saved, "Finish" merges
//       them; the inventory is saved as OUT.inv.
// Message boxes are written to stderr.
#ifdef HOST_HAS_TOOLROSTER

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Screenshot.h"
#include "tools/host/Command.h"
#include "tools/host/detail/WindowCommandText.h"
#include "tooling/toolroster/InventoryBuilder.h"
#include "tooling/toolroster/ResourceIds.h"
#include "tooling/toolroster/ToolCatalog.h"
#include "tooling/toolroster/ToolRoster.h"

namespace {
using namespace toolroster;

// Reads --machine and --maker pairs from args[first] on.
bool Filters(host::Context& ctx, const host::Args& args, std::size_t first, std::vector<std::string>& machines,
             std::vector<std::string>& makers) {
    for (std::size_t i = first; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || (args[i] != "--machine" && args[i] != "--maker")) {
            ctx.err << "error: expected --machine NAME or --maker NAME, got " << args[i] << "\n";
            return false;
        }
        (args[i] == "--machine" ? machines : makers).push_back(args[i + 1]);
    }
    return true;
}

void Pump() {
    for (int i = 0; i < 4; ++i) win::PumpPendingMessages();
}

void Command(win::HWND dialog, int id, unsigned code = win::BN_CLICKED) {
    win::SendMessage(dialog, win::WM_COMMAND, win::MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                     reinterpret_cast<win::LPARAM>(win::GetDlgItem(dialog, id)));
    Pump();
}

// Chooses each tool maker of the page in turn and checks all its tools.
void CheckEveryToolMaker(win::HWND page) {
    namespace r = toolroster::res;
    const int n = static_cast<int>(win::SendDlgItemMessage(page, r::kToolMaker, win::CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        win::SendDlgItemMessage(page, r::kToolMaker, win::CB_SETCURSEL, static_cast<win::WPARAM>(i), 0);
        Command(page, r::kToolMaker, win::CBN_SELCHANGE);
        win::CheckDlgButton(page, r::kCheckAll, win::BST_CHECKED);
        Command(page, r::kCheckAll);
    }
}

int RunSetupDialog(host::Context& ctx, const host::Args& args) {
    namespace r = toolroster::res;
    std::vector<std::string> machines, makers;
    if (!Filters(ctx, args, 3, machines, makers)) return host::kUsage;
    win::SetUnattended(true);
    std::error_code ec;
    if (!std::filesystem::is_directory(plat::MapPath(args[1]), ec)) {
        ctx.err << "error: no such folder: " << args[1] << "\n";
        return host::kFailed;
    }
    if (!SetXmlFile(args[0].c_str())) {
        ctx.err << "error: the tool catalogue could not be read: " << ToolCatalog::Instance().GetError() << "\n";
        Reset();
        return host::kFailed;
    }
    win::CStringList machineList, makerList;
    for (const std::string& m : machines) machineList.AddTail(m.c_str());
    for (const std::string& m : makers) makerList.AddTail(m.c_str());
    bool found = false;
    if (!machines.empty()) found = SetFilterMachines(machineList) || found;
    if (!makers.empty()) found = SetFilterMacMfrs(makerList) || found;
    if ((!machines.empty() || !makers.empty()) && !found) {
        ctx.err << "error: no machine maker of the catalogue matches\n";
        Reset();
        return host::kFailed;
    }
    bool saved = false;
    std::string error;
    win::SetModalHook([&](win::HWND h) {
        win::SetModalHook(nullptr);
        Pump();
        for (bool first = true;; first = false) {
            CheckEveryToolMaker(h);
            if (first) saved = win::SaveWindowImage(h, args[2], &error);
            if (!win::IsWindowEnabled(win::GetDlgItem(h, r::kNextMaker))) break;
            Command(h, r::kNextMaker);
        }
        win::PostMessage(h, win::WM_COMMAND, r::kNext, 0);
    });
    win::CRect rect(0, 0, 0, 0);
    const int result = CreateToolInvs(args[1].c_str(), rect, 2);
    std::vector<std::string> names;
    for (const auto& [name, maker] : ToolCatalog::Instance().GetMakers()) names.push_back(name);
    Reset();
    if (!saved) {
        ctx.err << "error: no picture of the dialog: " << error << "\n";
        return host::kFailed;
    }
    ctx.out << "result=" << result << "\npicture: " << args[2] << "\n";
    bool all = true;
    for (const std::string& name : names) {
        const std::filesystem::path file = plat::MapPath(args[1]) / (name + ".inv");
        if (std::filesystem::exists(file, ec)) ctx.out << "wrote " << file.string() << "\n";
        else all = false;
    }
    return result == 2 && all ? host::kOk : host::kFailed;
}

int RunMerge(host::Context& ctx, const host::Args& args) {
    win::SetUnattended(true);
    toolroster::ToolInventory inventory;
    bool saved = false;
    std::string error;
    win::SetModalHook([&](win::HWND h) {
        win::SetModalHook(nullptr);
        auto* sheet = dynamic_cast<win::CPropertySheet*>(win::CWnd::FromHandlePermanent(h));
        if (!sheet) return;
        Pump();
        if (sheet->GetActiveIndex() == 0) {
            sheet->PressButton(win::PSBTN_NEXT);
            Pump();
        }
        CheckEveryToolMaker(sheet->GetActivePage()->m_hWnd);
        saved = win::SaveWindowImage(h, args[2], &error);
        sheet->PressButton(win::PSBTN_FINISH);
    });
    if (!MergeToolInv(args[0].c_str(), &inventory)) {
        win::SetModalHook(nullptr);
        ctx.err << "error: the default tool catalogue (" << ToolCatalog::DefaultToolDataPath()
                << ") could not be read\n";
        return host::kFailed;
    }
    if (!saved) {
        ctx.err << "error: no picture of the wizard: " << error << "\n";
        return host::kFailed;
    }
    const int code = inventory.Save(plat::MapPath(args[1]).string());
    if (code != toolroster::kSaved) {
        ctx.err << "error: " << args[1] << " could not be written (" << code << ")\n";
        return host::kFailed;
    }
    ctx.out << "merged " << inventory.Count() << " tools into " << args[1] << "\npicture: " << args[2] << "\n";
    return host::kOk;
}

const host::CommandRegistrar regSetup(host::detail::WithRun(host::detail::kToolSetupText, RunSetupDialog));
const host::CommandRegistrar regMerge(host::detail::WithRun(host::detail::kToolMergeText, RunMerge));

}  // namespace

#endif
