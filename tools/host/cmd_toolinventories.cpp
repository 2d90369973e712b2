// tool-inventories: the tool inventory library (ToolRoster) without its
// dialogs:
//
//   tool-inventories CATALOG.xml FOLDER [--machine NAME]... [--maker NAME]...
//       reads the tool catalogue, selects the machine makers whose keywords
//       occur in a --machine name and those named by --maker (all makers
//       when neither is given), checks every tool of the remaining makers
//       and writes one inventory per maker into FOLDER as MAKER.inv.
//       Prints each file written; a maker skipped or a file not written is
//       reported and the command fails.
#ifdef HOST_HAS_TOOLROSTER

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "tools/host/Command.h"
#include "tooling/toolroster/InventoryBuilder.h"
#include "tooling/toolroster/ToolCatalog.h"

namespace {
using namespace toolroster;

// Reads --machine and --maker pairs from args[first] on.
bool InventoryFilters(host::Context& ctx, const host::Args& args, std::size_t first,
                      std::vector<std::string>& machines, std::vector<std::string>& makers) {
    for (std::size_t i = first; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || (args[i] != "--machine" && args[i] != "--maker")) {
            ctx.err << "error: expected --machine NAME or --maker NAME, got " << args[i] << "\n";
            return false;
        }
        (args[i] == "--machine" ? machines : makers).push_back(args[i + 1]);
    }
    return true;
}

int RunInventories(host::Context& ctx, const host::Args& args) {
    std::vector<std::string> machines, makers;
    if (!InventoryFilters(ctx, args, 2, machines, makers)) return host::kUsage;
    ToolCatalog& catalog = ToolCatalog::Instance();
    if (!catalog.Load(args[0])) {
        ctx.err << "error: the tool catalogue could not be read: " << catalog.GetError() << "\n";
        ToolCatalog::Release();
        return host::kFailed;
    }
    const bool filtered = !machines.empty() || !makers.empty();
    bool found = false;
    if (!machines.empty()) found = catalog.FilterMachines(machines) || found;
    if (!makers.empty()) found = catalog.FilterMacMfrs(makers) || found;
    if (filtered && !found) {
        ctx.err << "error: no machine maker of the catalogue matches\n";
        ToolCatalog::Release();
        return host::kFailed;
    }
    catalog.ApplySelection();
    for (auto& [name, maker] : catalog.GetMakers())
        for (auto& [toolMaker, tools] : maker.toolMfrs)
            for (CatalogTool& t : tools) t.checked = true;

    std::error_code ec;
    const std::filesystem::path folder = plat::MapPath(args[1]);
    if (!std::filesystem::is_directory(folder, ec)) {
        ctx.err << "error: no such folder: " << args[1] << "\n";
        ToolCatalog::Release();
        return host::kFailed;
    }
    const InventoryRun run = WriteAllMakerInventories(folder.string());
    ToolCatalog::Release();
    for (const std::string& f : run.written) ctx.out << "wrote " << f << "\n";
    for (const std::string& m : run.messages) ctx.err << "error: " << m << "\n";
    return run.messages.empty() ? host::kOk : host::kFailed;
}

const host::CommandRegistrar regInventories(
    {"tool-inventories", "CATALOG.xml FOLDER [--machine NAME]... [--maker NAME]...",
     "writes a tool inventory (.inv) per machine maker of a tool catalogue, every tool checked (ToolRoster)", 2, -1,
     RunInventories});

}  // namespace

#endif
