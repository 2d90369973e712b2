/*
 * Loads a part or drawing file into a geometry list, draws it and writes it out in the chosen
 * output kind. A load asks first whether an unexported drawing may go, then has the file chosen,
 * and only then drops the old list. The new file is read into a local list, which drawing_ takes
 * over on success, so a failed read is not shown. After a load the extents come first, then the
 * fitted view, then the drawing, as each step uses the one before. The view code and the dimension
 * list are shared by the whole program, not kept per window.
 */
#include "apps/outwriter/ui/ExportWindow.h"

#include <cmath>
#include <cstdio>

#include "exchange/outwriter/CamPartLoader.h"
#include "exchange/outwriter/DimList.h"
#include "exchange/outwriter/ElementWalk.h"
#include "exchange/outwriter/ExportDriver.h"
#include "apps/outwriter/ui/ExportControlsDialog.h"
#include "apps/outwriter/ui/OutWriterIds.h"
#include "apps/outwriter/ui/ScriptState.h"
#include "apps/outwriter/ui/detail/ProgressPace.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Rect2d.h"
#include "lib/geometry/View3d.h"
#include "lib/importgeom/WireframeReader.h"
#include "lib/viewkit/PollStopRequest.h"
#include "lib/viewkit/SavePromptDialog.h"
#include "lib/viewkit/ViewDraw.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/Pen.h"
#include "lib/window/ResString.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"
#include "platform/win/Gdi.h"

