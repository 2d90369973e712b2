// host: the stand-in for the CAD/CAM program that loads the suite's
// libraries and calls their exports. "host COMMAND ARGS..." runs one
// command; "host" alone prints the commands.
#include <iostream>

#include "tools/host/Command.h"

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) words.push_back("help");
    host::Context ctx{std::cout, std::cerr, {}, 0};
    const int rc = host::RunCommand(ctx, words);
    std::cout.flush();
    return rc;
}
