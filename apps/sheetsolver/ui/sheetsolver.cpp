// sheetsolver: the 3D sheet-metal part modeller and flattener.
//
//   sheetsolver [PART] [--script FILE] [--LINE ARGS]...
//
// Every "--name args" is the script line "name args", run in order after
// start-up (after opening PART): open PATH, command ID, key KEYS, click X Y,
// drag X1 Y1 X2 Y2, click-model X,Y,Z, answer yes|no|ok|cancel,
// menu-state ID..., screenshot PATH [frame], save PATH, save-flat PATH,
// print PDF, wait, quit. A failing line stops the program with a message on stderr and
// exit code 1. Without a display the program runs headless.
#include <iostream>
#include <string>
#include <vector>

#include "apps/sheetsolver/ui/shell/ScriptRunner.h"
#include "apps/sheetsolver/ui/shell/SheetSolverApp.h"

namespace {
shell::SheetSolverApp theApp;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << "usage: sheetsolver [PART] [--script FILE] [--LINE ARGS]...\n"
                         "  lines: open PATH | command ID | key KEYS | click X Y | drag X1 Y1 X2 Y2 |\n"
                         "         click-model X,Y,Z | answer yes|no|ok|cancel | menu-state ID... |\n"
                         "         screenshot PATH [frame] | save PATH | save-flat PATH | print PDF | wait | quit\n";
            return 0;
        }
    std::string part, error;
    std::vector<std::string> lines;
    if (!shell::ParseCommandLine(args, &part, &lines, &error)) {
        std::cerr << "sheetsolver: " << error << "\n";
        return 2;
    }
    theApp.SetStartup(part, lines);
    char* none[] = {argv[0]};
    return win::AfxWinMain(1, none);
}
