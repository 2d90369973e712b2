#include "apps/import/ui/ImportWindow.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "apps/import/core/AnnotationGeometry.h"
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

ImportWindow* g_window = nullptr;
std::string g_partFolder;

std::string Text(int id) { return ResString(static_cast<std::uint32_t>(id), 400).Text(); }

// The progress line is repainted at most every 40 ms: painting a text per
// entity would cost more than reading it.
class ProgressPace {
public:
    bool Due() {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(40)) return false;
        last_ = now;
        return true;
    }

private:
    std::chrono::steady_clock::time_point last_{};
};

void Check(ChildAppWindow* frame, unsigned id, bool on) {
    if (!frame || !frame->GetSafeHwnd()) return;
    if (win::HMENU m = win::GetMenu(frame->GetSafeHwnd()))
        win::CheckMenuItem(m, id, win::MF_BYCOMMAND | (on ? win::MF_CHECKED : win::MF_UNCHECKED));
}

}  // namespace

ImportWindow* TheImportWindow() { return g_window; }
std::string ImportWindow::RememberedPartFolder() { return g_partFolder; }
void ImportWindow::ForgetRememberedFolders() {
    g_partFolder.clear();
    ImportControlsDialog::ForgetFolders();
}

void ImportPrompt::ShowPromptText(const char* text) {
    Clear();
    if (text) PaintText(text, IntPoint(2, 2));
}

ImportZoomWindow::ImportZoomWindow(ImportWindow* owner, const char* caption, Pen* erase, Pen* track)
    : viewkit::ZoomWindow(owner, owner, caption, erase, track), owner_(owner) {}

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
    blackPen_ = std::make_unique<Pen>(0, 1, Color(0, 0, 0));
    redPen_ = std::make_unique<Pen>(0, 1, Color(255, 0, 0));
    whitePen_ = std::make_unique<Pen>(0, 1, Color(255, 255, 255));
    zoomWindow_ = std::make_unique<ImportZoomWindow>(this, Text(kStrZoomWindow).c_str(), whitePen_.get(), redPen_.get());
    zoomWindow_->Hide();
    // The settings.
    units_ = importer::ProfileUnits();
    startUnits_ = units_;
    SetUnits(units_);
    const IntRect r = ClientArea();
    SetWorldWindow(Rect2d(0, 0, std::max(1, r.Right()), std::max(1, r.Top())));
    zoomWindow_->SetWorldWindow(GetWorldWindow());
    angleTolerance_ = importer::ProfileAngleTolerance();
    const std::string fontPath = importer::ProfileFontPath();
    if (auto f = imp::ReadStrokeFont(fontPath)) {
        font_ = std::make_unique<imp::StrokeText>(f, 0, 0, 0, 25, 50, 0, 0);
    } else {
        win::MessageBox(nullptr, Text(kStrNoFont).c_str(), Text(kStrWarning).c_str(), win::MB_OK | win::MB_ICONSTOP);
    }
    zoomIn_ = std::make_unique<viewkit::ZoomBoxHandler>(this, viewkit::ZoomBoxHandler::kZoomIn);
    zoomOut_ = std::make_unique<viewkit::ZoomBoxHandler>(this, viewkit::ZoomBoxHandler::kZoomOut);
    // Debug output follows IMPDEBUG alone.
    if (importer::ProfileDebug())
        EnableDebugOutput();
    else
        DisableDebugOutput();
}