namespace outwriter_ui {
namespace {

// DrawDrawing tests this code to decide whether dimensions are drawn, so it has to change together
// with the view's own SetStandard.
int g_viewCode = View3d::TOP;

std::string Text(int id) { return ResString(static_cast<std::uint32_t>(id), 400).Text(); }

// The file's name without folder (and, when asked, without extension).
std::string NameOf(const std::string& path, bool keepExtension) {
    // The folder goes first, so a dot in a folder name cannot cut the path: "v1.2/arm.left.prt"
    // gives "arm.left.prt", and without the extension "arm.left". Only the last dot counts, and a
    // name without a dot stays whole.
    std::string n = path;
    const std::size_t slash = n.find_last_of("/\\");
    if (slash != std::string::npos) n = n.substr(slash + 1);
    if (!keepExtension) {
        const std::size_t dot = n.find_last_of('.');
        if (dot != std::string::npos) n.resize(dot);
    }
    return n;
}

}  // namespace

void ExportPrompt::ShowPromptText(const char* text) {
    // A null text is neither painted nor counted, so Shown() counts only texts that reached the
    // prompt line.
    if (!text) return;
    ++shown_;
    PaintText(text, IntPoint(2, 2));
}

int ExportWindow::CurrentViewCode() { return g_viewCode; }
void ExportWindow::SetCurrentViewCode(int code) { g_viewCode = code; }

// The frame must already carry its menu, because SetMetric sets the check marks of the two unit
// items while this constructor runs.
ExportWindow::ExportWindow(ChildAppWindow* frame, int kind)
    : View3dWindow(frame, win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, kind), frame_(frame) {
    if (frame_) frame_->SetCaption(Text(kStrProduct).c_str());
    prompt_ = std::make_unique<ExportPrompt>(frame);
    Show(0);
    prompt_->Show(0);
    const std::string units = win::GetProfileString("Morvalen", "UNITS", "");
    // A missing UNITS value or one that begins with '1' means inch (flag 0); any other value means
    // metric.
    SetMetric(units.empty() || units[0] == '1' ? 0 : 1);
    const IntRect r = ClientArea();
    // One world unit starts as one pixel. The lower bound of 1 keeps the world window from having
    // no width or height while the client area is still empty.
    SetWorldWindow(Rect2d(0, 0, std::max(1, r.Right()), std::max(1, r.Top())));
    // Debug output follows IMPDEBUG alone.
    DisableDebugOutput();
    if (win::GetProfileString("Morvalen", "IMPDEBUG", "").rfind('1', 0) == 0) EnableDebugOutput();
    zoomIn_ = std::make_unique<viewkit::ZoomBoxHandler>(this, viewkit::ZoomBoxHandler::kZoomIn);
    zoomOut_ = std::make_unique<viewkit::ZoomBoxHandler>(this, viewkit::ZoomBoxHandler::kZoomOut);
}

ExportWindow::~ExportWindow() {
    // The window lets go of its current handler before the two zoom handlers are destroyed;
    // otherwise it could still point to a deleted one.
    SetHandler(nullptr);
    zoomIn_.reset();
    zoomOut_.reset();
    drawing_.reset();
    filePath_.clear();
}

void ExportWindow::SetMetric(int flag) {
    // Any nonzero flag becomes 1, so metric_ is 0 or 1. The two menu items are checked as
    // opposites, and without a frame window only the flag changes.
    metric_ = flag ? 1 : 0;
    if (frame_ && frame_->GetSafeHwnd()) {
        if (win::HMENU m = win::GetMenu(frame_->GetSafeHwnd())) {
            win::CheckMenuItem(m, kCmdMetric, win::MF_BYCOMMAND | (metric_ ? win::MF_CHECKED : win::MF_UNCHECKED));
            win::CheckMenuItem(m, kCmdInch, win::MF_BYCOMMAND | (metric_ ? win::MF_UNCHECKED : win::MF_CHECKED));
        }
    }
}

void ExportWindow::ShowPrompt(int stringId) {
    if (!prompt_) return;
    prompt_->SetMessage(stringId);
    prompt_->Repaint();
}

void ExportWindow::ClearPrompt() {
    if (prompt_) prompt_->Clear();
}

void ExportWindow::SetCaptionFor(const std::string& name) {
    if (!frame_) return;
    const std::string caption = name.empty() ? Text(kStrProduct) : Text(kStrProduct) + " : " + name;
    frame_->SetCaption(caption.c_str());
}

win::HWND ExportWindow::BoxOwner() const {
    if (frame_ && frame_->GetSafeHwnd()) return frame_->GetSafeHwnd();
    return GetSafeHwnd();
}

void ExportWindow::Fail(const std::string& caption, const std::string& text, unsigned icon) {
    // Set before the box opens, so the failure is already recorded while the user reads the
    // message.
    failed_ = true;
    win::MessageBox(BoxOwner(), text.c_str(), caption.c_str(), win::MB_OK | icon);
}

int ExportWindow::Paint(PaintEvent) {
    Layout();
    DrawDrawing();
    return 1;
}

void ExportWindow::Layout() {
    // The origin is the lower left corner and ClientArea().Top() is the height. With text 16 high
    // in a client area of 800 by 600, the prompt gets 800 by 32 at y = 0, and this window 800 by
    // 543 (600 - 32 - 25) at y = 32. Paint comes through here each time, so a size is set only
    // when it differs.
    if (prompt_ && frame_) {
        const int h = 2 * GetTextExtent("A").Height();
        const IntRect c = frame_->ClientArea();
        const int W = c.Right(), H = c.Top();
        // Below the tool bar of the frame, which takes the top of its client area.
        const Extent promptSize(W, h), mainSize(W, std::max(1, H - h - 25));
        if (prompt_->Size() != promptSize) prompt_->ChangeSize(promptSize);
        prompt_->ChangePos(IntPoint(0, 0));
        if (Size() != mainSize) ChangeSize(mainSize);
        ChangePos(IntPoint(0, h));
    }
}

void ExportWindow::FitView() {
    if (!HasGeometry()) return;
    ShowPrompt(kStrCentering);
    // Half the diagonal of the extents is the radius of a ball round the whole drawing, so the box
    // fits from whichever side it is viewed. Extents from (0,0,0) to (30,40,0) give r = 25 and a
    // box of 50 by 50 round the projected middle, before it is enlarged by 1.25 and fitted to the
    // window's aspect.
    const double r = Distance3d(extentMin_, extentMax_) / 2;
    const Point3d mid((extentMin_.x() + extentMax_.x()) / 2, (extentMin_.y() + extentMax_.y()) / 2,
                      (extentMin_.z() + extentMax_.z()) / 2);
    const Point3d c = ProjectPoint(mid);
    Rect2d box;
    box.SetFromPoints(Point2d(c.x() - r, c.y() - r), Point2d(c.x() + r, c.y() + r));
    // When all the geometry lies in one point, r is 0 and the box has no size. The fixed 2 by 2
    // box gives the scaling and aspect steps a real width and height.
    if (box.X1() == box.X2() && box.Y1() == box.Y2()) box = Rect2d(9, 9, 11, 11);
    box.Scale(1.25);
    box.FitAspect(GetWorldWindow().Aspect(), GetFlagB());
    ZoomToBox(box);
    ClearPrompt();
}

void ExportWindow::DrawDrawing() {
    stopped_ = false;
    if (!HasGeometry() || drawing_busy_) return;
    // A call that arrives while a drawing is still running returns at once. Without this flag it
    // would rewind the list under the walk in progress, since both use the list's own position.
    drawing_busy_ = true;
    ShowPrompt(kStrDisplaying);
    Clear();
    const bool stopped = DrawElements(*drawing_, 1, 0) != 0;
    // The dimensions are drawn in the top view only.
    if (!stopped && g_viewCode == View3d::TOP) outwriter::ProgramDimensions().Draw(*this);
    // After a stop the prompt stays, because DrawElements has just put the "cancelled" text there.
    if (!stopped) ClearPrompt();
    drawing_busy_ = false;
}

// Walks the list and draws lines, arcs and single points; other kinds are passed over. The
// callback returns true to go on and false to end the walk, which happens only on a stop request.
// An element the list cannot build is skipped and the walk continues.
int ExportWindow::DrawElements(imp::GeomList& list, int start, int count) {
    int stopped = 0;
    Pen dashed(1, 1, Color(0, 0, 0));
    list.Rewind();
    outwriter::WalkElements(list, start, count, [&](int kind) {
        if (viewkit::PollStopRequest(this, viewkit::kPollDisplay)) {
            stopped = 1;
            return false;
        }
        if (kind == imp::GLINE) {
            std::unique_ptr<Line3d> l(list.MakeLine3d());
            if (!l) return true;
            Pen* previous = nullptr;
            // Lines whose GetS() is 2 are drawn with the local pen. The former pen goes back right
            // after each one, so later elements are not drawn with it and the window does not keep
            // a pen that dies with this function.
            const bool marked = list.GetS() == 2;
            if (marked) previous = ChangePen(&dashed);
            viewkit::DrawLine3d(*this, l->StartPoint(), l->EndPoint());
            if (marked && previous) ChangePen(previous);
        } else if (kind == imp::GARC) {
            // The arc as built: making it moves the list's second point to
            // the arc's end, so the centre and axis are not read again.
            std::unique_ptr<Arc3d> a(list.MakeArc3d());
            if (!a) return true;
            viewkit::DrawArc3d(*this, a->Loc(), a->StartPoint(), a->Normal(), a->Angle());
        } else if (kind == imp::GSINGLE_POINT) {
            viewkit::DrawPoint3d(*this, list.GetPoint());
        }
        return true;
    });
    if (stopped) {
        // stopped_ keeps the result for LastDrawingStopped(); the next DrawDrawing clears it.
        stopped_ = true;
        ShowPrompt(kStrDisplayCancelled);
    }
    return stopped;
}

void ExportWindow::ZoomAll() {
    FitView();
    DrawDrawing();
}

void ExportWindow::ZoomIn() {
    ShowPrompt(kStrZoomIn);
    // The handler stays set until the button is released in MouseButtonUp, which removes it. The
    // mouse methods also require mode_ to be the matching zoom command, so SetMode must have been
    // called with it.
    SetHandler(zoomIn_.get());
}

void ExportWindow::ZoomOut() {
    ShowPrompt(kStrZoomOut);
    SetHandler(zoomOut_.get());
}

void ExportWindow::SetStandardView(unsigned id) {
    int code = 0;
    switch (id) {
    case kCmdFront: code = View3d::FRONT; break;
    case kCmdTop: code = View3d::TOP; break;
    case kCmdReverse: code = View3d::REVERSE; break;
    case kCmdRight: code = View3d::RIGHT; break;
    case kCmdIsometric: code = View3d::ISOMETRIC; break;
    // An unknown id leaves the view, the zoom and the prompt as they were.
    default: return;
    }
    // The shared code is set before anything is redrawn, since the redraw decides by it whether
    // the dimensions belong in the picture. FitView follows SetStandard because it projects the
    // middle of the extents through the new view.
    g_viewCode = code;
    if (GetView()) GetView()->SetStandard(code);
    FitView();
    Repaint();
    ClearPrompt();
}

void ExportWindow::DumpDrawing() {
    if (!drawing_) return;
    drawing_->Rewind();
    drawing_->Dump(0);
}

win::LRESULT ExportWindow::WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // A left button message that was translated into a mouse event ends here, so the base class
    // does not handle it a second time.
    if (TranslateLeftButton(message, lParam)) return 0;
    return View3dWindow::WindowProc(message, wParam, lParam);
}

