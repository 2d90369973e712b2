/*
 * Coordinate fields in groups are turned into a preview entity, and that entity into a stored
 * element. ShowElement writes an entity into the fields in local coordinates; typing, picks and
 * list texts then mark groups as edited, and BuildPreview lets the derived window build preview_
 * from them in global coordinates. Modify and Add rebuild that preview, store it and show the
 * stored element again, which settles the edit states. EnableZ or ShowElement must have set
 * database_ first, or no preview is built. While filling_ is set, changes to the fields don't
 * count as edits.
 */
#include "apps/sheetsolver/ui/inquire/ElementDataWindow.h"

#include <cstdlib>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/inquire/InquireWindow.h"
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/window/PromptWind.h"
#include "platform/core/Crt.h"

namespace it = inquire_detail;

namespace {
constexpr int kFieldLength = 30;
constexpr int kSignedDecimal = 4;
constexpr int kPositiveDecimal = 1;

// Compares origin and all three axes within the current tolerances, so rounding differences alone
// don't make RefreshCoordinateSystem rewrite the fields.
bool SameSpace(const Space& a, const Space& b) {
    const ToleranceSet& t = CurrentToleranceSet();
    const Point3d oa = a.Origin(), ob = b.Origin();
    const Vector3d xa = a.XAxis(), xb = b.XAxis(), ya = a.YAxis(), yb = b.YAxis(), za = a.ZAxis(), zb = b.ZAxis();
    return t.EqualPoints3d(&oa, &ob) && t.EqualVectors3d(&xa, &xb) && t.EqualVectors3d(&ya, &yb) &&
           t.EqualVectors3d(&za, &zb);
}
}  // namespace

ElementDataWindow::ElementDataWindow(win::CWnd* parent, InquireWindow* inquire, sheetfiles::PartDocument* document,
                                     int addMode, std::uint32_t resourceId, std::vector<Group> groups,
                                     std::int32_t positiveField)
    : ModeLessDialog(parent, resourceId),
      inquire_(inquire),
      addMode_(addMode),
      document_(document),
      groups_(std::move(groups)) {
    // Loops over the member groups_, because the parameter has been moved from by now. A
    // positiveField of 0 matches no field, so all of them become signed decimals.
    for (const Group& g : groups_)
        for (std::int32_t id : g.ids)
            fields_[id] = new ValueEdit(this, id, id == positiveField ? kPositiveDecimal : kSignedDecimal, kFieldLength);
    button_ = new PushButton(this, kApplyButton);
    if (addMode_) button_->SetText("&Add");
    groupState_.assign(groups_.size(), 0);
    const AppSettings* s = document_ ? document_->Settings() : nullptr;
    // A missing or non-positive factor becomes 1.0, so shown and stored lengths are then the same.
    unitFactor_ = s && s->UnitsFactor() > 0 ? s->UnitsFactor() : 1.0;
    Hide();
}

ElementDataWindow::~ElementDataWindow() {
    for (auto& [id, f] : fields_) delete f;
    delete button_;
}

// ---- fields --------------------------------------------------------------------------

ValueEdit* ElementDataWindow::Field(std::int32_t id) const {
    // Null for an id that isn't one of the fields; TextChanged and FocusChanged use this to ignore
    // other controls.
    const auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : it->second;
}

std::string ElementDataWindow::FieldText(std::int32_t id) const {
    char text[64] = {};
    if (ValueEdit* f = Field(id)) f->GetText(text, sizeof text);
    return text;
}

void ElementDataWindow::SetText(std::int32_t id, const std::string& text) {
    if (ValueEdit* f = Field(id)) f->SetText(text.c_str());
}

int ElementDataWindow::GroupOf(std::int32_t field) const {
    for (std::size_t g = 0; g < groups_.size(); ++g)
        for (std::int32_t id : groups_[g].ids)
            if (id == field) return static_cast<int>(g);
    return -1;
}

bool ElementDataWindow::FlatModel() const { return database_ && database_->Mode() == 4; }

