/*
 * Runs one drawing window of a part: it takes commands and mouse input, keeps the view, draws the
 * model, and tracks the smaller windows opened from it. A command normally passes through the
 * document, which records the mode, and the mouse handlers then choose their action from that
 * mode. View changes alter the view or world window first, pass it to the painter with
 * ApplyWorldWindow, and only then call Redisplay. Windows form a tree through parent and sibling
 * pointers, and a window with a parent can show its region there as a numbered frame drawn by
 * inversion.
 */
#include "apps/sheetsolver/ui/windows/WorkWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "apps/sheetsolver/ui/checking/ErrorsDialog.h"
#include "apps/sheetsolver/ui/checking/PartCheckDriver.h"
#include "apps/sheetsolver/display/dimensions/DimensionSet.h"
#include "apps/sheetsolver/display/hidden/HiddenLineModel.h"
#include "apps/sheetsolver/display/hidden/HiddenLineWindow.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/shell/CommandTable.h"
#include "apps/sheetsolver/ui/windows/GraphicsWindow.h"
#include "apps/sheetsolver/ui/commands/CommandSlots.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/ViewBox.h"
#include "apps/sheetsolver/ui/windows/detail/WindowTexts.h"
#include "apps/sheetsolver/display/view/DisplayVisitor.h"
#include "apps/sheetsolver/display/view/ModelTextTarget.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/View3d.h"
#include "lib/window/Edit.h"
#include "lib/window/PromptWind.h"
#include "lib/window/RubberBand.h"
#include "lib/window/ScreenDevice.h"
#include "platform/core/Crt.h"
#include "platform/win/Gdi.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"

using win::CFrameWnd;

BEGIN_MESSAGE_MAP(WorkWindow, ChildAppWindow)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace wt = windows_detail;

namespace {

// Commands that only change or print the view. Command leaves a running dimension command alone
// for these, and goes back to the previous mode once one of them is done.
constexpr int kViewCommands[] = {14020, 14032, 1313, 1315, 1318, 1311, 1312, 1310,
                                 1320,  1321,  14021, 14019, 14065, 14070, 14026, 14078};

// A null database counts as having no elements, so callers can test a window without a part in the
// same way as an empty one.
bool HasElements(const ModelDb* db) { return db && db->HasRecords(1); }
bool HasFlanges(const ModelDb* db) { return db && db->HasRecords(4); }

// Does nothing without a document or a menu, so callers need not test either first.
void CheckItem(sheetfiles::PartDocument* doc, unsigned id, bool on) {
    if (doc && doc->GetMenu())
        win::CheckMenuItem(doc->GetMenu(), id, win::MF_BYCOMMAND | (on ? win::MF_CHECKED : win::MF_UNCHECKED));
}

// The hidden-line painting's view of a work window.
class HiddenLineAdapter : public sheetdisplay::HiddenLineWindow {
public:
    // The view axes are read once here, so an adapter is good for one drawing only. Redisplay
    // makes a new one on the stack each time; one kept across a rotation would still report the
    // old axes.
    HiddenLineAdapter(WorkWindow* w, DisplayVisitor* painter) : w_(w), painter_(painter) {
        w_->GetView()->Get(nullptr, &x_, &y_, &z_, nullptr);
    }
    win::HWND Handle() const override { return w_->Handle(); }
    Vector3d ViewX() const override { return x_; }
    Vector3d ViewY() const override { return y_; }
    Vector3d ViewZ() const override { return z_; }
    Point3d ProjectPoint(const Point3d& p) const override { return w_->ProjectPoint(p); }
    Rect2d WorldWindow() const override { return w_->GetWorldWindow(); }
    // Measures from the world position of pixel (0,0) and divides by the world units per pixel.
    // With that origin at x = 10 and a scale of 0.5, world x = 12 gives pixel 4. The result keeps
    // its fraction.
    Point2d WorldToPixel(double x, double y) const override {
        const Point2d a = w_->PixelToWorld(IntPoint(0, 0));
        return Point2d((x - a.x()) / w_->XScale(), (y - a.y()) / w_->YScale());
    }
    double PixelsPerUnit() const override { return 1.0 / w_->XScale(); }
    int ClientWidth() const override { return w_->ClientArea().Right(); }
    // Library coordinates have y growing upwards, so the top of the client area is its height.
    int ClientHeight() const override { return w_->ClientArea().Top(); }
    int DrawEdges(const sheetdisplay::EdgeSet& edges, std::uint32_t colour) override {
        // The checker may be null, and then the drawing can't be interrupted and n is not counted
        // at all.
        EscapeChecker* checker = CurrentToleranceSet().AbortCheck();
        std::size_t n = 0;
        for (const sheetdisplay::Edge& e : edges.Edges()) {
            // The check runs on every 200th edge, to keep its cost small beside the drawing. Zero
            // is returned only when the user confirms the abort; the edges painted so far stay on
            // the screen.
            if (checker && ++n % 200 == 0 && checker->Check(0, 27) && checker->ConfirmAbort(2008, 1)) return 0;
            // The mask keeps the low 24 bits, the red, green and blue parts, and drops whatever
            // the top byte carries.
            painter_->DrawEntity3d(&e.entity, colour & 0xFFFFFFu, 1);
        }
        return 1;
    }

private:
    WorkWindow* w_;
    DisplayVisitor* painter_;
    Vector3d x_, y_, z_;
};

// The strokes of a frame's number, drawn as inverting lines.
class NumberStrokes : public ModelVisitor {
public:
    int VisitEntity3d(ModelDb*, std::int32_t, const Entity3d* e, int) override {
        if (e && e->Type() == 2) lines.push_back({*e->StartPoint(), *e->EndPoint()});
        return 1;
    }
    int VisitEntity2d(ModelDb*, std::int32_t, const Entity2d* e, int) override {
        if (e && e->Type() == 2) {
            const Point2d* a = e->StartPoint();
            const Point2d* b = e->EndPoint();
            // Flat strokes get z = 0 so that both kinds share one list; DrawFrame uses only x and
            // y.
            if (a && b) lines.push_back({Point3d(a->x(), a->y(), 0), Point3d(b->x(), b->y(), 0)});
        }
        return 1;
    }
    std::vector<std::pair<Point3d, Point3d>> lines;
};

}  // namespace

// ---- construction -------------------------------------------------------------------

WorkWindow::WorkWindow(win::CWnd* parent, sheetfiles::PartDocument* document, ModelDb* db, const char* title,
                       const std::string* fileName, int displayMode, int kind, std::uint32_t style)
    : View3dWindow(parent, style, kind),
      document_(document),
      modelDb_(db),
      displayMode_(displayMode == 0 && !(db && db->Mode() == 8) ? 1 : displayMode),
      fileName_(fileName),
      frame_(parent) {
    if (Color* background = wt::FrameBackground()) ChangeBackground(background);
    if (title) title_ = title;
    // The index is the handler's kind, and SetMode picks from this array by the same numbers 0 to
    // 3.
    for (int k = 0; k < 4; ++k) boxHandlers_[k] = std::make_unique<BoxInputHandler>(this, k);
    rubberBand_ = std::make_unique<RubberBand>(this);
    device_ = std::make_unique<ScreenDevice>(this, document_ ? document_->GetPalette() : nullptr);
    // The painter keeps a plain pointer to the device, so the device is made before it is handed
    // over here and must outlive its use by the painter.
    displayVisitor_ = std::make_unique<::DisplayVisitor>(modelDb_, nullptr);
    displayVisitor_->SetDevice(device_.get());
    Retitle();
    const bool solid = db && db->Mode() == 8;
    GetView()->SetStandard(solid ? View3d::ISOMETRIC : View3d::TOP);
    // The starting mode matches the standard view just set: 1312 goes with the isometric view and
    // 1315 with the top view, as in SetStandardView.
    mode_ = solid ? 1312 : 1315;
    SetFlagA(0);
    globalAxes_ = std::make_unique<AxisTriad>(this, document_ ? document_->Font() : nullptr, Handle(), 1);
    commands::DeleteCommandObjects(true);
    // A new window starts the process-wide command objects afresh.
    ClearDimensions();
}

