// host: the stand-in for the CAD/CAM program that loads the suite's
// libraries and calls their exports. "host COMMAND ARGS..." runs one
// command; "host" alone prints the commands.
//
// The executable holds only the drawing readers' commands. Any other run
// goes to libhost_plain_commands.so beside it, which holds every command
// that needs no window layer (and so maps no Qt or GL); a command it does
// not hold brings in libhost_commands.so, the commands that need the window
// layer, on top of it (host::LoadWindowCommands).
#include <dlfcn.h>

#include <iostream>

#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

using HostMain = int (*)(int, char**);

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (!words.empty() && host::FindCommand(words.front())) {
        host::Context ctx{std::cout, std::cerr, {}, 0};
        const int rc = host::RunCommand(ctx, words);
        std::cout.flush();
        return rc;
    }
    const std::string path = (plat::ExecutablePath().parent_path() / "libhost_plain_commands.so").string();
    // Global: the window commands' library, loaded later, registers its
    // commands in this library's table.
    void* commands = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!commands) {
        std::cerr << "host: the commands cannot be loaded: " << ::dlerror() << "\n";
        return host::kFailed;
    }
    auto entry = reinterpret_cast<HostMain>(::dlsym(commands, "HostCommandsMain"));
    if (!entry) {
        std::cerr << "host: " << path << " holds no commands\n";
        return host::kFailed;
    }
    return entry(argc, argv);
}