int ExportWindow::MouseButtonDown(MouseEvent e) {
    if (mode_ == kCmdPan) {
        // Both ends start at the pressed point, so the first move has only a line without length
        // to erase.
        panStart_ = panEnd_ = e.Position();
        panning_ = true;
        return 1;
    }
    if (mode_ == kCmdZoomIn || mode_ == kCmdZoomOut) return View3dWindow::MouseButtonDown(e);
    return 1;
}

int ExportWindow::MouseMove(MouseEvent e) {
    if (mode_ == kCmdPan && panning_) {
        if (win::HDC dc = win::GetDC(Handle())) {
            // Mouse events count y from the bottom and GDI counts it from the top: in a window 500
            // high, y = 120 is drawn at 380.
            const int h = ClientArea().Top();
            // With this mode, drawing the same line twice restores the pixels. The first pair of
            // calls therefore erases the line to the last position and the second draws it to the
            // new one, without repainting the geometry. The old mode is put back before the DC is
            // released.
            const int previous = win::SetROP2(dc, win::R2_NOTXORPEN);
            win::MoveToEx(dc, panStart_.X(), h - panStart_.Y(), nullptr);
            win::LineTo(dc, panEnd_.X(), h - panEnd_.Y());
            win::MoveToEx(dc, panStart_.X(), h - panStart_.Y(), nullptr);
            win::LineTo(dc, e.Position().X(), h - e.Position().Y());
            win::SetROP2(dc, previous);
            win::ReleaseDC(Handle(), dc);
        }
        panEnd_ = e.Position();
        return 1;
    }
    if (mode_ == kCmdZoomIn || mode_ == kCmdZoomOut) return View3dWindow::MouseMove(e);
    return 1;
}

