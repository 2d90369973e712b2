/*
 * Turns a run of mouse picks into a linear, angular or radial dimension or a note. PromptId
 * records the command and readies the first step, and Pick then collects points and elements, with
 * step_ deciding what the next pick means. Once the geometry of a dimension is known, a throwaway
 * preview set is built, and Drag rebuilds it as the mouse moves. Preview and finished item both go
 * through Build, which differs only in the set it is given, so what is dragged matches what is
 * placed. The picks, marks and preview belong to one window at a time, and Reset clears them
 * together after the last pick or on failure.
 */
#include "apps/sheetsolver/ui/commands/DimensionCommand.h"

#include <cmath>
#include <cstring>
#include <string>

#include "apps/sheetsolver/display/dimensions/DimensionSet.h"
#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/View3d.h"
#include "lib/window/Edit.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace it = inquire_detail;

namespace {

// The arrow sizes go to the dimension set unchanged, whereas Build works out text width and height
// from the window's font in pixels.
constexpr double kArrowLength = 0.2;
constexpr double kArrowWidth = 0.07;
constexpr std::uint8_t kPreviewLayer = 200;

// The registrar below takes this object's address. Statics in one source file are initialized in
// order of definition, so the template has to stay above it.
const win::DialogTemplate kNoteTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.caption = "Text For Note Window";
    d.cx = 220;
    d.cy = 52;
    d.items = {
        DlgLText("&Text:", -1, 6, 9, 24, 8),
        DlgEditText(NoteTextDialog::kTextField, 32, 7, 182, 12, ES_AUTOHSCROLL),
        DlgDefPushButton("&Okay", NoteTextDialog::kOkay, 50, 30, 50, 14),
        DlgPushButton("&Cancel", NoteTextDialog::kCancel, 120, 30, 50, 14),
    };
    return d;
}();
const plat::ResourceRegistrar kNoteRegistrar("", plat::ResourceKind::Dialog, NoteTextDialog::kResourceId,
                                             &kNoteTemplate);

// The kind of item a command builds: 1 angular, 2 linear, 3 radial, 4 note.
int KindOf(int command) {
    // The result selects the branch in Build. An unknown command gives 0, which makes Build fail
    // and keeps PromptId from starting the steps.
    switch (command) {
    case 14060: return 2;
    case 14061: return 1;
    case 14062: return 3;
    case 14078: return 4;
    default: return 0;
    }
}

