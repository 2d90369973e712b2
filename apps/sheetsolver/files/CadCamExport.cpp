#include "apps/sheetsolver/files/CadCamExport.h"

#include "apps/sheetsolver/files/ExportProgress.h"
#include "apps/sheetsolver/files/ExportVisitor.h"
#include "apps/sheetsolver/files/PrtWriter.h"
#include "apps/sheetsolver/files/detail/FileTexts.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Profile.h"

namespace sheetfiles {

namespace fd = files_detail;

namespace {

// The flange records the flat pattern holds. The edits of the pattern free
// work records of their own; the table keeps their places, which the
// export walk never reaches: counted in, the progress would stop short of
// 100 %.
std::int32_t PatternFlanges(ModelDb* flat) {
    std::int32_t n = 0;
    for (std::uint32_t id = 1; id <= flat->Count(4); ++id) {
        FlangeHandle h(flat, static_cast<std::int32_t>(id));
        if (h.RawId() > 0) ++n;
    }
    return n;
}

}  // namespace

CadCamExport::CadCamExport() = default;
CadCamExport::~CadCamExport() = default;

std::string ExportFolder() {
    std::string folder = win::GetProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_PART_PATH", "");
    const std::string product = win::GetProfileString(plat::kMorvalenSection, "MRVPATH", "");
    if (!product.empty())
        win::WriteProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_PART_PATH",
                                fd::JoinFolder(product, "PARTS\\").c_str());
    if (folder.size() > 259) folder.resize(259);
    return folder;
}

int ExportToCadCam(CadCamExport& x) {
    PartModel* model = x.model;
    if (!model || !model->ModelDb()) return 0;
    auto status = [&](std::uint32_t id) {
        if (x.status) x.status(id ? fd::Text(id) : std::string());
    };
    // 1-2: the part check.
    if (x.checkCompleted && !x.checkCompleted() && !(x.ask && x.ask(2082))) return 0;
    if (model->ChangeLevel(1) != 0 && !(x.ask && x.ask(2083))) return 0;

    // 3-4: folder and file.
    const std::string folder = ExportFolder();
    const std::string file = x.chooseFile ? x.chooseFile(folder) : std::string();
    if (!folder.empty()) win::WriteProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_PART_PATH", folder.c_str());
    if (file.empty()) return 0;

    // 5: stage 1, the flat pattern.
    status(2161);
    const int journal = model->EnableJournal(0);
    if (x.closeCamWindow) x.closeCamWindow();
    ModelVisitor* window = model->SetWindow(nullptr);
    ModelVisitor* checker = model->SetChecker(nullptr);
    if (!model->FlatDb()) model->SetFlatDb(nullptr);
    ModelDb* flat = model->FlatDb();
    if (!flat->HasRecords(1)) {
        flat->Reset(7);
        DudevuProcessor unfold(model);
        unfold.Dudevu(x.settings ? x.settings->ConsiderBendTables() : 0);
    }

    // 6: stage 2, the loops of all flanges into one export flange.
    status(2180);
    std::uint32_t message = 0;
    std::int32_t exportFlange = 0;
    {
        ExportProgress progress([&](const std::string& text) { if (x.status) x.status(text); },
                                PatternFlanges(flat));
        if (x.collectLoops && x.settings)
            exportFlange = x.collectLoops(&progress, x.settings->ExportMoldLines(), x.settings->ExportBendLines(),
                                          x.settings->ExportMiddleLine(), x.settings->GroupPatterns());
    }
    x.records = 0;
    if (exportFlange == 0) {
        // Nothing is written: an empty pattern over the old file would only
        // lose it.
        message = 2077;
    } else {
        // 7: stage 3, the part file.
        status(2181);
        PrtWriter writer(flat, file, x.settings ? x.settings->GroupPatterns() : 0, 0);
        if (writer.Write(exportFlange) == 1)
            message = 2167;
        else
            x.records = writer.RecordCount();

        // 8: the CAD/CAM view gets the exported pattern; the flat pattern
        // loses the export flange.
        if (!x.camView) {
            const double tol = GlobalToleranceSet ? GlobalToleranceSet->Coord() : 0.001;
            x.camView = std::make_unique<ModelDb>(4, 5, 20.0 * tol);
            x.camView->SetOwner(3);
        }
        ModelDb* view = x.camView.get();
        view->Reset(7);
        view->SetListener(nullptr);
        view->GetTable(5, 0);
        view->GetTable(6, 1);
        ExportVisitor copy(view);
        flat->WalkFlange(&copy, exportFlange, exportFlange, 2);
        view->GetTable(5, 1);
        view->GetTable(6, 0);
        view->SetListener(x.document);
        flat->DeleteEntity(exportFlange, 4);
        model->SetWindow(window);
        if (x.openCamWindow) x.openCamWindow(view);
    }

    // 9: everything back as it was.
    model->EnableJournal(journal);
    model->SetWindow(window);
    model->SetChecker(checker);
    status(0);
    if (message) {
        if (x.showMessage) x.showMessage(message);
        return 0;
    }
    return 1;
}

}  // namespace sheetfiles
