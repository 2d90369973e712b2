// help: the command list.
#include <ostream>

#include "tools/host/Command.h"

namespace {

int Run(host::Context& ctx, const host::Args& args) {
    if (!args.empty()) {
        const host::CommandInfo* c = host::FindCommand(args[0]);
        if (!c) {
            ctx.err << "error: unknown command '" << args[0] << "'\n";
            return host::kUsage;
        }
        ctx.out << c->name << " " << c->usage << "\n  " << c->summary << "\n";
        return host::kOk;
    }
    // The table lists the window commands too: their library stays unloaded.
    ctx.out << "commands:\n";
    for (const host::CommandInfo* c : host::AllCommands())
        ctx.out << "  " << c->name << (*c->usage ? " " : "") << c->usage << "\n      " << c->summary << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"help", "[COMMAND]", "list the commands, or describe one", 0, 1, Run});

}  // namespace