// Gives the point in the system the fields were written in, without the units factor. A group that
// doesn't have exactly three fields is refused before out is touched.
bool ElementDataWindow::ReadLocalPoint(int group, Point3d* out) const {
    const Group& g = groups_[static_cast<std::size_t>(group)];
    if (g.ids.size() != 3) return false;
    *out = Point3d(0, 0, 0);
    return ReadPointFromEdits(database_, unitFactor_, Field(g.ids[0]), Field(g.ids[1]), Field(g.ids[2]), out);
}

bool ElementDataWindow::ReadPoint(int group, Point3d* out) const {
    if (!ReadLocalPoint(group, out)) return false;
    // Uses the system remembered when the fields were filled, not the document's present one,
    // because the numbers on show belong to the remembered one.
    if (localSpace_) *out = localSpace_->ToGlobal(*out);
    return true;
}

// Only an empty field fails. The number comes back as typed, with no units factor taken out, so a
// caller reading a length has to allow for Units() itself.
bool ElementDataWindow::ReadValue(std::int32_t id, double* out) const {
    const std::string text = FieldText(id);
    if (text.empty()) return false;
    *out = std::atof(text.c_str());
    return true;
}

// Multiplies by scale before formatting: 2.5 with scale 10 and "%.4lf" is shown as 25.0000. Groups
// with fewer than three fields take only the leading coordinates.
void ElementDataWindow::WritePoint(int group, const Point3d& p, const char* format, double scale) {
    const Group& g = groups_[static_cast<std::size_t>(group)];
    const double v[3] = {p.x(), p.y(), p.z()};
    for (std::size_t i = 0; i < g.ids.size() && i < 3; ++i) SetText(g.ids[i], plat::FormatC(format, v[i] * scale));
}

// The latest group marked becomes editedGroup_. A group of -1, which GroupOf returns for an
// unknown field, is ignored.
void ElementDataWindow::MarkEdited(int group) {
    if (group < 0) return;
    groupState_[static_cast<std::size_t>(group)] = 2;
    editedGroup_ = group;
}

// Returns a copy owned by the caller, so localSpace_ keeps the old system when the document
// changes its own, and RefreshCoordinateSystem can compare the two.
std::unique_ptr<Space> ElementDataWindow::DocumentSpace() const {
    Space s;
    if (document_ && document_->LocalSpace(&s)) return std::make_unique<Space>(s);
    return nullptr;
}

win::CWnd* ElementDataWindow::PartWindowOf() const {
    return document_ ? dynamic_cast<win::CWnd*>(document_->PartWindow()) : nullptr;
}

// Only positive results are message ids; 0 for success and -1 for a missing database show nothing.
void ElementDataWindow::ShowMessageOf(int result) {
    if (result > 0 && document_)
        document_->ShowMessage(this, result, it::Text(static_cast<std::uint32_t>(result)).c_str());
}

void ElementDataWindow::DrawEntity(const Entity3d& e, int code) {
    // A non-zero id: id 0 stands for a whole-model notice.
    if (document_ && database_) document_->VisitEntity3d(database_, element_ ? element_ : ModelDb::kCurrent, &e, code);
}

void ElementDataWindow::DrawElement(std::int32_t id, int code) {
    Entity3d e;
    if (document_ && GetElementEntity3d(database_, id, &e)) document_->VisitEntity3d(database_, id, &e, code);
}

// ---- showing -------------------------------------------------------------------------

void ElementDataWindow::EnableFlat(bool flat) {
    // The third field of a point group is its Z, which is locked in a flat model. Groups that
    // aren't points stay as they are.
    for (const Group& g : groups_)
        if (g.point && g.ids.size() == 3) {
            if (flat)
                Field(g.ids[2])->Disable();
            else
                Field(g.ids[2])->Enable();
        }
}

// Prepares the window for building without showing an element: the field texts and group states
// are kept, only the database, units, local system and Z locking are renewed.
void ElementDataWindow::EnableZ(ModelDb* db) {
    database_ = db;
    const AppSettings* s = document_ ? document_->Settings() : nullptr;
    unitFactor_ = s && s->UnitsFactor() > 0 ? s->UnitsFactor() : 1.0;
    localSpace_ = DocumentSpace();
    EnableFlat(FlatModel());
}

