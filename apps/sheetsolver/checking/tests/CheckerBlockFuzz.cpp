// Fuzz entry point of the checker block of a model image. The model is a U
// profile whose unfold stopped on a duplicated thickness line; each input
// (its first byte picks version 1 or 2, the rest is the block) is loaded by
// a fresh checker on that model. A refused block must leave the checker as
// it was made; an accepted one must hold a stage, side state and records
// the model has. Anything else, a crash or a sanitizer report is a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

class Stop : public ModelVisitor {
public:
    int ReportIssue(std::int32_t, std::int32_t, void*, int) override { return 0; }
};

struct StoppedPart {
    ToleranceSet tolerances{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    std::unique_ptr<ModelDb> db, flat;
    std::unique_ptr<PartModel> model;
    std::vector<std::uint8_t> block;

    StoppedPart() {
        GlobalToleranceSet = &tolerances;
        db = std::make_unique<ModelDb>(8, 5, 0.02);
        db->GetTable(5, 1);
        Box3d root;
        root.Set(Point3d(-100, -100, -100), Point3d(100, 100, 100));
        db->SetRootBox(&root);
        flat = std::make_unique<ModelDb>(4, 5, 0.02);
        model = std::make_unique<PartModel>(db.get(), flat.get());
        unfoldprofile::Wireframe w = unfoldprofile::Build(unfoldprofile::UProfile(15, 30, 20, 1.5707963267948966, 2, 1));
        unfoldprofile::Edge dup;
        dup.start = Point3d(20, 15, 0);  // the first flange's far corner, twice
        dup.end = Point3d(20, 15, 1);
        w.edges.push_back(dup);
        std::vector<std::int32_t> ids;
        if (!unfoldprofile::Load(*db, w, &ids)) std::abort();
        Stop stop;
        PartChecker checker(model.get(), &stop, CHECK_TABLES_DIR);
        if (!checker.SetBaseFlange(ids[w.baseOuter - 1], ids[w.baseInner - 1])) std::abort();
        checker.Dudevu(1);
        std::FILE* f = std::tmpfile();
        db->BeginIdMap();
        if (!f || checker.SaveState(f, 2) != 1) std::abort();
        db->EndIdMap();
        block.resize(static_cast<std::size_t>(std::ftell(f)));
        std::rewind(f);
        if (std::fread(block.data(), 1, block.size(), f) != block.size()) std::abort();
        std::fclose(f);
    }
};

StoppedPart& Part() {
    static StoppedPart part;
    return part;
}

}  // namespace

// The block the seed model saves (version 2), for the mutation run.
const std::vector<std::uint8_t>& CheckerBlockSeed() { return Part().block; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    StoppedPart& part = Part();
    GlobalToleranceSet = &part.tolerances;
    const int version = 1 + data[0] % 2;
    std::FILE* f = std::tmpfile();
    if (!f) return 0;
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) std::abort();
    std::rewind(f);
    PartChecker checker(part.model.get(), nullptr, "");
    const int loaded = checker.LoadState(f, version);
    std::fclose(f);
    auto within = [&](int table, std::int32_t id) {
        return id >= 0 && static_cast<std::uint32_t>(id) <= part.db->Count(table);
    };
    if (loaded == 0) {
        // Refused: nothing of the block reached the checker.
        if (checker.Stage() != 0 || checker.SideState() != 0 || checker.FlangeId() != 0 || checker.FigureId() != 0 ||
            checker.BendFlangeId() != 0 || checker.BendFigureId() != 0 || checker.StackTop(0) != 0 ||
            checker.StackTop(1) != 0 || checker.CutOutState() != 2)
            std::abort();
    } else {
        if (checker.Stage() < 0 || checker.Stage() > 11 || checker.SideState() < 0 || checker.SideState() > 5 ||
            !within(4, checker.FlangeId()) || !within(2, checker.FigureId()) || !within(4, checker.BendFlangeId()) ||
            !within(2, checker.BendFigureId()) || checker.StackTop(0) < 0 || checker.StackTop(1) < 0 ||
            static_cast<std::uint32_t>(checker.StackTop(0)) > checker.ClassStore()->Count() ||
            static_cast<std::uint32_t>(checker.StackTop(1)) > checker.ClassStore()->Count())
            std::abort();
    }
    return 0;
}
