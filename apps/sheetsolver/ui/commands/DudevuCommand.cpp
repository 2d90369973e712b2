// The automatic unfold as a command (14023): the two picks of the base
// flange (a line on the outer and one on the inner side of the material)
// and the run of the part checker that follows them.
#include <string>

#include "apps/sheetsolver/ui/checking/PartCheckDriver.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/ui/checking/detail/CheckDialogs.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/window/PromptWind.h"
#include "platform/win/Dialog.h"

namespace cd = checking_detail;

namespace {

// The element's 3D entity and the layer of its record (the flange or bend
// it was given to; 0 while it belongs to none).
bool ReadWithLayer(ModelDb* db, std::int32_t id, Entity3d* e, int* layer) {
    if (!db || id <= 0 || !GetElementEntity3d(db, id, e)) return false;
    ElementHandle h(db, id);
    *layer = h.Id() > 0 ? h.Buffer().Layer() : 0;
    h.Release(0);
    return true;
}

}  // namespace

bool WorkWindow::PickBaseFlangeLine(IntPoint pixel) {
    if (!modelDb_ || !modelDb_->HasRecords(1) || !document_) return false;
    auto* part = dynamic_cast<GraphicsWindow*>(document_->PartWindow());
    if (!part) return false;
    ShowPrompt();
    document_->ClearSelection(1);
    if (InquireView* inquiry = document_->InquireWindow()) inquiry->CloseAddWindows();
    document_->SetCommandCheck(14023, 0);
    const std::int32_t id = PickElement(pixel, false);
    Entity3d e;
    int layer = 0;
    if (!id || !ReadWithLayer(modelDb_, id, &e, &layer)) return false;
    if (layer != 0) {
        document_->ShowMessage(part, 2249, cd::Text(2249).c_str());
        return false;
    }
    part->SetResumeFlag(0);
    bool both = true;
    if (part->GetReference(1) == 0) {
        part->SetReferenceId(1, id);
        ShowPrompt();
        both = false;
    } else if (part->GetReference(0) == 0) {
        part->SetReferenceId(0, id);
    }
    part->HighlightBaseFlangeLines();
    return both;
}

void GraphicsWindow::HighlightBaseFlangeLines() {
    ModelDb* db = Database();
    if (!db || !db->HasRecords(1) || !document_) return;
    const int oldMode = document_->SetViewMode(0);
    const std::int32_t lines[2] = {outerLine_, innerLine_};
    for (int k = 0; k < 2; ++k) {
        Entity3d e;
        int layer = 0;
        if (lines[k] && ReadWithLayer(db, lines[k], &e, &layer) && layer == 0)
            document_->VisitEntity3d(db, lines[k], &e, k == 0 ? 3 : 6);
    }
    document_->SetViewMode(oldMode);
}

int GraphicsWindow::RunDudevu() {
    ModelDb* db = Database();
    if (!db || !db->HasRecords(1) || !document_) return 0;
    const int oldMode = document_->SetViewMode(0);
    PartChecker* checker = checkDriver_ ? checkDriver_->Checker() : nullptr;
    if (!checker) {
        document_->SetViewMode(oldMode);
        return 0;
    }
    checkDriver_->SetFinished(0);
    if (!outerLine_ || !innerLine_) {
        document_->SetViewMode(oldMode);
        return 0;
    }
    const AppSettings* s = document_->Settings();
    const int cutOuts = !s || !s->ProcessCutOuts() ? 0 : s->CutOutsIncludeThickness() ? 2 : 6;
    checker->OnEvent(cutOuts);
    if (!db->HasRecords(4) && !checker->SetBaseFlange(outerLine_, innerLine_)) {
        win::MessageBox(Handle(), cd::Text(2034, 250).c_str(), cd::Text(2021, 30).c_str(),
                        win::MB_OK | win::MB_ICONSTOP);
        for (std::int32_t id : {innerLine_, outerLine_}) {
            Entity3d e;
            if (!GetElementEntity3d(db, id, &e)) continue;
            document_->VisitEntity3d(db, id, &e, 45);
            document_->VisitEntity3d(db, id, &e, 1000);
        }
        document_->SetViewMode(oldMode);
        innerLine_ = outerLine_ = 0;
        ShowPrompt();
        return 0;
    }
    PromptWind* line = document_->StatusLine();
    if (line) {
        line->SetMessage(0);
        line->Clear();
    }
    if (model_) model_->SetChecker(checker);
    if (db->HasRecords(4)) UpdateMenus();
    if (line) {
        line->SetMessage(2044);
        line->ShowText(cd::Text(2044, 100).c_str());
    }
    document_->SetCommandCheck(0, 0);
    document_->SetActiveWindow(this, 1);
    int action = 1;
    if (resumeFlag_) {
        resumeFlag_ = 0;
        action = 2048;
    }
    // The driver may end the checking (and redraw) while the run is on; it
    // lives as long as this window.
    if (checker->Dudevu(action) == 0) checkDriver_->Highlight(1);
    // The menu tiers that wait for the Errors dialog follow the run's end.
    UpdateMenus();
    document_->SetViewMode(oldMode);
    return 0;
}
