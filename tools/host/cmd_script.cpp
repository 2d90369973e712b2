// script: run commands from a file, one per line.
#include <ostream>

#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

// Scripts may run scripts; a script that runs itself stops here.
constexpr int kMaxDepth = 8;

int Run(host::Context& ctx, const host::Args& args) {
    if (ctx.scriptDepth >= kMaxDepth) {
        ctx.err << "error: scripts nested deeper than " << kMaxDepth << " at " << args[0] << "\n";
        return host::kFailed;
    }
    plat::LineReader reader;
    std::string error;
    if (!reader.Open(plat::MapPath(args[0]), &error)) {
        ctx.err << "error: " << error << "\n";
        return host::kFailed;
    }
    ++ctx.scriptDepth;
    std::string line;
    int rc = host::kOk;
    while (rc == host::kOk && reader.Next(line)) {
        std::vector<std::string> words;
        if (!host::SplitWords(line, words, &error)) {
            ctx.err << args[0] << ":" << reader.LineNumber() << ": error: " << error << "\n";
            rc = host::kUsage;
            break;
        }
        if (words.empty()) continue;
        ctx.out << "> " << line << "\n";
        rc = host::RunCommand(ctx, words);
        // Stop at the first failure so nothing runs on a state the script did not expect.
        if (rc != host::kOk) ctx.err << args[0] << ":" << reader.LineNumber() << ": command failed\n";
    }
    --ctx.scriptDepth;
    return rc;
}

const host::CommandRegistrar reg({"script", "FILE",
                                  "run the commands in FILE, one per line ('#' starts a comment); "
                                  "stops at the first that fails",
                                  1, 1, Run});

}  // namespace
