// The work window's side of dimensions and notes (drawing a set, one item,
// a text; deleting the dimension under the pointer), its local coordinate
// system, and the dispatcher's arming, picks, drags, prompts and overlays
// of the dimension, inquiry, add-geometry and print commands.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "apps/sheetsolver/display/dimensions/DimensionSet.h"
#include "apps/sheetsolver/display/hidden/HiddenLineWindow.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/commands/AxisTriad.h"
#include "apps/sheetsolver/ui/commands/DimensionCommand.h"
#include "apps/sheetsolver/ui/inquire/InquireByIdWindow.h"
#include "apps/sheetsolver/ui/inquire/InquireWindow.h"
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "apps/sheetsolver/display/view/ModelTextTarget.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/View3d.h"
#include "platform/win/Dialog.h"

namespace {

// The window as the dimension builders see it, read live so that a set
// made once follows every later zoom and turn of the view.
class WindowView : public sheetdisplay::HiddenLineWindow {
public:
    explicit WindowView(WorkWindow* w) : w_(w) {}
    win::HWND Handle() const override { return w_->Handle(); }
    Vector3d ViewX() const override { return Axis(0); }
    Vector3d ViewY() const override { return Axis(1); }
    Vector3d ViewZ() const override { return Axis(2); }
    Point3d ProjectPoint(const Point3d& p) const override { return w_->ProjectPoint(p); }
    Rect2d WorldWindow() const override { return w_->GetWorldWindow(); }
    // Pixel (0, 0) gives the origin, and the scales are world units per pixel. The result keeps
    // its fraction. With that pixel at world x 10 and a scale of 0.5, x = 12 gives (12 - 10) / 0.5
    // = 4.
    Point2d WorldToPixel(double x, double y) const override {
        const Point2d a = w_->PixelToWorld(IntPoint(0, 0));
        return Point2d((x - a.x()) / w_->XScale(), (y - a.y()) / w_->YScale());
    }
    double PixelsPerUnit() const override { return 1.0 / w_->XScale(); }
    int ClientWidth() const override { return w_->ClientArea().Right(); }
    int ClientHeight() const override { return w_->ClientArea().Top(); }
    // Draws nothing and reports 1: this adapter answers questions about the view, and the strokes
    // of a set reach the window through DrawModel.
    int DrawEdges(const sheetdisplay::EdgeSet&, std::uint32_t) override { return 1; }

private:
    Vector3d Axis(int k) const {
        Vector3d x, y, z;
        w_->GetView()->Get(nullptr, &x, &y, &z, nullptr);
        return k == 0 ? x : k == 1 ? y : z;
    }
    WorkWindow* w_;
};

// The strokes of a laid-out text, drawn into one window.
class TextStrokes : public ModelVisitor {
public:
    explicit TextStrokes(WorkWindow* w) : w_(w) {}
    int VisitEntity3d(ModelDb*, std::int32_t, const Entity3d* e, int code) override {
        if (e) w_->Draw(nullptr, e, 8, code, false);
        return 1;
    }

private:
    WorkWindow* w_;
};

// Distance on the screen, in pixels, from a pixel to a drawn entity.
double PixelDistance(WorkWindow* w, const Entity3d& e, IntPoint pixel) {
    // Projects with the live view and goes through an IntPoint, so the distances below are between
    // window pixels whatever the zoom.
    auto at = [w](const Point3d& p) {
        const Point3d q = w->ProjectPoint(p);
        const IntPoint s = w->ViewWindow::WorldToPixel(Point2d(q.x(), q.y()));
        return Point2d(s.X(), s.Y());
    };
    const Point2d p(pixel.X(), pixel.Y());
    auto segment = [&p](const Point2d& a, const Point2d& b) {
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), l2 = dx * dx + dy * dy;
        // t is the foot of the perpendicular along a-b, and clamping it keeps the nearest point on
        // the segment. For a (0, 0), b (10, 0) and p (13, 4), t = 1.3 becomes 1 and the distance
        // is 5. A segment of no length is measured to a.
        double t = l2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(a.x() + t * dx - p.x(), a.y() + t * dy - p.y());
    };
    // An entity without a start point gets a distance far beyond the pick limit, so it cannot
    // count as hit.
    if (!e.StartPoint()) return 1e30;
    if (e.Type() == 1) {
        const Point2d a = at(*e.StartPoint());
        return std::hypot(a.x() - p.x(), a.y() - p.y());
    }
    if (e.Type() == 2 && e.EndPoint()) return segment(at(*e.StartPoint()), at(*e.EndPoint()));
    // Arcs: a polygon of 48 chords.
    double best = 1e30;
    // PointAt runs from 0 to 1 over the entity. On a full circle of 100 pixels radius a chord
    // strays about 0.2 pixels from the curve, little against the pick limit of 4.
    Point2d prev = at(e.PointAt(0.0));
    for (int i = 1; i <= 48; ++i) {
        const Point2d next = at(e.PointAt(i / 48.0));
        best = std::min(best, segment(prev, next));
        prev = next;
    }
    return best;
}

