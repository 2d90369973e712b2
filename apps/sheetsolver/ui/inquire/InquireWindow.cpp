/*
 * Turns an inquired element into labels, highlighting and coordinate fields, and routes picks in
 * the graphics into those fields. InquireElement() sets the state the rest works from: db_,
 * element_ (the element asked for), geometryType_ and current_ (the level now shown).
 * InquireContour() and InquireFlange() move current_ but leave element_ alone, so the walk can
 * come back to it. Picks go through Pick() to the line or arc window that has a current field, and
 * a picked point is kept in referencePoint_ as a marker. Painting over that marker needs db_, so
 * InquireElement() and Forget() clear it before they change db_.
 */
#include "apps/sheetsolver/ui/inquire/InquireWindow.h"

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/inquire/ArcDataWindow.h"
#include "apps/sheetsolver/ui/inquire/LineDataWindow.h"
#include "apps/sheetsolver/ui/inquire/PointDataWindow.h"
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/window/PromptWind.h"
#include "lib/window/StaticText.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"

namespace it = inquire_detail;

namespace {

// The two text items start empty and are filled per inquiry. The " ID: " label has id -1 because
// no code addresses it.
const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.caption = "Inquire Window";
    d.cx = 170;
    d.cy = 56;
    d.items = {
        DlgLText("", InquireWindow::kTypeText, 6, 6, 70, 8),
        DlgLText(" ID: ", -1, 80, 6, 20, 8),
        DlgLText("", InquireWindow::kIdText, 102, 6, 60, 8),
        DlgPushButton("C&ontour", InquireWindow::kContour, 6, 20, 50, 14),
        DlgPushButton("&Flange", InquireWindow::kFlange, 60, 20, 50, 14),
        DlgCheckBox("&Show Data?", InquireWindow::kShowData, 6, 40, 70, 12),
    };
    return d;
}();
const plat::ResourceRegistrar kRegistrar("", plat::ResourceKind::Dialog, InquireWindow::kResourceId, &kTemplate);

}  // namespace

// Figure types without a name of their own fall back to "Contour"; 16 and 17 share the plural
// "Cutouts".
const char* InquireWindow::ContourName(int type) {
    switch (type) {
    case 6: return "Round Hole";
    case 10: return "Sub-Flange";
    case 12: return "Sub-Bend";
    case 13: return "Thickness lines";
    case 16: case 17: return "Cutouts";
    case 18: return "Cutout";
    case 21: return "Polyline";
    case 23: return "Rectangle";
    case 24: return "Single D";
    case 25: return "Double D";
    case 26: return "Obround S.";
    case 27: return "Radius S.";
    default: return "Contour";
    }
}

// The comma expression yields kResourceId; kRegistrar is named in it only to count as used. The
// controls are raw pointers that the destructor deletes.
InquireWindow::InquireWindow(win::CWnd* owner, sheetfiles::PartDocument* document)
    : ModeLessDialog(owner, (static_cast<void>(kRegistrar), kResourceId)), owner_(owner), document_(document) {
    typeText_ = new StaticText(this, kTypeText);
    idText_ = new StaticText(this, kIdText);
    contourButton_ = new PushButton(this, kContour);
    flangeButton_ = new PushButton(this, kFlange);
    showData_ = new CheckBox(this, kShowData);
    // The last argument is the mode: 0 modifies the inquired element, while the add windows are
    // made later with 1.
    lineWindow_ = std::make_unique<LineDataWindow>(owner, this, document, 0);
    arcWindow_ = std::make_unique<ArcDataWindow>(owner, this, document, 0);
    pointWindow_ = std::make_unique<PointDataWindow>(owner, this, document);
    // The qualified call hides just this dialog. The class's own Hide() would run all of
    // Show(false, false).
    ModeLessDialog::Hide();
    contourButton_->Disable();
    flangeButton_->Disable();
    showData_->SetCheck(0);
    shell::SetHelpContext(-1);
}

// The data windows hold a pointer to this window, so they are destroyed here, before the controls.
// Left to the member destructors, they would go after the controls were already deleted.
InquireWindow::~InquireWindow() {
    addLineWindow_.reset();
    addArcWindow_.reset();
    closed_.clear();
    lineWindow_.reset();
    arcWindow_.reset();
    pointWindow_.reset();
    referencePoint_.reset();
    delete typeText_;
    delete idText_;
    delete contourButton_;
    delete flangeButton_;
    delete showData_;
}

