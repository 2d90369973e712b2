// The road a user walked, without the windows: the calls the menu commands
// make, from the loaded wireframe through the unfold (the check driver's
// part checker), Restart Dudevu (a fresh checker's Check, then the unfold
// again with the kept base lines) and Export to CAD/CAM (the export of the
// part files with the loop collection of the fold operations). The flat
// pattern's bin tree is judged before the export takes its export flange
// away, so a broken tree fails the test instead of freezing it.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"
#include "apps/sheetsolver/files/CadCamExport.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/tests/ExportReference.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/model/tests/BinTreeJudge.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/ToleranceSet.h"
#include "platform/core/tests/TempRoot.h"
#include "platform/win/Dialog.h"

namespace {

namespace fs = std::filesystem;

class ExportAfterUnfolds : public plat::test::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        previous_ = GlobalToleranceSet;
        GlobalToleranceSet = &tolerances_;
        win::SetMessageBoxHook([this](win::HWND, const std::string& text, const std::string&, unsigned) {
            boxes.push_back(text);
            return 1;
        });
        // Loaded as the part files load a wireframe: the elements in bulk,
        // the tree built over them.
        model_ = std::make_unique<PartModel>(nullptr, nullptr);
        x_ = std::make_unique<sheetfiles::CadCamExport>();
        ModelDb* db = model_->ModelDb();
        db->GetTable(5, 0);
        db->GetTable(6, 1);
        wire_ = unfoldprofile::Build(unfoldprofile::HatProfile(10, 15, 20, 1.5, 1));
        ASSERT_TRUE(unfoldprofile::Load(*db, wire_, &ids_));
        db->GetTable(5, 1);
        db->GetTable(6, 0);
        outer_ = ids_[wire_.baseOuter - 1];
        inner_ = ids_[wire_.baseInner - 1];
        driver_ = std::make_unique<PartChecker>(model_.get(), nullptr, CHECK_TABLES_DIR);
        // The program's bend defaults and cut-out handling.
        driver_->SetBendDefaults(0.44, 0);
        driver_->OnEvent(2);
    }
    void TearDown() override {
        driver_.reset();
        x_.reset();
        model_.reset();
        win::SetMessageBoxHook(nullptr);
        GlobalToleranceSet = previous_;
        TempRoot::TearDown();
    }
    // Unfold (14023 and the two picks).
    int Unfold() {
        if (!driver_->SetBaseFlange(outer_, inner_)) return 99;
        const int r = driver_->Dudevu(1);
        if (r == 0 && driver_->Tables()->Issue()) ADD_FAILURE() << "issue " << driver_->Tables()->Issue()->Code();
        return r;
    }
    // Restart Dudevu (14082): the part checked afresh, then the unfold.
    int Restart() {
        PartChecker(model_.get(), nullptr, CHECK_TABLES_DIR).Check(nullptr);
        return Unfold();
    }
    // Export to CAD/CAM (14036) into out.prt; the flat pattern's tree is
    // judged once the export flange is in it.
    int Export() {
        x_->model = model_.get();
        x_->settings = &settings_;
        x_->chooseFile = [this](const std::string&) { return (root_ / "out.prt").string(); };
        x_->showMessage = [this](std::uint32_t id) { messages.push_back(id); };
        // "Export anyway?" after a change since the check: Yes.
        x_->ask = [](std::uint32_t) { return true; };
        x_->collectLoops = [this](EscapeChecker* progress, int mold, int bend, int middle, int group) {
            JoinProbe probe;
            probe.next = progress;
            ModelDb* flat = model_->FlatDb();
            // Joined per bend, the outline is the one the join of all
            // pieces at once writes, element for element.
            allAtOnce = foldtest::ExportDiffersFromAllAtOnce(*model_, group);
            treeBefore = TreeArea(flat);
            OperationVisitor op(model_.get(), &probe);
            const auto flange = static_cast<std::int32_t>(op.CollectFlatLoops(mold, bend, middle, group));
            joinReports = probe.reports;
            // The outline collected against the pieces of the tree, which
            // the export leaves as they were.
            fold_detail::Piece piece;
            exportArea = flange && fold_detail::ReadPiece(flat, flange, &piece) ? fold_detail::PieceArea(piece) : -1;
            exportOutlines = static_cast<int>(piece.subs.size());
            treeAfter = TreeArea(flat);
            faults = bintree_judge::TreeFaults(*model_->FlatDb());
            // A broken tree would spin in the export's deletion.
            return faults.empty() ? flange : 0;
        };
        return sheetfiles::ExportToCadCam(*x_);
    }

    // The flat pattern: the pieces of the flange tree.
    static double TreeArea(ModelDb* flat) {
        double area = 0;
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
            {
                FlangeHandle h(flat, id);
                if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
            }
            fold_detail::Piece p;
            if (fold_detail::ReadPiece(flat, id, &p)) area += fold_detail::PieceArea(p);
        }
        return area;
    }
    // The export's join reports (stage 6), counted and passed on to the
    // export's own receiver.
    struct JoinProbe : EscapeChecker {
        EscapeChecker* next = nullptr;
        int reports = 0;
        int Progress(int stage, std::int32_t count) override {
            if (stage == 6) ++reports;
            return next ? next->Progress(stage, count) : 1;
        }
    };

    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
    std::unique_ptr<PartModel> model_;
    AppSettings settings_;
    std::unique_ptr<sheetfiles::CadCamExport> x_;
    unfoldprofile::Wireframe wire_;
    std::vector<std::int32_t> ids_;
    std::int32_t outer_ = 0, inner_ = 0;
    std::unique_ptr<PartChecker> driver_;
    std::vector<std::string> boxes;
    std::vector<std::uint32_t> messages;
    std::vector<std::string> faults;
    int joinReports = 0;
    double exportArea = 0, treeBefore = 0, treeAfter = 0;
    int exportOutlines = 0;
    std::string allAtOnce;
};