bool ElementDataWindow::ShowElement(ModelDb* db, std::int32_t id, double unitFactor) {
    // Done before database_ and element_ change, because erasing the old preview draws with both.
    // It also means the preview is gone even if the new element can't be read.
    if (id) ClearPreview(true);
    Entity3d e;
    if (id) {
        if (!GetElementEntity3d(db, id, &e)) return false;
    } else {
        if (!preview_) return false;
        e = *preview_;
    }
    localSpace_ = DocumentSpace();
    if (localSpace_) e = e.ToLocal(localSpace_.get());
    database_ = db;
    if (id) element_ = id;
    unitFactor_ = unitFactor > 0 ? unitFactor : 1.0;
    // Writing the fields can raise change events; with filling_ set, TextChanged leaves the group
    // states alone.
    filling_ = true;
    WriteFields(e);
    EnableFlat(FlatModel());
    filling_ = false;
    // The fields now match the entity shown, so every group is usable but none counts as edited,
    // and a focus change won't rebuild a preview.
    groupState_.assign(groups_.size(), 1);
    editedGroup_ = -1;
    return true;
}

// Carries typed points over to a new local system by way of global coordinates. With parallel axes
// and factor 1, an X of 5 in a system with origin X 10 becomes 15 once there is no local system.
// Points with an empty field are skipped, and groups that aren't points keep their text.
void ElementDataWindow::RefreshCoordinateSystem() {
    std::unique_ptr<Space> now = DocumentSpace();
    if (!now && !localSpace_) return;
    if (now && localSpace_ && SameSpace(*now, *localSpace_)) return;
    filling_ = true;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (!groups_[g].point) continue;
        Point3d p;
        if (!ReadLocalPoint(static_cast<int>(g), &p)) continue;
        if (localSpace_) p = localSpace_->ToGlobal(p);
        if (now) p = now->ToLocal(p);
        WritePoint(static_cast<int>(g), p, "%.4lf", unitFactor_);
    }
    filling_ = false;
    // Replaced only after the loop, which needs the old system to reach global coordinates.
    localSpace_ = std::move(now);
}

void ElementDataWindow::DropCurrentField() {
    if (!currentField_) return;
    if (PromptWind* line = document_ ? document_->StatusLine() : nullptr) line->Clear();
    currentField_ = 0;
}

// Drops the preview without drawing it, unlike ClearPreview. With database_ null, BuildPreview
// returns -1 until EnableZ or ShowElement sets one again.
void ElementDataWindow::Forget() {
    preview_.reset();
    ForgetExtras();
    database_ = nullptr;
    element_ = 0;
    currentField_ = 0;
    localSpace_.reset();
    groupState_.assign(groups_.size(), 0);
    editedGroup_ = -1;
    Hide();
}

// Edited groups go back to applied, while groups in state 0 stay unusable. The texts in the fields
// aren't restored.
void ElementDataWindow::ResetEdits() {
    for (int& s : groupState_)
        if (s == 2) s = 1;
    editedGroup_ = -1;
}

// ---- preview ---------------------------------------------------------------------------

void ElementDataWindow::ClearPreview(bool discard) {
    if (preview_) DrawEntity(*preview_, 45);
    if (discard) preview_.reset();
    ForgetExtras();
    if (!document_) return;
    // In modify mode the document's selection is shown again; in add mode it is the element last
    // added or shown, if there is one.
    if (!addMode_)
        document_->ShowSelection(12);
    else if (element_)
        DrawElement(element_, 1000);
}

// The entity is reused from one build to the next and stays allocated when Build fails, so callers
// must go by the result and not by preview_ being set.
int ElementDataWindow::BuildPreview() {
    if (!database_) return -1;
    if (preview_) DrawEntity(*preview_, 45);
    if (!preview_) preview_ = std::make_unique<Entity3d>();
    const int r = Build(preview_.get());
    if (r == 0) {
        // SetViewMode returns the mode it replaces, which is put back once the preview is drawn.
        const int kept = document_ ? document_->SetViewMode(2) : 0;
        DrawEntity(*preview_, 18);
        if (document_) document_->SetViewMode(kept);
        if (!addMode_) AfterPreview();
    }
    return r;
}