constexpr int kPickPixels = 4;

// These four commands share the one DimensionCommand in its slot. An id missing here would have
// that command reset by ResetDimensionCommand and get no prompt from InquiryPrompt.
bool IsDimensionCommand(int id) { return id == 14060 || id == 14061 || id == 14062 || id == 14078; }

InquireWindow* InquiryOf(sheetfiles::PartDocument* doc) {
    return doc ? dynamic_cast<InquireWindow*>(doc->InquireWindow()) : nullptr;
}

}  // namespace

// ---- dimensions --------------------------------------------------------------------------

const sheetdisplay::HiddenLineWindow* WorkWindow::DimensionView() {
    // The dimension set is given this plain pointer when it is made, so the view has to outlive
    // the set. ClearDimensions drops the set and leaves the view for the next one.
    if (!dimensionView_) dimensionView_ = std::make_unique<WindowView>(this);
    return dimensionView_.get();
}

sheetdisplay::DimensionSet* WorkWindow::EnsureDimensions() {
    if (!dimensions_)
        dimensions_ = std::make_unique<sheetdisplay::DimensionSet>(document_ ? document_->Model() : nullptr,
                                                                   DimensionView(),
                                                                   document_ ? document_->Settings() : nullptr, 0);
    return dimensions_.get();
}

void WorkWindow::ClearDimensions() {
    // The command holds a pointer to a set as its target, so it goes before the set does. Slot()
    // returns a reference; nulling it lets the next arming make a new command.
    DimensionCommand*& command = DimensionCommand::Slot();
    delete command;
    command = nullptr;
    dimensions_.reset();
}

bool WorkWindow::DrawDimensionSet(sheetdisplay::DimensionSet* set, bool withTexts) {
    if (!set) return false;
    DrawModel(set->Db());
    // The texts are handed out one after another by NextText, so the set is rewound first to start
    // the walk at the beginning.
    set->RewindAll();
    if (withTexts) {
        sheetdisplay::DimText text;
        while (set->NextText(&text)) DrawDimensionText(set, &text);
    }
    return true;
}

bool WorkWindow::DrawDimension(sheetdisplay::DimensionSet* set, int kind, int index, bool withText) {
    if (!set) return false;
    // The document's view mode is changed for this one item and put back at the end. An early
    // return added between the two would leave mode 1 in force.
    const int keptMode = document_ ? document_->SetViewMode(1) : 0;
    // The set draws into whatever model it holds. Lending it an empty one makes the strokes of
    // this item the whole content, so DrawModel shows the item without the rest of the set. The
    // real model waits in own meanwhile.
    auto scratch = std::make_unique<ModelDb>(8, 5, 1.0);
    scratch->GetTable(5, 1);
    std::unique_ptr<ModelDb> own = set->SetDb(std::move(scratch));
    sheetdisplay::DimText text;
    const auto i = static_cast<std::uint32_t>(index);
    switch (kind) {
    case 1: {
        sheetdisplay::AngleDimGraphic item;
        if (set->LoadAngle(&item, i)) set->DrawAngle(item, 0);
        set->AngleText(&text, i);
        break;
    }
    case 2: {
        sheetdisplay::DimGraphic item;
        if (set->LoadLinear(&item, i)) set->DrawLinear(item, 0);
        set->LinearText(&text, i);
        break;
    }
    case 3: {
        sheetdisplay::RadiusDimGraphic item;
        if (set->LoadRadius(&item, i)) set->DrawRadius(item, 0);
        set->RadiusText(&text, i);
        break;
    }
    case 4:
        if (set->LoadNote(&text, i)) set->DrawTextBox(text, 1);
        break;
    default: break;
    }
    // A note does without this step: its box goes through DrawTextBox above and its text through
    // DrawDimensionText below.
    if (kind != 4) DrawModel(set->Db());
    if (withText) DrawDimensionText(set, &text);
    if (document_) document_->SetViewMode(keptMode);
    // Gives the set its own model back; the scratch model comes out as the return value and is
    // freed here.
    set->SetDb(std::move(own));
    return true;
}

