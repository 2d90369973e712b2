// Writes the bundled L-bracket sample: a 3D model image of a 60 x 40 x 50
// bracket (thickness 2, outside radius 3, factor 0.44) followed by its
// thickness, the form SheetSolver's model files keep.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.mdl\n", argv[0]);
        return 2;
    }
    ToleranceSet tolerances(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    GlobalToleranceSet = &tolerances;
    foldtest::PartSpec spec = foldtest::LBracket(60, 40, 1.5707963267948966, 3, 2, 0.44);
    spec.width = 50;
    PartModel part(nullptr, nullptr);
    if (!foldtest::BuildPart(part, spec)) return 1;
    std::FILE* f = std::fopen(argv[1], "w+b");
    if (!f) return 1;
    const int ok = part.ModelDb()->WriteImage(f, 2, 1);
    part.ModelDb()->EndIdMap();
    // The writer leaves the file behind its count block; the thickness goes
    // after the whole image.
    std::fseek(f, 0, SEEK_END);
    const double t = spec.thickness;
    std::uint64_t u;
    std::memcpy(&u, &t, 8);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    const bool wrote = std::fwrite(b, 1, 8, f) == 8;
    return (std::fclose(f) == 0 && ok && wrote) ? 0 : 1;
}
