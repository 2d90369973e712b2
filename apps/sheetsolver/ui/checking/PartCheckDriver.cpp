/*
 * Runs the checking of one part for the part window. Construction settles on a folder and, when
 * the tables are all there, builds the checker with this object as its issue sink; otherwise it
 * shows a message box and the checker stays null. Reports come in through ReportIssue, which makes
 * the Errors dialog on demand, passes issues and edits to it, or ends the run through Finish. A
 * run can end inside one of the dialog's own handlers, so a dropped dialog may wait in retired_
 * until that handler has returned.
 */
#include "apps/sheetsolver/ui/checking/PartCheckDriver.h"

#include <filesystem>
#include <system_error>

#include "apps/sheetsolver/checking/CheckIssue.h"
#include "apps/sheetsolver/checking/CheckerImageBlock.h"
#include "apps/sheetsolver/ui/checking/ErrorsDialog.h"
#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/ui/checking/detail/CheckDialogs.h"
#include "apps/sheetsolver/files/FolderPath.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "lib/window/PromptWind.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"

namespace cd = checking_detail;

namespace {

// The error_code overload turns a failed lookup into "no file" instead of an exception, and a
// directory of that name does not count.
bool HasFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(plat::MapPath(path), ec);
}

bool HasTables(const std::string& folder) {
    for (const char* name : PartCheckDriver::kTables)
        if (!HasFile(sheetfiles::JoinFolder(folder, name))) return false;
    return true;
}

// An empty result, when the link cannot be read, tells FindCheckFolder that there is no program
// folder to fall back on.
std::string ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

}  // namespace

// A configured folder is returned without looking for the tables in it, so a wrong one ends in the
// constructor's message and not in a fallback. The program folder is chosen only when it holds all
// three tables and the default folder does not.
std::string PartCheckDriver::FindCheckFolder(const std::string& programFolder) {
    std::string folder = win::GetProfileString("Morvalen", "PCHECK_PATH", "");
    if (folder.size() > sheetfiles::kMaxPath) folder.resize(sheetfiles::kMaxPath);
    if (!folder.empty()) return folder;
    if (HasTables(kDefaultFolder) || programFolder.empty() || !HasTables(programFolder)) return kDefaultFolder;
    return programFolder;
}

PartCheckDriver::PartCheckDriver(GraphicsWindow* parent, PartModel* model, sheetfiles::PartDocument* document)
    : parent_(parent), db_(model ? model->ModelDb() : nullptr), document_(document), model_(model) {
    cd::RegisterCheckResources();
    folder_ = FindCheckFolder(ProgramFolder());
    std::string missing;
    for (const char* name : kTables) {
        const std::string path = sheetfiles::JoinFolder(folder_, name);
        if (!HasFile(path)) {
            // An empty missing means that every table was found, so a path that JoinFolder left
            // empty is replaced by a name put together by hand.
            missing = path.empty() ? folder_ + "\\" + name : path;
            break;
        }
    }
    if (missing.empty()) {
        // The checker opens the tables itself: it gets the folder as this
        // system names it.
        checker_ = std::make_unique<PartChecker>(model, this, plat::MapPath(folder_).string());
        if (const AppSettings* s = document_ ? document_->Settings() : nullptr)
            checker_->SetBendDefaults(s->NeutralAxisFactor(), s->ConsiderBendTables());
        imageBlock_ = std::make_unique<CheckerImageBlock>(checker_.get());
        return;
    }
    // The path goes in as text, never as a format.
    std::string text = cd::Text(2105);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, missing);
    win::MessageBox(parent_ ? parent_->Handle() : nullptr, text.c_str(), cd::Text(2041, 30).c_str(),
                    win::MB_OK | win::MB_ICONSTOP);
}

// The model lets go of the checker only if it still points at this one. The dialogs and the image
// block were given the raw checker pointer, so they are destroyed before it.
PartCheckDriver::~PartCheckDriver() {
    if (model_ && checker_ && model_->Checker() == checker_.get()) model_->SetChecker(nullptr);
    dialog_.reset();
    retired_.reset();
    imageBlock_.reset();
    checker_.reset();
}

