// host: the stand-in for the CAD/CAM program that loads the suite's
// libraries and calls their exports. "host COMMAND ARGS..." runs one
// command; "host" alone prints the commands.
//
// The executable holds only the drawing readers' commands. Any other run
// goes to one of two libraries beside it: libhost_plain_commands.so, which
// holds the commands that need no window layer (and so maps no Qt or GL),
// or libhost_commands.so, which holds every command and the libraries they
// need, the window system among them. One run uses one of them only.
#include <dlfcn.h>

#include <iostream>

#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

using HostMain = int (*)(int, char**);

// The plain commands' entry when that library holds the command, else null
// (the library is then closed again). The library is opened local first and
// made global only once it is the one that runs: the commands look up
// symbols of the whole process, which must then be its symbols only.
HostMain PlainCommands(const std::string& folder, const char* name) {
    const std::string path = folder + "/libhost_plain_commands.so";
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;  // the full library holds every command too
    auto holds = reinterpret_cast<int (*)(const char*)>(::dlsym(lib, "HostCommandsHold"));
    auto entry = reinterpret_cast<HostMain>(::dlsym(lib, "HostCommandsMain"));
    if (holds && entry && holds(name) && ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL)) {
        ::dlclose(lib);  // the second open holds it
        return entry;
    }
    ::dlclose(lib);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (!words.empty() && host::FindCommand(words.front())) {
        host::Context ctx{std::cout, std::cerr, {}, 0};
        const int rc = host::RunCommand(ctx, words);
        std::cout.flush();
        return rc;
    }
    const std::string folder = plat::ExecutablePath().parent_path().string();
    if (!words.empty()) {
        if (HostMain plain = PlainCommands(folder, words.front().c_str())) return plain(argc, argv);
    }
    const std::string path = folder + "/libhost_commands.so";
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
