// import: reads an IGES, DXF or CADL drawing, shows it with its annotation,
// lets the user inquire, delete, undo, switch layers and save it as the
// wireframe text file part.imp (3-D) or the binary import file (2-D).
//   import [--script FILE]
// With a script the program runs it headless and ends with its status.
//
// A script that only imports, saves, loads and reports runs here, without
// the window system; any other run (the program for a user, a script that
// views, picks or takes a screenshot) goes to libimport_window.so beside the
// executable, which holds the window and is loaded only then.
#include <dlfcn.h>

#include <iostream>
#include <string>

#include "apps/import/core/HeadlessScript.h"
#include "apps/import/core/ImportStrings.h"
#include "platform/core/Paths.h"

int main(int argc, char** argv) {
    std::string script;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--script") script = argv[i + 1];
    if (!script.empty() && !importer::ScriptNeedsWindow(script)) {
        importer::ImportStringsLinked();
        const int status = importer::RunHeadlessScript(script, std::cout, std::cerr);
        std::cout.flush();
        return status;
    }
    const std::string path = (plat::ExecutablePath().parent_path() / "libimport_window.so").string();
    void* window = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!window) {
        std::cerr << "import: the window cannot be loaded: " << ::dlerror() << "\n";
        return 2;
    }
    auto entry = reinterpret_cast<int (*)(int, char**)>(::dlsym(window, "ImportWindowMain"));
    if (!entry) {
        std::cerr << "import: " << path << " holds no program\n";
        return 2;
    }
    return entry(argc, argv);
}
