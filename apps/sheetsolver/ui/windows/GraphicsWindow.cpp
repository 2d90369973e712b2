/*
 * Runs the main part window: it ties the part model to a check driver, a hidden-line model and an
 * inquiry window, and routes commands. A command goes first to the active window's common handling
 * and then to the switch here, which opens or closes the flat and CAD/CAM windows, exports, or
 * checks the part again. BuildWindow is the one place where those two windows are made, and it
 * keeps their menu check marks in step. The document holds plain pointers to objects owned here,
 * so teardown has to clear them before the objects go. Journalling is switched off around
 * recomputation and back on afterwards.
 */
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"

#include "apps/sheetsolver/ui/checking/ErrorsDialog.h"
#include "apps/sheetsolver/ui/checking/PartCheckDriver.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"
#include "apps/sheetsolver/files/CadCamExport.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/files/PartFileDialog.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/inquire/InquireWindow.h"
#include "apps/sheetsolver/ui/shell/CommandTable.h"
#include "apps/sheetsolver/ui/windows/detail/WindowTexts.h"
#include "lib/geometry/View3d.h"
#include "lib/window/PromptWind.h"
#include "platform/win/Dialog.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"

namespace wt = windows_detail;

namespace {

std::string Title2036() { return wt::Text(2036).substr(0, 30); }

// Does nothing without a document or before the document has a menu, so callers need no test of
// their own.
void SetCheck(sheetfiles::PartDocument* doc, unsigned id, bool on) {
    if (doc && doc->GetMenu())
        win::CheckMenuItem(doc->GetMenu(), id, win::MF_BYCOMMAND | (on ? win::MF_CHECKED : win::MF_UNCHECKED));
}

void SetEnabled(sheetfiles::PartDocument* doc, unsigned id, bool on) {
    if (doc && doc->GetMenu())
        win::EnableMenuItem(doc->GetMenu(), id, win::MF_BYCOMMAND | (on ? win::MF_ENABLED : win::MF_GRAYED));
}

// Finds a bend that is unfolded: a BEND record whose fold state is 1.
class DudevuedBendFinder : public ModelVisitor {
public:
    int BeginFlange(ModelDb*, std::int32_t, FlangeRecord* record) override {
        // A record that is null or of another type is passed over; the walk's caller reads only
        // the found flag.
        if (record && record->Type() == 11 && record->FoldState() == 1) {
            found = 1;
            return 0;
        }
        return 2;
    }
    int found = 0;
};

}  // namespace

GraphicsWindow::GraphicsWindow(win::CWnd* frame, sheetfiles::PartDocument* document, PartModel* model)
    : WorkWindow(frame, document, model ? model->ModelDb() : nullptr, Title2036().c_str(), nullptr, 0, 7, 0x00CF0000u),
      model_(model) {
    if (frame && frame->GetSafeHwnd()) {
        win::RECT r;
        win::GetClientRect(frame->GetSafeHwnd(), &r);
        const double h = GetTextExtent("A").Height();
        // Keeps a strip of one and a half text heights free in the frame. With text 16 high and a
        // client height of 600, the window is 576 high and its position is offset by 24.
        ChangeSize(Extent(r.right, static_cast<int>(r.bottom - 1.5 * h)));
        ChangePos(IntPoint(0, static_cast<int>(1.5 * h)));
    }
    if (document_) {
        document_->AddWindow(this, nullptr);
        document_->SetViewMode(1);
    }
    // Stays grayed until an export has put records into the CAD/CAM database; see command 14036.
    SetEnabled(document_, 14068, false);
    checkDriver_ = std::make_unique<PartCheckDriver>(this, model_, document_);
    // The document only borrows the driver, which stays owned by this window; the destructor takes
    // the pointer back.
    if (document_) document_->SetCheckDriver(checkDriver_.get());
    hidden_ = std::make_unique<sheetdisplay::HiddenLineModel>();
    hidden_->SetPartModel(model_);
    SetHiddenLineModel(hidden_.get());
    inquire_ = std::make_unique<InquireWindow>(this, document_);
    if (document_) document_->SetInquireWindow(inquire_.get());
    Show(0);
}

