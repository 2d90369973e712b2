/*
 * Shows an imported drawing and turns commands and mouse gestures into views, picks, deletions and
 * prints, while session_ holds the drawing and calls back here for dialogs, progress and set-up. A
 * display runs from Redraw into DrawElements, first for the drawing's elements, then in the main
 * view for dimensions and notes, whose lists are converted on first need and kept until
 * DrawingDropped. busy_ turns away a display started inside another, and stopped_ records that the
 * user broke one off. mode_, the armed command, decides what a mouse event does and which prompt
 * returns after a display.
 */
#include "apps/import/ui/ImportWindow.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "apps/import/core/AnnotationGeometry.h"
#include "apps/import/core/ImportScript.h"
#include "apps/import/core/ImportSettings.h"
#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/ui/BlocksListDialog.h"
#include "apps/import/ui/ImportControlsDialog.h"
#include "apps/import/ui/ImportIds.h"
#include "apps/import/ui/ImportScript.h"
#include "apps/import/ui/MainWindow.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Rect2d.h"
#include "lib/geometry/View3d.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/ImpTypes.h"
#include "lib/importgeom/WireframeReader.h"
#include "lib/viewkit/PollStopRequest.h"
#include "lib/viewkit/SavePromptDialog.h"
#include "lib/viewkit/ViewDraw.h"
#include "lib/window/ChildAppWindow.h"
#include "lib/window/ResString.h"
#include "lib/window/WindowPrint.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/AfxDialog.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Menu.h"
#include "platform/win/Message.h"

