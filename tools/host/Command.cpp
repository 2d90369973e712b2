// The command table and dispatcher of the stand-in host.
#include "tools/host/Command.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "platform/core/Paths.h"

namespace host {
namespace {

// Built on first use, so commands may register from static initializers in whatever order these
// run. Map nodes do not move, so pointers to entries stay valid as more are added.
std::map<std::string, CommandInfo, std::less<>>& Table() {
    static std::map<std::string, CommandInfo, std::less<>> table;
    return table;
}

}  // namespace

// Names with the same module key share one handle. A failed load is reported but not remembered,
// so the next call tries again.
win::HMODULE Context::Library(const std::string& name) {
    const std::string key = plat::ModuleKey(name);
    auto it = libraries.find(key);
    if (it != libraries.end()) return it->second;
    win::HMODULE h = win::LoadLibrary(name);
    if (!h) {
        err << "error: " << plat::LastModuleError() << "\n";
        return nullptr;
    }
    libraries.emplace(key, h);
    return h;
}

void RegisterCommand(const CommandInfo& info) {
    auto [it, added] = Table().try_emplace(info.name, info);
    if (added) return;
    const CommandInfo& listed = it->second;
    // The list is written beside the commands: one that says other than the
    // command would mislead help.
    const bool same = std::string_view(listed.usage) == info.usage && std::string_view(listed.summary) == info.summary &&
                      listed.minArgs == info.minArgs && listed.maxArgs == info.maxArgs;
    // An entry without a run function came from ListWindowCommand. The real command replaces it in
    // any case; a difference is merely reported.
    if (!listed.run && !same)
        std::cerr << "host: the command list's entry of '" << info.name << "' is not the command's own\n";
    it->second = info;
}

// The null run function marks a command that is known to help but not loaded yet. A command
// already registered is left as it is, so listing it late cannot disable it.
void ListWindowCommand(const CommandInfo& info) {
    CommandInfo listed = info;
    listed.run = nullptr;
    Table().try_emplace(info.name, listed);
}

const CommandInfo* FindCommand(std::string_view name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

std::vector<const CommandInfo*> AllCommands() {
    std::vector<const CommandInfo*> all;
    // Binding by reference makes the pointers lead into the table; they come out sorted by name.
    for (const auto& [name, info] : Table()) all.push_back(&info);
    return all;
}

bool LoadWindowCommands(std::ostream& err) {
    // Loaded global and kept: its commands register themselves in this
    // table as it loads, and run with its copy of the window layer.
    static void* const lib = [] {
        const std::string path = (plat::ExecutablePath().parent_path() / "libhost_commands.so").string();
        return ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    }();
    // Read right after the failed load, before another dl call can replace the text. Both statics
    // are set once, so a failure is final and later calls repeat the same message.
    static const std::string error = lib ? std::string() : std::string(::dlerror());
    if (!lib) err << "error: the window commands cannot be loaded: " << error << "\n";
    return lib != nullptr;
}

int RunCommand(Context& ctx, const std::vector<std::string>& words) {
    if (words.empty()) return kOk;
    const CommandInfo* cmd = FindCommand(words[0]);
    bool complete = true;  // the table holds every command
    if (!cmd || !cmd->run) {
        complete = LoadWindowCommands(ctx.err);
        // Loading registers the commands, so the name is looked up again. If it failed, cmd stays
        // null or a listed entry, and the checks below tell the two apart.
        if (complete) cmd = FindCommand(words[0]);
    }
    if (!cmd) {
        ctx.err << "error: unknown command '" << words[0] << "' (try: help)\n";
        // Without the window commands the name may be one of them: the
        // installation is at fault, not the call.
        return complete ? kUsage : kFailed;
    }
    if (!cmd->run) {
        // Listed, but the window commands did not load or do not hold it.
        if (complete) ctx.err << "error: the window commands hold no '" << words[0] << "'\n";
        return kFailed;
    }
    const Args args(words.begin() + 1, words.end());
    const int n = static_cast<int>(args.size());
    // A negative maxArgs means there is no upper limit.
    if (n < cmd->minArgs || (cmd->maxArgs >= 0 && n > cmd->maxArgs)) {
        ctx.err << "usage: " << cmd->name << (*cmd->usage ? " " : "") << cmd->usage << "\n";
        return kUsage;
    }
    return cmd->run(ctx, args);
}

// Splits on spaces, tabs and carriage returns: open "a b" # x gives open and a b. A # starts a
// comment at the beginning of a word only, so a#b stays whole. On an unclosed quote, words keeps
// what was split before it.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string* error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i == line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes just a quote or another backslash; before other characters
                // it is kept, so "C:\dir" needs no doubling.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                if (error) *error = "unclosed quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

bool ParseIntArg(const std::string& text, int& out) {
    // Needed because strtol reads an empty text as 0 and stops at its terminator, which the check
    // below would accept.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Refuses trailing characters (12x) and values outside int, such as 3000000000, whether long
    // is wider than int or not. On failure out is left unchanged.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace host