// The program froze in the export after two unfold runs: Restart
// Dudevu twice then Export, or Export, Restart Dudevu, Export.
TEST_F(ExportAfterUnfolds, EveryRoadEndsWithThePartFileWritten) {
    const struct {
        const char* name;
        std::vector<char> steps;  // r restart, e export
    } roads[] = {
        {"restart, restart, export", {'r', 'r', 'e'}},
        {"export, restart, export", {'e', 'r', 'e'}},
        {"export, export", {'e', 'e'}},
        {"restart, export, restart, restart, export", {'r', 'e', 'r', 'r', 'e'}},
    };
    // The base lines picked outer first, and inner first (the unfold then
    // stores the base flange's outline the other way round): either way the
    // export writes the whole flat and leaves the pattern as it was.
    double firstArea = 0;
    for (const bool innerFirst : {false, true})
    for (const auto& road : roads) {
        SCOPED_TRACE(std::string(road.name) + (innerFirst ? ", inner line first" : ""));
        // Each road on a fresh part.
        TearDown();
        SetUp();
        if (innerFirst) std::swap(outer_, inner_);
        ASSERT_EQ(Unfold(), -2);
        for (char step : road.steps) {
            if (step == 'r') {
                ASSERT_EQ(Restart(), -2);
                const std::vector<std::string> f = bintree_judge::TreeFaults(*model_->FlatDb());
                ASSERT_TRUE(f.empty()) << "after the restart: " << f.front();
            } else {
                fs::remove(root_ / "out.prt");
                const int exported = Export();
                ASSERT_TRUE(faults.empty()) << faults.front() << " (" << faults.size() << " faults)";
                ASSERT_EQ(exported, 1) << (messages.empty() ? 0u : messages.back());
                // Hat: 5 flanges and 4 bends, one report per join.
                EXPECT_EQ(joinReports, 8);
                EXPECT_NEAR(exportArea, treeBefore, 1e-6 * treeBefore) << "the export outline";
                EXPECT_EQ(exportOutlines, 1) << "every bend and flange joined into one outline";
                EXPECT_EQ(allAtOnce, "");
                EXPECT_NEAR(treeAfter, treeBefore, 1e-6 * treeBefore) << "the export changed the flat pattern";
                if (firstArea == 0) firstArea = treeBefore;
                EXPECT_NEAR(treeBefore, firstArea, 1e-6 * firstArea) << "the same flat either way";
                EXPECT_GT(fs::file_size(root_ / "out.prt"), 100u);
                ASSERT_NE(x_->camView, nullptr);
                EXPECT_TRUE(x_->camView->HasRecords(1)) << "the CAD/CAM view holds the pattern";
                const std::vector<std::string> f = bintree_judge::TreeFaults(*model_->FlatDb());
                ASSERT_TRUE(f.empty()) << "after the export: " << f.front();
            }
        }
    }
}

}  // namespace