namespace importer_ui {
namespace {

// Set by the constructor and cleared by the destructor of the window it names, so it is null while
// there is no window.
ImportWindow* g_window = nullptr;

std::string Text(int id) { return ResString(static_cast<std::uint32_t>(id), 400).Text(); }

void Check(ChildAppWindow* frame, unsigned id, bool on) {
    if (!frame || !frame->GetSafeHwnd()) return;
    if (win::HMENU m = win::GetMenu(frame->GetSafeHwnd()))
        win::CheckMenuItem(m, id, win::MF_BYCOMMAND | (on ? win::MF_CHECKED : win::MF_UNCHECKED));
}

}  // namespace

ImportWindow* TheImportWindow() { return g_window; }
std::string ImportWindow::RememberedPartFolder() { return importer::ImportSession::RememberedPartFolder(); }
void ImportWindow::ForgetRememberedFolders() {
    importer::ImportSession::ForgetRememberedPartFolder();
    ImportControlsDialog::ForgetFolders();
}

// Clears first, so a null text leaves the prompt blank.
void ImportPrompt::ShowPromptText(const char* text) {
    Clear();
    if (text) PaintText(text, IntPoint(2, 2));
}

ImportZoomWindow::ImportZoomWindow(ImportWindow* owner, const char* caption, Pen* erase, Pen* track)
    : viewkit::ZoomWindow(owner, owner, caption, erase, track), owner_(owner) {}

// Fits the drawing to this window on each paint, then draws it with the owner's zoom painter, for
// which Redraw leaves out annotations and the highlight. The base class paints last in either
// case, on top of the drawing.
int ImportZoomWindow::Paint(PaintEvent e) {
    if (owner_->ZoomShown() && owner_->ZoomPainter()) {
        owner_->FitView(this);
        owner_->ClearPrompt();
        Clear();
        owner_->Redraw(this, owner_->ZoomPainter(), 1);
    }
    return viewkit::ZoomWindow::Paint(e);
}

ImportWindow::ImportWindow(ChildAppWindow* frame, int kind)
    : View3dWindow(frame, win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, kind), frame_(frame) {
    if (frame_) frame_->SetCaption(Text(kStrProduct).c_str());
    prompt_ = std::make_unique<ImportPrompt>(frame);
    g_window = this;
    Show(0);
    prompt_->Show(0);
    // The pens are made before the Zoom Window because it is given their raw pointers, so they
    // must also outlive it.
    blackPen_ = std::make_unique<Pen>(0, 1, Color(0, 0, 0));
    redPen_ = std::make_unique<Pen>(0, 1, Color(255, 0, 0));
    whitePen_ = std::make_unique<Pen>(0, 1, Color(255, 255, 255));
    zoomWindow_ = std::make_unique<ImportZoomWindow>(this, Text(kStrZoomWindow).c_str(), whitePen_.get(), redPen_.get());
    zoomWindow_->Hide();
    // The settings (the session read them).
    SetUnits(session_.Units());
    const IntRect r = ClientArea();
    // A window without a size yet reports 0 for its sides; the minimum of 1 keeps the world window
    // from being empty.
    SetWorldWindow(Rect2d(0, 0, std::max(1, r.Right()), std::max(1, r.Top())));
    zoomWindow_->SetWorldWindow(GetWorldWindow());
    const std::string fontPath = importer::ProfileFontPath();
    if (auto f = imp::ReadStrokeFont(fontPath)) {
        font_ = std::make_unique<imp::StrokeText>(f, 0, 0, 0, 25, 50, 0, 0);
    } else {
        // The window goes on without a font: font_ stays null and BuildAnnotationLists then skips
        // the notes.
        win::MessageBox(nullptr, Text(kStrNoFont).c_str(), Text(kStrWarning).c_str(), win::MB_OK | win::MB_ICONSTOP);
    }
    zoomIn_ = std::make_unique<viewkit::ZoomBoxHandler>(this, viewkit::ZoomBoxHandler::kZoomIn);
    zoomOut_ = std::make_unique<viewkit::ZoomBoxHandler>(this, viewkit::ZoomBoxHandler::kZoomOut);
}

ImportWindow::~ImportWindow() {
    // The handler is detached first, since it may be zoomIn_ or zoomOut_, which die with the
    // members. The drawing is closed while the Zoom Window still exists, because zoomPainter_ was
    // made with a pointer to it.
    SetHandler(nullptr);
    CloseDrawing();
    zoomWindow_.reset();
    if (g_window == this) g_window = nullptr;
}

void ImportWindow::ShowPrompt(int id) {
    if (!prompt_) return;
    prompt_->SetMessage(id);
    prompt_->Repaint();
}

void ImportWindow::ClearPrompt() {
    if (prompt_) prompt_->Clear();
}

void ImportWindow::Caption(const std::string& suffix) {
    if (frame_) frame_->SetCaption((Text(kStrProduct) + suffix).c_str());
}

// ---- layout and drawing ----------------------------------------------------------

void ImportWindow::Layout() {
    if (!prompt_ || !frame_) return;
    // The prompt strip is two text lines high and the view gets the rest less the bar. With text
    // 16 high and a client area of 800 by 600, p is 32 and the view is 800 by 543.
    const int p = 2 * GetTextExtent("A").Height();
    const IntRect c = frame_->ClientArea();
    const int W = c.Right(), H = c.Top();
    const int bar = 25;
    const Extent promptSize(W, p), mainSize(W, std::max(1, H - p - bar));
    // Layout runs on every paint, so a size is changed only when it differs; resizing each time
    // could ask for yet another paint.
    if (prompt_->Size() != promptSize) prompt_->ChangeSize(promptSize);
    prompt_->ChangePos(IntPoint(0, 0));
    if (Size() != mainSize) ChangeSize(mainSize);
    ChangePos(IntPoint(0, p));
}

int ImportWindow::Paint(PaintEvent) {
    if (layersWindow_) layersWindow_->Show(0);
    Layout();
    if (zoomShown_) zoomWindow_->OnTargetViewChanged();
    Clear();
    Redraw(this, painter_.get(), 1);
    return 1;
}

void ImportWindow::PlaceZoomWindow() {
    if (!zoomWindow_) return;
    const int p = 2 * GetTextExtent("A").Height();
    const IntRect c = ClientArea();
    const int W = std::max(1, c.Right()), H = c.Top();
    // The Zoom Window takes three tenths of the width and keeps the main view's proportions. For a
    // view of 1000 by 500, w is 300 and h is 150, so the window is 298 wide and starts at x = 690,
    // which leaves 12 pixels at the right edge. W is at least 1, so the division by it cannot
    // fail.
    const int w = 3 * W / 10, h = w * H / W;
    zoomWindow_->ChangeSize(Extent(std::max(1, w - 2), std::max(1, h)));
    zoomWindow_->ChangePos(IntPoint(7 * w / 3 - 10, p + 20));
}

void ImportWindow::ToggleZoomWindow(bool show) {
    if (!zoomWindow_) return;
    if (!show) {
        zoomWindow_->Hide();
        zoomShown_ = 0;
        Check(frame_, kCmdZoomBox, false);
        return;
    }
    // Set before the repaint below, because the Zoom Window's Paint draws the geometry only while
    // ZoomShown() holds.
    zoomShown_ = 1;
    PlaceZoomWindow();
    zoomWindow_->OnTargetViewChanged();
    zoomWindow_->Show(0);
    zoomWindow_->Repaint();
    Check(frame_, kCmdZoomBox, true);
}

void ImportWindow::DrawingBuilt() {
    // The painters come first, since BuildPicker hands their raw pointers to the highlighter.
    // Without geometry no highlighter is made here; MouseButtonUp makes one when a pick needs it.
    painter_ = std::make_unique<GeomPainter>(this, LayerTable(), 1);
    zoomPainter_ = std::make_unique<GeomPainter>(zoomWindow_.get(), LayerTable(), 0);
    if (HasGeometry()) BuildPicker();
}

void ImportWindow::BuildPicker() {
    // A new highlighter starts without the old one's record, so rebuilding it drops the current
    // selection.
    picker_ = std::make_unique<PickHighlighter>(this, painter_.get(), zoomPainter_.get(), session_.Units());
}

void ImportWindow::FitView(View3dWindow* window) {
    if (!HasGeometry()) return;
    ShowPrompt(kStrCentering);
    const Point3d& lo = session_.ExtentMin();
    const Point3d& hi = session_.ExtentMax();
    // Half the diagonal of the extents is used as a radius, so the square around the projected
    // centre holds the drawing from any viewing direction. Extents from (0,0,0) to (30,40,0) give
    // r = 25 and a box 50 wide, which the scaling by 1.25 makes 62.5.
    const double r = Distance3d(lo, hi) / 2;
    const Point3d mid((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
    const Point3d c = window->ProjectPoint(mid);
    Rect2d box;
    box.SetFromPoints(Point2d(c.x() - r, c.y() - r), Point2d(c.x() + r, c.y() + r));
    // Extents that fall on one point give a box without size, which cannot be zoomed to, so a
    // fixed 2 by 2 box takes its place.
    if (r == 0.0) box = Rect2d(9, 9, 11, 11);
    box.Scale(1.25);
    box.FitAspect(window->GetWorldWindow().Aspect(), window->GetFlagB());
    window->ZoomToBox(box);
    ClearPrompt();
}

void ImportWindow::Redraw(View3dWindow* window, GeomPainter* painter, int progress) {
    // A call made while another display is running returns here without drawing, so busy_ has to
    // be reset on every way out below.
    if (!HasGeometry() || !painter || busy_) return;
    busy_ = true;
    stopped_ = false;
    if (progress) ShowPrompt(kStrDisplaying);
    imp::GeomList* list = Drawing()->Elements();
    // A stop ends the whole display: annotations and highlight are skipped, and the prompt that
    // DrawElements put up about the cancelling stays visible.
    if (list && list->GetCount() > 0 && DrawElements(painter, list, 0, 1, 0, progress)) {
        stopped_ = true;
        busy_ = false;
        return;
    }
    if (painter != zoomPainter_.get()) {
        if (Drawing()->Items() && Drawing()->Items()->HasData()) BuildAnnotationLists(progress);
        // The highlight is drawn last, and again on each display, because clearing the window
        // wiped it and the elements would otherwise cover it.
        if (!stopped_ && picker_ && picker_->Record()) picker_->Highlight(kHighlight);
    }
    if (zoomShown_ && window == this) zoomWindow_->OnTargetViewChanged();
    // Every display that ends, the Zoom Window's too, takes its prompt away;
    // an armed pick or pan asks for its next input again.
    if (!stopped_) {
        if (mode_ == kCmdPan)
            ShowPrompt(kStrPan);
        else if (mode_ == kCmdDelete)
            ShowPrompt(kStrSelectDelete);
        else if (mode_ == kCmdInquire)
            ShowPrompt(kStrSelectInquire);
        else
            ClearPrompt();
    }
    busy_ = false;
}

// Draws elements first to last, counted from 1, where a last of 0 means the end of the list.
// layerMode names the pass: 0 for the drawing's elements, 1 for dimensions, 2 for texts. Returns 1
// only when the user stopped it; having nothing to draw also returns 0.
int ImportWindow::DrawElements(GeomPainter* painter, imp::GeomList* list, int layerMode, int first, int last,
                               int progress) {
    imp::ImpLayerMap* layerTable = LayerTable();
    if (!list || !painter || !layerTable) return 0;
    if (last == 0) last = list->GetCount();
    if (last < first) return 0;
    double longest = 0.0;
    // Starting values that no shown element can match (w is never below 0), so the first one drawn
    // with progress on selects its pen.
    int lastLayer = -1, lastStyle = -1;
    double lastWidth = -1.0;
    bool penSet = false;
    int penCode = 0;
    // Places the list at the first element; the calls with 0 in the loop step on from there.
    list->NextElement(first);
    for (;;) {
        if (viewkit::PollStopRequest(this, viewkit::kPollDisplay)) {
            ShowPrompt(kStrDisplayCancelled);
            // The selected pen is given back on this early way out too, just as after the loop.
            if (penSet) painter->RestorePen(penCode);
            return 1;
        }
        int kind = list->NextElement(0);
        // This kind only announces a single element, so the next call gives the kind that is to be
        // drawn.
        if (kind == imp::GSINGLE_ELEMENT) kind = list->NextElement(0);
        if (kind == imp::GDONE) break;
        int n = list->GetL();
        bool dimensionText = false;
        // Texts carry their layer with an offset added: a dimension text on layer 7 has
        // kDimensionTextLayer + 7 and becomes 7 again here. The note offset is tested first, so it
        // has to be the larger of the two, or notes would be taken for dimension texts.
        if (n >= importer::kNoteTextLayer) {
            n -= importer::kNoteTextLayer;
        } else if (n >= importer::kDimensionTextLayer) {
            n -= importer::kDimensionTextLayer;
            dimensionText = true;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(n);
        bool shown = layerTable->IsOn(key);
        // A layer that is on must also be visible for this pass. In the text pass, dimension texts
        // follow the flag of the dimensions (InView2) and notes follow their own (InView3).
        if (shown) {
            if (layerMode == 0) shown = layerTable->InView1(key);
            else if (layerMode == 1) shown = layerTable->InView2(key);
            else shown = dimensionText ? layerTable->InView2(key) : layerTable->InView3(key);
        }
        if (shown) {
            double w = list->ScaledCurrentWidth();
            if (w < 0) w = 0;
            // The pen changes only when layer, style or width does, and the former one is restored
            // first so that selections do not pile up. With progress at 0, as when printing, no
            // pen is selected and penSet stays false.
            if (progress && (n != lastLayer || list->GetS() != lastStyle || w != lastWidth)) {
                if (penSet) painter->RestorePen(penCode);
                painter->SelectPen(n, list->GetS(), w);
                penSet = true;
                penCode = n;
                lastLayer = n;
                lastStyle = list->GetS();
                lastWidth = w;
            }
            if (kind == imp::GLINE) {
                std::unique_ptr<Line3d> line(list->MakeLine3d());
                if (line) {
                    painter->DrawLine(*line);
                    // The longest line is gathered only in the element pass, and only from lines
                    // that are shown, for the units question at the end.
                    if (layerMode == 0 && session_.UnitCheck()) {
                        const double l = Distance3d(line->StartPoint(), line->EndPoint());
                        if (l > longest) longest = l;
                    }
                }
            } else if (kind == imp::GARC) {
                std::unique_ptr<Arc3d> arc(list->MakeArc3d());
                if (arc) painter->DrawArc(*arc);
            } else if (kind == imp::GSINGLE_POINT) {
                painter->DrawPoint(list->GetPoint());
            }
        } else if (kind == imp::GARC) {
            // The result is not used: for an arc that is not drawn, the call matters only for what
            // it does to the list.
            list->ArcAxis();
        }
        // The list already stands one past the element just handled: with last = 5, Seek(0) gives
        // 6 after element 5, and the loop ends.
        if (list->Seek(0) - 1 >= last) break;
    }
    if (penSet) painter->RestorePen(penCode);
    // A stopped pass never gets here, so the question rests on the full range. Redraw still holds
    // busy_ at this point, so a display set off by the question returns at once.
    if (layerMode == 0 && session_.UnitCheck()) AskUnits(longest);
    return 0;
}

void ImportWindow::BuildAnnotationLists(int progress) {
    imp::ImpDrawing* d = Drawing() ? Drawing()->Items() : nullptr;
    imp::ImpLayerMap* layers = LayerTable();
    if (!d) return;
    // Conversion runs once per drawing: the pointer stays set until DrawingDropped clears it. It
    // borrows the drawing's own geometry list if there is one; only a list made here is owned,
    // through ownAnnotation_.
    if (!annotationList_) {
        if (d->Geometry()) {
            annotationList_ = d->Geometry();
        } else {
            ownAnnotation_ = std::make_unique<imp::GeomList>();
            annotationList_ = ownAnnotation_.get();
        }
        importer::ConvertAnnotations(*d, *annotationList_);
    }
    bool dimensionsShown = false;
    // Layers count from 1, and the search ends at the first one that shows dimensions. If none
    // does, the pass is left out altogether, rather than testing each element in vain.
    for (unsigned k = 1; k <= layers->Count() && !dimensionsShown; ++k)
        dimensionsShown = layers->InView2(layers->Key(k)) != 0;
    if (annotationList_->GetCount() > 0 && dimensionsShown) {
        if (DrawElements(painter_.get(), annotationList_, 1, 1, 0, progress)) {
            // Tells Redraw to leave the cancel prompt in place and to skip the highlight.
            stopped_ = true;
            return;
        }
    }
    if (d->Notes().Count() > 0 && font_) {
        if (!textList_) {
            textList_ = std::make_unique<imp::GeomList>();
            textWidth_ = importer::ConvertNotes(*d, *textList_, *font_);
        }
        // Notes too small to read are left out: with a view 1000 high, textWidth_ must be above 2.
        // fabs keeps the test valid for a world window whose height is negative.
        if (textList_->GetCount() > 0 && textWidth_ > 0.002 * std::fabs(GetWorldWindow().Height()))
            DrawTextsNearView(progress);
    }
}

void ImportWindow::DrawTextsNearView(int progress) {
    imp::ImpLayerMap* layers = LayerTable();
    bool notesShown = false;
    for (unsigned k = 1; k <= layers->Count() && !notesShown; ++k)
        notesShown = layers->InView3(layers->Key(k)) || layers->InView2(layers->Key(k));
    if (!notesShown) return;
    const Rect2d w = GetWorldWindow();
    const double hw = w.Width() / 2, hh = w.Height() / 2;
    // R is the radius of the circle around the view's corners: a view of 80 by 60 gives 50. It
    // takes in a little more than the view, so a text near the edge is not lost.
    const double R = std::sqrt(hw * hw + hh * hh);
    const Point2d c(w.X1() + hw, w.Y1() + hh);
    for (const importer::TextSpan& t : importer::TextSpans(*textList_)) {
        // Near the view: the marker's box seen in the view plane.
        const Point3d a = ProjectPoint(t.lower), b = ProjectPoint(t.upper);
        // The distance from the view's centre to the text's box, 0 when the centre lies within its
        // range. With the centre at 0 and a box from 70 to 90, dx is 70, which is beyond an R of
        // 50, so the text is skipped. min and max are needed because projection can swap the
        // corners.
        const double dx = std::max({0.0, std::min(a.x(), b.x()) - c.x(), c.x() - std::max(a.x(), b.x())});
        const double dy = std::max({0.0, std::min(a.y(), b.y()) - c.y(), c.y() - std::max(a.y(), b.y())});
        if (std::sqrt(dx * dx + dy * dy) > R) continue;
        // An empty span must not reach DrawElements, where a last of 0 would mean the whole list.
        if (t.first > t.last) continue;
        if (DrawElements(painter_.get(), textList_.get(), 2, t.first, t.last, progress)) {
            stopped_ = true;
            return;
        }
    }
}

void ImportWindow::Refresh() {
    Clear();
    Redraw(this, painter_.get(), 1);
}

void ImportWindow::ZoomAll() {
    Clear();
    FitView(this);
    Redraw(this, painter_.get(), 1);
}

int ImportWindow::CloseDrawing() {
    session_.CloseDrawing(*this);
    return 1;
}

void ImportWindow::DrawingDropped() {
    // The highlighter goes before the painters it points to, and before blockPicker_, which it may
    // still be using. annotationList_ is set to null because it pointed into ownAnnotation_ or
    // into the drawing that is going away.
    layersWindow_.reset();
    picker_.reset();
    painter_.reset();
    zoomPainter_.reset();
    textList_.reset();
    ownAnnotation_.reset();
    annotationList_ = nullptr;
    blockPicker_.reset();
}

// ---- the session's front: dialogs, prompt, caption ------------------------------

int ImportWindow::AskToSave(int question) {
    const unsigned id = question == importer::kQuestionNotSaved ? kNotSavedDialog : kModifiedDialog;
    if (Script().active) {
        // The script's answer presses the question's button.
        const int a = importer::ScriptedSaveAnswer(question);
        // Set before Execute, which does not return until the dialog is closed. The hook removes
        // itself first, so that it answers this dialog and not a later one, and posts the button
        // so that the dialog handles it in its own message loop.
        win::SetModalHook([a](win::HWND h) {
            win::SetModalHook(nullptr);
            const int button = a == win::IDYES ? viewkit::kPromptYes : a == win::IDNO ? viewkit::kPromptNo : 2;
            win::PostMessage(h, win::WM_COMMAND, win::MAKEWPARAM(button, 0), 0);
        });
    }
    viewkit::SavePromptDialog dialog(this, id);
    return dialog.Execute(0);
}

std::optional<importer::ImportChoice> ImportWindow::ChooseImport(int type, int twoD, int units, double angle,
                                                                 double coord) {
    ImportControlsDialog dialog(this, type, twoD, units, angle, coord);
    importer::ImportChoice choice;
    choice.twoD = twoD;
    choice.coordTolerance = coord;
    choice.angleTolerance = angle;
    // Run writes the 2D choice and both tolerances back through the pointers, which start from the
    // values passed in; the other choices are read from the dialog afterwards. A cancelled dialog
    // gives no choice at all.
    dialog.Run(&choice.twoD, &choice.coordTolerance, &choice.angleTolerance);
    if (dialog.Cancelled()) return std::nullopt;
    choice.path = dialog.ChosenPath();
    choice.units = dialog.UnitsChoice();
    choice.includeDimensions = dialog.IncludeDimensions();
    choice.includeText = dialog.IncludeText();
    return choice;
}

std::optional<std::string> ImportWindow::ChooseSaveFile(bool twoD, const std::string& start,
                                                        const std::string& proposal) {
    const char* ext = twoD ? "prt" : "imp";
    const std::string base = importer::BaseNameOf(proposal);
    const std::string filter = twoD ? "(*.prt)|*.prt||" : "(*.imp)|*.imp||";
    win::CFileDialog dialog(FALSE, ext, base.c_str(), win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT,
                            filter.c_str(), this);
    // m_ofn keeps only the pointer, so this string has to live until DoModal returns. An empty
    // start leaves the folder null, and the system then picks one.
    const std::string mapped = start.empty() ? std::string() : plat::MapPath(start).string();
    dialog.m_ofn.lpstrInitialDir = mapped.empty() ? nullptr : mapped.c_str();
    if (dialog.DoModal() != win::IDOK) return std::nullopt;
    return std::string(dialog.GetPathName().GetString());
}

std::optional<std::string> ImportWindow::ChooseWireframe(const std::string& folder) {
    win::CFileDialog dialog(TRUE, "imp", "*.imp", win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT, "(*.imp)|*.imp||",
                            this);
    // Held in a local for the same reason as in ChooseSaveFile: the dialog reads the folder
    // through a bare pointer.
    const std::string mapped = plat::MapPath(folder).string();
    dialog.m_ofn.lpstrInitialDir = mapped.c_str();
    if (dialog.DoModal() != win::IDOK) return std::nullopt;
    return std::string(dialog.GetPathName().GetString());
}

void ImportWindow::ImportFileChosen(int type, const std::string& path) {
    ImportControlsDialog::RememberFolder(type, path);
}

// File > Group Patterns decides whether the patterns are written grouped.
int ImportWindow::GroupPatterns() const { return CMainWindow::groupPatterns; }

void ImportWindow::ShowProgress(const std::string& text) { prompt_->ShowPromptText(text.c_str()); }

bool ImportWindow::StopRequested() { return viewkit::PollStopRequest(this, viewkit::kPollFiles); }

void ImportWindow::ClearView() {
    Clear();
    if (zoomShown_) zoomWindow_->Clear();
}

void ImportWindow::DuplicatesRemoved() {
    // The old highlighter's record may name elements that are gone, so it is replaced before
    // anything is drawn.
    BuildPicker();
    Clear();
    Redraw(this, painter_.get(), 1);
}

void ImportWindow::SaveDrawing(int withDialog) { session_.SaveDrawing(withDialog, GroupPatterns(), *this); }

void ImportWindow::FileTypeSet(int fileType) {
    int view = View3d::ISOMETRIC;
    if (fileType == importer::kFile2d) {
        view = View3d::TOP;
        Check(frame_, kCmd2d, true);
        Check(frame_, kCmd3d, false);
    } else {
        Check(frame_, kCmd3d, true);
        Check(frame_, kCmd2d, false);
    }
    // With no geometry only the menu marks change. Otherwise the standard view is set before the
    // fit, because FitView projects the centre through the current view.
    if (HasGeometry()) {
        if (GetView()) GetView()->SetStandard(view);
        Clear();
        FitView(this);
        Redraw(this, painter_.get(), 1);
    }
}

void ImportWindow::UnitsSet(int units) {
    // Any value other than 0 or 1 leaves both items unchecked.
    Check(frame_, kCmdInch, units == 0);
    Check(frame_, kCmdMetric, units == 1);
}

// ---- view and edit commands ------------------------------------------------------------

void ImportWindow::SetStandardView(unsigned id) {
    int code = 0;
    switch (id) {
    case kCmdReverse: code = View3d::REVERSE; break;
    case kCmdFront: code = View3d::FRONT; break;
    case kCmdTop: code = View3d::TOP; break;
    case kCmdRight: code = View3d::RIGHT; break;
    case kCmdIsometric: code = View3d::ISOMETRIC; break;
    default: return;
    }
    if (GetView()) GetView()->SetStandard(code);
    FitView(this);
    Repaint();
    ClearPrompt();
}

void ImportWindow::ZoomIn() {
    ShowPrompt(kStrZoomIn);
    // The handler stays until MouseButtonUp removes it, so one command serves one zoom box.
    SetHandler(zoomIn_.get());
}

void ImportWindow::ZoomOut() {
    ShowPrompt(kStrZoomOut);
    SetHandler(zoomOut_.get());
}

void ImportWindow::ShowLayers() {
    if (!LayerTable()) return;
    // Made on first use and kept hidden or shown until Unselect or DrawingDropped removes it; it
    // holds the layer table's pointer and so must not outlast the drawing.
    if (!layersWindow_) layersWindow_ = std::make_unique<LayersWindow>(this, LayerTable());
    layersWindow_->Show(0);
}

void ImportWindow::Unselect() {
    layersWindow_.reset();
    if (picker_) {
        picker_->CloseInquiry();
        picker_->ClearSelection();
    }
}

void ImportWindow::ShowBlocks() {
    imp::ImpBlocks* blocks = Drawing() ? Drawing()->Blocks() : nullptr;
    bool inUse = false;
    // Without a block table inUse stays false, so the code after the next test can use blocks
    // without checking it for null.
    for (int k = 1; blocks && k <= blocks->Count(); ++k) inUse = inUse || blocks->At(k)->shown;
    if (!inUse) {
        win::MessageBox(GetSafeHwnd(), Text(kStrNoBlocks).c_str(), Text(kStrVorda).c_str(), win::MB_OK | win::MB_ICONSTOP);
        return;
    }
    // A script has no dialog to answer: it lists the blocks in use.
    if (Script().active) {
        for (int k = 1; k <= blocks->Count(); ++k)
            if (blocks->At(k)->shown) std::fprintf(stderr, "Blocks List: %s\n", blocks->At(k)->name);
        return;
    }
    BlocksListDialog dialog(this, kBlocksDialog);
    dialog.Execute(0);
    if (dialog.Modified()) SetBlocksChanged(1);
}

bool ImportWindow::SelectBlock(int n) {
    if (!picker_) return false;
    imp::ImpBlocks* blocks = Drawing() ? Drawing()->Blocks() : nullptr;
    imp::ImpBlock* b = blocks ? blocks->MutableAt(n) : nullptr;
    if (!b || !b->shown || !b->geometry) {
        // A range of zeros selects nothing: asking for a block that cannot be shown also clears
        // the earlier selection.
        picker_->SelectRange(ElementPickerOf(), Drawing() ? Drawing()->Elements() : nullptr, 0, 0, 0);
        return false;
    }
    // The drawing's own picker when the block lies in its element list (its
    // deletions are kept in place, so its tree stays valid); else one for
    // the block's list, kept as long as the highlighter may use it.
    imp::ElementPicker* picker = ElementPickerOf();
    if (b->geometry != Drawing()->Elements()) {
        blockPicker_ = std::make_unique<imp::ElementPicker>(b->geometry);
        picker = blockPicker_.get();
    }
    // The last element is included: a block with start 11 and count 5 covers 11 to 15.
    return picker_->SelectRange(picker, b->geometry, b->start, 1, b->start + b->count - 1) != 0;
}

bool ImportWindow::DeleteBlock(int n) {
    imp::ImpBlocks* blocks = Drawing() ? Drawing()->Blocks() : nullptr;
    imp::ImpBlock* b = blocks ? blocks->MutableAt(n) : nullptr;
    if (!b || !b->shown || !picker_ || !b->geometry) return false;
    // DeleteRange works on what the highlighter has recorded, so the block is selected first; if
    // either step fails, the block keeps its shown mark.
    if (!SelectBlock(n)) return false;
    if (!picker_->DeleteRange(b->start, b->count)) return false;
    const int first = b->start, count = b->count;
    imp::GeomList* g = b->geometry;
    for (int k = 1; k <= blocks->Count(); ++k) {
        imp::ImpBlock* o = blocks->MutableAt(k);
        // Blocks lying wholly inside the deleted range go with it, the deleted one included. After
        // deleting start 11, count 10, a block with start 13, count 4 is hidden (17 <= 21), while
        // one with start 18, count 5 reaches past the end (23 > 21) and stays.
        if (o->shown && o->geometry == g && o->start >= first && o->start + o->count <= first + count) o->shown = 0;
    }
    SetBlocksChanged(1);
    // Undo works on the drawing's own deletions.
    picker_->SelectRange(ElementPickerOf(), Drawing()->Elements(), 0, 0, 0);
    return true;
}

void ImportWindow::RedrawViews() {
    Refresh();
    if (zoomShown_ && zoomWindow_) zoomWindow_->Repaint();
}

void ImportWindow::UndoDeletion() {
    if (picker_ && picker_->UndoDelete()) {
        RedrawViews();
        return;
    }
    // The deleted mark is taken back only here, when there was nothing to undo; a successful undo
    // leaves it set.
    session_.SetElementsDeleted(0);
    win::MessageBox(GetSafeHwnd(), Text(kStrNoUndo).c_str(), Text(kStrVorda).c_str(), win::MB_OK | win::MB_ICONSTOP);
}

void ImportWindow::PrintView() {
    const IntRect c = ClientArea();
    if (!StartPrinting(this, c.Right(), c.Top())) return;
    ShowPrompt(kStrPrinting);
    // Progress 0 keeps the display prompt away and selects no layer pens, so the page is drawn
    // with the pen already in use.
    Redraw(this, painter_.get(), 0);
    const std::string title = Text(kStrProduct) + " : " + importer::NameOf(FilePath());
    const int width = GetTextExtent(title.c_str()).Width();
    // Centres the title: 200 wide in a client area of 1000, it starts at x = 400. Heights count
    // upwards here, so Top() - 20 lies just below the upper edge.
    PrintText(title.c_str(), (c.Right() - width) / 2, c.Top() - 20);
    // The prompt goes before the job ends: the end says where the file went.
    ClearPrompt();
    EndPrinting();
}

// ---- mouse -------------------------------------------------------------------------------

int ImportWindow::ScrollPosition(int p, unsigned code, int thumb) {
    switch (code) {
    case win::SB_LINELEFT:
    // The cast drops the fraction, so a step left from 50 gives 48 and a step right gives 51.
    case win::SB_PAGELEFT: p = static_cast<int>(p - 1.5); break;
    case win::SB_LINERIGHT:
    case win::SB_PAGERIGHT: p = static_cast<int>(p + 1.5); break;
    case win::SB_THUMBPOSITION:
    case win::SB_THUMBTRACK: p = thumb; break;
    case win::SB_TOP: p = 0; break;
    default: break;
    }
    // The position wraps round, so the view can be turned on and on: 0 or less becomes 99, more
    // than 100 becomes 1, and the result stays within 1 to 100.
    if (p <= 0) p = 99;
    if (p > 100) p = 1;
    return p;
}

win::LRESULT ImportWindow::WindowProc(UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (TranslateLeftButton(message, lParam)) return 0;
    switch (message) {
    case win::WM_HSCROLL:
    case win::WM_VSCROLL: {
        // The bars turn the view about its axes once the scrolling ends.
        const bool horizontal = message == win::WM_HSCROLL;
        const int bar = horizontal ? win::SB_HORZ : win::SB_VERT;
        const unsigned code = win::LOWORD(wParam);
        // The thumb position comes in the upper 16 bits; the cast to short keeps its sign.
        const int p = ScrollPosition(win::GetScrollPos(Handle(), bar), code, static_cast<short>(win::HIWORD(wParam)));
        win::SetScrollPos(Handle(), bar, p, TRUE);
        if (code == win::SB_ENDSCROLL) {
            int& remembered = horizontal ? hScroll_ : vScroll_;
            // The event carries the new position and the one the view was last turned to, so
            // remembered may be updated only after the rotation.
            const ScrollEvent e(0, 0, p, remembered, 0);
            if (horizontal) viewkit::RotateViewByHScroll(*this, e);
            else viewkit::RotateViewByVScroll(*this, e);
            remembered = p;
            Refresh();
        }
        return View3dWindow::WindowProc(message, wParam, lParam);
    }
    default: return View3dWindow::WindowProc(message, wParam, lParam);
    }
}

int ImportWindow::MouseButtonDown(MouseEvent e) {
    ChangePen(blackPen_.get());
    if (mode_ == kCmdPan) {
        // Both points start out equal, so the first MouseMove erases a line of no length.
        panStart_ = panLast_ = e.Position();
        panning_ = true;
        return 1;
    }
    if (mode_ == kCmdZoomIn || mode_ == kCmdZoomOut) return View3dWindow::MouseButtonDown(e);
    return 1;
}

int ImportWindow::MouseMove(MouseEvent e) {
    if (mode_ == kCmdPan && panning_) {
        if (win::HDC dc = win::GetDC(Handle())) {
            const int h = ClientArea().Top();
            // In this mode drawing the same line twice brings the pixels back: the first line
            // erases the old rubber band, the second draws the new one. Event heights count from
            // the bottom and GDI's from the top, hence h - y: in a window 600 high, 100 becomes
            // 500.
            const int previous = win::SetROP2(dc, win::R2_NOTXORPEN);
            win::MoveToEx(dc, panStart_.X(), h - panStart_.Y(), nullptr);
            win::LineTo(dc, panLast_.X(), h - panLast_.Y());
            win::MoveToEx(dc, panStart_.X(), h - panStart_.Y(), nullptr);
            win::LineTo(dc, e.Position().X(), h - e.Position().Y());
            win::SetROP2(dc, previous);
            win::ReleaseDC(Handle(), dc);
        }
        panLast_ = e.Position();
        return 1;
    }
    if (mode_ == kCmdZoomIn || mode_ == kCmdZoomOut) return View3dWindow::MouseMove(e);
    return 1;
}

int ImportWindow::MouseButtonUp(MouseEvent e) {
    if (mode_ == kCmdPan && panning_) {
        panning_ = false;
        const Point2d a = PixelToWorld(panStart_), b = PixelToWorld(e.Position());
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        if (dx == 0.0 && dy == 0.0) return 1;
        const Rect2d w = GetWorldWindow();
        // The window moves against the drag, so the drawing follows the mouse. A drag from x = 10
        // to 15 turns a window of 0 to 100 into -5 to 95, and the point at 10 now lies where 15
        // was.
        ZoomToBox(Rect2d(w.X1() - dx, w.Y1() - dy, w.X2() - dx, w.Y2() - dy));
        Repaint();
        ShowPrompt(kStrPan);
        return 1;
    }
    if (mode_ == kCmdZoomIn || mode_ == kCmdZoomOut) {
        const int r = View3dWindow::MouseButtonUp(e);
        // Removed only after the base class has handled the release, which completes the zoom box.
        SetHandler(nullptr);
        if (zoomBoxAutoShow && !zoomShown_) {
            // Cleared before showing, so the Zoom Window opens by itself only once per setting of
            // the flag.
            zoomBoxAutoShow = 0;
            ToggleZoomWindow(true);
        }
        return r;
    }
    if ((mode_ == kCmdInquire || mode_ == kCmdDelete) && Drawing() && Drawing()->Elements()) {
        const Point2d w = PixelToWorld(e.Position());
        // A pick is made in world space, so the pixel goes first to the view plane and then
        // through the view to a 3D point.
        const Point3d q = GetView()->ViewToWorld(w);
        if (!picker_) BuildPicker();
        if (!ElementPickerOf()->Tree()) ShowPrompt(kStrInitSelection);
        if (picker_->Pick(ElementPickerOf(), Drawing()->Elements(), q)) {
            if (mode_ == kCmdInquire) {
                picker_->Inquire(this, StartUnits(), Units());
                ShowPrompt(kStrSelectInquire);
            } else {
                picker_->DeleteSelection();
                // Tells the session that elements were deleted, until UndoDeletion finds nothing
                // left to bring back.
                session_.SetElementsDeleted(1);
                // Erasing draws over whatever crosses the element: the
                // views are drawn again from what is left.
                RedrawViews();
                ShowPrompt(kStrSelectDelete);
            }
        }
        return 1;
    }
    return 1;
}

}  // namespace importer_ui