int ExportWindow::MouseButtonUp(MouseEvent e) {
    if (mode_ == kCmdPan && panning_) {
        panning_ = false;
        // The drag is measured in world units and the world window moves the opposite way, so the
        // grabbed point ends up under the cursor. A drag from x = 10 to x = 14 turns a window of 0
        // to 100 into -4 to 96, where 10 appears at the place 14 had.
        const Point2d s = PixelToWorld(panStart_), t = PixelToWorld(e.Position());
        const double dx = t.x() - s.x(), dy = t.y() - s.y();
        // A click without movement changes nothing, so the redraw is spared. The mode stays on pan
        // either way, and the next press starts another drag.
        if (dx == 0.0 && dy == 0.0) return 1;
        const Rect2d w = GetWorldWindow();
        ZoomToBox(Rect2d(w.X1() - dx, w.Y1() - dy, w.X2() - dx, w.Y2() - dy));
        ClearPrompt();
        DrawDrawing();
        return 1;
    }
    if (mode_ == kCmdZoomIn || mode_ == kCmdZoomOut) {
        const int r = View3dWindow::MouseButtonUp(e);
        // Each zoom command zooms once.
        SetHandler(nullptr);
        return r;
    }
    return 1;
}

// ---- loading and exporting --------------------------------------------------

