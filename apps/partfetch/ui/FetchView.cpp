/*
 * Loads a part into a segment ring, draws it, and turns mouse input into zooming, panning and
 * line-type changes. A load empties the ring, has the reader fill it, writes the views file and
 * then fits and draws the part. Drawing and picking both number segments by their 1-based place in
 * the ring, and the reader keeps line types under the same numbers. While the command is Pan, the
 * view handles the mouse itself; otherwise events go to the handler set last, a zoom box or the
 * picker. Prompts follow that handler, so it has to be set before the prompt is restored.
 */
#include "apps/partfetch/ui/FetchView.h"

#include <algorithm>
#include <cmath>

#include "apps/partbridge/PartStore.h"
#include "apps/partbridge/SegRingGeometry.h"
#include "apps/partbridge/ViewsFile.h"
#include "apps/partfetch/ui/FetchIds.h"
#include "apps/partfetch/ui/FetchScript.h"
#include "lib/viewkit/ViewDraw.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/MessBox.h"
#include "lib/window/Pointer.h"
#include "lib/window/ResString.h"
#include "lib/window/WindowPrint.h"
#include "platform/core/Paths.h"
#include "platform/win/Afx.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace partfetch_ui {
namespace {

std::string Text(int id) { return ResString(static_cast<std::uint32_t>(id), 400).Text(); }

// Folder of the part last chosen in the dialog, shared by all views. It is empty until the first
// choice, and a path passed straight to LoadPart does not change it.
std::string g_dialogFolder;

// Keeps the trailing separator, so "parts\a.prt" gives "parts\". A bare file name gives an empty
// string, which makes LoadPart start in the part folder again.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The part file dialog; empty when cancelled.
std::string ChoosePart(win::CWnd* owner, const std::string& folder) {
    FetchScriptState& script = FetchScript();
    ++script.dialogs;
    if (script.active) {
        std::string chosen = script.file.value_or("");
        // An answer serves one dialog only; the next one without a new answer counts as cancelled.
        script.file.reset();
        return chosen;
    }
    win::CFileDialog dialog(TRUE, nullptr, "*.prt", win::OFN_HIDEREADONLY, "(*.prt)|*.prt||", owner);
    // Has to stay alive until DoModal returns, since the dialog structure holds only a pointer to
    // its characters.
    const std::string initial = plat::MapPath(folder).string();
    dialog.m_ofn.lpstrInitialDir = initial.c_str();
    if (dialog.DoModal() != win::IDOK) return {};
    return dialog.GetPathName().GetString();
}

// Shows the wait pointer for the length of a scope, so each early return puts the previous pointer
// back.
class WaitPointer {
public:
    explicit WaitPointer(ChildAppWindow& w) : w_(w), previous_(w.ChangePointer(&wait_)) {}
    ~WaitPointer() { w_.ChangePointer(previous_); }

private:
    ChildAppWindow& w_;
    // Declared before previous_ because members are built in this order: the constructor passes
    // the address of wait_ while initializing previous_.
    Pointer wait_{5};
    Pointer* previous_;
};

}  // namespace

void LineTypePicker::MouseButtonDown(MouseEvent e) {
    WaitPointer wait(*view_);
    const Point2d p = view_->PixelToWorld(e.Position());
    if (!view_->ToggleFlag() || ring_->Count() == 0) return;
    const int n = partbridge::NearestSegment(*ring_, p, partbridge::Which::Both);
    if (n <= 0) return;
    picked_ = n;
    // The returned value is the type after the change, so the segment can be redrawn at once
    // without painting the whole part.
    const int dashed = view_->Reader().ToggleLineType(n);
    ring_->GoTo(static_cast<std::uint32_t>(n));
    if (std::unique_ptr<Seg2d> s{ring_->GetCurrent()}) view_->DrawSegmentAs(*s, dashed);
}