// Does nothing unless the driver has a checker and the document has settings, so it can be called
// at any time. Unfolds that have already run are not repeated.
void GraphicsWindow::ApplyBendSettings() {
    PartChecker* checker = checkDriver_ ? checkDriver_->Checker() : nullptr;
    const AppSettings* settings = document_ ? document_->Settings() : nullptr;
    if (checker && settings) checker->SetBendDefaults(settings->NeutralAxisFactor(), settings->ConsiderBendTables());
}

GraphicsWindow::~GraphicsWindow() {
    // The document must let go of the driver before it is destroyed, or it would be left with a
    // dangling pointer.
    if (document_) document_->SetCheckDriver(nullptr);
    checkDriver_.reset();
    // Cleared only if the document still points to this window's inquiry; one set by somebody else
    // is left alone.
    if (document_ && document_->InquireWindow() == inquire_.get()) document_->SetInquireWindow(nullptr);
    inquire_.reset();
    while (WorkWindow* child = FirstChild()) child->CloseWindow();
    if (document_) {
        document_->CloseSideWindows();
        DocumentWindow* self = this;
        document_->RemoveWindow(self);
    }
    // Members are destroyed before the base class, so the base must drop its pointer to hidden_
    // while the model still exists.
    SetHiddenLineModel(nullptr);
}

// Null when there is no document, no flat window, or the window is not a WorkWindow. Callers use
// this as the test for whether the flat window is open.
WorkWindow* GraphicsWindow::FlatWorkWindow() const {
    return document_ ? dynamic_cast<WorkWindow*>(document_->FlatWindow()) : nullptr;
}

WorkWindow* GraphicsWindow::CamWorkWindow() const {
    return document_ ? dynamic_cast<WorkWindow*>(document_->CamWindow()) : nullptr;
}

// Takes 0 for the inner line and 1 for the outer, as GetReference does; other values are ignored.
void GraphicsWindow::SetReferenceId(int which, std::int32_t id) {
    if (which == 0) innerLine_ = id;
    if (which == 1) outerLine_ = id;
}

void GraphicsWindow::Command(int id) {
    if (document_) {
        // The qualified call bypasses virtual dispatch. When this window is itself the active one,
        // a virtual call would come back into this function without end.
        if (auto* active = dynamic_cast<WorkWindow*>(document_->ActiveWindow()))
            active->WorkWindow::Command(id);
    } else {
        WorkWindow::Command(id);
    }
    switch (id) {
    // Both window commands are toggles: an open window is closed (2 or 4), otherwise it is opened
    // (1 or 3).
    case 14014: BuildWindow(FlatWorkWindow() ? 2 : 1); break;
    case 14068: BuildWindow(CamWorkWindow() ? 4 : 3); break;
    case 14036:
        if (ExportToCadCam() && CamDb() && CamDb()->HasRecords(1)) SetEnabled(document_, 14068, true);
        break;
    // 14027 drops the two base-flange references and 14082 keeps them; both then restart the
    // unfold. The test of id below stops 14027 from processing the part a second time after it
    // falls through. If ReprocessPart refuses, the restart is skipped.
    case 14027:
        if (!ReprocessPart(false)) break;
        [[fallthrough]];
    case 14082:
        if (id == 14082 && !ReprocessPart(true)) break;
        WorkWindow::Command(shell::kRestartUnfold);
        break;
    default: break;
    }
}

