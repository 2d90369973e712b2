// The stand-in host's command table. Each command lives in its own
// cmd_<name>.cpp and registers itself with a static CommandRegistrar, so a
// new command is a new file and the dispatcher never changes:
//
//   static int Run(host::Context& ctx, const host::Args& args) { ... return 0; }
//   static const host::CommandRegistrar reg({"name", "ARGS", "what it does", 1, 3, Run});
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Module.h"

namespace host {

using Args = std::vector<std::string>;  // the words after the command name

// State shared by the commands of one run (a script and the scripts it runs).
struct Context {
    std::ostream& out;
    std::ostream& err;
    std::map<std::string, win::HMODULE> libraries;  // by plat::ModuleKey
    int scriptDepth = 0;

    // Loads a library once per run; reports the failure on err.
    win::HMODULE Library(const std::string& name);
};

// Result codes: 0 done, 1 failed (the command has said why on err), 2 bad usage.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

using CommandFn = int (*)(Context& ctx, const Args& args);

struct CommandInfo {
    const char* name;
    const char* usage;    // the arguments, e.g. "LIB [SYMBOL ...]"
    const char* summary;  // one line for help
    int minArgs;
    int maxArgs;  // -1: no limit
    // nullptr: a window command the table only lists (ListWindowCommand);
    // its own entry comes with the window commands' library.
    CommandFn run;
};

// A command's own entry; it takes the place of a listed one of its name.
void RegisterCommand(const CommandInfo& info);
// Lists a window command (run is ignored) so that help names and describes
// it without bringing the window layer in; a command's own entry of the
// name, registered before or after, stays.
void ListWindowCommand(const CommandInfo& info);
const CommandInfo* FindCommand(std::string_view name);
// In name order.
std::vector<const CommandInfo*> AllCommands();

struct CommandRegistrar {
    explicit CommandRegistrar(const CommandInfo& info) { RegisterCommand(info); }
};

// Runs one command given as words (name first). A command this table does
// not hold, or only lists, is looked for among the window commands
// (LoadWindowCommands); unknown commands and wrong argument counts are
// usage errors.
int RunCommand(Context& ctx, const std::vector<std::string>& words);

// Adds the commands that need the window layer (libhost_commands.so beside
// the program, which brings Qt in) to the table, once per process. False,
// with the reason on err, when that library cannot be loaded.
bool LoadWindowCommands(std::ostream& err);

// Splits a script line into words: blanks separate, "double quotes" group
// (with \" and \\ inside), '#' outside quotes starts a comment. False with a
// message for an unclosed quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string* error);

// A decimal int argument, strictly (no trailing text, in range).
bool ParseIntArg(const std::string& text, int& out);

}  // namespace host