// Draws a box of no size first, so that the first move has an old box to take away.
void FetchZoomBox::MouseButtonDown(MouseEvent e) {
    start_ = end_ = view_->PixelToWorld(e.Position());
    down_ = true;
    zoomed_ = false;
    viewkit::DrawRubberBox(*view_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
}

// Drawing a box a second time with the same corners removes it. The old box must therefore be
// drawn again before end_ changes.
void FetchZoomBox::MouseMove(MouseEvent e) {
    if (!down_) return;
    viewkit::DrawRubberBox(*view_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
    end_ = view_->PixelToWorld(e.Position());
    viewkit::DrawRubberBox(*view_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
}

void FetchZoomBox::MouseButtonUp(MouseEvent e) {
    if (!down_) return;
    down_ = false;
    viewkit::DrawRubberBox(*view_, Rect2d(start_.x(), start_.y(), end_.x(), end_.y()));
    end_ = view_->PixelToWorld(e.Position());
    // Besides the pixel limit there is a floor in world units: 0.1 for Zoom In and 0.0001 for Zoom
    // Out. Zoomed in so far that 20 pixels span 0.05, a diagonal of 0.08 still zooms out but no
    // longer zooms in.
    const double diagonal = std::hypot(end_.x() - start_.x(), end_.y() - start_.y());
    // A box whose diagonal is shorter than 20 pixels is taken for a slip.
    if (diagonal <= view_->PixelToWorldLength(20) || diagonal <= (mode_ == 1 ? 0.1 : 0.0001)) return;
    // The drag may run in any direction: from (5, 8) to (2, 3) gives the box 2, 3, 5, 8.
    Rect2d box(std::min(start_.x(), end_.x()), std::min(start_.y(), end_.y()), std::max(start_.x(), end_.x()),
               std::max(start_.y(), end_.y()));
    // A long but exactly horizontal or vertical drag passes the diagonal test and is stopped here.
    if (box.Width() <= 0 || box.Height() <= 0) return;
    if (mode_ == 1) view_->SetWorldWindow(box);
    else view_->SetWorldWindow(viewkit::ZoomOutRect(view_->GetWorldWindow(), box));
    zoomed_ = true;
    view_->Clear();
    view_->DrawPart();
}

BEGIN_MESSAGE_MAP(FetchView, ViewWindow)
ON_WM_PAINT()
END_MESSAGE_MAP()

void FetchView::OnPaint() {
    win::PAINTSTRUCT ps;
    // BeginPaint marks the window as painted; without it Windows would keep sending WM_PAINT.
    win::BeginPaint(Handle(), &ps);
    win::RECT r;
    win::GetClientRect(Handle(), &r);
    Paint(PaintEvent(r.left, r.top, r.right, r.bottom));
    win::EndPaint(Handle(), &ps);
}

FetchView::FetchView(ChildAppWindow* frame)
    : ViewWindow(frame, win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 4), frame_(frame) {
    zoomIn_ = std::make_unique<FetchZoomBox>(this, 1);
    zoomOut_ = std::make_unique<FetchZoomBox>(this, 0);
    picker_ = std::make_unique<LineTypePicker>(this, &ring_);
    reader_ = std::make_unique<partbridge::CamPartReader>(ring_);
    prompt_ = std::make_unique<PromptWind>(frame, 0, 0, 1);
    Relayout();
    Show(0);
    prompt_->Show(0);
    const IntRect r = ClientArea();
    // Starts with one world unit per pixel; the minimum of 1 keeps the world window from being
    // empty when the client area is.
    SetWorldWindow(Rect2d(0, 0, std::max(1, r.Right()), std::max(1, r.Top())));
}

FetchView::~FetchView() {
    // The base class outlives the handlers owned here, so the active one is detached before it is
    // deleted.
    SetHandler(nullptr);
    zoomIn_.reset();
    zoomOut_.reset();
    picker_.reset();
    reader_.reset();
}

// With a client height of 600 and a text height of 16, the prompt takes 32 pixels at the bottom
// and the view 543 above it, which leaves 25 at the top. The prompt check matters because the view
// can be asked for a layout before the prompt exists.
void FetchView::Relayout() {
    if (!prompt_ || !frame_) return;
    const int h = GetTextExtent("A").Height();
    const IntRect c = frame_->ClientArea();
    const int W = c.Right(), H = c.Top();
    const Extent promptSize(W, 2 * h), viewSize(W, std::max(1, H - 2 * h - 25));
    if (prompt_->Size() != promptSize) prompt_->ChangeSize(promptSize);
    prompt_->ChangePos(IntPoint(0, 0));
    if (Size() != viewSize) ChangeSize(viewSize);
    ChangePos(IntPoint(0, 2 * h));
}

void FetchView::ShowPrompt(int id) {
    if (!prompt_) return;
    prompt_->SetMessage(id);
    prompt_->Repaint();
}

void FetchView::RestorePrompt() {
    if (!prompt_) return;
    InputHandler* h = GetHandler();
    if (h && h == picker_.get()) ShowPrompt(toggle_ ? kStrToggle : kStrDefineFlange);
    else if (h && h == zoomIn_.get()) ShowPrompt(kStrZoomInBox);
    else if (h && h == zoomOut_.get()) ShowPrompt(kStrZoomOutBox);
    else prompt_->Clear();
}

// Dashes drawn over a solid line would leave it showing in the gaps, so it is first wiped with the
// white pen. A solid line covers the dashes by itself. The caller's pen is put back at the end.
void FetchView::DrawSegmentAs(const Seg2d& s, int dashed) {
    Pen* previous = CurrentPen();
    if (dashed) {
        ChangePen(&erase_);
        partbridge::PrintSeg2d(*this, s);
        ChangePen(&hidden_);
    } else {
        ChangePen(&solid_);
    }
    partbridge::PrintSeg2d(*this, s);
    ChangePen(previous);
}

// Draws the whole ring in one pass, then goes over the segments of line type 1 again as dashed. An
// empty ring counts as drawn.
int FetchView::DrawPart() {
    if (ring_.Count() == 0) return 1;
    if (prompt_) prompt_->Clear();
    if (!partbridge::PrintSegRing(*this, ring_)) {
        ShowPrompt(kStrCancelled);
        return 0;
    }
    ring_.First();
    int n = 0;
    while (std::unique_ptr<Seg2d> s{ring_.Next()}) {
        // Counts every segment, dashed or not, because the line type is looked up by place in the
        // ring.
        ++n;
        if (reader_->LineType(n) == 1) DrawSegmentAs(*s, 1);
    }
    return 1;
}

int FetchView::Paint(PaintEvent) {
    DrawPart();
    return 1;
}

void FetchView::ZoomAll() {
    ShowPrompt(kStrCentering);
    partbridge::FitViewToRing(*this, ring_);
    Clear();
    // After a stopped drawing the cancel message is left standing.
    if (DrawPart()) RestorePrompt();
}

void FetchView::ZoomIn() {
    SetHandler(zoomIn_.get());
    RestorePrompt();
}

void FetchView::ZoomOut() {
    SetHandler(zoomOut_.get());
    RestorePrompt();
}

void FetchView::Toggle() {
    toggle_ = 1;
    SetHandler(picker_.get());
    RestorePrompt();
}

// Only sets the prompt; the dragging itself depends on command_, which SetCommand sets.
void FetchView::Pan() { ShowPrompt(kStrPan); }

void FetchView::Print() {
    if (!HasSegments()) return;
    ShowPrompt(kStrPrinting);
    {
        WaitPointer wait(*this);
        const IntRect c = ClientArea();
        if (StartPrinting(this, c.Right() - c.Left(), c.Top() - c.Bottom())) {
            PrintRestorePen();
            PrintSelectPen(0, 0, 0, 0, 0);
            partbridge::PrintSegRing(*this, ring_);
            PrintRestorePen();
            // The prompt comes back before the job ends: the end says where
            // the file went.
            RestorePrompt();
            EndPrinting();
            return;
        }
    }
    RestorePrompt();
}

int FetchView::WriteViewsFile() {
    std::string error;
    if (partbridge::WriteViewsFile(ring_, reader_.get(), partbridge::ViewsFilePath(), &error)) return 1;
    ErrorBox(Text(kStrViewsFile).c_str(), this).Show();
    return 0;
}

int FetchView::LoadPart(const std::string& given, bool named) {
    std::string path = given;
    const bool chosen = path.empty();
    if (chosen) {
        const std::string folder = g_dialogFolder.empty() ? partbridge::PartFolder() : g_dialogFolder;
        path = ChoosePart(this, folder);
        // Cancelling leaves the current part untouched, since the ring is emptied only further
        // down.
        if (path.empty()) {
            RestorePrompt();
            return 0;
        }
        g_dialogFolder = FolderOf(path);
    }
    int loaded = 0;
    {
        WaitPointer wait(*this);
        ShowPrompt(kStrLoading);
        ring_.RemoveAll();
        viewsWritten_ = false;
        reader_->SetPath(path, unit_);
        int code = 0;
        if (reader_->Read(code)) {
            loaded = 1;
            // The part counts as loaded even when this fails, but it is then not fitted and drawn
            // here.
            viewsWritten_ = WriteViewsFile() == 1;
            if (viewsWritten_) ZoomAll();
            partName_ = partbridge::BaseName(path);
            if (frame_) frame_->SetCaption((Text(kStrTitle) + partName_).c_str());
        } else {
            // A part that could not be read leaves the window empty.
            ring_.RemoveAll();
            Clear();
            // Every failure of a chosen or named file is said, a cut file
            // too; a part handed over by another program fails silently.
            if (chosen || named)
                ErrorBox(Text(code == partbridge::kWrongVersion ? kStrVersion : kStrCannotOpen).c_str(), this).Show();
        }
    }
    RestorePrompt();
    return loaded;
}

win::LRESULT FetchView::WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (TranslateLeftButton(message, lParam)) return 0;
    return ViewWindow::WindowProc(message, wParam, lParam);
}

// Pan keeps the event to itself, so a zoom box or picker that is still set does not see the click.
int FetchView::MouseButtonDown(MouseEvent e) {
    if (command_ == kCmdPan) {
        panStart_ = panCurrent_ = e.Position();
        panning_ = true;
        return 1;
    }
    return ViewWindow::MouseButtonDown(e);
}

int FetchView::MouseMove(MouseEvent e) {
    if (command_ == kCmdPan) {
        if (!panning_) return 1;
        if (win::HDC dc = win::GetDC(Handle())) {
            // View positions count y up from the bottom, GDI counts down from the top: with a
            // height of 500, y 120 becomes 380.
            const int h = ClientArea().Top();
            // In this mode a line drawn twice restores the pixels under it. The first line below
            // removes the old one, the second shows the new one.
            const int previous = win::SetROP2(dc, win::R2_NOTXORPEN);
            win::MoveToEx(dc, panStart_.X(), h - panStart_.Y(), nullptr);
            win::LineTo(dc, panCurrent_.X(), h - panCurrent_.Y());
            win::MoveToEx(dc, panStart_.X(), h - panStart_.Y(), nullptr);
            win::LineTo(dc, e.Position().X(), h - e.Position().Y());
            win::SetROP2(dc, previous);
            win::ReleaseDC(Handle(), dc);
        }
        panCurrent_ = e.Position();
        return 1;
    }
    return ViewWindow::MouseMove(e);
}

int FetchView::MouseButtonUp(MouseEvent e) {
    if (command_ == kCmdPan) {
        if (!panning_) return 1;
        panning_ = false;
        MoveTo(panStart_);
        LineTo(e.Position());
        const Point2d s = PixelToWorld(panStart_), t = PixelToWorld(e.Position());
        const double dx = t.x() - s.x(), dy = t.y() - s.y();
        if (dx == 0.0 && dy == 0.0) return 1;
        const Rect2d w = GetWorldWindow();
        // The window moves against the drag. With x from 0 to 100, a drag from 20 to 50 gives -30
        // to 70, and the point at 20 now appears where 50 was.
        SetWorldWindow(Rect2d(w.X1() - dx, w.Y1() - dy, w.X2() - dx, w.Y2() - dy));
        if (prompt_) prompt_->Clear();
        Clear();
        if (DrawPart()) ShowPrompt(kStrPan);
        return 1;
    }
    // Remembered before the base class passes the event on, to tell afterwards whether a zoom box
    // received it.
    InputHandler* h = GetHandler();
    const int r = ViewWindow::MouseButtonUp(e);
    if (h && (h == zoomIn_.get() || h == zoomOut_.get())) {
        // A zoom box serves one drag, even one rejected as too small; then picking is active
        // again.
        SetHandler(picker_.get());
        RestorePrompt();
    }
    return r;
}

}  // namespace partfetch_ui