WorkWindow::~WorkWindow() {
    if (PartCheckDriver* driver = document_ ? document_->CheckDriver() : nullptr)
        if (title_ == wt::Text(2054)) driver->OnErrorsWindowClosed();
    commands::DeleteCommandObjects(true);
    localAxes_.reset();
    // This must come while the parent and the document's font can still be used, because erasing
    // the frame means drawing it once more. Children are then only unlinked, not deleted; closing
    // them is the work of DetachFromTree.
    UnlinkFromParent();  // takes our frame off the parent
    while (WorkWindow* child = firstChild_) child->UnlinkFromParent();
    // The current handler may be one of this window's own box handlers, which are about to be
    // destroyed with it, so the pointer is dropped first.
    SetHandler(nullptr);
    ReleaseInquiryWindows();
    ClearDimensions();
    localAxes_.reset();
    globalAxes_.reset();
    // The painter goes before the device because it was given a plain pointer to it.
    displayVisitor_.reset();
    device_.reset();
}

// ---- titles ---------------------------------------------------------------------------

void WorkWindow::Retitle() {
    const std::string t = title_.empty() ? std::string("Untitled Window") : title_;
    // This one title puts the caption on the surrounding frame window instead of this one, and
    // shows the file name rather than the number. An empty name falls back to a fixed text.
    if (t == wt::Text(2036)) {
        const std::string name = FileName();
        const std::string caption =
            name.empty() ? wt::Text(2001) : plat::FormatC(wt::Text(2046).c_str(), name.c_str());
        if (frame_ && frame_->GetSafeHwnd()) win::SetWindowText(frame_->GetSafeHwnd(), caption.c_str());
        return;
    }
    // Number 0 means unnumbered. Title "Detail" with number 2 gives "Detail :: 2", with number 0
    // just "Detail".
    const std::string caption = number_ != 0 ? plat::FormatC("%s :: %ld", t.c_str(), static_cast<long>(number_)) : t;
    SetCaption(caption.c_str());
}

void WorkWindow::SetFileName(const std::string* name) {
    // Only the pointer is kept, so the string must outlive its use here or be replaced first.
    // Reset sets it to null when the part is dropped.
    fileName_ = name;
    Retitle();
}

void WorkWindow::SetNumber(int number) {
    number_ = number;
    Retitle();
}

// ---- status line ----------------------------------------------------------------------

void WorkWindow::ShowStatus(std::uint32_t id) {
    PromptWind* line = document_ ? document_->StatusLine() : nullptr;
    if (!line) return;
    std::string text = wt::Text(id);
    // Longer texts are cut to 150 characters before they reach the status line.
    if (text.size() > 150) text.resize(150);
    line->SetMessage(static_cast<std::int32_t>(id));
    line->ShowText(text.c_str());
}

void WorkWindow::ClearStatus() {
    PromptWind* line = document_ ? document_->StatusLine() : nullptr;
    if (!line) return;
    line->SetMessage(0);
    line->Clear();
}

// Shows the text that tells the user what the current mode waits for. It is called after commands,
// clicks and drawing, so a message put up earlier in those paths is replaced unless the caller
// skips this call.
void WorkWindow::ShowPrompt() {
    int id = 0;
    switch (mode_) {
    case 1320: id = 1800; break;
    case 1321: id = 1801; break;
    case 14006: id = 2012; break;
    case 14007: id = 2011; break;
    case 14008: case 14056: case 14057: id = 2063; break;
    case 14020: id = 2047; break;
    case 14021: id = 2014; break;
    case 14023:
        // Asks for reference 1 first and then for reference 0. Once both are set the id stays 0,
        // which clears the line.
        if (auto* part = dynamic_cast<PartFileWindow*>(document_ ? document_->PartWindow() : nullptr))
            id = part->Reference(1) == 0 ? 2032 : part->Reference(0) == 0 ? 2033 : 0;
        break;
    case 14032: id = 2006; break;
    case 14033: id = 2066; break;
    case 14034: id = 2067; break;
    case 14035: id = 2068; break;
    case 14055: id = 2108; break;
    case 14065: id = 2144; break;
    case 14066: id = 2146; break;
    case 14075: id = 2185; break;
    default: id = InquiryPrompt(); break;
    }
    // A running edit command has the last word: an id of 0 or more replaces the one found above,
    // and 0 clears the line. A negative id means that it has nothing to say.
    if (const int own = EditPromptId(); own >= 0) id = own;
    if (id)
        ShowStatus(static_cast<std::uint32_t>(id));
    else
        ClearStatus();
}

// ---- modes ----------------------------------------------------------------------------

bool WorkWindow::IsViewCommand(int id) {
    return std::find(std::begin(kViewCommands), std::end(kViewCommands), id) != std::end(kViewCommands);
}

// Switches the mode and the mouse handler together. It neither draws nor runs the command; Command
// does that afterwards.
void WorkWindow::SetMode(int mode, int previous) {
    mode_ = mode;
    previousMode_ = previous;
    // Choosing 14006 again while it is already the mode starts its entry afresh.
    if (mode == 14006 && previous == 14006) ResetInquiryFields();
    // Four modes drag a box and get their own handler. In the others the handler is null, which is
    // why the mouse methods test it before use.
    const int kind = mode == 1320 ? 0 : mode == 1321 ? 1 : mode == 14020 ? 2 : mode == 14055 ? 3 : -1;
    SetHandler(kind >= 0 ? boxHandlers_[kind].get() : nullptr);
    // The band is drawn on top of the picture, so one left from an unfinished drag must be taken
    // off before another mode starts.
    if (rubberBand_ && rubberBand_->IsActive()) rubberBand_->Erase();
}

void WorkWindow::SetModeInTree(int mode, int previous) {
    // The walk starts at this window, so it covers this window and those below it, but not its
    // siblings.
    WorkWindow* cursor = this;
    while (WorkWindow* w = NextInTree(this, &cursor)) w->SetMode(mode, previous);
}

void WorkWindow::ReturnToPreviousMode() {
    // The previous mode becomes the current one, with 0 as its own predecessor, so a second return
    // does not bounce back to the command just ended. Without a document the mode stays as it is.
    if (document_) document_->SetCommandCheck(previousMode_, 0);
}

void WorkWindow::TakeFrameMenu() {}