ImportWindow::~ImportWindow() {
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

void ImportWindow::Fail(const std::string& caption, const std::string& text, unsigned icon) {
    failed_ = true;
    win::MessageBox(GetSafeHwnd(), text.c_str(), caption.c_str(), win::MB_OK | icon);
}

int ImportWindow::HasGeometry() const {
    if (!drawing_ || !layerTable_) return 0;
    if (drawing_->Elements() && drawing_->Elements()->GetCount() > 0) return 1;
    return drawing_->Items() && drawing_->Items()->HasData() ? 1 : 0;
}

int ImportWindow::NothingToSave() const {
    // A failed write leaves the drawing unsaved: the questions still ask.
    return !HasGeometry() || drawing_->Written() ? 1 : 0;
}

// ---- layout and drawing ----------------------------------------------------------

void ImportWindow::Layout() {
    if (!prompt_ || !frame_) return;
    const int p = 2 * GetTextExtent("A").Height();
    const IntRect c = frame_->ClientArea();
    const int W = c.Right(), H = c.Top();
    const int bar = 25;
    const Extent promptSize(W, p), mainSize(W, std::max(1, H - p - bar));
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
    zoomShown_ = 1;
    PlaceZoomWindow();
    zoomWindow_->OnTargetViewChanged();
    zoomWindow_->Show(0);
    zoomWindow_->Repaint();
    Check(frame_, kCmdZoomBox, true);
}

void ImportWindow::BuildDisplay() {
    ShowPrompt(kStrBuilding);
    layerTable_ = drawing_ ? drawing_->Layers() : nullptr;
    painter_ = std::make_unique<GeomPainter>(this, layerTable_, 1);
    zoomPainter_ = std::make_unique<GeomPainter>(zoomWindow_.get(), layerTable_, 0);
    extentMin_ = extentMax_ = Point3d(0, 0, 0);
    imp::GeomList* list = drawing_ ? drawing_->Elements() : nullptr;
    if (list && list->GetCount() > 0 && list->ComputeExtents(0)) {
        extentMin_ = list->GetLocation();
        extentMax_ = list->GetEnd();
    }
    if (HasGeometry()) {
        elementPicker_ = std::make_unique<imp::ElementPicker>(list);
        BuildPicker();
        unitCheck_ = importType_ != importer::kTypeIges ? 1 : 0;
    } else {
        win::MessageBox(GetSafeHwnd(), Text(kStrNoData).c_str(), Text(kStrVorda).c_str(), win::MB_OK | win::MB_ICONSTOP);
    }
}

void ImportWindow::BuildPicker() { picker_ = std::make_unique<PickHighlighter>(this, painter_.get(), zoomPainter_.get(), units_); }

void ImportWindow::FitView(View3dWindow* window) {
    if (!HasGeometry()) return;
    ShowPrompt(kStrCentering);
    const double r = Distance3d(extentMin_, extentMax_) / 2;
    const Point3d mid((extentMin_.x() + extentMax_.x()) / 2, (extentMin_.y() + extentMax_.y()) / 2,
                      (extentMin_.z() + extentMax_.z()) / 2);
    const Point3d c = window->ProjectPoint(mid);
    Rect2d box;
    box.SetFromPoints(Point2d(c.x() - r, c.y() - r), Point2d(c.x() + r, c.y() + r));
    if (r == 0.0) box = Rect2d(9, 9, 11, 11);
    box.Scale(1.25);
    box.FitAspect(window->GetWorldWindow().Aspect(), window->GetFlagB());
    window->ZoomToBox(box);
    ClearPrompt();
}

void ImportWindow::Redraw(View3dWindow* window, GeomPainter* painter, int progress) {
    if (!HasGeometry() || !painter || busy_) return;
    busy_ = true;
    stopped_ = false;
    if (progress) ShowPrompt(kStrDisplaying);
    imp::GeomList* list = drawing_->Elements();
    if (list && list->GetCount() > 0 && DrawElements(painter, list, 0, 1, 0, progress)) {
        stopped_ = true;
        busy_ = false;
        return;
    }
    if (painter != zoomPainter_.get()) {
        if (drawing_->Items() && drawing_->Items()->HasData()) BuildAnnotationLists(progress);
        if (!stopped_ && picker_ && picker_->Record()) picker_->Highlight(kHighlight);
    }
    if (zoomShown_ && window == this) zoomWindow_->OnTargetViewChanged();
    // Every display that ends, the Zoom Window's too, takes its prompt away.
    if (!stopped_) ClearPrompt();
    busy_ = false;
}

int ImportWindow::DrawElements(GeomPainter* painter, imp::GeomList* list, int layerMode, int first, int last,
                               int progress) {
    if (!list || !painter || !layerTable_) return 0;
    if (last == 0) last = list->GetCount();
    if (last < first) return 0;
    double longest = 0.0;
    int lastLayer = -1, lastStyle = -1;
    double lastWidth = -1.0;
    bool penSet = false;
    int penCode = 0;
    list->NextElement(first);
    for (;;) {
        if (viewkit::PollStopRequest(this, viewkit::kPollDisplay)) {
            ShowPrompt(kStrDisplayCancelled);
            if (penSet) painter->RestorePen(penCode);
            return 1;
        }
        int kind = list->NextElement(0);
        if (kind == imp::GSINGLE_ELEMENT) kind = list->NextElement(0);
        if (kind == imp::GDONE) break;
        int n = list->GetL();
        bool dimensionText = false;
        if (n >= importer::kNoteTextLayer) {
            n -= importer::kNoteTextLayer;
        } else if (n >= importer::kDimensionTextLayer) {
            n -= importer::kDimensionTextLayer;
            dimensionText = true;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(n);
        bool shown = layerTable_->IsOn(key);
        if (shown) {
            if (layerMode == 0) shown = layerTable_->InView1(key);
            else if (layerMode == 1) shown = layerTable_->InView2(key);
            else shown = dimensionText ? layerTable_->InView2(key) : layerTable_->InView3(key);
        }
        if (shown) {
            double w = list->ScaledCurrentWidth();
            if (w < 0) w = 0;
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
                    if (layerMode == 0 && unitCheck_) {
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
            list->ArcAxis();
        }
        if (list->Seek(0) - 1 >= last) break;
    }
    if (penSet) painter->RestorePen(penCode);
    if (layerMode == 0 && unitCheck_) AskUnits(longest);
    return 0;
}

void ImportWindow::AskUnits(double longest) {
    if (!drawing_ || unitCheck_ != 1) return;
    unitCheck_ = 0;
    const int code = drawing_->Result().Units();
    const std::string caption = Text(kStrWarning);
    if (importType_ != importer::kTypeWireframe && code == 0 && longest > 50.0) {
        win::MessageBox(GetSafeHwnd(), Text(kStrMaybeMm).c_str(), caption.c_str(), win::MB_OK | win::MB_ICONQUESTION);
        unitCheck_ = 100;
    } else if (importType_ != importer::kTypeWireframe && code == 1 && longest < 50.0) {
        win::MessageBox(GetSafeHwnd(), Text(kStrMaybeInch).c_str(), caption.c_str(), win::MB_OK | win::MB_ICONQUESTION);
        unitCheck_ = 100;
    } else if (importType_ == importer::kTypeWireframe && units_ == 1) {
        win::MessageBox(GetSafeHwnd(), Text(kStrLoadedInch).c_str(), caption.c_str(), win::MB_OK | win::MB_ICONQUESTION);
    }
}

void ImportWindow::BuildAnnotationLists(int progress) {
    imp::ImpDrawing* d = drawing_ ? drawing_->Items() : nullptr;
    if (!d) return;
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
    for (unsigned k = 1; k <= layerTable_->Count() && !dimensionsShown; ++k)
        dimensionsShown = layerTable_->InView2(layerTable_->Key(k)) != 0;
    if (annotationList_->GetCount() > 0 && dimensionsShown) {
        if (DrawElements(painter_.get(), annotationList_, 1, 1, 0, progress)) {
            stopped_ = true;
            return;
        }
    }
    if (d->Notes().Count() > 0 && font_) {
        if (!textList_) {
            textList_ = std::make_unique<imp::GeomList>();
            textWidth_ = importer::ConvertNotes(*d, *textList_, *font_);
        }
        if (textList_->GetCount() > 0 && textWidth_ > 0.002 * std::fabs(GetWorldWindow().Height()))
            DrawTextsNearView(progress);
    }
}

void ImportWindow::DrawTextsNearView(int progress) {
    bool notesShown = false;
    for (unsigned k = 1; k <= layerTable_->Count() && !notesShown; ++k)
        notesShown = layerTable_->InView3(layerTable_->Key(k)) || layerTable_->InView2(layerTable_->Key(k));
    if (!notesShown) return;
    const Rect2d w = GetWorldWindow();
    const double hw = w.Width() / 2, hh = w.Height() / 2;
    const double R = std::sqrt(hw * hw + hh * hh);
    const Point2d c(w.X1() + hw, w.Y1() + hh);
    for (const importer::TextSpan& t : importer::TextSpans(*textList_)) {
        // Near the view: the marker's box seen in the view plane.
        const Point3d a = ProjectPoint(t.lower), b = ProjectPoint(t.upper);
        const double dx = std::max({0.0, std::min(a.x(), b.x()) - c.x(), c.x() - std::max(a.x(), b.x())});
        const double dy = std::max({0.0, std::min(a.y(), b.y()) - c.y(), c.y() - std::max(a.y(), b.y())});
        if (std::sqrt(dx * dx + dy * dy) > R) continue;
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
    if (drawing_) {
        Caption("");
        drawing_.reset();
        layerTable_ = nullptr;
        unitCheck_ = 0;
    }
    filePath_.clear();
    folder_.clear();
    layersWindow_.reset();
    picker_.reset();
    painter_.reset();
    zoomPainter_.reset();
    textList_.reset();
    ownAnnotation_.reset();
    annotationList_ = nullptr;
    elementPicker_.reset();
    blockPicker_.reset();
    return 1;
}

// ---- import, save, load ------------------------------------------------------------

int ImportWindow::AskToSave() {
    unsigned id = 0;
    if (!NothingToSave()) id = kNotSavedDialog;
    else if (elementsDeleted_ || blocksChanged_) id = kModifiedDialog;
    if (!id) return 1;
    ImportScript& script = Script();
    if (script.active) {
        int a = win::IDYES;
        if (script.answer) {
            a = *script.answer;
            script.answer.reset();
        }
        std::fprintf(stderr, "WARNING!!: Current File %s Do you want to save your part? (%s)\n",
                     id == kNotSavedDialog ? "was not saved!!" : "was modified since last save!!",
                     a == win::IDYES ? "yes" : a == win::IDNO ? "no" : "cancel");
        win::SetModalHook([a](win::HWND h) {
            win::SetModalHook(nullptr);
            const int button = a == win::IDYES ? viewkit::kPromptYes : a == win::IDNO ? viewkit::kPromptNo : 2;
            win::PostMessage(h, win::WM_COMMAND, win::MAKEWPARAM(button, 0), 0);
        });
    }
    viewkit::SavePromptDialog dialog(this, id);
    return dialog.Execute(0);
}

bool ImportWindow::DropForNew() {
    if (!drawing_) return true;
    const int a = AskToSave();
    if (a == 0) return false;
    if (a == 2) {
        // The file a script named is the next drawing's, not the save's.
        ImportScript& script = Script();
        const std::optional<std::string> next = script.file;
        script.file.reset();
        SaveDrawing(1);
        script.file = next;
        // A cancelled or failed save keeps the drawing.
        if (!NothingToSave() && !(drawing_ && drawing_->Written())) return false;
    }
    return true;
}

void ImportWindow::ImportDrawing(int type) {
    failed_ = false;
    imp::ResetTolerances();
    if (importer::ProfileDebug()) EnableDebugOutput();
    if (drawing_ && !DropForNew()) return;
    ImportControlsDialog dialog(this, type, fileType_, units_, angleTolerance_, coordTolerance_);
    int twoD = fileType_;
    dialog.Run(&twoD, &coordTolerance_, &angleTolerance_);
    if (dialog.Cancelled()) {
        if (Script().active) failed_ = true;
        return;
    }
    // The old drawing goes only now that the new file is chosen.
    CloseDrawing();
    Clear();
    if (zoomShown_) zoomWindow_->Clear();
    fileType_ = twoD;
    importType_ = type;
    filePath_ = dialog.ChosenPath();
    Caption(":" + importer::NameOf(filePath_));
    drawing_ = std::make_unique<Impf>(filePath_, type, dialog.IncludeDimensions(), dialog.IncludeText(), startUnits_);
    if (!drawing_->HasError()) {
        ShowPrompt(kStrChecking);
        const double coordInches = dialog.UnitsChoice() == 1 ? coordTolerance_ / importer::kMmPerInch : coordTolerance_;
        drawing_->SetTolerances(angleTolerance_, type == importer::kTypeIges ? coordInches : coordTolerance_);
        drawing_->CreateReader();
    }
    if (drawing_->HasError()) {
        const std::string message = drawing_->Error();
        drawing_.reset();
        layerTable_ = nullptr;
        Caption("");
        Fail("Error!", message, win::MB_ICONSTOP);
        return;
    }
    bulgeInches_ = importer::ProfileBulgeInches();
    if (type != importer::kTypeIges) SetUnits(dialog.UnitsChoice());
    ShowPrompt(kStrProcessing);
    const std::string format = Text(kStrProcessedEntity).substr(0, 40);
    long count = 0;
    ProgressPace pace;
    for (;;) {
        const int done = drawing_->Step();
        if (viewkit::PollStopRequest(this, viewkit::kPollFiles)) {
            drawing_.reset();
            Caption("");
            ClearPrompt();
            failed_ = true;
            return;
        }
        if (done) break;
        const std::string name = drawing_->EntityName();
        if (!name.empty() && ++count && pace.Due()) {
            char text[128];
            std::snprintf(text, sizeof text, format.c_str(), count, name.c_str());
            prompt_->ShowPromptText(text);
        }
    }
    if (drawing_->HasError()) {
        // A fatal reader error ends the import; the program goes on.
        const std::string message = drawing_->Error();
        drawing_.reset();
        Caption("");
        ClearPrompt();
        Fail("Error!", message, win::MB_ICONSTOP);
        return;
    }
    drawing_->TakeResult();
    if (type != importer::kTypeIges) drawing_->StampUnits(units_);
    elementsDeleted_ = blocksChanged_ = 0;
    BuildDisplay();
    if (HasGeometry()) {
        SetFileType(fileType_);
        if (importer::RemoveDuplicatesWanted(fileType_)) {
            ShowPrompt(kStrRemoving);
            RemoveDuplicateGeometry();
        }
        ClearPrompt();
        if (type == importer::kTypeIges) {
            const int code = drawing_->Result().Units();
            if (code == 0 && units_ == 1)
                win::MessageBox(GetSafeHwnd(), Text(kStrIgesInch).c_str(), Text(kStrWarning).c_str(),
                                win::MB_OK | win::MB_ICONEXCLAMATION);
            else if (code == 1 && units_ == 0)
                win::MessageBox(GetSafeHwnd(), Text(kStrIgesMm).c_str(), Text(kStrWarning).c_str(),
                                win::MB_OK | win::MB_ICONEXCLAMATION);
        }
    }
    drawing_->CloseInput();
}

void ImportWindow::RemoveDuplicateGeometry() {
    int removed = 0;
    const int ok = elementPicker_ ? elementPicker_->RemoveDuplicates(5, &removed) : 0;
    std::string text;
    if (!ok) {
        text = Text(kStrRemoveFailed);
    } else if (removed > 0) {
        char buf[200];
        std::snprintf(buf, sizeof buf, Text(kStrRemoved).c_str(), removed);
        text = buf;
    } else {
        text = Text(1871);
    }
    win::MessageBox(GetSafeHwnd(), text.c_str(), Text(kStrVorda).c_str(), win::MB_OK | win::MB_ICONSTOP);
    if (ok && removed > 0) {
        // The list changed under the picker's tree and the display.
        elementPicker_ = std::make_unique<imp::ElementPicker>(drawing_->Elements());
        BuildPicker();
        Clear();
        Redraw(this, painter_.get(), 1);
    }
}

void ImportWindow::SaveDrawing(int withDialog) {
    if (!HasGeometry()) return;
    failed_ = false;
    // File > Group Patterns decides whether the patterns are written grouped.
    const int group = CMainWindow::groupPatterns;
    const bool twoD = fileType_ == importer::kFile2d;
    std::string path;
    ImportScript& script = Script();
    const std::string base = importer::BaseNameOf(filePath_);
    const char* ext = twoD ? "prt" : "imp";
    if (withDialog) {
        std::string start = folder_;
        if (twoD) start = importer::DefaultFolder(importer::kFile2d, g_partFolder);
        if (script.active) {
            path = script.file ? *script.file : importer::JoinFolder(start, base + "." + ext);
            script.file.reset();
        } else {
            const std::string filter = twoD ? "(*.prt)|*.prt||" : "(*.imp)|*.imp||";
            win::CFileDialog dialog(FALSE, ext, base.c_str(), win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT,
                                    filter.c_str(), this);
            const std::string mapped = start.empty() ? std::string() : plat::MapPath(start).string();
            dialog.m_ofn.lpstrInitialDir = mapped.empty() ? nullptr : mapped.c_str();
            if (dialog.DoModal() != win::IDOK) return;
            path = dialog.GetPathName().GetString();
        }
        if (twoD) g_partFolder = importer::FolderOf(path);
    } else {
        path = importer::JoinFolder(folder_, twoD ? "qxpart.prt" : "part.imp");
        // The work folder of the default file is the program's own: made when missing.
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::create_directories(plat::MapPath(folder_), ec);
    }
    ShowPrompt(kStrSaving);
    drawing_->StampUnits(units_);
    if (drawing_->Type() == importer::kTypeWireframe) drawing_->StampUnits(0);
    ++saves_;
    if (!drawing_->Write(fileType_, path, group)) {
        Fail("Error!", drawing_->Error(), win::MB_ICONSTOP);
    } else {
        elementsDeleted_ = 0;
        blocksChanged_ = 0;
        lastSaved_ = path;
    }
    ClearPrompt();
}

void ImportWindow::SetFileType(int fileType) {
    fileType_ = fileType == importer::kFile2d ? 1 : 0;
    folder_ = importer::DefaultFolder(fileType_, g_partFolder);
    int view = View3d::ISOMETRIC;
    if (fileType_ == importer::kFile2d) {
        if (HasGeometry() && std::fabs(extentMax_.z() - extentMin_.z()) > coordTolerance_)
            win::MessageBox(GetSafeHwnd(), Text(kStr3dPatterns).c_str(), Text(kStrWarning).c_str(),
                            win::MB_OK | win::MB_ICONEXCLAMATION);
        view = View3d::TOP;
        Check(frame_, kCmd2d, true);
        Check(frame_, kCmd3d, false);
    } else {
        Check(frame_, kCmd3d, true);
        Check(frame_, kCmd2d, false);
        if (HasGeometry())
            win::WriteProfileString("Morvalen", "CurrentFile", importer::BaseNameOf(filePath_).c_str());
    }
    if (HasGeometry()) {
        if (GetView()) GetView()->SetStandard(view);
        Clear();
        FitView(this);
        Redraw(this, painter_.get(), 1);
    }
}

void ImportWindow::LoadWireframe() {
    failed_ = false;
    if (drawing_ && !DropForNew()) return;
    const std::string folder = importer::DefaultFolder(importer::kFile3d, g_partFolder);
    std::string path;
    ImportScript& script = Script();
    if (script.active) {
        if (!script.file) {
            failed_ = true;
            return;
        }
        path = *script.file;
        script.file.reset();
    } else {
        win::CFileDialog dialog(TRUE, "imp", "*.imp", win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT,
                                "(*.imp)|*.imp||", this);
        const std::string mapped = plat::MapPath(folder).string();
        dialog.m_ofn.lpstrInitialDir = mapped.c_str();
        if (dialog.DoModal() != win::IDOK) return;
        path = dialog.GetPathName().GetString();
    }
    CloseDrawing();
    Clear();
    fileType_ = importer::kFile3d;
    folder_ = folder;
    std::FILE* f = std::fopen(plat::MapPath(path).string().c_str(), "r");
    if (!f) {
        failed_ = true;
        return;
    }
    std::fclose(f);
    filePath_ = path;
    Caption(" : " + importer::NameOf(path));
    auto list = std::make_unique<imp::GeomList>();
    ShowPrompt(kStrProcessing);
    const std::string format = Text(kStrProcessedEntity).substr(0, 40);
    imp::WireframeLoad load;
    ProgressPace pace;
    const bool ok = imp::LoadWireframeFile(plat::MapPath(path).string(), *list, imp::WireframeRule::Importer, &load,
                                           [&](long count, const char* kind) {
                                               if (pace.Due()) {
                                                   char text[128];
                                                   std::snprintf(text, sizeof text, format.c_str(), count, kind);
                                                   prompt_->ShowPromptText(text);
                                               }
                                               return !viewkit::PollStopRequest(this, viewkit::kPollFiles);
                                           });
    if (!ok) {
        Caption("");
        ClearPrompt();
        filePath_.clear();
        if (load.stopped) {
            failed_ = true;
            return;
        }
        Fail(Text(kStrError), Text(kStrWrongFormat), win::MB_ICONSTOP);
        return;
    }
    auto layers = std::make_unique<imp::ImpLayerMap>(30);
    layers->Number(1);
    drawing_ = std::make_unique<Impf>(std::move(list), std::move(layers), startUnits_);
    drawing_->SetTolerances(angleTolerance_, coordTolerance_);
    importType_ = importer::kTypeWireframe;
    elementsDeleted_ = blocksChanged_ = 0;
    SetUnits(startUnits_);
    BuildDisplay();
    SetFileType(fileType_);
}

void ImportWindow::SetUnits(int units) {
    units_ = units == 1 ? 1 : 0;
    if (drawing_ && drawing_->Type() != importer::kTypeWireframe) {
        drawing_->SetBulgeFactor(importer::BulgeInUnits(bulgeInches_, units_));
        if (unitCheck_ == 100) {
            unitCheck_ = 0;
            drawing_->StampUnits(units_);
        }
    }
    Check(frame_, kCmdInch, units_ == 0);
    Check(frame_, kCmdMetric, units_ == 1);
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
    SetHandler(zoomIn_.get());
}

void ImportWindow::ZoomOut() {
    ShowPrompt(kStrZoomOut);
    SetHandler(zoomOut_.get());
}

void ImportWindow::ShowLayers() {
    if (!layerTable_) return;
    if (!layersWindow_) layersWindow_ = std::make_unique<LayersWindow>(this, layerTable_);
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
    imp::ImpBlocks* blocks = drawing_ ? drawing_->Blocks() : nullptr;
    bool inUse = false;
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
    if (dialog.Modified()) blocksChanged_ = 1;
}

bool ImportWindow::SelectBlock(int n) {
    if (!picker_) return false;
    imp::ImpBlocks* blocks = drawing_ ? drawing_->Blocks() : nullptr;
    imp::ImpBlock* b = blocks ? blocks->MutableAt(n) : nullptr;
    if (!b || !b->shown || !b->geometry) {
        picker_->SelectRange(elementPicker_.get(), drawing_ ? drawing_->Elements() : nullptr, 0, 0, 0);
        return false;
    }
    // The drawing's own picker when the block lies in its element list (its
    // deletions are kept in place, so its tree stays valid); else one for
    // the block's list, kept as long as the highlighter may use it.
    imp::ElementPicker* picker = elementPicker_.get();
    if (b->geometry != drawing_->Elements()) {
        blockPicker_ = std::make_unique<imp::ElementPicker>(b->geometry);
        picker = blockPicker_.get();
    }
    return picker_->SelectRange(picker, b->geometry, b->start, 1, b->start + b->count - 1) != 0;
}

bool ImportWindow::DeleteBlock(int n) {
    imp::ImpBlocks* blocks = drawing_ ? drawing_->Blocks() : nullptr;
    imp::ImpBlock* b = blocks ? blocks->MutableAt(n) : nullptr;
    if (!b || !b->shown || !picker_ || !b->geometry) return false;
    if (!SelectBlock(n)) return false;
    if (!picker_->DeleteRange(b->start, b->count)) return false;
    const int first = b->start, count = b->count;
    imp::GeomList* g = b->geometry;
    for (int k = 1; k <= blocks->Count(); ++k) {
        imp::ImpBlock* o = blocks->MutableAt(k);
        if (o->shown && o->geometry == g && o->start >= first && o->start + o->count <= first + count) o->shown = 0;
    }
    blocksChanged_ = 1;
    // Undo works on the drawing's own deletions.
    picker_->SelectRange(elementPicker_.get(), drawing_->Elements(), 0, 0, 0);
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
    elementsDeleted_ = 0;
    win::MessageBox(GetSafeHwnd(), Text(kStrNoUndo).c_str(), Text(kStrVorda).c_str(), win::MB_OK | win::MB_ICONSTOP);
}

void ImportWindow::PrintView() {
    const IntRect c = ClientArea();
    if (!StartPrinting(this, c.Right(), c.Top())) return;
    ShowPrompt(kStrPrinting);
    Redraw(this, painter_.get(), 0);
    const std::string title = Text(kStrProduct) + " : " + importer::NameOf(filePath_);
    const int width = GetTextExtent(title.c_str()).Width();
    PrintText(title.c_str(), (c.Right() - width) / 2, c.Top() - 20);
    EndPrinting();
    ClearPrompt();
}

// ---- mouse -------------------------------------------------------------------------------

int ImportWindow::ScrollPosition(int p, unsigned code, int thumb) {
    switch (code) {
    case win::SB_LINELEFT:
    case win::SB_PAGELEFT: p = static_cast<int>(p - 1.5); break;
    case win::SB_LINERIGHT:
    case win::SB_PAGERIGHT: p = static_cast<int>(p + 1.5); break;
    case win::SB_THUMBPOSITION:
    case win::SB_THUMBTRACK: p = thumb; break;
    case win::SB_TOP: p = 0; break;
    default: break;
    }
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
        const int p = ScrollPosition(win::GetScrollPos(Handle(), bar), code, static_cast<short>(win::HIWORD(wParam)));
        win::SetScrollPos(Handle(), bar, p, TRUE);
        if (code == win::SB_ENDSCROLL) {
            int& remembered = horizontal ? hScroll_ : vScroll_;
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
        ZoomToBox(Rect2d(w.X1() - dx, w.Y1() - dy, w.X2() - dx, w.Y2() - dy));
        Repaint();
        ShowPrompt(kStrPan);
        return 1;
    }
    if (mode_ == kCmdZoomIn || mode_ == kCmdZoomOut) {
        const int r = View3dWindow::MouseButtonUp(e);
        SetHandler(nullptr);
        if (zoomBoxAutoShow && !zoomShown_) {
            zoomBoxAutoShow = 0;
            ToggleZoomWindow(true);
        }
        return r;
    }
    if ((mode_ == kCmdInquire || mode_ == kCmdDelete) && drawing_ && drawing_->Elements()) {
        const Point2d w = PixelToWorld(e.Position());
        const Point3d q = GetView()->ViewToWorld(w);
        if (!picker_) BuildPicker();
        if (!elementPicker_->Tree()) ShowPrompt(kStrInitSelection);
        if (picker_->Pick(elementPicker_.get(), drawing_->Elements(), q)) {
            if (mode_ == kCmdInquire) {
                picker_->Inquire(this, startUnits_, units_);
                ShowPrompt(kStrSelectInquire);
            } else {
                picker_->DeleteSelection();
                elementsDeleted_ = 1;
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
