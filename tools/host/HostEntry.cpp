// The entry of libhost_plain_commands.so: the host executable hands it
// every run whose command it does not hold itself.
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