// Central entry for a command id. The mode is set first, then the command acts, and at the end a
// finished view command gives its mode back and the prompt is renewed.
void WorkWindow::Command(int id) {
    shell::SetHelpContext(id);
    // Undo Flanges and Restart Dudevu go on as the unfold command itself.
    if (id == shell::kRestartUnfold) id = 14023;
    TakeFrameMenu();
    // These four commands work as switches: choosing the active one again unchecks it, clears both
    // modes and goes on as command 0, which ends in the default branch below.
    if (mode_ == id && (id == 14007 || id == 14056 || id == 14057 || id == 14008)) {
        CheckItem(document_, static_cast<unsigned>(id), false);
        previousMode_ = mode_ = 0;
        id = 0;
    }
    // View commands leave an unfinished dimension command alone, so the user can zoom or turn the
    // part between its picks.
    if (!IsViewCommand(id)) ResetDimensionCommand(id);
    if (document_)
        document_->SetCommandCheck(id, mode_);
    else
        SetModeInTree(id, mode_);
    bool done = true;
    // A result of 0 or more means that an edit command took the id. The switch then gets -1 and
    // does nothing, and the result decides below whether the command is finished.
    const int edit = ArmEditCommand(id);
    switch (edit >= 0 ? -1 : id) {
    case 1305: case 14028: break;
    case 1310: ZoomAll(true, nullptr); break;
    case 1311: case 1312: case 1313: case 1315: case 1318: SetStandardView(); break;
    case 14019: Redisplay(); break;
    case 14026:
        // Switching off also clears the stored hidden-line model, so the next time it is switched
        // on Redisplay may have to build it again.
        hiddenLines_ = !hiddenLines_;
        if (!hiddenLines_ && hiddenLineModel_) hiddenLineModel_->Clear();
        CheckItem(document_, 14026, hiddenLines_ != 0);
        Redisplay();
        break;
    case 14007: case 14008: case 14056: case 14057:
        CheckItem(document_, static_cast<unsigned>(id), true);
        // These commands wait for clicks, so they are not done yet and their mode must stay.
        done = false;
        break;
    case 14031: case 14037: case 14038: case 14039: case 14070: case 14072: case 14073:
        break;
    case 14040: case 14041: case 14060: case 14061: case 14062: case 14065: case 14067: case 14075: case 14078:
        done = ArmInquiryCommand(id);
        break;
    case 14023:
        // With both references already known there is nothing to pick, so the run starts at once.
        // It returns without a new prompt unless the check dialog is open; with a reference
        // missing, the prompt below asks for it.
        done = false;
        if (auto* part = dynamic_cast<GraphicsWindow*>(document_ ? document_->PartWindow() : nullptr);
            part && part->GetReference(1) && part->GetReference(0)) {
            part->RunDudevu();
            if (!(document_->CheckDriver() && document_->CheckDriver()->DialogOpen())) return;
        }
        break;
    default: done = false; break;
    }
    if (edit >= 0) done = edit != 0;
    // Only view commands give the mode back by themselves; the others keep it until the user
    // chooses something else.
    if (done && IsViewCommand(mode_)) ReturnToPreviousMode();
    // A print into a file has said where the file went; the prompt of the
    // mode given back would wipe that at once.
    PromptWind* line = document_ ? document_->StatusLine() : nullptr;
    if (id == 14065 && line && line->ShownText().rfind("Printed to ", 0) == 0) return;
    ShowPrompt();
}

// ---- mouse ----------------------------------------------------------------------------

IntPoint WorkWindow::LibraryPoint(win::CPoint p) const { return IntPoint(p.x, ClientArea().Top() - p.y); }

void WorkWindow::OnLButtonDown(UINT, win::CPoint p) {
    // With the mouse captured, the release reaches this window even when the drag ends outside it.
    win::SetCapture(m_hWnd);
    MouseButtonDown(MouseEvent(0, LibraryPoint(p)));
}

void WorkWindow::OnLButtonUp(UINT, win::CPoint p) {
    // A release without capture belongs to a press that did not start here, and is ignored.
    if (win::GetCapture() != m_hWnd) return;
    win::ReleaseCapture();
    MouseButtonUp(MouseEvent(0, LibraryPoint(p)));
}

void WorkWindow::OnMouseMove(UINT flags, win::CPoint p) {
    // Moves count only during a drag that began in this window, so MouseMove need not test for the
    // button.
    if (win::GetCapture() != m_hWnd || !(flags & win::MK_LBUTTON)) return;
    MouseMove(MouseEvent(0, LibraryPoint(p)));
}

int WorkWindow::MouseButtonDown(MouseEvent e) {
    // A press activates the window before the mode is looked at, since activation goes through the
    // document.
    MakeActive();
    switch (mode_) {
    case 1320: case 1321: case 14020: case 14055:
        if (InputHandler* h = GetHandler()) h->MouseButtonDown(e);
        break;
    case 14021: rubberBand_->Begin(e.Position().X(), e.Position().Y()); break;
    case 14032:
        if (RootWindow()) HideOtherFrames();
        // Two equal corners mean that the window has no frame. UpdateFrame works them out again
        // after the rotation, at the next drawing.
        boxCorner1_ = boxCorner2_ = Point2d(0, 0);
        globalAxes_->BeginRotate(e);
        break;
    default: break;
    }
    // Pan measures from the press point when the button is released, so it is noted in every mode.
    downPoint_ = lastMouse_ = e.Position();
    return 1;
}

int WorkWindow::MouseMove(MouseEvent e) {
    switch (mode_) {
    case 1320: case 1321: case 14020: case 14055:
        if (InputHandler* h = GetHandler()) h->MouseEvent5(e);
        break;
    case 14021: rubberBand_->Drag(e.Position().X(), e.Position().Y()); break;
    case 14032: globalAxes_->TrackRotate(e); break;
    case 14060: case 14061: case 14062: DimensionDrag(e.Position()); break;
    default: break;
    }
    lastMouse_ = e.Position();
    return 1;
}

void WorkWindow::Pan(IntPoint from, IntPoint to) {
    if (rubberBand_->IsActive()) rubberBand_->Erase();
    const Point2d a = PixelToWorld(from), b = PixelToWorld(to);
    // A click without movement pans nothing. The prompt is shown again and the mode stays, so the
    // user can try once more.
    if (a.x() == b.x() && a.y() == b.y()) {
        ShowStatus(2014);
        return;
    }
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const Rect2d w = GetWorldWindow();
    // The world window moves against the drag so that the picture follows the mouse. Dragging from
    // x = 10 to x = 14 turns a window from 0 to 100 into one from -4 to 96.
    SetWorldWindow(Rect2d(w.X1() - dx, w.Y1() - dy, w.X2() - dx, w.Y2() - dy));
    ClearStatus();
    ApplyWorldWindow();
    Redisplay();
    ReturnToPreviousMode();
}

