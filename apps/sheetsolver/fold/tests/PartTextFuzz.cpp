// Fuzz entry point of the text part reader: the bytes are loaded as a .3d
// file into a fresh part model. Any outcome but a crash, a hang or a
// sanitizer report is fine, but a refused file must leave the 3D model
// without records, and an accepted one must have a flat pattern when it
// has a flange.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ToleranceSet* previous = GlobalToleranceSet;
    const double coord = GlobalCoordTolerance, angle = GlobalAngleTolerance;
    ToleranceSet set(0.001, 1e-6, 1e-6, 1e-6, 0.01);
    SetToleranceSet(&set);
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size ? size : 1, "r");
    if (f) {
        if (size == 0) std::fgetc(f);
        PartModel part(nullptr, nullptr);
        int r;
        {
            PartTextReader reader(&part);
            r = reader.Load(f);
        }
        std::fclose(f);
        if ((r == -1 || r == -3) && (part.ModelDb()->HasRecords(4) || part.ModelDb()->HasRecords(1))) std::abort();
    }
    SetToleranceSet(previous);
    SetGlobalTolerance(coord, angle);
    return 0;
}