// ---- state ------------------------------------------------------------------------------

bool InquireWindow::ShowDataChecked() const { return showData_->IsChecked() != 0; }
void InquireWindow::SetShowData(bool on) { showData_->SetCheck(on ? 1 : 0); }

std::string InquireWindow::TypeText() const {
    char text[64] = {};
    typeText_->GetText(text, sizeof text);
    return text;
}

std::string InquireWindow::IdText() const {
    char text[64] = {};
    idText_->GetText(text, sizeof text);
    return text;
}

bool InquireWindow::ContourEnabled() const { return win::IsWindowEnabled(win::GetDlgItem(m_hWnd, kContour)) != 0; }
bool InquireWindow::FlangeEnabled() const { return win::IsWindowEnabled(win::GetDlgItem(m_hWnd, kFlange)) != 0; }
bool InquireWindow::ShowDataEnabled() const {
    return win::IsWindowEnabled(win::GetDlgItem(m_hWnd, kShowData)) != 0;
}

// Model values are multiplied by this factor for display: with a factor of 10 a stored 3 is shown
// as 30. Without a document or settings, or with a factor that is not positive, it is 1.0 and
// values show unscaled.
double InquireWindow::Units() const {
    const AppSettings* s = document_ ? document_->Settings() : nullptr;
    return s && s->UnitsFactor() > 0 ? s->UnitsFactor() : 1.0;
}

void InquireWindow::HideDataWindows() {
    lineWindow_->Hide();
    arcWindow_->Hide();
    pointWindow_->Hide();
}

// Hiding all three first means at most one data window stands open, even when the new element is
// of another kind than the last. Types 3 to 6 share the arc window; a type outside 1 to 6 opens
// none.
void InquireWindow::ShowDataWindow() {
    HideDataWindows();
    if (geometryType_ == 1) {
        pointWindow_->ShowElement(db_, element_, Units());
        pointWindow_->Execute(0);
    } else if (geometryType_ == 2) {
        lineWindow_->ShowElement(db_, element_, Units());
        lineWindow_->Execute(0);
    } else if (geometryType_ >= 3 && geometryType_ <= 6) {
        arcWindow_->ShowElement(db_, element_, Units());
        arcWindow_->Execute(0);
    }
}

// ---- inquiring --------------------------------------------------------------------------

bool InquireWindow::InquireElement(ModelDb* db, std::int32_t element) {
    // Edits and marker belong to the previous element, so they go while db_ still names its
    // database.
    ResetDataWindows();
    ClearReferencePoint(true);
    Entity3d e;
    // A failed lookup leaves the previous element, labels and buttons as they were, though its
    // pending edits have already been reset.
    if (!GetElementEntity3d(db, element, &e)) return false;
    db_ = db;
    element_ = element;
    geometryType_ = e.Type();
    // The first number of an EntityRef is its table: 1 is an element, 2 and 3 are figures, 4 is a
    // flange or bend, and 7 with id 0 stands for nothing inquired.
    current_ = EntityRef(1, element, 0);
    const double u = Units();
    if (geometryType_ == 1) {
        typeText_->SetText("Point");
        pointWindow_->ShowElement(db, element, u);
    } else if (geometryType_ == 2) {
        typeText_->SetText("Line");
        lineWindow_->ShowElement(db, element, u);
    } else if (geometryType_ >= 3 && geometryType_ <= 6) {
        typeText_->SetText("Arc");
        arcWindow_->ShowElement(db, element, u);
    }
    // The branches above load the fields even with the box off; opening the window is left to
    // ShowDataWindow().
    if (ShowDataChecked()) ShowDataWindow();
    // Each button is enabled only if it has somewhere to go: a figure around the element, or a
    // flange or bend that owns it.
    if (db->FindAncestorFigure(1, element, 0, nullptr) != 0)
        contourButton_->Enable();
    else
        contourButton_->Disable();
    if (db->OwningFlange(1, element, nullptr) != 0)
        flangeButton_->Enable();
    else
        flangeButton_->Disable();
    // An earlier step to a contour or flange may have left the box disabled.
    showData_->Enable();
    idText_->SetText(plat::FormatC("%ld", static_cast<long>(element)).c_str());
    // Command 14031 is switched off when the active window is in display mode 2, and on otherwise,
    // also when no window is active.
    if (document_) {
        const std::int32_t del = 14031;
        DocumentWindow* active = document_->ActiveWindow();
        document_->EnableCommand(1, &del, active && active->DisplayMode() == 2 ? 0 : 1);
    }
    return true;
}