int WorkWindow::MouseButtonUp(MouseEvent e) {
    const IntPoint p = e.Position();
    // While the check driver is selecting, it takes the click before any mode or edit command can
    // use it.
    if (PartCheckDriver* driver = document_ ? document_->CheckDriver() : nullptr; driver && driver->SelectMode()) {
        driver->OnPick(this, p);
        return 1;
    }
    // Stays true unless InquiryPick returns false, and then the status line is left as that pick
    // set it.
    bool refresh = true;
    // As in Command, 0 or more means that an edit command used the click; the switch is then sent
    // to its default with -1.
    const int edit = PickEditCommand(p);
    switch (edit >= 0 ? -1 : mode_) {
    case 14055:
        if (InputHandler* h = GetHandler()) h->MouseButtonUp(e);
        break;
    case 14021: Pan(downPoint_, p); break;
    case 14032:
        globalAxes_->EndRotate(e);
        // The rotation has changed the view, so the painter must get it before the redraw, and the
        // mode is given back last.
        ApplyWorldWindow();
        Redisplay();
        ReturnToPreviousMode();
        break;
    case 1320: case 1321:
        if (InputHandler* h = GetHandler()) h->MouseButtonUp(e);
        ApplyWorldWindow();
        ReturnToPreviousMode();
        break;
    case 14023:
        if (PickBaseFlangeLine(p))
            if (auto* part = dynamic_cast<GraphicsWindow*>(document_ ? document_->PartWindow() : nullptr))
                part->RunDudevu();
        break;
    case 14006: case 14040: case 14041: case 14060: case 14061: case 14062: case 14066: case 14078:
        refresh = InquiryPick(p);
        break;
    case 14020: {
        BoxInputHandler* h = boxHandlers_[BoxInputHandler::WorkWindow].get();
        // Read before the handler sees the release, since that ends the drag.
        const bool wasDragging = h->IsDragging();
        h->MouseButtonUp(e);
        const Rect2d box = h->Box();
        // The box must exceed one hundredth of the client width in at least one direction. With
        // 850 pixels, integer division gives 8, so a box 3 by 9 pixels opens a window and one 8 by
        // 8 does not.
        const double threshold = PixelToWorldLength(ClientArea().Right() / 100);
        // A click made no box: no window, as for a box of no size.
        if (wasDragging && (box.Width() > threshold || box.Height() > threshold))
            CreateChildWindow(wt::Text(2055).substr(0, 30).c_str(), &box);
        ReturnToPreviousMode();
        break;
    }
    default: break;
    }
    if (refresh) ShowPrompt();
    return 1;
}

// ---- paint and resize -----------------------------------------------------------------

void WorkWindow::OnPaint() {
    win::PAINTSTRUCT ps;
    // BeginPaint and EndPaint must be paired: they mark the damaged region as repaired, without
    // which Windows would keep sending paint messages. The whole client area is drawn, not just
    // the damaged part.
    win::BeginPaint(m_hWnd, &ps);
    win::RECT r;
    win::GetClientRect(m_hWnd, &r);
    Paint(PaintEvent(r.left, r.top, r.right, r.bottom));
    win::EndPaint(m_hWnd, &ps);
}

int WorkWindow::Paint(PaintEvent e) {
    paintRect_ = ClientArea();
    const IntRect a = e.Area();
    // A window without width or height has nothing to draw.
    if (a.Right() - a.Left() == 0 || a.Bottom() - a.Top() == 0) return 1;
    DocumentWindow* kept = nullptr;
    const bool swap = document_ && document_->ActiveWindow() != this;
    // Drawing needs this window to be the document's draw window while it lasts. The former one is
    // put back afterwards, so a repaint in the background does not change the user's active
    // window.
    if (swap) kept = document_->SetDrawWindow(this);
    Redisplay();
    if (swap) document_->SetDrawWindow(kept);
    return 1;
}

int WorkWindow::Resize(ResizeEvent e) {
    View3dWindow::Resize(e);
    // The painter is null until the constructor has made it, so an earlier size change stops here.
    if (!displayVisitor_) return 1;
    ApplyWorldWindow();
    return 1;
}

// ---- drawing ----------------------------------------------------------------------------

void WorkWindow::ApplyWorldWindow() {
    if (!displayVisitor_) return;
    Point3d origin;
    Vector3d x, y, z;
    GetView()->Get(&origin, &x, &y, &z, nullptr);
    // A database in mode 8 gets the full spatial view; others are drawn flat, with just the x and
    // y parts of the origin and the x axis.
    if (modelDb_ && modelDb_->Mode() == 8) {
        displayVisitor_->SetView(&origin, &z, &x);
    } else {
        const Point2d c(origin.x(), origin.y());
        const Vector2d x2(x.x(), x.y());
        displayVisitor_->SetFlatView(&c, &x2);
    }
    // The world window is centred on the view's origin (every zoom and pan
    // recentres it), so its centre is the client centre.
    const Rect2d w = GetWorldWindow();
    // The radius is half the diagonal of the world window: 6 by 8 units gives 5. A radius of 0 is
    // not passed on, so the painter keeps its last one.
    const double radius = std::hypot(w.Width(), w.Height()) / 2.0;
    const IntRect client = ClientArea();
    if (radius > 0.0) displayVisitor_->SetRadius(radius);
    displayVisitor_->SetWindowCorners(Point2d(0, 0), Point2d(client.Right(), client.Top()));
}

// Draws the given database, which need not be the window's own. Returns 0 when it has no elements,
// when there is no painter, or when drawing reports failure.
int WorkWindow::DrawModel(ModelDb* db) {
    if (!HasElements(db) || !displayVisitor_) return 0;
    displayVisitor_->SetDatabase(db);
    displayVisitor_->Reset(30);
    device_->Attach(Handle(), nullptr);
    const int r = displayVisitor_->DrawAll();
    // The painter goes back to the window's own database, which PickPoint relies on because it
    // does not set one itself.
    displayVisitor_->SetDatabase(modelDb_);
    return r ? 1 : 0;
}

// Draws everything anew: clears, paints the model plain or with hidden lines, then adds the
// overlays. View changes must have gone through ApplyWorldWindow before. The field lastDrawing_
// tells the result: 0 nothing, 1 plain, 2 hidden lines.
void WorkWindow::Redisplay() {
    lastDrawing_ = 0;
    if (!HasElements(modelDb_)) {
        // No part: the window shows nothing, not the picture of the last one.
        if (globalAxes_) globalAxes_->Erase();
        if (localAxes_) localAxes_->Erase();
        Clear();
        return;
    }
    // In mode 14065 the picture on the screen is kept: neither the window nor the frames are
    // cleared before drawing.
    if (mode_ != 14065) {
        ShowStatus(2008);
        HideOtherFrames();
        // The marker's saved pixels belong to the old picture.
        if (globalAxes_) globalAxes_->Erase();
        if (localAxes_) localAxes_->Erase();
        Clear();
        // Clearing has wiped the children's frames. Their flags must follow, or ShowFrame would
        // take the frames as still there and not draw them, and HideFrame would draw one while
        // meaning to erase it.
        ForgetChildFrames();
    }
    // Hidden lines need the switch, a model object and flange records, and a database not in mode
    // 4. If one of these fails the plain drawing is used, even with the menu item checked.
    if (!hiddenLines_ || !hiddenLineModel_ || !HasFlanges(modelDb_) || modelDb_->Mode() == 4) {
        DrawModel(modelDb_);
        lastDrawing_ = 1;
    } else {
        hiddenLineModel_->SetSettings(document_ ? document_->Settings() : nullptr);
        // Building is done only when nothing is stored, so later redraws reuse the result. The
        // status text changes for the time of the build and is then put back.
        if (!hiddenLineModel_->IsBuilt()) {
            ShowStatus(2043);
            hiddenLineModel_->Build();
            ShowStatus(2008);
        }
        HiddenLineAdapter adapter(this, displayVisitor_.get());
        hiddenLineModel_->Draw(&adapter);
        lastDrawing_ = 2;
    }
    DrawOverlays();
    // Our own frame in the parent follows our zoom and pan.
    if (parent_) UpdateFrame();
    ShowPrompt();
}

