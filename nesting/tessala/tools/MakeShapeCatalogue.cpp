// Writes the shape catalogue database.shp (pattern code, shape type per
// line) from the reference outlines classed by the engine's raster coding:
//   tessala_make_catalogue              the catalogue on standard output
//   tessala_make_catalogue -o FILE      the catalogue into FILE (replaced whole)
// It reads no file: a bare name is refused rather than taken as the output,
// so a file given by mistake is never overwritten.
#include <cstdio>
#include <cstring>
#include <string>

#include "nesting/tessala/pack/ShapeClassing.h"
#include "platform/core/AtomicFile.h"

namespace {

void Usage(std::FILE* to) {
    std::fputs("usage: tessala_make_catalogue [-o FILE]\n"
               "  writes the shape catalogue (pattern code and shape type per line) to standard output,\n"
               "  or with -o into FILE, which is replaced whole\n",
               to);
}

}  // namespace

int main(int argc, char** argv) {
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            Usage(stdout);
            return 0;
        }
        if ((a == "-o" || a == "--output") && i + 1 < argc && !output) {
            output = argv[++i];
            continue;
        }
        std::fprintf(stderr, "tessala_make_catalogue: unexpected argument \"%s\" (it reads no file; -o FILE names the output)\n",
                     argv[i]);
        Usage(stderr);
        return 2;
    }
    const std::string text = tsl::GenerateShapeCatalogue();
    if (!output) {
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::string error;
    if (!plat::WriteFileAtomic(output, std::string_view(text), &error)) {
        std::fprintf(stderr, "tessala_make_catalogue: %s\n", error.c_str());
        return 1;
    }
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    std::fprintf(stderr, "tessala_make_catalogue: wrote %zu lines to %s\n", lines, output);
    return 0;
}