void InquireWindow::Show() { Show(true, ShowDataChecked()); }

// Showing keeps the inquired element; hiding forgets it but keeps db_, which Forget() drops.
// visible_ is remembered because ModeAfterAdd() picks the command to return to by it.
void InquireWindow::Show(bool visible, bool showData) {
    visible_ = visible;
    ResetDataWindows();
    ClearReferencePoint(true);
    if (!visible) {
        SetShowData(false);
        HideDataWindows();
        current_ = EntityRef(7, 0, 0);
        element_ = 0;
        // The call must be qualified: this class's Hide() calls Show(false, false) and would
        // recurse without end.
        ModeLessDialog::Hide();
        return;
    }
    if (element_) {
        if (document_) document_->ShowSelection(12);
        // Coordinates exist for the element itself only, so at a contour or flange the box is
        // cleared even if showData asks for them, and the status line gets a prompt instead.
        if (!showData || current_.Table() != 1) {
            SetShowData(false);
            HideDataWindows();
            if (PromptWind* line = document_ ? document_->StatusLine() : nullptr)
                line->ShowText(it::Text(2012, 201).c_str());
        } else {
            SetShowData(true);
            ShowDataWindow();
        }
    }
    Execute(0);
}

bool InquireWindow::InquireContour(std::int32_t target) {
    // Target 0 climbs one level from current_; any other target climbs until that figure is
    // reached. Past the outermost figure the walk returns to the element: for element 12 in
    // contour 5 inside contour 3, repeated clicks select 5, then 3, then 12 again.
    if (current_.Table() == 7 || !db_) return false;
    ClearReferencePoint(true);
    ResetDataWindows();
    if (document_) document_->ClearSelection(0);
    auto isFigure = [](const EntityRef& r) { return (r.Table() == 2 || r.Table() == 3) && r.Id() != 0; };
    EntityRef up;
    if (target == 0) {
        db_->GetParent(&up, current_);
        current_ = up;
    } else {
        // The guard bounds the climb should the parent chain loop: with 5 records in table 2 it
        // takes at most 7 steps. A target that is not among the ancestors ends outside the
        // figures, and so back at the element.
        for (std::uint32_t guard = 0; guard <= db_->Count(2) + 1; ++guard) {
            db_->GetParent(&up, current_);
            current_ = up;
            if (!isFigure(current_) || current_.Id() == target) break;
        }
    }
    // These defaults select the element; they are replaced if the walk stopped at a figure.
    int table = 1;
    std::int32_t id = element_;
    if (isFigure(current_)) {
        int type = 0;
        {
            // The handle lives in its own block, so the record is released before the document
            // selects and draws. A handle without a record leaves type 0, which is named
            // "Contour".
            FigureHandle h(db_, current_.Id());
            if (h.RawId() != 0) type = h.Buffer().Type();
            h.Release(0);
        }
        // A parent may come back under table 3; it is stored under table 2, which is also the
        // table given to Select().
        current_ = EntityRef(2, current_.Id(), 0);
        typeText_->SetText(ContourName(type));
        idText_->SetText(plat::FormatC("%ld", static_cast<long>(current_.Id())).c_str());
        showData_->Disable();
        table = 2;
        id = current_.Id();
    } else {
        // current_ must name the element again, since Show() and OnInquirePick() offer coordinates
        // only for table 1.
        current_ = EntityRef(1, element_, 0);
        showData_->Enable();
    }
    if (document_) document_->Select(db_, table, id, 1);
    return true;
}