// Adds what lies over the model. It must run after the model is painted, which would otherwise
// cover the marks.
int WorkWindow::DrawOverlays() {
    if (document_) document_->ShowSelection(12);
    PartCheckDriver* driver = document_ ? document_->CheckDriver() : nullptr;
    // Check results are highlighted only in windows of display mode 0.
    if (driver && displayMode_ == 0) driver->Highlight(1);
    DrawInquiryOverlays(0);
    DrawChildFrames();
    if (globalAxes_) {
        const AppSettings* settings = document_ ? document_->Settings() : nullptr;
        if (settings && settings->ColorTable()) globalAxes_->SetColor(settings->ColorTable()->GetColor(39));
        globalAxes_->Set(nullptr, nullptr, nullptr);
        globalAxes_->Draw(nullptr);
    }
    if (displayMode_ == 0)
        if (auto* part = dynamic_cast<GraphicsWindow*>(document_ ? document_->PartWindow() : nullptr))
            part->HighlightBaseFlangeLines();
    DrawEditHighlights();
    DrawInquiryOverlays(1);
    ShowPrompt();
    return 1;
}

void WorkWindow::SetStandardView() {
    if (RootWindow()) HideOtherFrames();
    // Equal corners mark the frame as absent until the redraw computes it for the new view.
    boxCorner1_ = boxCorner2_ = Point2d(0, 0);
    int code = 0;
    // The view follows from the current mode, so this works only after the command has set it. Any
    // other mode leaves the picture untouched.
    switch (mode_) {
    case 1311: code = View3d::REVERSE; break;
    case 1312: code = View3d::ISOMETRIC; break;
    case 1313: code = View3d::FRONT; break;
    case 1315: code = View3d::TOP; break;
    case 1318: code = View3d::RIGHT; break;
    default: return;
    }
    GetView()->SetStandard(code);
    ApplyWorldWindow();
    Redisplay();
}

// Fits the view to the whole model, or to a given box. Returns 0 when there are no elements, and
// CreateChildWindow then skips its own zoom. With redisplay false the new window reaches the
// painter but nothing is drawn yet.
int WorkWindow::ZoomAll(bool redisplay, const Rect2d* box) {
    if (!HasElements(modelDb_)) return 0;
    if (!box) {
        const Box3d& extent = modelDb_->Extent();
        ViewBox(this, extent.Min(), extent.Max()).FitAndZoom(1.0);
    } else {
        ZoomToBox(*box);
    }
    ApplyWorldWindow();
    if (redisplay) Redisplay();
    return 1;
}

void WorkWindow::Redraw(bool) { Redisplay(); }

void WorkWindow::ClearContents() {
    Clear();
    ApplyWorldWindow();
}

// Draws a single entity straight onto the window. The space tells what the untyped pointer means:
// 8 is an Entity3d, other values an Entity2d, so a wrong space would misread the memory. It
// returns true even when nothing could be drawn.
bool WorkWindow::Draw(ModelDb* db, const void* entity, int space, int colourCode, bool xorLine) {
    if (!entity || !displayVisitor_ || !Handle()) return true;
    if (xorLine && space == 4) {
        // An inverting line in pixel coordinates.
        const auto* e = static_cast<const Entity2d*>(entity);
        const Point2d* a = e->StartPoint();
        const Point2d* b = e->EndPoint();
        if (!a || !b) return true;
        const win::HDC dc = win::GetDC(Handle());
        const int h = ClientArea().Top();
        // R2_NOT inverts the pixels whatever the pen colour, so drawing the same line again
        // removes it. The former mode is put back before the device context is released.
        const int rop = win::SetROP2(dc, win::R2_NOT);
        win::MoveToEx(dc, static_cast<int>(a->x()), h - static_cast<int>(a->y()), nullptr);
        win::LineTo(dc, static_cast<int>(b->x()), h - static_cast<int>(b->y()));
        win::SetROP2(dc, rop);
        win::ReleaseDC(Handle(), dc);
        return true;
    }
    std::uint32_t colour = ViewPainter::kColourByCode;
    if (colourCode != 1000) {
        const AppSettings* settings = document_ ? document_->Settings() : nullptr;
        const ColorTable* table = settings ? settings->ColorTable() : nullptr;
        // The sign and the thousands are dropped and the index is capped at 45: -1003 gives 3, and
        // 99 gives 45. Code 1000 never gets here; it leaves the colour choice to the painter.
        const int index = std::min(std::abs(colourCode) % 1000, 45);
        colour = table ? table->GetColor(index).Value() & 0xFFFFFFu : 0u;
    }
    // Another database is used for this entity only; the one found here is put back after drawing.
    ModelDb* kept = displayVisitor_->Database();
    if (db) displayVisitor_->SetDatabase(db);
    if (space == 8)
        displayVisitor_->DrawEntity3d(static_cast<const Entity3d*>(entity), colour, 1);
    else
        displayVisitor_->DrawEntity2d(static_cast<const Entity2d*>(entity), colour, 1);
    displayVisitor_->SetDatabase(kept);
    return true;
}

bool WorkWindow::ViewSpace(Space* out) const {
    if (!out) return false;
    Point3d o;
    Vector3d x, y, z;
    GetView()->Get(&o, &x, &y, &z, nullptr);
    // Define takes the origin, then z, then x; the y axis is not passed on.
    out->Define(&o, &z, &x);
    return true;
}

// ---- picking ------------------------------------------------------------------------------

std::int32_t WorkWindow::PickElement(IntPoint pixel, bool select, ModelDb* db) {
    if (!db) db = modelDb_;
    if (!HasElements(db)) return 0;
    // The old selection goes before the search, so a click that hits nothing leaves nothing
    // selected.
    if (select && document_) document_->ClearSelection(0);
    // Two steps lead from the pixel to the model: first to the view plane, then through the view
    // to world coordinates. The size of one pixel goes along so that the search can work in screen
    // terms at any zoom.
    const Point3d world = GetView()->ViewToWorld(PixelToWorld(pixel));
    const double unit = PixelToWorldLength(1);
    displayVisitor_->SetDatabase(db);
    const std::int32_t id = db->Mode() == 8 ? displayVisitor_->PickNearest(world, unit)
                                            : displayVisitor_->PickNearestFlat(Point2d(world.x(), world.y()), unit);
    // Back to the window's own database, as the other methods expect, also after a pick in another
    // one.
    displayVisitor_->SetDatabase(modelDb_);
    if (id && select && document_) document_->Select(db, 1, id, 1);
    return id;
}

