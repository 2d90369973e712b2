// parttree: reads a text part file's header and flange records into a part
// tree, as loading a part does before the model is built, and prints the
// tree's flanges.
//
//   parttree PART.3d [--unfold]
//
// Prints "part thickness T flanges N", then per flange in file order
// "flange ID parent PID state S origin X Y Z normal X Y Z xaxis X Y Z";
// --unfold first turns every folded flange flat.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/Part.h"
#include "lib/geometry/PartRecordReader.h"
#include "lib/geometry/PatRingStore.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Crt.h"
#include "tools/host/Command.h"

namespace {

// "%.9g" with negative zero printed as 0.
std::string Num(double v) {
    if (std::fabs(v) < 5e-13) v = 0.0;
    return plat::FormatC("%.9g", v);
}

std::string Triple(const RealTriple& t) { return Num(t.x()) + " " + Num(t.y()) + " " + Num(t.z()); }

int Run(host::Context& ctx, const host::Args& args) {
    bool unfold = false;
    if (args.size() == 2) {
        if (args[1] != "--unfold") return host::kUsage;
        unfold = true;
    }
    std::FILE* f = plat::FOpen(args[0], "r");
    if (!f) {
        ctx.err << "parttree: cannot open " << args[0] << "\n";
        return host::kFailed;
    }
    // The tolerances the application starts with.
    ToleranceSet tolerances(1e-15, 1e-15, 1e-15, 1e-15, 1e-15);
    ToleranceSet* previous = GlobalToleranceSet;
    SetToleranceSet(&tolerances);
    CreateLoopSegStore();
    CreatePatRingStore();
    int rc = host::kOk;
    {
        Part part;
        std::vector<PartTreeEntry> entries;
        const int result = ReadPartTree(f, &part, &entries);
        std::fclose(f);
        if (result != 0) {
            ctx.err << "parttree: " << args[0] << " is not a text part file this reader accepts\n";
            rc = host::kFailed;
        } else {
            if (unfold && part.Root()) part.ForEachInState1(part.Root());
            ctx.out << "part thickness " << Num(part.Thickness()) << " flanges " << entries.size() << "\n";
            for (const PartTreeEntry& e : entries) {
                const PlaneFrame3d& fr = e.flange->Frame();
                ctx.out << "flange " << e.id << " parent " << e.parentId << " state " << e.flange->State()
                        << " origin " << Triple(fr.Origin()) << " normal " << Triple(fr.Normal()) << " xaxis "
                        << Triple(fr.XAxis()) << "\n";
            }
        }
    }
    DestroyPatRingStore();
    DestroyLoopSegStore();
    SetToleranceSet(previous);
    return rc;
}

const host::CommandRegistrar reg({"parttree", "PART.3d [--unfold]",
                                   "read a text part file into a part tree and print its flanges", 1, 2, Run});

}  // namespace