void ElementDataWindow::SetFieldFromList(const char* text) {
    if (!currentField_ || !text) return;
    const int group = GroupOf(currentField_);
    SetText(currentField_, text);
    // Marked after SetText, since the change event that may follow the new text can set the
    // group's state through TextChanged.
    MarkEdited(group);
    BuildPreview();
    // The field is used up by one value; another text from a list has no effect until a field gets
    // the focus again.
    DropCurrentField();
}

// ---- modify and add ---------------------------------------------------------------------

bool ElementDataWindow::Modify() {
    // Read before anything else, both to stop early when the element is gone and to have the
    // stored geometry to compare the preview with.
    Entity3d current;
    if (!GetElementEntity3d(database_, element_, &current)) return false;
    if (inquire_) inquire_->ClearReferencePoint(true);
    const int kept = document_ ? document_->SetViewMode(2) : 0;
    int r = BuildPreview();
    if (document_) {
        document_->ShowSelection(45);
        document_->ShowSelection(1000);
    }
    // An unchanged element ends with message 2087, before a new step is opened or the database is
    // written.
    if (r == 0 && preview_->IsSame(current)) r = 2087;
    if (r == 0) {
        database_->NewStep(1);
        int ok = 0;
        if (FlatModel()) {
            Entity2d flat;
            flat.Copy(preview_->ToEntity2d(nullptr));
            ok = database_->UpdateElement2d(element_, flat);
        } else {
            ok = database_->UpdateElement3d(element_, *preview_);
        }
        if (!ok) {
            // The derived window supplies the message for geometry the database refuses, 2086 in
            // the arc window.
            r = static_cast<int>(Inconsistent());
        } else {
            PartModel* part = document_ ? document_->Model() : nullptr;
            int layer = 0;
            {
                // The handle lives only in this block, so it is released before any redraw.
                // Without a valid record layer stays 0, which matches none of the layers tested
                // below.
                ElementHandle h(database_, element_);
                if (h.RawId() > 0) layer = h.Buffer().Layer();
                h.Release(0);
            }
            if (!FlatModel() && part && part->ChangeLevel(1) == 3 &&
                (layer == 1 || layer == 2 || layer == 6 || layer == 7))
                document_->RedrawWindows(1);
            // Reads the element back from the database, so the fields show what was stored. It
            // also discards the preview and sets all groups to applied.
            ShowElement(database_, element_, unitFactor_);
        }
    }
    ShowMessageOf(r);
    if (document_) {
        document_->ShowSelection(12);
        document_->SetViewMode(kept);
    }
    return r == 0;
}

bool ElementDataWindow::Add() {
    const int kept = document_ ? document_->SetViewMode(2) : 0;
    if (inquire_) inquire_->ClearReferencePoint(true);
    int r = BuildPreview();
    Entity3d last;
    // Pressing Add twice with the same values doesn't store a duplicate: the preview is compared
    // with the element last added or shown, though not with older ones. A result of 0 also proves
    // that database_ is set.
    if (r == 0 && element_ && GetElementEntity3d(database_, element_, &last) && preview_->IsSame(last)) r = 2087;
    if (r == 0) {
        database_->NewStep(1);
        std::int32_t id = 0;
        if (FlatModel()) {
            Entity2d flat;
            flat.Copy(preview_->ToEntity2d(nullptr));
            id = database_->AddElement2d(flat, 0, 0);
        } else {
            id = database_->AddElement3d(*preview_, 0, 0);
            auto* part = document_ ? dynamic_cast<WorkWindow*>(document_->PartWindow()) : nullptr;
            // The first elements of a part without a file name are zoomed into view; a part that
            // has one keeps its view.
            if (id && part && part->FileName().empty()) part->ZoomAll(true, nullptr);
        }
        if (id <= 0) {
            r = static_cast<int>(Inconsistent());
        } else {
            // Set before ShowElement, whose ClearPreview redraws element_ in add mode.
            element_ = id;
            DrawElement(id, 1000);
            ShowElement(database_, id, unitFactor_);
        }
    }
    ShowMessageOf(r);
    if (document_) document_->SetViewMode(kept);
    return r == 0;
}