bool InquireWindow::InquireFlange() {
    // The search starts from element_, not current_, so it finds the same flange or bend however
    // far the contour walk has climbed. Nothing on screen changes until one is found.
    if (!db_ || !element_) return false;
    const std::int32_t f = db_->OwningFlange(1, element_, nullptr);
    if (f == 0) return false;
    showData_->Disable();
    ClearReferencePoint(true);
    ResetDataWindows();
    if (document_) document_->ClearSelection(0);
    int type = 0;
    {
        FlangeHandle h(db_, f);
        if (h.RawId() != 0) type = h.Buffer().Type();
        h.Release(0);
    }
    // Type 9 is named a flange and every other type a bend; both are selected through table 4.
    typeText_->SetText(type == 9 ? "Flange" : "Bend");
    idText_->SetText(plat::FormatC("%ld", static_cast<long>(f)).c_str());
    current_ = EntityRef(4, f, 0);
    if (document_) document_->Select(db_, 4, f, 1);
    return true;
}

// ---- picks ------------------------------------------------------------------------------

bool InquireWindow::Pick(WorkWindow* window, IntPoint pixel, LineDataWindow* line, ArcDataWindow* arc) {
    // A pick counts only while a field is current in one of the windows passed in; either pointer
    // may be null. False tells the caller that the pick was not used. If both windows have a
    // current field, the line window takes the point.
    const bool lineFocused = line && line->CurrentField() != 0;
    const bool arcFocused = arc && arc->CurrentField() != 0;
    if (!lineFocused && !arcFocused) return false;
    // Passing false keeps the current field. With true it would be dropped here, and
    // LineDataWindow::SetPointFromPick() would then return without storing the point.
    ClearReferencePoint(false);
    const int field = arcFocused ? arc->CurrentField() : 0;
    // With the by-line box checked, a pick in a normal field means an element instead of a point,
    // so no marker is left.
    if (!lineFocused && field >= ArcDataWindow::kNormalX && field <= ArcDataWindow::kNormalZ && arc->ByLineChecked()) {
        const std::int32_t id = window->PickElement(pixel, false);
        if (!id) return false;
        arc->SetNormalFromLine(id);
        return true;
    }
    Point3d p;
    if (!window->PickPoint(pixel, &p)) return false;
    referencePoint_ = std::make_unique<Point3d>(p);
    DrawReferencePoint(24);
    if (lineFocused)
        line->SetPointFromPick(p);
    else
        arc->SetPointFromPick(p);
    return true;
}

bool InquireWindow::OnInquirePick(WorkWindow* window, IntPoint pixel) {
    // Points in the graphics are taken only while coordinates are on show for the element itself.
    // The type is read afresh from the database, and a point element accepts no picks.
    if (!ShowDataChecked() || current_.Table() != 1 || !window) return false;
    Entity3d e;
    if (!GetElementEntity3d(db_, element_, &e)) return false;
    const int type = e.Type();
    if (type == 2) return Pick(window, pixel, lineWindow_.get(), nullptr);
    if (type >= 3 && type <= 6) return Pick(window, pixel, nullptr, arcWindow_.get());
    return false;
}

bool InquireWindow::OnAddPick(WorkWindow* window, IntPoint pixel) {
    // Adding needs neither an inquired element nor the data box. With no add window open both
    // pointers are null and Pick() returns false.
    if (!window) return false;
    return Pick(window, pixel, addLineWindow_.get(), addArcWindow_.get());
}

// ---- add windows -------------------------------------------------------------------------

void InquireWindow::StartAddLine(ModelDb* db) {
    // The command stays disabled while the add window is open; OnAddWindowClosed() or
    // CloseAddWindows() enables it again.
    const std::int32_t id = 14040;
    if (document_) document_->EnableCommand(1, &id, 0);
    // Windows parked by OnAddWindowClosed() are deleted here, in StartAddArc(), in Forget() or
    // with this object.
    closed_.clear();
    if (!addLineWindow_) addLineWindow_ = std::make_unique<LineDataWindow>(owner_, this, document_, 1);
    // The add window goes to the right of the line data window, at the top: for a window at x 40
    // with width 300 that is (340, 0).
    if (ShowDataChecked()) {
        const IntPoint at = lineWindow_->GetPos();
        addLineWindow_->ChangePos(IntPoint(at.X() + lineWindow_->Size().Width(), 0));
    }
    // DrawReferencePoint() draws nothing without db_, so it is set even if no element was ever
    // inquired.
    db_ = db;
    addLineWindow_->EnableZ(db);
    addLineWindow_->Execute(0);
}