int ExportWindow::AskToExport() {
    // In a script the dialog still opens, but a hook posts the button press to it. The scripted
    // answer serves one question and is then used up; with none left the answer is Yes, which
    // keeps the unexported drawing.
    ScriptState& script = Script();
    if (script.active) {
        int a = win::IDYES;
        if (script.answer) {
            a = *script.answer;
            script.answer.reset();
        }
        // A Yes keeps the drawing: the file named for the load is not used.
        if (a == win::IDYES) script.file.reset();
        std::fprintf(stderr, "WARNING!!: Current File was not exported!! Do you want to export your file? (%s)\n",
                     a == win::IDYES ? "yes" : a == win::IDNO ? "no" : "cancel");
        win::SetModalHook([a](win::HWND h) {
            win::SetModalHook(nullptr);
            const int id = a == win::IDYES ? viewkit::kPromptYes : a == win::IDNO ? viewkit::kPromptNo : 2;
            win::PostMessage(h, win::WM_COMMAND, win::MAKEWPARAM(id, 0), 0);
        });
    }
    viewkit::SavePromptDialog dialog(this, kNotExportedDialog);
    // Execute gives 2 for Yes and 1 for No; everything else counts as Cancel. Yes and Cancel both
    // return 0, and only exportFirst_ tells them apart.
    const int r = dialog.Execute(0);
    // Yes keeps the drawing for its export, once the command is done.
    if (r == 2) {
        exportFirst_ = true;
        return 0;
    }
    return r == 1 ? 1 : 0;
}

bool ExportWindow::TakeExportFirst() {
    // Reading the flag also clears it, so one Yes leads to one export and not to another after the
    // next load.
    const bool asked = exportFirst_;
    exportFirst_ = false;
    return asked;
}

void ExportWindow::DropDrawing(bool* cancelled) {
    *cancelled = !MayDropDrawing();
    if (!*cancelled) ReleaseDrawing();
}

bool ExportWindow::MayDropDrawing() {
    // No lets it go, but only the next file's choice drops it: a cancelled
    // choice keeps it, still not exported, and the question comes again.
    return !drawing_ || exported_ || AskToExport() != 0;
}

void ExportWindow::ReleaseDrawing() {
    if (!drawing_) return;
    // The list goes before the repaint, so the drawing code finds no geometry and leaves the
    // window empty.
    drawing_.reset();
    Clear();
    Repaint();
}

void ExportWindow::ShowLoadedDrawing() {
    ShowPrompt(kStrBuilding);
    // The extents are reset first, so an empty list does not keep those of the previous drawing.
    extentMin_ = extentMax_ = Point3d(0, 0, 0);
    if (drawing_ && drawing_->GetCount() > 0) {
        // ComputeExtents leaves its two corners in the list's location and end point. They are
        // copied at once, before drawing moves through the list and changes those fields.
        drawing_->ComputeExtents(0);
        extentMin_ = drawing_->GetLocation();
        extentMax_ = drawing_->GetEnd();
    }
    if (HasGeometry()) {
        FitView();
        DrawDrawing();
    } else {
        win::MessageBox(BoxOwner(), Text(kStrNoData).c_str(), Text(kStrVorda).c_str(), win::MB_OK | win::MB_ICONSTOP);
    }
}