// ---- events ---------------------------------------------------------------------------

int ElementDataWindow::TextChanged(ControlEvent e) {
    ValueEdit* f = Field(static_cast<std::int32_t>(e.Id()));
    if (filling_ || !f) return 1;
    // Never -1 here, because fields_ is filled from the same groups that GroupOf searches.
    const int group = GroupOf(static_cast<std::int32_t>(e.Id()));
    const std::int32_t state = f->ValidateChange();
    // Results other than 4 and 5 leave the group's state as it was. Unlike MarkEdited, typing
    // doesn't change editedGroup_.
    if (state == 4) groupState_[static_cast<std::size_t>(group)] = 2;
    if (state == 5) groupState_[static_cast<std::size_t>(group)] = 0;
    return 1;
}

int ElementDataWindow::FocusChanged(ControlEvent e) {
    shell::SetHelpContext(HelpId());
    // Runs for every focus event, gained or lost, so leaving a field after typing refreshes the
    // preview. One edited group is enough, since a build reads the whole window.
    for (int s : groupState_)
        if (s == 2) {
            BuildPreview();
            break;
        }
    const auto id = static_cast<std::int32_t>(e.Id());
    if (e.Value() != 1 || filling_ || !Field(id)) return 1;
    currentField_ = id;
    const int group = GroupOf(id);
    if (!addMode_) {
        // In modify mode a focused field first offers its text to the add windows. If one takes
        // it, this field doesn't become current and the focus moves on to the button.
        if (inquire_ && inquire_->ApplyPointToAddWindows(FieldText(id).c_str())) {
            currentField_ = 0;
            button_->SetFocus();
            return 1;
        }
        Point3d p;
        if (groups_[static_cast<std::size_t>(group)].point && inquire_ && ReadPoint(group, &p))
            inquire_->SetReferencePoint(p);
    } else if (document_) {
        auto* part = dynamic_cast<WorkWindow*>(document_->PartWindow());
        // In add mode, focusing a field switches the document to this window's add command, unless
        // the work window is already in it.
        if (!part || part->Mode() != AddCommand()) document_->SetCommandCheck(AddCommand(), part ? part->Mode() : 0);
    }
    const bool showData = inquire_ && inquire_->ShowDataChecked();
    std::string text = PromptText(id, addMode_ && showData);
    if (text.size() > 180) text.resize(180);
    if (PromptWind* line = document_ ? document_->StatusLine() : nullptr) line->ShowText(text.c_str());
    return 1;
}

int ElementDataWindow::ControlClicked(ControlEvent e) {
    if (e.Id() != static_cast<std::uint32_t>(kApplyButton)) return 1;
    shell::SetHelpContext(HelpId());
    if (preview_) DrawEntity(*preview_, 45);
    if (addMode_)
        Add();
    else
        Modify();
    // After a success ShowElement has already dropped the preview; this covers the failures, where
    // BuildPreview leaves its entity behind.
    preview_.reset();
    if (!addMode_)
        if (PromptWind* line = document_ ? document_->StatusLine() : nullptr) line->ShowText(it::Text(2012).c_str());
    return 1;
}

int ElementDataWindow::Closing(WinEvent) {
    // Keeps focus events raised while closing from making a field current again.
    filling_ = true;
    if (addMode_) {
        shell::SetHelpContext(-1);
        ClearPreview(true);
        // filling_ is still written after this call, so OnAddWindowClosed must not delete the
        // window before it returns.
        if (inquire_) inquire_->OnAddWindowClosed(this);
    } else if (inquire_) {
        inquire_->Show(true, false);
    }
    filling_ = false;
    return 1;
}

int ElementDataWindow::KeyDown(KeyEvent e) {
    shell::ShowContextHelp(nullptr, e);
    return 1;
}