void InquireWindow::StartAddArc(ModelDb* db) {
    // Same sequence as StartAddLine(), for command 14041. An arc window that is already open is
    // reused.
    const std::int32_t id = 14041;
    if (document_) document_->EnableCommand(1, &id, 0);
    closed_.clear();
    if (!addArcWindow_) addArcWindow_ = std::make_unique<ArcDataWindow>(owner_, this, document_, 1);
    if (ShowDataChecked()) {
        const IntPoint at = lineWindow_->GetPos();
        addArcWindow_->ChangePos(IntPoint(at.X() + lineWindow_->Size().Width(), 0));
    }
    db_ = db;
    addArcWindow_->EnableZ(db);
    addArcWindow_->Execute(0);
}

void InquireWindow::ModeAfterAdd() {
    // After adding, the checked command returns to 14006 if the Inquire window is up, and to 1 if
    // it is not.
    ClearReferencePoint(true);
    ResetDataWindows();
    if (document_) document_->SetCommandCheck(visible_ ? 14006 : 1, 1);
}

void InquireWindow::OnAddWindowClosed(ElementDataWindow* w) {
    // This comes before the move below, while the closing window is still a member that
    // ResetDataWindows() reaches.
    ModeAfterAdd();
    // The window is inside its own close handler: it is hidden now and
    // deleted later.
    std::int32_t id = 0;
    if (w && w == addArcWindow_.get()) {
        closed_.push_back(std::move(addArcWindow_));
        id = 14041;
    } else if (w && w == addLineWindow_.get()) {
        closed_.push_back(std::move(addLineWindow_));
        id = 14040;
    }
    // A window that is neither add window leaves the commands untouched.
    if (!id) return;
    closed_.back()->Hide();
    if (document_) document_->EnableCommand(1, &id, 1);
}

void InquireWindow::CloseAddWindows() {
    // Returning early keeps the checked command unchanged when there is nothing to close. Unlike
    // OnAddWindowClosed(), this deletes the windows at once, so it must not be called from an add
    // window's own handler.
    if (!addArcWindow_ && !addLineWindow_) return;
    ModeAfterAdd();
    if (addArcWindow_) {
        addArcWindow_->ClearPreview(true);
        addArcWindow_.reset();
        const std::int32_t id = 14041;
        if (document_) document_->EnableCommand(1, &id, 1);
    }
    if (addLineWindow_) {
        addLineWindow_->ClearPreview(true);
        addLineWindow_.reset();
        const std::int32_t id = 14040;
        if (document_) document_->EnableCommand(1, &id, 1);
    }
}

void InquireWindow::Forget() {
    // The order matters: painting over the marker needs db_, and Show() resets the edits, so db_
    // is dropped only afterwards.
    ClearReferencePoint(true);
    CloseAddWindows();
    closed_.clear();
    Show(false, false);
    db_ = nullptr;
    lineWindow_->Forget();
    arcWindow_->Forget();
}

void InquireWindow::ResetDataWindows() {
    // The add windows are often null. The point window is left out because it is not an
    // ElementDataWindow and has no edits to reset.
    for (ElementDataWindow* w : {static_cast<ElementDataWindow*>(lineWindow_.get()),
                                 static_cast<ElementDataWindow*>(arcWindow_.get()),
                                 static_cast<ElementDataWindow*>(addLineWindow_.get()),
                                 static_cast<ElementDataWindow*>(addArcWindow_.get())})
        if (w) w->ResetEdits();
}

void InquireWindow::RefreshData() {
    Entity3d e;
    // The element is looked up again because it may no longer exist in the database. The add
    // windows are refreshed whether or not anything is inquired.
    if (ShowDataChecked() && current_.Table() == 1 && GetElementEntity3d(db_, element_, &e)) ShowDataWindow();
    if (addLineWindow_) addLineWindow_->RefreshCoordinateSystem();
    if (addArcWindow_) addArcWindow_->RefreshCoordinateSystem();
}