void ExportWindow::LoadCamPart(const std::string& given) {
    failed_ = false;
    // A cancelled choice keeps the part on the screen.
    if (!MayDropDrawing()) return;
    const std::string units = win::GetProfileString("Morvalen", "UNITS", "");
    metric_ = units.empty() || units[0] == '1' ? 0 : 1;
    std::string path = given;
    if (path.empty()) {
        ChoosePartFile chooser(this);
        if (!chooser.GetChosenPath(&path)) return;
    }
    ReleaseDrawing();
    // The dimensions live outside the geometry list, so those of the old part have to be cleared
    // separately or they would be drawn and exported with the new one.
    outwriter::ProgramDimensions().Clear();
    SetCaptionFor("");
    filePath_ = path;
    ShowPrompt(kStrLoadingPart);
    // The file is opened only to see whether it can be read, which gives an unreadable path its
    // own message before the loader starts. By now the old drawing is already gone, so a failure
    // here leaves the window empty.
    std::FILE* f = std::fopen(plat::MapPath(path).string().c_str(), "r");
    if (!f) {
        char text[600];
        std::snprintf(text, sizeof text, Text(kStrCannotAccess).c_str(), path.c_str());
        Fail("Error!", text, win::MB_ICONSTOP);
        return;
    }
    std::fclose(f);
    fileTitle_ = NameOf(path, false);
    SetCaptionFor(fileTitle_);
    auto list = std::make_unique<imp::GeomList>();
    outwriter::CamPartLoader loader(path, *list, 0);
    int code = 0;
    if (loader.Load(&code)) {
        // The loader holds the part on its own after Load; this step fills the list, which must
        // happen before drawing_ takes it over.
        loader.ToGeomList();
        drawing_ = std::move(list);
        Show(0);
        g_viewCode = View3d::TOP;
        if (GetView()) GetView()->SetStandard(View3d::TOP);
        ShowLoadedDrawing();
        // The new drawing counts as not exported, so the next load asks before dropping it.
        exported_ = 0;
        return;
    }
    // Every failure says which file and why; an unsupported version also
    // says what to do about it.
    std::string text = loader.Message();
    if (code == outwriter::kLoadVersion5) text += "\n" + Text(kStrUnsupportedVersion);
    // The title names no file that failed, while its box is up.
    SetCaptionFor("");
    Fail(Text(kStrError), text, win::MB_ICONSTOP);
    ClearPrompt();
}

void ExportWindow::LoadDrawingFile() {
    failed_ = false;
    // A cancelled choice keeps the part on the screen.
    if (!MayDropDrawing()) return;
    const std::string units = win::GetProfileString("Morvalen", "UNITS", "");
    SetMetric(units.empty() || units[0] == '1' ? 0 : 1);
    ExpFile dialog(this, kLoadDialog, inputType_);
    int dialogCancelled = 1, type = inputType_, folded = 1, thickness = 0;
    std::string path;
    dialog.Run(&dialogCancelled, &type, &folded, &thickness, &path);
    if (dialogCancelled) {
        // With a user a cancelled choice is normal, but a script that gets no file has failed and
        // must be able to report it.
        if (Script().active) failed_ = true;
        return;
    }
    ReleaseDrawing();
    outwriter::ProgramDimensions().Clear();
    SetCaptionFor("");
    filePath_ = path;
    inputType_ = type;
    ShowPrompt(kStrChecking);
    fileTitle_ = NameOf(path, false);
    SetCaptionFor(NameOf(path, true));
    auto list = std::make_unique<imp::GeomList>();
    ShowPrompt(kStrProcessing);
    g_viewCode = View3d::ISOMETRIC;
    if (GetView()) GetView()->SetStandard(View3d::ISOMETRIC);
    outwriter::ExportContext ctx;
    // The same stop test serves both readers: the text part loader gets it through ctx, the
    // wireframe reader through its progress callback.
    ctx.stop = [this] { return viewkit::PollStopRequest(this, viewkit::kPollFiles) != 0; };
    ctx.status = [this](const std::string& text) {
        ClearPrompt();
        prompt_->ShowPromptText(text.c_str());
    };
    std::string error;
    bool ok;
    if (type == 1) {
        outwriter::LoadOptions options;
        options.folded = folded;
        options.thickness = thickness;
        ok = outwriter::LoadDrawing(path, outwriter::InputKind::TextPart, *list, options, ctx, &error);
    } else {
        // This reader reports through its own result instead of ctx. Its error and stop flag are
        // carried over below, so the handling after the branch is the same for both types.
        imp::WireframeLoad result;
        detail::ProgressPace pace;
        ok = imp::LoadWireframeFile(plat::MapPath(path).string(), *list, imp::WireframeRule::Exporter, &result,
                                    [&](long count, const char*) {
                                        // Only the text is held back by the pace. The stop test
                                        // below runs on every callback, so a stop does not wait
                                        // for the next text.
                                        if (pace.Due()) {
                                            char text[64];
                                            std::snprintf(text, sizeof text, Text(kStrProcessedEntity).c_str(),
                                                          count);
                                            ClearPrompt();
                                            prompt_->ShowPromptText(text);
                                        }
                                        return !ctx.stop();
                                    });
        if (!ok) error = path + ": " + (result.stopped ? std::string("the load was stopped") : result.error);
        ctx.interrupted = result.stopped;
    }
    // A stop asked for by the user ends the load without a word.
    if (!ok && ctx.interrupted) {
        SetCaptionFor("");
        ClearPrompt();
        return;
    }
    if (!ok) {
        // The wrong-format line is said once: a reader's error that already
        // says it is shown as it is.
        const std::string wrong = Text(kStrWrongFormat);
        SetCaptionFor("");
        // Text part errors are shown as they are. For the other type the wrong-format line is put
        // in front, unless the error already contains it.
        Fail(Text(kStrError), type == 1 || error.find(wrong) != std::string::npos ? error : wrong + "\n" + error,
             win::MB_ICONSTOP);
        ClearPrompt();
        return;
    }
    drawing_ = std::move(list);
    Show(0);
    ShowLoadedDrawing();
    exported_ = 0;
}

