// The entry of libhost_commands.so and libhost_plain_commands.so: the host
// executable hands one of them every run whose command it does not hold
// itself.
#include <iostream>

#include "tools/host/Command.h"

extern "C" int HostCommandsMain(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) words.push_back("help");
    host::Context ctx{std::cout, std::cerr, {}, 0};
    const int rc = host::RunCommand(ctx, words);
    std::cout.flush();
    return rc;
}

// Whether this library holds the command (the executable asks before it
// picks the library that runs).
extern "C" int HostCommandsHold(const char* name) { return name && host::FindCommand(name) ? 1 : 0; }