// Finds a key point near the pixel. False comes back only when there are no elements or no place
// for the result. In flat databases z is set to 0.
bool WorkWindow::PickPoint(IntPoint pixel, Point3d* out) {
    if (!HasElements(modelDb_) || !out) return false;
    const Point3d world = GetView()->ViewToWorld(PixelToWorld(pixel));
    const double unit = PixelToWorldLength(1);
    if (modelDb_->Mode() == 8) {
        *out = displayVisitor_->PickKeyPoint(world, unit, 1, 1, nullptr);
    } else {
        const Point2d q = displayVisitor_->PickKeyPointFlat(Point2d(world.x(), world.y()), unit, 1, 1, nullptr);
        *out = Point3d(q.x(), q.y(), 0);
    }
    return true;
}

bool GetElementEntity3d(ModelDb* db, std::int32_t elementId, Entity3d* out) {
    if (!db || elementId == 0 || !out) return false;
    // Outside mode 8 elements are stored flat, so the entity is read as 2D and lifted to 3D;
    // callers always get a spatial one.
    if (db->Mode() != 8) {
        Entity2d flat;
        if (!db->ReadElementEntity2d(&flat, elementId, 0, nullptr)) return false;
        return out->FromEntity2d(&flat, nullptr) != 0;
    }
    return db->ReadElementEntity3d(out, elementId, 0, nullptr) != 0;
}

bool ReadPointFromEdits(ModelDb* db, double unitFactor, Edit* x, Edit* y, Edit* z, Point3d* out) {
    // The texts are divided by the unit factor, so a factor of 0 is refused before anything is
    // changed.
    if (!out || unitFactor == 0.0) return false;
    // In mode 4 only x and y are read, and z keeps the value it came in with.
    const int fields = db && db->Mode() == 4 ? 2 : 3;
    Edit* edits[3] = {x, y, z};
    double v[3] = {out->x(), out->y(), out->z()};
    bool ok = true;
    for (int i = 0; i < fields; ++i) {
        // Without an edit field the coordinate keeps its incoming value.
        if (!edits[i]) continue;
        char text[101] = {};
        edits[i]->GetText(text, sizeof text);
        // An empty field makes the result false, but the other fields are still read. The point is
        // written in any case, with 0 for the empty one, so callers must look at the return value.
        if (!text[0]) ok = false;
        // With a factor of 25.4, the text "50.8" gives 2.0.
        v[i] = std::atof(text) / unitFactor;
    }
    *out = Point3d(v[0], v[1], v[2]);
    return ok;
}

// ---- forgetting the part and the menu rules ----------------------------------------------

void WorkWindow::Reset() {
    commands::DeleteCommandObjects(true);
    localAxes_.reset();
    if (globalAxes_) {
        const Point3d o(0, 0, 0);
        const Vector3d x(1, 0, 0), z(0, 0, 1);
        // The global marker returns to the origin with the standard axes.
        globalAxes_->Set(&o, &x, &z);
    }
    firstLine_ = 0;
    ReleaseInquiryWindows();
    localAxes_.reset();
    ClearDimensions();
    if (document_) document_->ClearSelection(0);
    ClearStatus();
    ShowPrompt();
    // The name must be null before Retitle, or the caption would be built from the old one.
    fileName_ = nullptr;
    Retitle();
}

void WorkWindow::UpdateMenus() {
    if (!document_) return;
    ModelDb* db = modelDb_;
    // A null database counts as having elements and flanges, so the commands that depend on them
    // stay enabled; only g below insists on a real one.
    const bool elements = !db || db->HasRecords(1);
    const bool flanges = !db || db->HasRecords(4);
    const bool p = displayMode_ == 0 && elements;
    const bool f = p && flanges;
    const bool e = f && !(document_->CheckDriver() && document_->CheckDriver()->DialogOpen());
    const bool g = db && db->HasRecords(4);
    const bool n = displayMode_ != 2;
    const bool s = n && document_->HasSelection();
    const struct {
        bool on;
        std::initializer_list<std::int32_t> ids;
    } rules[] = {
        {p, {14033, 14034, 14035, 14026, 14066, 14067, 1311, 1312, 1313, 1315, 1318, 14079, 14078, 14040, 14041, 14064}},
        {f, {14027, 14082, 14060, 14061, 14062}},
        {e, {14037, 14038, 14039, 14056, 14057, 14072}},
        {g, {14008, 14036, 14073, 14081}},
        {n, {14007, 14023, 14028, 14055, 14058, 14059, 14063, 14071, 1305}},
        {s, {14031}},
    };
    for (const auto& rule : rules)
        document_->EnableCommand(static_cast<int>(rule.ids.size()), rule.ids.begin(), rule.on ? 1 : 0);
}

// ---- activation ---------------------------------------------------------------------------

void WorkWindow::MakeActive() {
    if (document_ && document_->ActiveWindow() != this) document_->SetActiveWindow(this, 1);
}

void WorkWindow::Activate() {
    TakeFrameMenu();
    // The marks follow the window's own coordinate system.
    const bool local = localAxes_ != nullptr;
    CheckItem(document_, 14069, local);
    CheckItem(document_, 14070, !local);
    CheckItem(document_, 14026, hiddenLines_ && hiddenLineModel_);
    if (document_ && document_->PartWindow() != this && Handle()) {
        win::FlashWindow(Handle(), TRUE);
        // With TRUE each call of FlashWindow turns the caption from one look to the other. An
        // inactive caption needs one flip; one already active needs a second to come back, so it
        // ends active either way.
        if (captionActive_) win::FlashWindow(Handle(), TRUE);
        captionActive_ = true;
    }
}

void WorkWindow::Deactivate() {
    if (document_ && document_->PartWindow() != this && Handle()) {
        win::FlashWindow(Handle(), TRUE);
        // The mirror of Activate: a caption already inactive is flipped twice, so it ends
        // inactive.
        if (!captionActive_) win::FlashWindow(Handle(), TRUE);
        captionActive_ = false;
    }
}

// ---- the window tree ------------------------------------------------------------------------

WorkWindow* WorkWindow::RootWindow() const {
    // The display mode picks one of three document windows. The result is null for other modes,
    // without a document, or when that window is not a WorkWindow, so callers test it.
    if (!document_) return nullptr;
    DocumentWindow* root = displayMode_ == 0   ? document_->PartWindow()
                           : displayMode_ == 1 ? document_->FlatWindow()
                           : displayMode_ == 2 ? document_->CamWindow()
                                               : nullptr;
    return dynamic_cast<WorkWindow*>(root);
}

// Walks the tree below root, parents before children, one window per call. It returns the window
// at the cursor and moves the cursor on, to null after the last. For a root with children A and B,
// where A has child C, the order is root, A, C, B.
WorkWindow* WorkWindow::NextInTree(WorkWindow* root, WorkWindow** cursor) {
    if (!cursor || !*cursor) return nullptr;
    WorkWindow* w = *cursor;
    if (w->firstChild_) {
        *cursor = w->firstChild_;
    } else if (w != root && w->nextSibling_) {
        *cursor = w->nextSibling_;
    } else {
        // At the end of a branch it climbs until an ancestor has a next sibling. The climb stops
        // at root, so root's own siblings are never entered.
        WorkWindow* up = w == root ? nullptr : w->parent_;
        while (up && up != root && !up->nextSibling_) up = up->parent_;
        *cursor = up && up != root ? up->nextSibling_ : nullptr;
    }
    return w;
}