void ExportWindow::ExportDrawing() {
    failed_ = false;
    // Cleared before the first return, so a cancelled or empty export does not report the success
    // of an earlier one.
    exportOk_ = false;
    if (!drawing_) return;
    ExportControlsDialog dialog(this, kExportDialog, outputKind_);
    dialog.SetDefaultFileName(fileTitle_);
    int kind = outputKind_;
    std::string out;
    dialog.Run(&kind, &out);
    if (dialog.Cancelled()) return;
    outputKind_ = kind;
    ShowPrompt(kStrSaving);
    ShowPrompt(kStrProcessing);
    // WriteDrawing below gets the list after this joining. ConvertPartToDxf is given the path of
    // the loaded file instead of the list.
    outwriter::JoinHalfCircles(drawing_);
    outwriter::ExportContext ctx;
    ctx.metric = metric_;
    ctx.dimensions = &outwriter::ProgramDimensions();
    ctx.coordTolerance = coordTolerance_;
    ctx.angleTolerance = angleTolerance_;
    ctx.stop = [this] { return viewkit::PollStopRequest(this, viewkit::kPollFiles) != 0; };
    // The pace is kept inside the callback, so it carries on from one call to the next and starts
    // anew with each export.
    ctx.progress = [this, pace = detail::ProgressPace()](long count) mutable {
        if (!pace.Due()) return;
        char text[64];
        std::snprintf(text, sizeof text, Text(kStrProcessedEntity).c_str(), count);
        ClearPrompt();
        prompt_->ShowPromptText(text);
    };
    // Lower case lets a name such as "BRACKET.PRT" match the test below. The cast to unsigned char
    // is needed because tolower is undefined for negative char values.
    std::string lower = filePath_;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool ok;
    if (kind == 1 && lower.find(".prt") != std::string::npos)
        ok = outwriter::ConvertPartToDxf(filePath_, out, ctx);
    else
        ok = outwriter::WriteDrawing(*drawing_, static_cast<outwriter::OutputKind>(kind), out, ctx);
    if (ok) {
        // A stop by the user is no failure: the file holds every entity up
        // to the last one written. Only a whole drawing counts as exported,
        // so dropping a drawing whose export was stopped still asks.
        exported_ = ctx.interrupted ? 0 : 1;
        exportOk_ = true;
    } else {
        // The writer's own reason follows on a second line when there is one; the icon value 0
        // shows a plain box.
        Fail(Text(kStrError), Text(kStrOutputFailed) + (ctx.error.empty() ? "" : "\n" + ctx.error), 0);
    }
    ClearPrompt();
}

}  // namespace outwriter_ui
