// Writes the shape catalogue database.shp (pattern code, shape type per
// line) from the reference outlines classed by the engine's raster coding:
//   tessala_make_catalogue [FILE]   (standard output without a file)
#include <cstdio>
#include <string>

#include "nesting/tessala/pack/ShapeClassing.h"

int main(int argc, char** argv) {
    const std::string text = tsl::GenerateShapeCatalogue();
    std::FILE* f = argc > 1 ? std::fopen(argv[1], "w") : stdout;
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fputs(text.c_str(), f);
    if (f != stdout) std::fclose(f);
    return 0;
}