void InquireWindow::DrawEditedGeometry() {
    if (!document_) return;
    // The view mode is borrowed for drawing and put back afterwards, as in DrawReferencePoint().
    // Windows without a preview or a database are skipped.
    const int kept = document_->SetViewMode(2);
    for (ElementDataWindow* w : {static_cast<ElementDataWindow*>(lineWindow_.get()),
                                 static_cast<ElementDataWindow*>(arcWindow_.get()),
                                 static_cast<ElementDataWindow*>(addLineWindow_.get()),
                                 static_cast<ElementDataWindow*>(addArcWindow_.get())})
        if (w && w->Preview() && w->Database())
            document_->VisitEntity3d(w->Database(), ModelDb::kCurrent, w->Preview(), 18);
    document_->SetViewMode(kept);
}

void InquireWindow::EnableAll(bool enable) {
    // Covers each window that can be open, this one included; windows parked in closed_ are
    // already hidden and are not touched.
    for (DialogWindow* w : {static_cast<DialogWindow*>(addLineWindow_.get()),
                            static_cast<DialogWindow*>(addArcWindow_.get()),
                            static_cast<DialogWindow*>(lineWindow_.get()),
                            static_cast<DialogWindow*>(arcWindow_.get()),
                            static_cast<DialogWindow*>(pointWindow_.get()), static_cast<DialogWindow*>(this)})
        if (w) {
            if (enable)
                w->Enable();
            else
                w->Disable();
        }
}

bool InquireWindow::ApplyPointToAddWindows(const char* text) {
    // Both add windows are tried, so one text can fill a field in each. PointDataWindow uses the
    // result to learn whether its text was taken.
    bool taken = false;
    if (addLineWindow_ && addLineWindow_->CurrentField()) {
        addLineWindow_->SetFieldFromList(text);
        taken = true;
    }
    if (addArcWindow_ && addArcWindow_->CurrentField()) {
        addArcWindow_->SetFieldFromList(text);
        taken = true;
    }
    return taken;
}

// ---- the reference point ------------------------------------------------------------------

void InquireWindow::SetReferencePoint(const Point3d& p) {
    // The old marker has to be painted over before its position is lost; the current fields are
    // kept.
    ClearReferencePoint(false);
    referencePoint_ = std::make_unique<Point3d>(p);
    DrawReferencePoint(24);
}

void InquireWindow::DrawReferencePoint(int colour) {
    // Without a point, document or database nothing is drawn, so callers need not check first.
    if (!referencePoint_ || !document_) return;
    ModelDb* db = db_;
    if (!db) return;
    const int kept = document_->SetViewMode(2);
    Entity3d marker;
    if (marker.SetPoint(*referencePoint_)) document_->VisitEntity3d(db, ModelDb::kCurrent, &marker, colour);
    document_->SetViewMode(kept);
}

void InquireWindow::ClearReferencePoint(bool resetFields) {
    if (referencePoint_) {
        // Erasing means drawing the same point once more, in colour 45 instead of 24, which works
        // only while referencePoint_ is still set. The fields are dropped on request even if there
        // was no marker.
        DrawReferencePoint(45);
        referencePoint_.reset();
    }
    if (resetFields) {
        if (lineWindow_) lineWindow_->DropCurrentField();
        if (arcWindow_) arcWindow_->DropCurrentField();
    }
}

// ---- events ---------------------------------------------------------------------------------

int InquireWindow::ControlClicked(ControlEvent e) {
    shell::SetHelpContext(4006);
    switch (e.Id()) {
    case kContour: InquireContour(0); break;
    case kFlange: InquireFlange(); break;
    case kShowData: {
        // The box does not toggle by itself: its old state is read, inverted and written back.
        // Show() may clear it again if current_ is not an element.
        const bool on = !ShowDataChecked();
        SetShowData(on);
        if (on && document_) document_->SetCommandCheck(14006, 1);
        Show(true, on);
        break;
    }
    default: break;
    }
    return 1;
}

int InquireWindow::Closing(WinEvent) {
    shell::SetHelpContext(-1);
    // The marker goes first, then element and selection, so that Show() finds nothing left to
    // display. The command check and status line are cleared last.
    ClearReferencePoint(true);
    element_ = 0;
    current_ = EntityRef(7, 0, 0);
    if (document_) document_->ClearSelection(1);
    Show(false, false);
    if (document_) {
        document_->SetCommandCheck(0, 0);
        if (PromptWind* line = document_->StatusLine()) line->Clear();
    }
    return 1;
}

int InquireWindow::KeyDown(KeyEvent e) {
    shell::ShowContextHelp(nullptr, e);
    return 1;
}