bool WorkWindow::DrawDimensionText(sheetdisplay::DimensionSet* set, const sheetdisplay::DimText* text) {
    StrokeFont* font = document_ ? document_->Font() : nullptr;
    if (!font || !set || !text || text->Count() == 0) return false;
    char chars[101] = {};
    if (!text->CopyTo(chars, sizeof chars)) {
        // Longer texts are cut to the first hundred characters.
        const std::vector<char>* all = text->Chars();
        if (!all) return false;
        // At most 100 characters are copied into the 101 zeroed ones, so the terminator that
        // strlen needs is still there. A text of 150 characters is drawn as its first 100.
        std::copy_n(all->begin(), std::min<std::size_t>(100, all->size()), chars);
    }
    const int length = static_cast<int>(std::strlen(chars));
    if (length == 0) return false;
    // A copy, so that the text and target set for this drawing do not change the document's font.
    StrokeFont layout(*font);
    TextStrokes strokes(this);
    // The target gets the address of this matrix and not a copy, so it must stay in scope until
    // the text has been drawn.
    const MatrixT placement = text->Placement().Matrix();
    ModelTextTarget target;
    target.SetTarget(layout, nullptr, &strokes, &placement);
    layout.SetText(Point2d(0, 0), chars, length, 0, text->Height(), text->Width(), text->Angle());
    // Layer 201 is the one DeleteDimensionAt sets for its last drawing of an item; its text is
    // then drawn with code 45 instead of 0.
    layout.Draw(set->Layer() == 201 ? 45 : 0);
    return true;
}

bool WorkWindow::DeleteDimensionAt(sheetdisplay::DimensionSet* set, IntPoint pixel) {
    if (!set || !set->Db()) return false;
    // The search runs in the set's own model, so part geometry under the pointer cannot be picked.
    const std::int32_t id = PickElement(pixel, false, set->Db());
    if (id == 0) return false;
    Entity3d e;
    // The nearest search always finds something: only a dimension under the
    // pointer counts.
    if (!set->Db()->ReadElementEntity3d(&e, id, 0, nullptr) || PixelDistance(this, e, pixel) > kPickPixels)
        return false;
    std::uint32_t index = 0, kind = 0;
    // The tag leads from the picked stroke back to the item it belongs to. Indexes and kinds count
    // from 1; a zero in either means that the stroke belongs to no item.
    set->DrawnTag(id, &index, &kind);
    if (index == 0 || kind == 0) return false;
    const std::uint8_t layer = set->Layer();
    // The item is drawn once more on layer 201 while the set can still load it, and the layer is
    // put back before the deletion. After the deletion its index could no longer be used for
    // drawing.
    set->SetLayer(201);
    DrawDimension(set, static_cast<int>(kind), static_cast<int>(index), true);
    set->SetLayer(layer);
    // The kinds are numbered as in DrawDimension: angle, linear, radius, note.
    switch (kind) {
    case 1: set->DeleteAngle(index); break;
    case 2: set->DeleteLinear(index); break;
    case 3: set->DeleteRadius(index); break;
    case 4: set->DeleteNote(index); break;
    default: return false;
    }
    return true;
}

// ---- the local coordinate system --------------------------------------------------------

bool WorkWindow::LocalSpace(Space* out) const {
    if (!localAxes_ || !out) return false;
    Point3d o;
    Vector3d x, z;
    localAxes_->Get(&o, &x, &z);
    // The axes hand out x before z, but Define takes z before x; mixing up the two vectors would
    // compile and turn the system.
    return out->Define(&o, &z, &x) != 0;
}

void WorkWindow::ReleaseInquiryWindows() {
    // Retired windows are freed whoever owned them. The live one is deleted just when it belongs
    // to this window, since the slot is shared with the other windows.
    InquireByIdWindow::DeleteRetired();
    InquireByIdWindow*& slot = InquireByIdWindow::Slot();
    if (slot && slot->Owner() == this) {
        delete slot;
        slot = nullptr;
    }
}

void WorkWindow::CloseInquireById() {
    // Retiring leaves the deletion to DeleteRetired, which the next arming of 14075 or
    // ReleaseInquiryWindows calls. The menu item that arming disabled is enabled again here.
    InquireByIdWindow::Retire();
    const std::int32_t id = 14075;
    if (document_) {
        document_->EnableCommand(1, &id, 1);
        document_->SetCommandCheck(14006, 0);
    }
}

// ---- the dispatcher's part ------------------------------------------------------------------

