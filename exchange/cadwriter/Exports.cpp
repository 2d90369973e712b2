// The library's one entry point under its plain name, and the one
// application object of the library, made when it is loaded.
#include "exchange/cadwriter/CadWriterApp.h"
#include "exchange/cadwriter/LoadExp.h"

namespace {
cadwriter::CCadWriterApp theApp;
}

extern "C" __attribute__((visibility("default"))) int CadWriter(const char* partPath, const char* outputPath) {
    try {
        return cadwriter::RunExport(partPath, outputPath);
    } catch (...) {
        // A message box that could not be shown: nothing may leave the library.
        return 0;
    }
}
