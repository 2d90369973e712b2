// Reads an IGES drawing with the library's own reader and prints what it
// kept and made: entries by type, element counts and the box of the
// geometry (in the file's units). For the Open CASCADE comparison.
// With --read it stops after the entry counts: the readers' benchmark times
// the reading alone, not the sampling of every arc for the box.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "exchange/cadreader/readers/Impiges.h"
#include "exchange/cadreader/tests/IgesFixture.h"

using namespace cadreader;

int main(int argc, char** argv) {
    const bool readOnly = argc == 3 && std::string(argv[1]) == "--read";
    if (argc != 2 && !readOnly) {
        std::fprintf(stderr, "usage: cadreader_iges_probe [--read] FILE.igs\n");
        return 2;
    }
    Impfile file;
    file.Open(argv[argc - 1]);
    Impiges reader(&file, 1, 1);
    igesfixture::Taken taken;
    taken.From(reader.Stores());
    int steps = 0;
    while (!reader.Read()) ++steps;
    if (reader.Error()) {
        std::printf("error %d\n", reader.ErrorCode());
        return 1;
    }
    std::map<int, int> types;
    for (int kind = 0; kind <= 5; ++kind)
        if (auto* list = reader.Directory()->List(kind))
            for (const IgesEntry& e : *list) ++types[e.type];
    if (reader.MatrixCount() > 0) types[124] += reader.MatrixCount();
    std::printf("units %d\nsteps %d\n", reader.Global().units, steps);
    for (const auto& [t, n] : types) std::printf("type %d %d\n", t, n);
    if (readOnly) return 0;
    const auto elements = igesfixture::Elements(*reader.Stores().list);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    auto take = [&](double x, double y, double z) {
        const double p[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) lo[i] = std::fmin(lo[i], p[i]), hi[i] = std::fmax(hi[i], p[i]);
    };
    int lines = 0, arcs = 0, points = 0;
    for (const auto& e : elements) {
        if (e.kind == floatgeom::GLINE) ++lines;
        if (e.kind == floatgeom::GARC) ++arcs;
        if (e.kind == floatgeom::GSINGLE_POINT) ++points;
        take(e.x1, e.y1, e.z1);
        take(e.x2, e.y2, e.z2);
        if (e.kind != floatgeom::GARC) continue;
        // The arc's own points between its ends.
        const double ux = (e.x1 - e.cx) / e.r, uy = (e.y1 - e.cy) / e.r, uz = (e.z1 - e.cz) / e.r;
        const double vx = e.ny * uz - e.nz * uy, vy = e.nz * ux - e.nx * uz, vz = e.nx * uy - e.ny * ux;
        for (int k = 1; k < 720; ++k) {
            const double a = e.sweep * k / 720;
            take(e.cx + e.r * (std::cos(a) * ux + std::sin(a) * vx), e.cy + e.r * (std::cos(a) * uy + std::sin(a) * vy),
                 e.cz + e.r * (std::cos(a) * uz + std::sin(a) * vz));
        }
    }
    std::printf("elements %d %d %d\n", lines, arcs, points);
    if (elements.empty()) std::printf("box none\n");
    else std::printf("box %.9g %.9g %.9g %.9g %.9g %.9g\n", lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    const ImpBlocks* blocks = reader.Stores().blocks;
    std::printf("blocks %d\n", blocks ? blocks->Count() : 0);
    return 0;
}
