// Fuzz entry point of the model image reader: the bytes are read as an
// image into an empty 3D and an empty flat model. Any outcome but a crash,
// a hang or a sanitizer report is fine; a refused image must leave the
// model empty and the tolerances as they were.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ToleranceSet* previous = GlobalToleranceSet;
    const double coord = GlobalCoordTolerance, angle = GlobalAngleTolerance;
    for (int mode : {8, 4}) {
        ToleranceSet set(0.001, 1e-6, 1e-6, 1e-6, 1e-6);
        SetToleranceSet(&set);
        SetGlobalTolerance(0.001, 1e-6);
        std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size ? size : 1, "rb");
        if (!f) break;
        if (size == 0) std::fgetc(f);  // an empty file
        ModelDb db(mode, 5, 0.02);
        const int r = db.ReadImage(f);
        std::fclose(f);
        if (r < 0) {
            if (db.Count(0) || db.Count(1) || db.Count(2) || db.Count(4) || set.Coord() != 0.001) std::abort();
        } else {
            // A loaded model must stand up to a walk over every bin and to
            // reading every element.
            struct Count : BinQuery {
                int VisitBinElement(std::int32_t) override { return ++n < 100000000; }
                long n = 0;
            } all;
            db.WalkAll(0, &all);
            // And to the walks: a damaged chain must end them, not loop.
            ModelVisitor everything;
            for (std::int32_t f = 1; f <= static_cast<std::int32_t>(db.Count(4)) && f <= 50; ++f)
                db.WalkFlange(&everything, f, 0, f % 3);
            for (std::int32_t g = 1; g <= static_cast<std::int32_t>(db.Count(2)) && g <= 50; ++g)
                db.WalkRange(&everything, EntityRef(2, g, 0), EntityRef(2, g, 0), g % 4);
            for (std::int32_t id = 1; id <= static_cast<std::int32_t>(db.Count(1)); ++id) {
                Entity3d e3;
                Entity2d e2;
                if (mode == 8)
                    db.ReadElementEntity3d(&e3, id, 0, nullptr);
                else
                    db.ReadElementEntity2d(&e2, id, 0, nullptr);
                db.Read(1, id);
                db.DerivedLayer();
                db.GetDirection(2);
            }
        }
    }
    SetToleranceSet(previous);
    SetGlobalTolerance(coord, angle);
    return 0;
}