bool PartCheckDriver::DialogOpen() const { return dialog_ && dialog_->IsVisible(); }

// Codes 1000 to 1999 ask for setting 0, 2000 to 2999 for 1 and 3000 to 3999 for 2, so 2150 asks
// for setting 1. A code outside that range, or a part without settings, is reported regardless.
int PartCheckDriver::IsReported(const CheckIssue& issue) const {
    const int code = issue.Code();
    const AppSettings* s = document_ ? document_->Settings() : nullptr;
    if (!s || code < 1000 || code > 3999) return 1;
    return s->ReportErrors(code < 2000 ? 0 : code < 3000 ? 1 : 2) ? 1 : 0;
}

void PartCheckDriver::MakeDialog() {
    // A dialog retired by its own handler is gone for good by now.
    if (retired_ && !retired_->Busy()) retired_.reset();
    if (dialog_) return;
    dialog_ = std::make_unique<::ErrorsDialog>(parent_, db_, document_, checker_.get());
    dialog_->MakeRoom(1);
}

// Returns 1 only for an issue the settings leave out; an issue that is shown returns 0, as do a
// null issue and the other kinds.
int PartCheckDriver::ReportIssue(std::int32_t, std::int32_t, void* problem, int kind) {
    switch (kind) {
    case 0: {
        auto* issue = static_cast<CheckIssue*>(problem);
        if (!issue) return 0;
        if (!IsReported(*issue)) return 1;
        MakeDialog();
        dialog_->ShowIssue(issue);
        return 0;
    }
    case 1:
        MakeDialog();
        dialog_->OnPartChanged();
        return 0;
    case 2: Finish(1); return 0;
    default: return 0;
    }
}

void PartCheckDriver::DropDialog() {
    if (!dialog_) return;
    dialog_->Teardown();
    // Deleting a busy dialog would destroy the object whose handler is still on the call stack.
    if (dialog_->Busy()) {
        // Ended from one of its own buttons: the window goes now, the object
        // when the handler is done with it.
        dialog_->DestroyWindow();
        retired_ = std::move(dialog_);
    } else {
        dialog_.reset();
    }
}

// The model is detached from the checker first. Select mode is cleared before the dialog goes, and
// the redraw comes last, when Highlight finds no dialog and so draws no issue elements again.
void PartCheckDriver::Finish(int redraw) {
    if (model_) {
        if (checker_ && model_->Checker() == checker_.get()) model_->SetChecker(nullptr);
        if (model_->FlatDb()) model_->EnableJournal(1);
    }
    if (document_) {
        document_->SetViewMode(1);
        if (PromptWind* line = document_->StatusLine()) {
            line->SetMessage(0);
            line->Clear();
        }
    }
    selectMode_ = 0;
    DropDialog();
    if (parent_) parent_->UpdateMenus();
    SetFinished(1);
    if (document_) {
        document_->SetCommandCheck(0, 0);
        document_->RedrawWindows(redraw);
    }
}

int PartCheckDriver::Highlight(int on) { return dialog_ ? dialog_->Highlight(on, 1) : 0; }

void PartCheckDriver::OnPick(WorkWindow* window, IntPoint pick) {
    if (selectMode_ && dialog_) dialog_->OnPick(window, pick);
}

void PartCheckDriver::OnErrorsWindowClosed() {
    if (dialog_) dialog_->OnErrorsWindowClosed();
}

void PartCheckDriver::RefreshResolve() {
    if (dialog_) dialog_->RefreshResolve();
}

// Only ending a run clears the model's change levels; a flag of 0 leaves them as they are.
void PartCheckDriver::SetFinished(int flag) {
    finished_ = flag ? 1 : 0;
    if (flag && model_) model_->SetChangeLevels(0, 0);
}
