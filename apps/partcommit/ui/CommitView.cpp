/*
 * Runs one export and shows it while it is made. Run() passes the view itself to CommitFlatPart,
 * and the export reports back through Opened, ShowExtent, Draw and Prompt. Draw keeps copies of
 * the segments in drawn_, from which Paint repeats the picture. The closing flag and the script
 * state belong to the process, not to one view: the frame sets the first, and AskTarget() takes
 * its answer from the second when a script is active. The constructor reads the settings, because
 * Run() builds the path of its source from the work folder.
 */
#include "apps/partcommit/ui/CommitView.h"

#include <cstdio>
#include <filesystem>

#include "apps/partbridge/CommitText.h"
#include "apps/partbridge/FlatGeometry.h"
#include "apps/partbridge/PartStore.h"
#include "apps/partbridge/PartTextFile.h"
#include "apps/partbridge/SegRingGeometry.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/MessBox.h"
#include "lib/window/Pointer.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/win/Afx.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace partcommit_ui {
namespace {

bool g_closing = false;

std::string Text(int id) { return partbridge::CommitText(id); }

// A dot counts only behind the last separator. In "C:\a.b\part" the dot is at 4 and the last
// backslash at 6, so the name has no extension and AskTarget() appends one.
bool HasExtension(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    const auto dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

CommitScriptState& CommitScript() {
    static CommitScriptState state;
    return state;
}

void CommitView::SetClosing(bool closing) { g_closing = closing; }

CommitView::CommitView(ChildAppWindow* frame)
    : ViewWindow(frame, win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 6), frame_(frame) {
    // The window kind gives the view a title bar of its own, which would
    // stand empty between the menu and the drawing: the frame stays, the
    // title bar goes.
    if (win::HWND h = Handle()) {
        const auto style = static_cast<std::uint32_t>(win::GetWindowLong(h, win::GWL_STYLE));
        win::SetWindowLong(h, win::GWL_STYLE, static_cast<std::int32_t>((style & ~win::WS_CAPTION) | win::WS_DLGFRAME));
    }
    // The prompt line has to exist before Relayout(), which returns at once without it and would
    // leave the view unplaced.
    prompt_ = std::make_unique<PromptWind>(frame, 0, 0, 1);
    Relayout();
    Show(0);
    prompt_->Show(0);
    ReadSettings();
}

CommitView::~CommitView() {
    part_.reset();
    prompt_.reset();
}

void CommitView::Relayout() {
    if (!frame_ || !prompt_) return;
    // Two text lines at the bottom go to the prompt and the rest to the drawing. With a text
    // height of 16 and a client height of 300, the view is 268 high at y 32 and the prompt 32 high
    // at y 0. The max() keeps the view at least one pixel high in a very low frame.
    const int h = GetTextExtent("A").Height();
    const IntRect c = frame_->ClientArea();
    const int W = c.Right(), H = c.Top();
    // A position counts from the bottom of the frame to the window's
    // bottom edge, so it is set once the window has its new height.
    ChangeSize(Extent(W, std::max(1, H - 2 * h)));
    ChangePos(IntPoint(0, 2 * h));
    prompt_->ChangeSize(Extent(W, 2 * h));
    prompt_->ChangePos(IntPoint(0, 0));
}

void CommitView::ReadSettings() {
    double r[4] = {-20, -20, 20, 20};
    const std::string rect = win::GetProfileString("Morvalen", "WorldRect", "");
    bool ok = false;
    if (!rect.empty())
        ok = plat::SScanfC(rect.c_str(), "%lf,%lf,%lf,%lf", &r[0], &r[1], &r[2], &r[3]) == 4 && r[2] > r[0] &&
             r[3] > r[1];
    // A missing key is written back with the defaults, as "-20.0,-20.0,20.0,20.0". A malformed or
    // inverted rectangle stays in the profile and is replaced for this run alone.
    if (rect.empty()) {
        win::WriteProfileString("Morvalen", "WorldRect",
                                plat::FormatC("%.1f,%.1f,%.1f,%.1f", r[0], r[1], r[2], r[3]).c_str());
    } else if (!ok) {
        // A scan that stops early has already changed part of r: "5,6" leaves 5, 6, 20, 20. Hence
        // the four values are set again.
        r[0] = r[1] = -20;
        r[2] = r[3] = 20;
    }
    SetWorldWindow(Rect2d(r[0], r[1], r[2], r[3]));
    workFolder_ = win::GetProfileString("Morvalen", "TMP", "");
    // Without the key the part is looked for in the current folder; it ends
    // in this system's own separator, so that the path maps back onto the
    // folder and not onto one of drive C.
    if (workFolder_.empty()) workFolder_ = (std::filesystem::current_path() / "").string();
    currentFile_ = win::GetProfileString("Morvalen", "CurrentFile", "");
}

void CommitView::Prompt(const std::string& text) {
    if (prompt_) prompt_->ShowText(text.c_str());
}

void CommitView::Draw(const Seg2d& s, partbridge::ExportPen pen) {
    // A segment that cannot be cloned is still drawn below, but Paint will not repeat it.
    if (auto copy = partbridge::CloneSeg(s)) drawn_.emplace_back(std::move(copy), pen);
    Pen* use = &boundary_;
    switch (pen) {
    case partbridge::ExportPen::Erase: use = &erase_; break;
    case partbridge::ExportPen::Construction: use = &construction_; break;
    default: break;
    }
    Pen* previous = ChangePen(use);
    partbridge::PrintSeg2d(*this, s);
    ChangePen(previous);
}

int CommitView::Paint(PaintEvent) {
    // Replays in the order of drawing, so that an erasure covers the lines drawn before it and not
    // those drawn after.
    for (const auto& [seg, pen] : drawn_) {
        Pen* use = &boundary_;
        if (pen == partbridge::ExportPen::Erase) use = &erase_;
        else if (pen == partbridge::ExportPen::Construction) use = &construction_;
        Pen* previous = ChangePen(use);
        partbridge::PrintSeg2d(*this, *seg);
        ChangePen(previous);
    }
    return 1;
}

void CommitView::ShowExtent(const Rect2d& r) {
    // One positive side is enough: a single horizontal line, 100 by 0, still sets the window,
    // while a 0 by 0 extent leaves it as it was.
    if (r.Width() > 0 || r.Height() > 0) SetWorldWindow(r);
}

// The caption names the target only once it is open: a target that
// cannot be written leaves the title as it was.
void CommitView::Opened(const std::string& target) {
    if (frame_) {
        frame_->SetCaption(
            plat::FormatC("%s - %s", Text(partbridge::kTxtTitle).c_str(), partbridge::BaseName(target).c_str()).c_str());
        win::SetActiveWindow(frame_->Handle());
    }
    // The window and the list are emptied together; with the list left full, the next Paint would
    // bring the old lines back.
    Clear();
    drawn_.clear();
}

void CommitView::Pause(unsigned milliseconds) {
    const std::uint32_t start = win::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    while (win::GetTickCount() - start < milliseconds) {
        win::PumpPendingMessages();
        win::Sleep(10);
    }
}

std::string CommitView::AskTarget() {
    CommitScriptState& script = CommitScript();
    ++script.dialogs;
    std::string chosen;
    if (script.active) {
        chosen = script.file.value_or("");
        // An answer serves one dialog. The next one counts as cancelled unless the script sets a
        // file again.
        script.file.reset();
    } else {
        win::CFileDialog dialog(FALSE, "prt", "*.prt", win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT,
                                "(*.prt)|*.prt||", frame_);
        // Kept in a local because m_ofn holds a bare pointer to its characters, which must stay
        // valid until DoModal() returns.
        const std::string folder = plat::MapPath(partbridge::PartFolder()).string();
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        if (dialog.DoModal() == win::IDOK) chosen = dialog.GetPathName().GetString();
    }
    if (!chosen.empty() && !HasExtension(chosen)) chosen += ".prt";
    return chosen;
}

int CommitView::Run(const std::string& given) {
    const std::string source = workFolder_ + "part.3d";
    std::FILE* f = std::fopen(plat::MapPath(source).string().c_str(), "r");
    if (!f) {
        ErrorBox(Text(partbridge::kTxtNoPart3d).c_str(), this).Show();
        return partbridge::kTxtNoPart3d;
    }
    part_ = std::make_unique<Part>();
    std::string why;
    // A failed read does not end the run here; the flag goes on to CommitFlatPart after the target
    // has been asked for.
    const bool read = partbridge::ReadPartFile(part_.get(), f, &why) == 1;
    std::fclose(f);
    if (frame_ && !currentFile_.empty())
        frame_->SetCaption(plat::FormatC("%s - %s", Text(partbridge::kTxtTitle).c_str(), currentFile_.c_str()).c_str());
    Prompt(Text(partbridge::kTxtCreatingDialog));
    const std::string target = given.empty() ? AskTarget() : given;
    // The frame can be destroyed while the dialog is open, so the flag is tested after it. Both
    // cases return 0, the same value as a finished export.
    if (target.empty() || g_closing) {
        if (prompt_) prompt_->Clear();
        return 0;
    }
    int message = 0;
    {
        Pointer wait(5);
        Pointer* previous = ChangePointer(&wait);
        message = partbridge::CommitFlatPart(*part_, read, target, *this);
        // The drawn pattern stays in view for a moment.
        if (message != partbridge::kTxtOpenFailed) Pause(2500);
        // The old pointer is put back before the block ends, since wait is a local and must not
        // stay selected after its destruction.
        ChangePointer(previous);
    }
    if (message) ErrorBox(Text(message).c_str(), this).Show();
    if (prompt_) prompt_->Clear();
    return message;
}

}  // namespace partcommit_ui