void WorkWindow::ResetInquiryFields() {
    if (InquireWindow* inquire = InquiryOf(document_)) {
        inquire->ClearReferencePoint(true);
        inquire->ResetDataWindows();
    }
}

void WorkWindow::ResetDimensionCommand(int id) {
    // A change from one dimension command to another is left alone here, because ArmInquiryCommand
    // resets the command itself in that case.
    if (DimensionCommand* command = DimensionCommand::Slot(); command && !IsDimensionCommand(id))
        command->Reset(true);
}

// True means that the command is finished at once, false that it stays armed for picks or was not
// handled here. A note whose text is refused counts as finished.
bool WorkWindow::ArmInquiryCommand(int id) {
    switch (id) {
    case 14040: case 14041:
        if (InquireWindow* inquire = InquiryOf(document_)) {
            if (id == 14040)
                inquire->StartAddLine(modelDb_);
            else
                inquire->StartAddArc(modelDb_);
        }
        return false;
    case 14060: case 14061: case 14062: case 14078: {
        sheetdisplay::DimensionSet* set = EnsureDimensions();
        DimensionCommand*& command = DimensionCommand::Slot();
        if (!command)
            command = new DimensionCommand(document_ ? document_->Model() : nullptr, document_, set);
        else
            command->Reset(true);
        // Items go into the set of the window the command is armed in.
        command->SetTarget(set);
        if (id != 14078) return false;
        ShowPrompt();
        return !command->AskNoteText();
    }
    case 14065: Print(); return true;
    case 14067:
        // Without a set there is nothing to lose, so the question is not asked.
        if (dimensions_ &&
            win::MessageBox(Handle(), inquire_detail::Text(2145).c_str(), inquire_detail::Text(2041).c_str(),
                            win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES) {
            ClearDimensions();
            Redisplay();
        }
        return true;
    case 14075: {
        const std::int32_t item = 14075;
        if (document_) document_->EnableCommand(1, &item, 0);
        InquireByIdWindow::DeleteRetired();
        InquireByIdWindow*& slot = InquireByIdWindow::Slot();
        if (!slot) slot = new InquireByIdWindow(document_ ? dynamic_cast<win::CWnd*>(document_->PartWindow()) : nullptr,
                                                this, modelDb_, document_);
        slot->Execute(0);
        return false;
    }
    default: return false;
    }
}

bool WorkWindow::InquiryPick(IntPoint p) {
    switch (mode_) {
    case 14006:
        // The inquiry window has the first claim on the pick; if it declines, the pick goes to
        // PickElement as an ordinary selection.
        if (InquireWindow* inquire = InquiryOf(document_); inquire && inquire->OnInquirePick(this, p)) return false;
        PickElement(p, true);
        return true;
    case 14040: case 14041:
        if (InquireWindow* inquire = InquiryOf(document_)) return inquire->OnAddPick(this, p);
        return true;
    case 14060: case 14061: case 14062: case 14078:
        if (DimensionCommand* command = DimensionCommand::Slot()) {
            command->Pick(this, p);
            // After a pick the note command asks for the text of the next note, so notes can be
            // placed in a row. Refusing the text ends the row and returns to the previous mode.
            if (mode_ == 14078) {
                ShowPrompt();
                if (!command->AskNoteText()) ReturnToPreviousMode();
            }
        }
        return true;
    // Uses dimensions_ as it stands, not EnsureDimensions, so that a delete does not create an
    // empty set; a null set is turned away inside.
    case 14066: DeleteDimensionAt(dimensions_.get(), p); return true;
    default: return true;
    }
}

void WorkWindow::DimensionDrag(IntPoint p) {
    if (DimensionCommand* command = DimensionCommand::Slot()) command->Drag(this, p);
}

int WorkWindow::InquiryPrompt() const {
    if (!IsDimensionCommand(mode_)) return 0;
    DimensionCommand* command = DimensionCommand::Slot();
    return command ? command->PromptId(mode_) : 0;
}

void WorkWindow::DrawInquiryOverlays(int stage) {
    InquireWindow* inquire = InquiryOf(document_);
    // Stage 0 draws the edited geometry alone. Any other stage lays the reference point, the
    // dimensions and then the command's marks over the view, the reference point just in the
    // active window.
    if (stage == 0) {
        if (inquire) inquire->DrawEditedGeometry();
        return;
    }
    if (inquire && document_ && document_->ActiveWindow() == this) inquire->DrawReferencePoint(24);
    if (dimensions_) DrawDimensionSet(dimensions_.get(), true);
    if (DimensionCommand* command = DimensionCommand::Slot()) command->HighlightMarks();
}