// The first point is expected to be projected into the view already, so its z is left out and the
// result is the distance as seen on screen.
double Distance(const Point3d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

// ---- the note dialog -----------------------------------------------------------------

NoteTextDialog::NoteTextDialog(win::CWnd* owner) : DialogWindow(owner, kResourceId) {
    (void)kNoteRegistrar;
    field_ = new SingleLineEdit(this, kTextField);
    field_->LimitText(kMaxText);
    okay_ = new PushButton(this, kOkay);
    // The field starts empty, so Okay starts disabled; TextChanged enables it once there is text.
    okay_->Disable();
}

NoteTextDialog::~NoteTextDialog() {
    delete field_;
    delete okay_;
}

std::string NoteTextDialog::Text() const {
    // With the 80-character limit set in the constructor, 82 bytes hold the longest text and its
    // terminator.
    char buffer[kMaxText + 2] = {};
    field_->GetText(buffer, sizeof buffer);
    return buffer;
}

int NoteTextDialog::TextChanged(ControlEvent e) {
    if (e.Id() == kTextField) {
        // Only the length counts here: a single blank already enables Okay.
        if (Text().empty())
            okay_->Disable();
        else
            okay_->Enable();
    }
    return 1;
}

int NoteTextDialog::ControlClicked(ControlEvent e) {
    // AskNoteText accepts the text only when the result is 1.
    if (e.Id() == kOkay) Close(1);
    if (e.Id() == kCancel) Close(0);
    return 1;
}

// ---- the command ------------------------------------------------------------------------

DimensionCommand*& DimensionCommand::Slot() {
    // Returning a reference to the pointer lets callers both read and replace the object. The slot
    // itself deletes nothing.
    static DimensionCommand* slot = nullptr;
    return slot;
}

DimensionCommand::DimensionCommand(PartModel* model, sheetfiles::PartDocument* document,
                                   sheetdisplay::DimensionSet* set)
    : model_(model), db_(model ? model->ModelDb() : nullptr), set_(set), document_(document) {
    Reset(false);
}

DimensionCommand::~DimensionCommand() { Reset(false); }

// Returns the command to its idle state but keeps the model, database, document and target set.
// The picked points keep their old values; an element id of 0 is what marks a pick as absent.
void DimensionCommand::Reset(bool unhighlight) {
    if (unhighlight) {
        // Marks and preview have to leave the screen first, because erasing them needs the element
        // ids, the preview set and window_ that are cleared below.
        EraseMarks();
        if (preview_ && window_) window_->DrawDimensionSet(preview_.get(), false);
    }
    preview_.reset();
    noteText_.reset();
    lastKind_ = lastIndex_ = 0;
    window_ = nullptr;
    step_ = command_ = 0;
    directionElement_ = element2_ = element1_ = 0;
    direction_ = Vector3d(0, 0, 0);
    // A position far from real mouse positions, so that the two-pixel test in Drag does not
    // swallow the first movement.
    lastPixel_ = IntPoint(32767, 32767);
}

int DimensionCommand::PromptId(int command) {
    // Besides looking up the prompt, this call arms the command. Reset sets command_ back to 0,
    // and Pick refuses that value, so PromptId has to run again before the next item.
    command_ = command;
    if (command == 14078) return step_ == 0 ? 2192 : step_ == 1 ? 2193 : 0;
    // Dimensions go from step 0 to 1 here. A note stays at 0 until AskNoteText has obtained its
    // text.
    if (step_ == 0 && KindOf(command) != 0) step_ = 1;
    static const int kPrompts[3][4] = {
        {2136, 2137, 2138, 2139},  // linear
        {2149, 2150, 2151, 2139},  // angular
        {2152, 2151, 2139, 0},     // radial
    };
    const int row = command == 14060 ? 0 : command == 14061 ? 1 : command == 14062 ? 2 : -1;
    // Steps count from 1 and columns from 0: command 14060 at step 3 reads row 0, column 2, which
    // is 2138.
    if (row < 0 || step_ < 1 || step_ > 4) return 0;
    return kPrompts[row][step_ - 1];
}

win::CWnd* DimensionCommand::PartWindow() const {
    return document_ ? dynamic_cast<win::CWnd*>(document_->PartWindow()) : nullptr;
}

void DimensionCommand::Message(win::CWnd* owner, std::uint32_t id) {
    if (document_) document_->ShowMessage(owner, static_cast<std::int32_t>(id), it::Text(id).c_str());
}

bool DimensionCommand::AskNoteText() {
    NoteTextDialog dialog(PartWindow());
    dialog.Execute(0);
    const std::string text = dialog.Text();
    if (dialog.Result() != 1 || text.empty()) return false;
    noteText_ = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(noteText_.get(), text.c_str(), text.size() + 1);
    // Step 1 is the note's only pick, the one that places it. A cancelled or empty dialog leaves
    // the step at 0.
    ++step_;
    return true;
}

bool DimensionCommand::IsBendElement(std::int32_t element) const {
    if (!db_ || element == 0) return false;
    // The question is answered by the owner, not the element: it counts as a bend element when the
    // record of its owning flange has type 11.
    const std::int32_t flange = db_->OwningFlange(1, element, nullptr);
    if (flange == 0) return false;
    FlangeHandle h(db_, flange);
    const bool bend = h.RawId() != 0 && h.Buffer().Type() == 11;
    // The type has been read by now, so the handle is given back before returning.
    h.Release(0);
    return bend;
}

// Finds the element under the pixel, checks that the current command can use it and fills in the
// requested outputs. Point, element and direction may each be null when the caller has no use for
// them. The refusals come before any output is written, so a rejected pick leaves the caller's
// values alone.
bool DimensionCommand::PickGeometry(WorkWindow* window, IntPoint pixel, bool needFlange, Point3d* point,
                                    std::int32_t* element, Vector3d* direction) {
    const Point2d p = window->PixelToWorld(pixel);
    const std::int32_t id = window->PickElement(pixel, false);
    Entity3d e;
    if (id == 0 || !GetElementEntity3d(window->Database(), id, &e)) return false;
    ModelDb* db = window->Database();
    // The direction line of a linear dimension is picked with needFlange false and may therefore
    // belong to no flange.
    if (needFlange && db->OwningFlange(1, id, nullptr) == 0) {
        Message(PartWindow(), 2141);
        return false;
    }
    if (command_ == 14062 && !IsBendElement(id)) {
        Message(PartWindow(), 2148);
        return false;
    }
    if (element) *element = id;
    if (point && e.StartPoint()) {
        const Point3d s = *e.StartPoint();
        const Point3d t = e.EndPoint() ? *e.EndPoint() : s;
        // Both ends are compared in the projected view, so the end that looks nearer wins whatever
        // its depth. Equal distances choose the end point.
        const double d1 = Distance(window->ProjectPoint(s), p), d2 = Distance(window->ProjectPoint(t), p);
        Point3d chosen = d1 < d2 ? s : t;
        // Entities other than type 2 can also snap to their center, if it is strictly nearer than
        // both ends. With distances 3 and 5 to the ends and 2 to the center, the center is taken.
        if (e.Type() != 2 && e.Center()) {
            const double dc = Distance(window->ProjectPoint(*e.Center()), p);
            if (dc < d1 && dc < d2) chosen = *e.Center();
        }
        *point = chosen;
    }
    // An element without a usable direction yields the zero vector rather than a failed pick.
    if (direction) *direction = e.Type() == 2 && e.Direction() ? *e.Direction() : Vector3d(0, 0, 0);
    return true;
}

bool DimensionCommand::MakePreview(IntPoint pixel) {
    // Each preview starts from a fresh set, so it holds a single item. The old one is gone even
    // when Build fails, so a preview on screen has to be erased before this call.
    preview_.reset();
    preview_ = std::make_unique<sheetdisplay::DimensionSet>(model_, window_->DimensionView(),
                                                            document_ ? document_->Settings() : nullptr,
                                                            kPreviewLayer);
    return Build(preview_.get(), &pixel, true);
}

bool DimensionCommand::Pick(WorkWindow* window, IntPoint pixel) {
    // A dimension cannot span two windows: once window_ is set, picks elsewhere are refused until
    // Reset.
    if (window_ && window_ != window) {
        Message(window_, 2140);
        return false;
    }
    // Set before anything else happens, because MakePreview and Build work on window_ and not on
    // the parameter.
    window_ = window;
    auto advance = [this] {
        ++step_;
        HighlightMarks();
    };
    // The step at which the item is placed: 4 for linear and angular, 3 for radial, 1 for a note.
    const bool last = (command_ == 14060 && step_ == 4) || (command_ == 14061 && step_ == 4) ||
                      (command_ == 14062 && step_ == 3) || (command_ == 14078 && step_ == 1);
    if (last) {
        if (!set_ || !Build(set_, &pixel, command_ == 14078)) {
            Message(PartWindow(), 2142);
            // A failed placement discards the picks too, so the user starts again from the first
            // one.
            Reset(true);
            return false;
        }
        // Reset zeroes the kind and index, so they are saved and put back for LastKind and
        // LastIndex. Until this point those two may describe the preview's item instead of one in
        // set_.
        const int kind = lastKind_, index = lastIndex_;
        sheetdisplay::DimensionSet* set = set_;
        Reset(true);
        lastKind_ = kind;
        lastIndex_ = index;
        window_ = window;
        window->DrawDimension(set, kind, index, true);
        // The next pick starts a new dimension, in any window.
        window_ = nullptr;
        return true;
    }
    switch (command_) {
    case 14060:
        if (step_ == 1) {
            if (!PickGeometry(window, pixel, true, &point1_, &element1_, nullptr)) return false;
            advance();
        } else if (step_ == 2) {
            // The second pick goes into locals first, so that a refusal leaves point2_ and
            // element2_ as they were.
            Point3d p;
            std::int32_t id = 0;
            if (!PickGeometry(window, pixel, true, &p, &id, nullptr)) return false;
            // Points that coincide within the current tolerance would give a dimension of zero
            // length.
            if (CurrentToleranceSet().EqualPoints3d(&p, &point1_)) {
                Message(PartWindow(), 2165);
                return false;
            }
            point2_ = p;
            element2_ = id;
            advance();
        } else if (step_ == 3) {
            if (!PickGeometry(window, pixel, false, nullptr, &directionElement_, &direction_)) return false;
            // A direction that allows no dimension is refused here and step_ stays 3, so another
            // line can be picked and overwrites this one.
            if (!PreviewOrRefuse(pixel, 2147)) return false;
            advance();
            window->DrawDimensionSet(preview_.get(), false);
        }
        break;
    case 14061:
        if (step_ == 1) {
            if (!PickGeometry(window, pixel, true, &point1_, &element1_, nullptr)) return false;
            // A bend's own angle needs no second flange.
            step_ = IsBendElement(element1_) ? 3 : 2;
            HighlightMarks();
        } else if (step_ == 2) {
            Point3d p;
            std::int32_t id = 0;
            if (!PickGeometry(window, pixel, true, &p, &id, nullptr)) return false;
            // Elements of the same flange are refused, since the angle is taken between two
            // different flanges.
            if (db_ && db_->OwningFlange(1, id, nullptr) == db_->OwningFlange(1, element1_, nullptr)) {
                Message(PartWindow(), 2166);
                return false;
            }
            point2_ = p;
            element2_ = id;
            advance();
        } else if (step_ == 3) {
            // This pick selects no geometry; its pixel only gives the first text position for the
            // preview.
            if (!PreviewOrRefuse(pixel, 2142)) return false;
            ++step_;
            window->DrawDimensionSet(preview_.get(), false);
        }
        break;
    case 14062:
        if (step_ == 1) {
            if (!PickGeometry(window, pixel, true, &point1_, &element1_, nullptr)) return false;
            advance();
        } else if (step_ == 2) {
            // As with the angular command, the pixel places the text and the next pick fixes it.
            if (!PreviewOrRefuse(pixel, 2142)) return false;
            ++step_;
            window->DrawDimensionSet(preview_.get(), false);
        }
        break;
    default: return false;
    }
    return true;
}

// A pick whose preview cannot be built leaves no preview and says why.
bool DimensionCommand::PreviewOrRefuse(IntPoint pixel, std::uint32_t message) {
    if (MakePreview(pixel)) return true;
    preview_.reset();
    Message(PartWindow(), message);
    return false;
}

bool DimensionCommand::Drag(WorkWindow* window, IntPoint pixel) {
    if (!preview_ || !window_) return false;
    // Build updates lastPixel_, so small movements add up instead of being lost. From (100,100), a
    // move to (101,101) is ignored, while (102,100) redraws.
    if (std::abs(pixel.X() - lastPixel_.X()) < 2 && std::abs(pixel.Y() - lastPixel_.Y()) < 2) return false;
    if (window != window_) {
        Message(window, 2140);
        return false;
    }
    // The same call removes the old preview here and shows the new one below, so the two calls
    // must stay paired around MakePreview.
    window_->DrawDimensionSet(preview_.get(), false);
    if (!MakePreview(pixel)) {
        // The old preview is already off the screen. Dragging now does nothing more, but the last
        // pick can still place the item, as it builds from the picks and not from the preview.
        preview_.reset();
        return false;
    }
    window_->DrawDimensionSet(preview_.get(), false);
    return true;
}

// Computes the text box in world units, lets the target set build the graphic and adds it there.
// False means that nothing was added. Without a pixel, the text point of the previous call is used
// again.
bool DimensionCommand::Build(sheetdisplay::DimensionSet* target, const IntPoint* pixel, bool withTextBox) {
    if (!target || !window_) return false;
    if (pixel) {
        lastPixel_ = *pixel;
        textPoint_ = window_->GetView()->ViewToWorld(window_->PixelToWorld(*pixel));
    }
    const Extent a = window_->GetTextExtent("A");
    const double cx = a.Width(), cy = a.Height();
    // Text height is 0.7 of the font's height in whole pixels, then converted to world length: a
    // height of 16 gives 11.2, rounded down to 11 pixels.
    const double h = window_->PixelToWorldLength(static_cast<std::int32_t>(std::floor(0.7 * cy)));
    const AppSettings* settings = document_ ? document_->Settings() : nullptr;
    const double u = settings ? settings->UnitsFactor() : 1.0;
    std::uint32_t index = 0;
    switch (KindOf(command_)) {
    case 2: {
        const Point3d d = point2_ - point1_;
        // The text is formatted here only to estimate its width; the string itself is not passed
        // on. The length is the straight distance between the points, whatever direction_ says.
        const std::string text = plat::FormatC("%.3lf", std::sqrt(d.x() * d.x() + d.y() * d.y() + d.z() * d.z()) * u);
        // Reserves 0.8 of a character width per character, rounded down: "12.500" has 6
        // characters, 4.8 becomes 4.
        const int n = text.size() < 2 ? 1 : static_cast<int>(0.8 * static_cast<double>(text.size()));
        const double width = window_->PixelToWorldLength(static_cast<std::int32_t>(n * cx));
        sheetdisplay::DimGraphic item;
        if (!target->BuildLinear(&item, element1_, element2_, point1_, point2_, direction_, textPoint_, width, h,
                                 kArrowLength, kArrowWidth))
            return false;
        index = target->AddLinear(&item);
        if (index) target->DrawLastLinear(withTextBox ? 1 : 0);
        lastKind_ = 2;
        break;
    }
    case 1: {
        sheetdisplay::AngleDimGraphic item;
        // The angle text gets a fixed width of six text heights instead of one measured from its
        // value.
        if (!target->BuildAngle(&item, element1_, element2_, point1_, point2_, textPoint_, 6 * h, h, kArrowLength,
                                kArrowWidth))
            return false;
        index = target->AddAngle(&item);
        if (index) target->DrawLastAngle(withTextBox ? 1 : 0);
        lastKind_ = 1;
        break;
    }
    case 3: {
        sheetdisplay::RadiusDimGraphic item;
        // With a units factor other than 1, the text gets room for one more text height.
        const double width = (u == 1.0 ? 6 : 7) * h;
        if (!target->BuildRadius(&item, element1_, point1_, textPoint_, width, h, kArrowLength, kArrowWidth))
            return false;
        index = target->AddRadius(&item);
        if (index) target->DrawLastRadius(withTextBox ? 1 : 0);
        lastKind_ = 3;
        break;
    }
    case 4: {
        if (!noteText_ || !noteText_[0]) return false;
        // A note is given one text height of width per character, so 10 characters make a box 10 *
        // h wide.
        const double width = static_cast<double>(std::strlen(noteText_.get())) * h;
        sheetdisplay::DimText text;
        if (!target->MakeNoteText(&text, noteText_.get(), textPoint_, width, h)) return false;
        index = target->AddNote(&text);
        if (index) target->DrawLastNote();
        lastKind_ = 4;
        break;
    }
    default: return false;
    }
    // An index of 0 from the Add calls means the item was not stored, so real indexes start at 1.
    if (index == 0) return false;
    lastIndex_ = static_cast<int>(index);
    return true;
}

void DimensionCommand::DrawMark(const Point3d& point, std::int32_t element, int code, bool twice) {
    if (!document_ || !db_) return;
    Entity3d marker;
    // The point marker is drawn even if the element itself cannot be read afterwards.
    if (marker.SetPoint(point)) document_->VisitEntity3d(db_, element, &marker, code);
    Entity3d e;
    if (!db_->ReadElementEntity3d(&e, element, 0, nullptr)) return;
    document_->VisitEntity3d(db_, element, &e, code);
    if (twice) document_->VisitEntity3d(db_, element, &e, 1000);
}

void DimensionCommand::HighlightMarks() {
    if (element1_) DrawMark(point1_, element1_, 12, false);
    if (element2_) DrawMark(point2_, element2_, 12, false);
    Entity3d e;
    if (directionElement_ && document_ && db_ && db_->ReadElementEntity3d(&e, directionElement_, 0, nullptr) &&
        e.Type() == 2)
        document_->VisitEntity3d(db_, directionElement_, &e, 18);
}

// Counterpart of HighlightMarks. It reads the same ids and points, so it has to run before Reset
// clears the ids.
void DimensionCommand::EraseMarks() {
    if (!document_ || !db_) return;
    auto erase = [this](const Point3d& p, std::int32_t id) {
        Entity3d marker;
        if (marker.SetPoint(p)) document_->VisitEntity3d(db_, id, &marker, 45);
        Entity3d e;
        if (!db_->ReadElementEntity3d(&e, id, 0, nullptr)) return;
        document_->VisitEntity3d(db_, id, &e, 45);
        // The element is visited a second time with code 1000 after code 45; the point marker gets
        // only the 45.
        document_->VisitEntity3d(db_, id, &e, 1000);
    };
    if (element1_) erase(point1_, element1_);
    if (element2_) erase(point2_, element2_);
    Entity3d e;
    // The same type 2 test as in HighlightMarks, so a direction element that was not marked is not
    // erased either.
    if (directionElement_ && db_->ReadElementEntity3d(&e, directionElement_, 0, nullptr) && e.Type() == 2) {
        document_->VisitEntity3d(db_, directionElement_, &e, 45);
        document_->VisitEntity3d(db_, directionElement_, &e, 1000);
    }
}