// Closing also clears the menu check mark, even if the window was already gone. Opening a window
// that is already open changes nothing.
void GraphicsWindow::BuildWindow(int kind) {
    if (!document_) return;
    if (kind == 0 || kind == 2) {
        if (WorkWindow* w = FlatWorkWindow()) w->CloseWindow();
        SetCheck(document_, 14014, false);
    }
    if (kind == 0 || kind == 4) {
        if (WorkWindow* w = CamWorkWindow()) w->CloseWindow();
        SetCheck(document_, 14068, false);
    }
    if (kind != 1 && kind != 3) return;
    if ((kind == 1 && FlatWorkWindow()) || (kind == 3 && CamWorkWindow())) return;
    ModelDb* db = nullptr;
    if (kind == 1) {
        if (!model_) return;
        // FlatDb is read again after the call, and the result is tested before use.
        if (!model_->FlatDb()) model_->SetFlatDb(nullptr);
        db = model_->FlatDb();
        // The flat pattern is computed only when its database has no records and the Errors dialog
        // is closed; otherwise the window shows what the database holds.
        if (db && !db->HasRecords(1) && !(checkDriver_ && checkDriver_->DialogOpen())) {
            ShowStatus(2084);
            model_->EnableJournal(0);
            // The model works without a window while it unfolds; the document is set as its window
            // again below.
            model_->SetWindow(nullptr);
            DudevuProcessor(model_).Dudevu(0);
            model_->EnableJournal(1);
            ClearStatus();
        }
    } else {
        db = CamDb();
        if (!db) return;  // nothing exported yet
    }
    if (model_) model_->SetWindow(document_);
    const std::string fileName = FileName();
    // No member keeps this pointer. The window is found again through the document and ended with
    // CloseWindow.
    auto* w = new WorkWindow(this, document_, db, wt::Text(kind == 1 ? 2045 : 2160).substr(0, 30).c_str(), nullptr,
                             kind == 1 ? 1 : 2, 9, 0x44C40000u);
    const IntRect client = ClientArea();
    const int width = client.Right() / 4;
    // The window opened second stands left of the one already open on the
    // right edge, the flat window or the CAD/CAM window, which stays where
    // it is.
    WorkWindow* other = kind == 1 ? CamWorkWindow() : FlatWorkWindow();
    // In a client area 1200 wide the new window is 300 wide and starts at 900, or at 600 if the
    // other side window is open and 300 wide.
    const int x = client.Right() - width - (other ? other->Size().Width() : 0);
    // Above the Errors dialog's band while it is open.
    const int band = checkDriver_ && checkDriver_->DialogOpen() ? checkDriver_->ErrorsDialog()->Size().Height() : 0;
    w->ChangeSize(Extent(width, client.Top() - band));
    w->ChangePos(IntPoint(x, client.Bottom() + band));
    document_->AddWindow(w, nullptr);
    w->ZoomAll(false, nullptr);
    w->MakeActive();
    w->Show(0);
    // Drawn once it is shown, not only when the display asks for a paint.
    w->Redisplay();
    SetCheck(document_, kind == 1 ? 14014 : 14068, true);
}

// Looks for an unfolded bend before anything is changed, so a refusal leaves selection, windows
// and references as they were. After that, the side windows are closed before the check runs,
// since they show results of the old state.
bool GraphicsWindow::ReprocessPart(bool keepReferences) {
    ShowStatus(2084);
    DudevuedBendFinder finder;
    if (ModelDb* db = Database(); db && db->HasRecords(4)) db->WalkFlange(&finder, 1, 0, 0);
    if (finder.found) {
        if (document_) document_->ShowMessage(this, 2179, nullptr);
        ClearStatus();
        return false;
    }
    if (document_) {
        document_->ClearSelection(0);
        if (InquireView* inquiry = document_->InquireWindow()) inquiry->CloseAddWindows();
    }
    BuildWindow(0);
    if (model_) {
        // SetViewMode hands back the mode it replaces, which is restored after the check.
        const int oldMode = document_ ? document_->SetViewMode(2) : 0;
        model_->EnableJournal(0);
        // Uses a checker of its own, made for this one run, not the driver's. An open Errors
        // dialog is told afterwards.
        PartChecker(model_, nullptr, std::string()).Check(nullptr);
        if (checkDriver_ && checkDriver_->DialogOpen()) checkDriver_->ErrorsDialog()->Process(2);
        model_->EnableJournal(1);
        if (document_) document_->SetViewMode(oldMode);
    }
    // Zero means that no reference is picked.
    if (!keepReferences) outerLine_ = innerLine_ = 0;
    if (document_) document_->RedrawWindows(0);
    ClearStatus();
    UpdateMenus();
    resumeFlag_ = 0;
    return true;
}