void WorkWindow::AddChild(WorkWindow* child) {
    if (!child) return;
    child->parent_ = this;
    // The child joins as a leaf at the end of the list; links it had before are overwritten, so it
    // must not be in another tree.
    child->firstChild_ = nullptr;
    child->nextSibling_ = nullptr;
    WorkWindow* last = firstChild_;
    while (last && last->nextSibling_) last = last->nextSibling_;
    child->previousSibling_ = last;
    if (last)
        last->nextSibling_ = child;
    else
        firstChild_ = child;
    // Parent and child use the same hidden-line model, so what one of them has built the other can
    // draw.
    child->hiddenLineModel_ = hiddenLineModel_;
}

void WorkWindow::DetachFromTree() {
    // Each child's CloseWindow unlinks it from here, so firstChild_ moves on and the loop ends.
    // Their own children are closed in the same way.
    UnlinkFromParent();
    while (WorkWindow* child = firstChild_) child->CloseWindow();
}

void WorkWindow::UnlinkFromParent() {
    if (parent_) {
        // The frame lies in the parent's picture, so it must be erased while parent_ is still set.
        HideFrame();
        if (previousSibling_)
            previousSibling_->nextSibling_ = nextSibling_;
        else if (parent_->firstChild_ == this)
            parent_->firstChild_ = nextSibling_;
        if (nextSibling_) nextSibling_->previousSibling_ = previousSibling_;
    }
    parent_ = nullptr;
    nextSibling_ = previousSibling_ = nullptr;
}

void WorkWindow::CloseWindow() {
    // Parent and root are noted first, because detaching clears parent_ and both are needed to
    // choose the next active window.
    sheetfiles::PartDocument* doc = document_;
    WorkWindow* back = parent_;
    WorkWindow* root = RootWindow();
    DetachFromTree();
    if (!doc) {
        if (OnHeap()) delete this;
        return;
    }
    if (doc->FlatWindow() == this || doc->CamWindow() == this || doc->PartWindow() == this) {
        // A root window: the document unchecks its menu item and, for the
        // windows it made on the heap, deletes it.
        DocumentWindow* slot = this;
        // The window may be deleted by this call, so no member may be used after it.
        doc->RemoveWindow(slot);
        return;
    }
    // A child window: out of its list's chain, the window it came from
    // active again, then gone.
    for (DocumentWindow* w = root; w; w = w->NextWindow())
        if (w->NextWindow() == this) {
            w->SetNextWindow(nextWindow_);
            break;
        }
    // The document must not keep a pointer to this window in either place, so both are changed
    // before the delete.
    if (doc->DrawWindow() == this) doc->SetDrawWindow(nullptr);
    if (doc->ActiveWindow() == this) {
        // The window it was opened from becomes active, or the root if there was none.
        WorkWindow* next = back ? back : root;
        if (next) doc->SetActiveWindow(next, 1);
    }
    // This has to stay last, since the object is gone afterwards. A window that is not on the heap
    // is left to its owner.
    if (OnHeap()) delete this;
}

void WorkWindow::OnClose() { CloseWindow(); }

void WorkWindow::PlaceChild(IntPoint* position, Extent* size) {
    // Counted with this window, which is not in its root's tree yet.
    WorkWindow* root = RootWindow();
    int n = 0;
    bool inTree = false;
    WorkWindow* cursor = root;
    while (WorkWindow* w = NextInTree(root, &cursor)) {
        ++n;
        inTree = inTree || w == this;
    }
    if (!inTree) ++n;
    // The root takes no place in the tiling, so it is taken off again.
    n -= 1;
    win::RECT r{0, 0, 0, 0};
    if (frame_ && frame_->GetSafeHwnd()) win::GetWindowRect(frame_->GetSafeHwnd(), &r);
    const int pw = std::abs(r.right - r.left), ph = std::abs(r.bottom - r.top);
    // Child windows are a third of the frame in each direction, so three fit in a row.
    const Extent s(pw / 3, ph / 3);
    // The Errors dialog takes the band along the bottom of a part window
    // while it is open: the tiling starts above it.
    PartCheckDriver* driver = document_ ? document_->CheckDriver() : nullptr;
    const ::ErrorsDialog* dialog = driver && driver->DialogOpen() ? driver->ErrorsDialog() : nullptr;
    IntPoint p(0, displayMode_ == 0 && dialog ? dialog->Size().Height() : 0);
    // One step for each child placed before. With a frame 900 wide the tiles are 300 wide, and the
    // first three start at 0, 300 and 600. A fourth would reach 900, past the limit of 600, and go
    // to 0 in the next row.
    for (int i = 0; i < n - 1; ++i) {
        p.X() += s.Width();
        if (p.X() > pw - s.Width()) {
            p.X() = 0;
            p.Y() += s.Height();
        }
    }
    if (position) *position = p;
    if (size) *size = s;
}

// Opens a window that shows the given region, or the last dragged box when none is given. Null
// comes back when the document is missing, the limit is reached, the region is too thin or there
// is no root.
WorkWindow* WorkWindow::CreateChildWindow(const char* title, const Rect2d* box) {
    if (!document_) return nullptr;
    // With a count of 3 the sum reaches 4, so the window is refused and a message shown.
    if (document_->CountWindows() + 1 >= 4) {
        document_->ShowMessage(this, 2109, nullptr);
        return nullptr;
    }
    const Rect2d region = box ? *box : boxHandlers_[BoxInputHandler::WorkWindow]->Box();
    const double tol = document_->Settings() ? document_->Settings()->CoordTolerance() : 1e-9;
    if (std::fabs(region.Width()) <= tol || std::fabs(region.Height()) <= tol) return nullptr;
    WorkWindow* root = RootWindow();
    if (!root) return nullptr;
    // The Windows parent is the root, while in the tree the new window becomes a child of this
    // one. It is placed far off at first and gets its real position when it is complete.
    auto* child = new WorkWindow(root, document_, modelDb_, title, fileName_, displayMode_, 9, 0x44C40000u);
    child->ChangePos(IntPoint(2000, 2000));
    IntPoint pos;
    Extent size;
    // Must run before AddChild, though the count would allow for a window already in the tree. The
    // size is needed before the zoom, which depends on the client area.
    child->PlaceChild(&pos, &size);
    *child->GetView() = *GetView();
    child->ChangeSize(size);
    if (child->ZoomAll(false, nullptr)) {
        const View3d& mine = *GetView();
        // The region is given in this window's view. Each corner goes to model coordinates and
        // then into the child's view. SetFromPoints puts the two corners in order, since the
        // projection need not keep them so.
        const Point3d a = child->ProjectPoint(mine.ViewToWorld(Point2d(region.X1(), region.Y1())));
        const Point3d b = child->ProjectPoint(mine.ViewToWorld(Point2d(region.X2(), region.Y2())));
        Rect2d r;
        r.SetFromPoints(Point2d(a.x(), a.y()), Point2d(b.x(), b.y()));
        child->ZoomToBox(r);
    }
    child->ApplyWorldWindow();
    // Once in the document's list and in the tree, the window is closed and deleted through
    // CloseWindow.
    document_->AddWindow(child, this);
    AddChild(child);
    child->ChangeSize(size);
    child->ChangePos(pos);
    child->Show(0);
    child->ApplyWorldWindow();
    // Drawn once it is shown, with its numbered frame in the parent.
    child->Redisplay();
    return child;
}

