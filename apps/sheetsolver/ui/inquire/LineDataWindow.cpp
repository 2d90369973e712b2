/*
 * Shows a line's start, end and length and builds a line back from the fields, either to modify
 * the inquired element or to add a new one. The fields form three groups, 0 start, 1 end and 2
 * length, and groupState_ tells BuildLine() which one was edited. WriteFields() fills them from a
 * line; SetPointFromPick() puts a picked point into the current group, rebuilds the preview and
 * moves from start to end. Fields hold display units and, if one is set, local coordinates.
 */
#include "apps/sheetsolver/ui/inquire/LineDataWindow.h"

#include <cmath>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

// The caption doubles as the heading over the X, Y and Z columns.
const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.caption = "          X               Y             Z";
    d.cx = 230;
    d.cy = 70;
    d.items = {
        DlgLText("&Start", -1, 4, 8, 30, 8),
        DlgEditText(LineDataWindow::kStartX, 36, 6, 60, 12, ES_AUTOHSCROLL),
        DlgEditText(LineDataWindow::kStartY, 100, 6, 60, 12, ES_AUTOHSCROLL),
        DlgEditText(LineDataWindow::kStartZ, 164, 6, 60, 12, ES_AUTOHSCROLL),
        DlgLText("&End", -1, 4, 24, 30, 8),
        DlgEditText(LineDataWindow::kEndX, 36, 22, 60, 12, ES_AUTOHSCROLL),
        DlgEditText(LineDataWindow::kEndY, 100, 22, 60, 12, ES_AUTOHSCROLL),
        DlgEditText(LineDataWindow::kEndZ, 164, 22, 60, 12, ES_AUTOHSCROLL),
        DlgLText("&Length:", -1, 4, 40, 30, 8),
        DlgEditText(LineDataWindow::kLength, 36, 38, 60, 12, ES_AUTOHSCROLL),
        DlgPushButton("&Modify", ElementDataWindow::kApplyButton, 164, 52, 60, 14),
    };
    return d;
}();
const plat::ResourceRegistrar kRegistrar("", plat::ResourceKind::Dialog, LineDataWindow::kResourceId, &kTemplate);

}  // namespace

LineDataWindow::LineDataWindow(win::CWnd* parent, InquireWindow* inquire, sheetfiles::PartDocument* document, int mode)
    : ElementDataWindow(parent, inquire, document, mode, (static_cast<void>(kRegistrar), kResourceId),
                        {{{kStartX, kStartY, kStartZ}, true}, {{kEndX, kEndY, kEndZ}, true}, {{kLength}, false}}, 0) {
    // A new line is defined by its two points, so length is shown but not editable. Making start X
    // current lets the first pick land there without a click.
    if (addMode_) {
        Field(kLength)->Disable();
        Field(kStartX)->SetFocus();
        currentField_ = kStartX;
    }
}

// Parts the entity does not have leave their fields alone. Length is the size of the direction
// vector in display units: (3, 4, 0) with factor 1 gives "5.00000".
void LineDataWindow::WriteFields(const Entity3d& e) {
    if (const Point3d* s = e.StartPoint()) WritePoint(0, *s, "%.4lf", Units());
    if (const Point3d* t = e.EndPoint()) WritePoint(1, *t, "%.4lf", Units());
    if (const Vector3d* d = e.Direction())
        SetText(kLength, plat::FormatC("%.5lf", std::sqrt(d->x() * d->x() + d->y() * d->y() + d->z() * d->z()) * Units()));
}

std::string LineDataWindow::PromptText(std::int32_t field, bool showData) const {
    const int group = GroupOf(field);
    // Length is typed, never picked, so it has no prompt.
    if (group > 1) return {};
    const char* word = group == 0 ? "start point" : "end point";
    return plat::FormatC(inquire_detail::Text(showData ? 2102 : 2065).c_str(), word);
}

int LineDataWindow::BuildLine(Entity3d* out) {
    if (!database_) return -1;
    Point3d s, e;
    const bool hasS = ReadPoint(0, &s), hasE = ReadPoint(1, &e);
    double length = 0;
    const bool hasL = !addMode_ && ReadValue(kLength, &length);
    // Back from display to model units, the reverse of WriteFields().
    length /= Units();
    // The first group in state 2 decides what is recomputed; with none, g stays 0 and both points
    // are used as they stand.
    int g = 0;
    for (std::size_t i = 0; i < groupState_.size(); ++i)
        if (groupState_[i] == 2) {
            g = static_cast<int>(i);
            break;
        }
    if (!hasS || !hasE) return 2088;
    // The end moves along the existing direction: start (0, 0, 0), end (3, 4, 0) and length 10
    // give end (6, 8, 0). Coincident points have no direction and are refused, which also avoids
    // dividing by zero.
    if (g == 2) {
        if (!hasL) return 2088;
        const Vector3d d(e.x() - s.x(), e.y() - s.y(), e.z() - s.z());
        const double n = std::sqrt(d.x() * d.x() + d.y() * d.y() + d.z() * d.z());
        if (n == 0.0) return 2088;
        e = Point3d(s.x() + d.x() / n * length, s.y() + d.y() / n * length, s.z() + d.z() / n * length);
    }
    Entity3d line;
    // A flat model ignores Z. In both cases the result must still be of type 2, a line.
    if (FlatModel()) {
        Entity2d flat;
        if (!flat.SetLine(Point2d(s.x(), s.y()), Point2d(e.x(), e.y())) || flat.Type() != 2) return 2088;
        if (!line.FromEntity2d(&flat, nullptr)) return 2088;
    } else if (!line.SetLine(s, e) || line.Type() != 2) {
        return 2088;
    }
    *out = line;
    groupState_[static_cast<std::size_t>(g)] = 1;
    // A length edit has moved the end, so the fields are rewritten to match the line, in local
    // coordinates where those apply.
    if (g == 2 || addMode_) {
        Entity3d shown = localSpace_ ? line.ToLocal(localSpace_.get()) : line;
        filling_ = true;
        WriteFields(shown);
        filling_ = false;
    }
    return 0;
}

void LineDataWindow::SetPointFromPick(const Point3d& pick) {
    if (!currentField_) return;
    // The local space is fetched anew so that the pick is converted with the one now in force.
    localSpace_ = DocumentSpace();
    const Point3d p = localSpace_ ? localSpace_->ToLocal(pick) : pick;
    // The group is kept in a variable because DropCurrentField() below gives up the current field,
    // yet the group still decides whether the end comes next.
    const int group = GroupOf(currentField_);
    if (group == 0 || group == 1) WritePoint(group, p, "%.4lf", Units());
    MarkEdited(group);
    BuildPreview();
    DropCurrentField();
    if (group == 0) {
        Field(kEndX)->SetFocus();
        currentField_ = kEndX;
    }
}