// Lets go of the old part from the outside in: first the check, the inquiry, the selection and the
// side windows, and only then the base window's own state. The side windows must be closed before
// the CAD/CAM database they may show is reset.
void GraphicsWindow::Reset() {
    if (checkDriver_) checkDriver_->Finish(0);
    // The inquiry holds the old part's databases.
    if (inquire_) inquire_->Forget();
    if (document_) {
        document_->ClearSelection(0);
        document_->CloseSideWindows();
    }
    while (WorkWindow* child = FirstChild()) child->CloseWindow();
    WorkWindow::Reset();
    SetCheck(document_, 14014, false);
    SetCheck(document_, 14068, false);
    SetEnabled(document_, 14068, false);
    // Stays off here; AfterLoad switches it on again.
    if (model_) model_->EnableJournal(0);
    if (hiddenLines_) {
        if (hidden_) hidden_->Clear();
        hiddenLines_ = 0;
        SetCheck(document_, 14026, false);
    }
    if (ModelDb* cam = CamDb()) cam->Reset(7);
    innerLine_ = outerLine_ = 0;
    resumeFlag_ = 0;
}

// The view and the model are set up in either case; the result is 0 only when no window is active,
// and 1 otherwise.
int GraphicsWindow::AfterLoad() {
    GetView()->SetStandard(View3d::ISOMETRIC);
    ZoomAll(true, nullptr);
    if (model_) {
        model_->SetWindow(document_);
        model_->EnableJournal(1);
    }
    if (!document_ || !document_->ActiveWindow()) return 0;
    if (Mode() == 14001) {
        if (auto* active = dynamic_cast<WorkWindow*>(document_->ActiveWindow())) active->Redisplay();
    }
    return 1;
}

// Closes at most one window per call. With the flat window active, the first call closes it and
// answers false, and the caller has to ask again.
bool GraphicsWindow::CanClose() {
    if (!document_ || !document_->ActiveWindow() || document_->ActiveWindow() == this) return true;
    if (auto* active = dynamic_cast<WorkWindow*>(document_->ActiveWindow())) active->CloseWindow();
    return false;
}

ModelDb* GraphicsWindow::CamDb() const { return export_ ? export_->camView.get() : nullptr; }

bool GraphicsWindow::ExportToCadCam() {
    if (!document_ || !model_) return false;
    // Made at the first export and then reused, so CamDb is null until then. The callbacks below
    // capture this, which holds because export_ is a member and goes with the window.
    if (!export_) export_ = std::make_unique<sheetfiles::CadCamExport>();
    sheetfiles::CadCamExport& x = *export_;
    x.model = model_;
    x.settings = document_->Settings();
    x.document = document_;
    // The driver is looked up again when the callback runs, as the document's pointer can be
    // cleared in between; without one the answer is 1.
    if (document_->CheckDriver())
        x.checkCompleted = [this] { return document_->CheckDriver() ? document_->CheckDriver()->CheckCompleted() : 1; };
    else
        x.checkCompleted = nullptr;
    x.ask = [this](std::uint32_t id) {
        return win::MessageBox(Handle(), wt::Text(id).c_str(), wt::Text(2021).c_str(),
                               win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
    };
    x.chooseFile = [this](const std::string& folder) {
        sheetfiles::PrtFileDialog dialog(this, nullptr, folder.c_str(), FALSE);
        // A cancelled dialog is reported as an empty path.
        if (dialog.DoModal() != win::IDOK) return std::string();
        return std::string(dialog.GetPathName());
    };
    x.status = [this](const std::string& text) {
        PromptWind* line = document_->StatusLine();
        if (!line) return;
        if (text.empty()) {
            line->SetMessage(0);
            line->Clear();
        } else {
            line->ShowText(text.c_str());
        }
    };
    x.collectLoops = [this](EscapeChecker* progress, int mold, int bend, int middle, int group) {
        OperationVisitor op(model_, progress);
        return static_cast<std::int32_t>(op.CollectFlatLoops(mold, bend, middle, group));
    };
    x.closeCamWindow = [this] { BuildWindow(4); };
    // The database passed in is not used, because BuildWindow fetches the same one through CamDb.
    x.openCamWindow = [this](ModelDb*) { BuildWindow(3); };
    x.showMessage = [this](std::uint32_t id) { document_->ShowMessage(this, static_cast<std::int32_t>(id), nullptr); };
    return sheetfiles::ExportToCadCam(x) != 0;
}