// ---- frames -------------------------------------------------------------------------------

// The outline and number are drawn with NOT-XOR, so drawing them again at
// the same corners takes them off; the window remembers where its frame is
// drawn, so every erase meets its own drawing.
void WorkWindow::DrawFrame(const Point2d& c1, const Point2d& c2) {
    WorkWindow* p = parent_;
    if (!p || !p->Handle()) return;
    const IntPoint a = p->ViewWindow::WorldToPixel(c1);
    const IntPoint b = p->ViewWindow::WorldToPixel(c2);
    // GDI counts y from the top, so each y below is taken from this height. It is the parent's
    // height, as the frame lies in the parent.
    const int h = p->ClientArea().Top();
    const win::HDC dc = win::GetDC(p->Handle());
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, win::RGB(0, 0, 0));
    const win::HGDIOBJ oldPen = win::SelectObject(dc, pen);
    const int oldRop = win::SetROP2(dc, win::R2_NOTXORPEN);
    // The fifth point repeats the first to close the outline.
    const win::POINT outline[5] = {
        {a.X(), h - a.Y()}, {b.X(), h - a.Y()}, {b.X(), h - b.Y()}, {a.X(), h - b.Y()}, {a.X(), h - a.Y()}};
    win::Polyline(dc, outline, 5);
    // The number in the stroke font, below the upper-left corner.
    StrokeFont* font = document_ ? document_->Font() : nullptr;
    if (font) {
        const std::string number = plat::FormatC("%ld", static_cast<long>(number_));
        // The corner takes x from the first point and y from the second, and the offsets of 3 and
        // 12 are in pixels, so the number keeps its distance at any zoom.
        const IntPoint corner = p->ViewWindow::WorldToPixel(Point2d(c1.x(), c2.y()));
        // The height is at most half of the frame's, so the number shrinks with a small frame.
        const double textHeight = std::min(p->GetTextExtent("2").Height() / 2.0, std::abs(b.Y() - a.Y()) / 2.0);
        NumberStrokes strokes;
        ModelTextTarget target;
        target.SetTarget(*font, nullptr, &strokes, nullptr);
        font->SetText(Point2d(corner.X() + 3, corner.Y() - 12), number.c_str(), static_cast<int>(number.size()), 0,
                      textHeight, 0.0, 0.0);
        font->Draw(0);
        for (const auto& [s, t] : strokes.lines) {
            const win::POINT line[2] = {{static_cast<int>(s.x()), h - static_cast<int>(s.y())},
                                        {static_cast<int>(t.x()), h - static_cast<int>(t.y())}};
            win::Polyline(dc, line, 2);
        }
    }
    // Valid drawing modes run from 1 to 16; SetROP2 returns 0 when it fails, and then there is
    // nothing to put back.
    if (oldRop >= 1 && oldRop <= 16) win::SetROP2(dc, oldRop);
    // The pen must be out of the device context before it is deleted.
    win::SelectObject(dc, oldPen);
    win::DeleteObject(pen);
    win::ReleaseDC(p->Handle(), dc);
}

// Says whether the frame may be drawn in the parent: the corners must differ, both windows must
// look along parallel directions, and the first corner must lie inside the parent's client area.
// The second corner is not tested.
bool WorkWindow::FrameVisible() const {
    if (!Handle() || !parent_) return false;
    if (boxCorner1_.x() == boxCorner2_.x() && boxCorner1_.y() == boxCorner2_.y()) return false;
    const Vector3d mine = SightDirection(Point3d(0, 0, 0));
    const Vector3d theirs = parent_->SightDirection(Point3d(0, 0, 0));
    if (!CurrentToleranceSet().Parallel3d(mine, theirs)) return false;
    const IntPoint a = parent_->ViewWindow::WorldToPixel(boxCorner1_);
    const IntRect client = parent_->ClientArea();
    return a.X() >= 0 && a.Y() >= 0 && a.X() <= client.Right() && a.Y() <= client.Top();
}

void WorkWindow::ShowFrame() {
    const bool visible = FrameVisible();
    // A frame that has moved or may no longer be seen is erased at its old place first. If it is
    // unchanged and still drawn nothing happens, since a second drawing would remove it.
    if (frameDrawn_ && (!visible || drawn1_.x() != boxCorner1_.x() || drawn1_.y() != boxCorner1_.y() ||
                        drawn2_.x() != boxCorner2_.x() || drawn2_.y() != boxCorner2_.y()))
        HideFrame();
    if (!visible || frameDrawn_) return;
    DrawFrame(boxCorner1_, boxCorner2_);
    drawn1_ = boxCorner1_;
    drawn2_ = boxCorner2_;
    frameDrawn_ = true;
}

void WorkWindow::HideFrame() {
    if (!frameDrawn_) return;
    // Uses the corners of the last drawing, not the current ones, which may have changed since.
    DrawFrame(drawn1_, drawn2_);
    frameDrawn_ = false;
}

void WorkWindow::UpdateFrame() {
    if (!parent_ || !modelDb_) return;
    const Box3d& extent = modelDb_->Extent();
    // When the whole model can be seen there is no region to point out, so the frame goes.
    if (!HasElements(modelDb_) || ViewBox(this, extent.Min(), extent.Max()).AllCornersVisible()) {
        boxCorner1_ = boxCorner2_ = Point2d(0, 0);
        HideFrame();
        return;
    }
    Rect2d box = GetWorldWindow();
    // The box is turned from this window's view into the parent's, in which the frame is drawn.
    MapBoxBetweenViews(*GetView(), *parent_->GetView(), &box);
    boxCorner1_ = Point2d(box.X1(), box.Y1());
    boxCorner2_ = Point2d(box.X2(), box.Y2());
    const double diagonal = std::hypot(box.Width(), box.Height());
    // A frame with a diagonal under 10 parent pixels would be hard to see, so it becomes a square
    // of 10 by 10 pixels, reaching 5 to each side of the first corner.
    if (diagonal < parent_->PixelToWorldLength(10)) {
        const double d = parent_->PixelToWorldLength(5);
        const Point2d c = boxCorner1_;
        boxCorner1_ = Point2d(c.x() - d, c.y() - d);
        boxCorner2_ = Point2d(c.x() + d, c.y() + d);
    }
    ShowFrame();
}

void WorkWindow::DrawChildFrames() {
    for (WorkWindow* c = firstChild_; c; c = c->nextSibling_) c->UpdateFrame();
}

void WorkWindow::HideOtherFrames() {
    // The walk covers the whole tree, not just this branch. Left out are this window's own frame,
    // which UpdateFrame looks after, and its children's frames, which lie in this window and
    // vanish when it is cleared.
    WorkWindow* root = RootWindow();
    if (!root) return;
    WorkWindow* cursor = root;
    while (WorkWindow* w = NextInTree(root, &cursor))
        if (w != this && w->parent_ != this) w->HideFrame();
}

void WorkWindow::ForgetChildFrames() {
    // Only the flags change and nothing is drawn, so this is right only after the window's picture
    // has been cleared.
    for (WorkWindow* c = firstChild_; c; c = c->nextSibling_) c->frameDrawn_ = false;
}
