// Debug-output switch and the appending writer of the debug file.
#include "lib/geometry/DebugFile.h"

#include <cstdarg>
#include <string>

#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace {

// Process-wide and unlocked: the kernel runs on the one user-interface thread.
bool debugOutput = true;

}  // namespace

int IsDebugOutput() { return debugOutput ? 1 : 0; }
void EnableDebugOutput() { debugOutput = true; }
void DisableDebugOutput() { debugOutput = false; }

std::filesystem::path DebugFilePath() { return plat::MapPath("c:\\debug.txt"); }

std::FILE* OpenDebugFile() {
    if (!debugOutput) return nullptr;
    const std::filesystem::path path = DebugFilePath();
    // The mapped drive folder may not exist yet on a fresh machine.
    plat::EnsureParentFolder(path);
    return std::fopen(path.c_str(), "a+");
}

void DebugPrintf(const char* format, ...) {
    if (!debugOutput) return;
    std::va_list args;
    va_start(args, format);
    const std::string text = plat::VFormatC(format, args);
    va_end(args);
    std::FILE* f = OpenDebugFile();
    if (f == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}
