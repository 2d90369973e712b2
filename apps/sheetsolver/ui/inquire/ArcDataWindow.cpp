/*
 * Lets the user read and edit an arc as numbers: centre, start, end, normal, angle and radius.
 * WriteFields turns an entity into text, and BuildArc goes the other way, choosing a construction
 * from the group marked as edited and from which groups can be read. Picks and a picked line write
 * into the fields, mark their group and ask for a new preview, which AfterPreview writes back so
 * that all fields agree. Fields hold values in localSpace_ when there is one, with lengths scaled
 * by Units().
 */
#include "apps/sheetsolver/ui/inquire/ArcDataWindow.h"

#include <cmath>
#include <numbers>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/inquire/InquireWindow.h"
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "lib/window/PromptWind.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

constexpr double kPi = std::numbers::pi;

const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.caption = "          X               Y               Z";
    d.cx = 230;
    d.cy = 120;
    // The three edits of a row take the ids first, first + 1 and first + 2, so the X, Y and Z ids
    // of a group must be consecutive. They stand at x = 36, 100 and 164, under the letters in the
    // caption.
    auto row = [&d](const char* label, short y, std::int32_t first) {
        d.items.push_back(DlgLText(label, -1, 4, y + 2, 30, 8));
        for (int i = 0; i < 3; ++i)
            d.items.push_back(DlgEditText(first + i, static_cast<short>(36 + 64 * i), y, 60, 12, ES_AUTOHSCROLL));
    };
    row("&Center", 6, ArcDataWindow::kCentreX);
    row("&Start", 22, ArcDataWindow::kStartX);
    row("&End", 38, ArcDataWindow::kEndX);
    row("&Vector", 54, ArcDataWindow::kNormalX);
    d.items.push_back(DlgLText("&Angle", -1, 4, 72, 30, 8));
    d.items.push_back(DlgEditText(ArcDataWindow::kAngle, 36, 70, 60, 12, ES_AUTOHSCROLL));
    d.items.push_back(DlgLText("&Radius", -1, 100, 72, 30, 8));
    d.items.push_back(DlgEditText(ArcDataWindow::kRadius, 132, 70, 60, 12, ES_AUTOHSCROLL));
    d.items.push_back(DlgCheckBox("&By Line?", ArcDataWindow::kByLine, 36, 88, 60, 12));
    d.items.push_back(DlgPushButton("&Modify", ElementDataWindow::kApplyButton, 164, 100, 60, 14));
    return d;
}();
const plat::ResourceRegistrar kRegistrar("", plat::ResourceKind::Dialog, ArcDataWindow::kResourceId, &kTemplate);

// A zero vector comes back unchanged instead of being divided by zero; (0, 3, 4) gives (0, 0.6,
// 0.8).
Vector3d Unit(const Vector3d& v) {
    const double n = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    return n > 0 ? Vector3d(v.x() / n, v.y() / n, v.z() / n) : v;
}

}  // namespace

// The order of the groups fixes the numbers used throughout: 0 centre, 1 start, 2 end, 3 normal, 4
// angle, 5 radius.
ArcDataWindow::ArcDataWindow(win::CWnd* parent, InquireWindow* inquire, sheetfiles::PartDocument* document, int mode)
    : ElementDataWindow(parent, inquire, document, mode, (static_cast<void>(kRegistrar), kResourceId),
                        {{{kCentreX, kCentreY, kCentreZ}, true},
                         {{kStartX, kStartY, kStartZ}, true},
                         {{kEndX, kEndY, kEndZ}, true},
                         {{kNormalX, kNormalY, kNormalZ}, false},
                         {{kAngle}, false},
                         {{kRadius}, false}},
                        kRadius) {
    byLine_ = new CheckBox(this, kByLine);
}

ArcDataWindow::~ArcDataWindow() { delete byLine_; }

bool ArcDataWindow::ByLineChecked() const { return byLine_->IsChecked() != 0; }
void ArcDataWindow::SetByLine(bool on) { byLine_->SetCheck(on ? 1 : 0); }
bool ArcDataWindow::DataWindowOption() const { return inquire_ && inquire_->ShowDataChecked(); }

// A flat model takes no normal, and BuildArc does not read one there, so its fields and the By
// Line box are shut.
void ArcDataWindow::EnableFlat(bool flat) {
    ElementDataWindow::EnableFlat(flat);
    for (std::int32_t id : {kNormalX, kNormalY, kNormalZ}) {
        if (flat)
            Field(id)->Disable();
        else
            Field(id)->Enable();
    }
    if (flat)
        byLine_->Disable();
    else
        byLine_->Enable();
}

// Expects the entity already in the space to be shown. The normal is written at unit length, since
// the sweep has its own field: an axis of (0, 0, 5) shows as 0, 0, 1.
void ArcDataWindow::WriteFields(const Entity3d& e) {
    auto point = [this](int group, const Point3d* p) {
        if (p) {
            WritePoint(group, *p, "%.4lf", Units());
        } else {
            // An entity without this point blanks the group, so no numbers of an earlier arc stay
            // behind.
            for (std::int32_t id : groups_[static_cast<std::size_t>(group)].ids) SetText(id, "");
        }
    };
    point(0, e.Center());
    point(1, e.StartPoint());
    point(2, e.EndPoint());
    const Vector3d* axis = e.Direction();
    if (axis && !FlatModel()) {
        const Vector3d n = Unit(*axis);
        SetText(kNormalX, plat::FormatC("%.4lf", n.x()));
        SetText(kNormalY, plat::FormatC("%.4lf", n.y()));
        SetText(kNormalZ, plat::FormatC("%.4lf", n.z()));
    } else {
        for (std::int32_t id : {kNormalX, kNormalY, kNormalZ}) SetText(id, "");
    }
    SetText(kAngle, plat::FormatC("%.4lf", e.Parameter(nullptr) * 180.0 / kPi));
    SetText(kRadius, plat::FormatC("%.5lf", e.Length() * Units()));
}

void ArcDataWindow::AfterPreview() {
    if (!preview_) return;
    const Entity3d shown = localSpace_ ? preview_->ToLocal(localSpace_.get()) : *preview_;
    // filling_ is up only while the window itself writes the fields.
    filling_ = true;
    WriteFields(shown);
    filling_ = false;
}

// A zero lineElement_ means no line is remembered, so a second call draws nothing.
void ArcDataWindow::ForgetExtras() {
    if (!lineElement_) return;
    DrawElement(lineElement_, 45);
    DrawElement(lineElement_, 1000);
    lineElement_ = 0;
}

// The three point groups share one text with the word filled in; the normal's text also depends on
// By Line. Angle and radius have no prompt.
std::string ArcDataWindow::PromptText(std::int32_t field, bool showData) const {
    const int group = GroupOf(field);
    if (group >= 0 && group <= 2) {
        const char* word = group == 0 ? "center point" : group == 1 ? "start point" : "end point";
        return plat::FormatC(inquire_detail::Text(showData ? 2102 : 2065).c_str(), word);
    }
    if (group == 3) {
        const bool line = ByLineChecked();
        return inquire_detail::Text(line ? (showData ? 2104 : 2101) : (showData ? 2103 : 2100));
    }
    return {};
}

// All three components must be readable; otherwise out keeps its old value. A direction is turned
// into global space but not scaled by Units().
bool ArcDataWindow::ReadVector(Vector3d* out) const {
    double v[3];
    for (int i = 0; i < 3; ++i)
        if (!ReadValue(kNormalX + i, &v[i])) return false;
    *out = Vector3d(v[0], v[1], v[2]);
    if (localSpace_) *out = localSpace_->VectorToGlobal(*out);
    return true;
}

// Returns 0 and fills out on success, -1 without a database, 2087 without an output and 2086 when
// the fields give no arc. A group that cannot be read only rules out the constructions that need
// it.
int ArcDataWindow::BuildArc(Entity3d* out) {
    if (!database_) return -1;
    if (!out) return 2087;
    Point3d m, s, e;
    Vector3d n;
    double a = 0, r = 0;
    const bool hasM = ReadPoint(0, &m), hasS = ReadPoint(1, &s), hasE = ReadPoint(2, &e);
    const bool hasN = !FlatModel() && ReadVector(&n);
    const bool hasA = ReadValue(kAngle, &a);
    const bool hasR = ReadValue(kRadius, &r);
    a = a * kPi / 180.0;
    r /= Units();
    int g = 0;
    // The first group in state 2 decides which values lead; with none, the centre does.
    for (std::size_t i = 0; i < groupState_.size(); ++i)
        if (groupState_[i] == 2) {
            g = static_cast<int>(i);
            break;
        }
    // A sweep over half a turn asks for kind 4: 270 degrees gives 4, 90 gives 3. An unread angle
    // counts as 0, hence 3.
    const int kind = a > kPi ? 4 : 3;
    bool built = false;
    Entity3d arc;
    if (!FlatModel()) {
        // An edited start or end keeps both ends, and the centre follows from normal and angle.
        // Otherwise centre, start, normal and angle win when complete, and the end follows. Centre
        // and both ends serve when normal or angle is missing. The axis vector carries the sweep
        // as its length.
        if (g <= 4) {
            if ((g == 1 || g == 2 || (addMode_ && !hasM)) && hasS && hasE && hasN && hasA)
                built = arc.SetArcByNormal(s, Unit(n) * a, e) != 0;
            else if (!(hasM && hasS && hasN && hasA) && hasM && hasS && hasE && g != 3)
                built = arc.SetArcByEnds(s, m, e, kind) != 0;
            else if (hasM && hasS && hasN && hasA)
                built = arc.SetArcByAxis(s, m, Unit(n) * a) != 0;
        }
        // Reached for an edited radius, or when the attempts above failed. The start slides along
        // its ray from the centre: centre (0, 0, 0), start (3, 4, 0) and radius 10 give (6, 8, 0).
        if (!built && hasR && hasM && hasS && hasE && hasN && hasA) {
            const Vector3d d = Unit(Vector3d(s.x() - m.x(), s.y() - m.y(), s.z() - m.z()));
            built = arc.SetArcByAxis(m + d * r, m, Unit(n) * a) != 0;
        }
    } else {
        Entity2d flat;
        const Point2d m2(m.x(), m.y()), s2(s.x(), s.y()), e2(e.x(), e.y());
        // Unlike in space, an edited centre here goes by centre and both ends when all are
        // present, even if the angle is known.
        if (g == 0 || g == 1 || g == 2 || g == 4) {
            if ((g == 1 || g == 2 || (addMode_ && !hasM)) && hasS && hasE && hasA)
                built = flat.SetArcByChord(s2, a, e2) != 0;
            else if (hasS && hasM && hasE && g != 4)
                built = flat.SetArcByEnds(s2, m2, e2, kind) != 0;
            else if (hasM && hasS && hasA)
                built = flat.SetArcByAngle(s2, m2, a) != 0;
        }
        // The start is placed at radius r in +x from the centre: centre (2, 1) and r = 3 give (5,
        // 1). Without an angle the sweep is a full turn.
        if (!built && hasR && hasM) built = flat.SetArcByAngle(Point2d(m2.x() + r, m2.y()), m2, hasA ? a : 2 * kPi) != 0;
        if (built) built = arc.FromEntity2d(&flat, nullptr) != 0;
    }
    if (!built || arc.Type() < 3 || arc.Type() > 6) return 2086;
    *out = arc;
    // Only a successful build settles the group; after a failure it still leads the next attempt.
    groupState_[static_cast<std::size_t>(g)] = 1;
    return 0;
}

void ArcDataWindow::SetPointFromPick(const Point3d& pick) {
    if (!currentField_) return;
    // Fetched before the conversion, because the fields hold local coordinates while the pick is
    // global.
    localSpace_ = DocumentSpace();
    const Point3d p = localSpace_ ? localSpace_->ToLocal(pick) : pick;
    const int group = GroupOf(currentField_);
    if (group >= 0 && group <= 2) {
        WritePoint(group, p, "%.4lf", Units());
    } else if (group == 3) {
        // The normal runs from the centre, or failing that the start, to the pick: centre (1, 1,
        // 0) and pick (1, 5, 0) give (0, 4, 0). The scale is 1.0 because it is a direction.
        Point3d base;
        if (ReadLocalPoint(0, &base) || ReadLocalPoint(1, &base)) {
            WritePoint(3, Point3d(p.x() - base.x(), p.y() - base.y(), p.z() - base.z()), "%.4lf", 1.0);
        } else {
            for (std::int32_t id : {kNormalX, kNormalY, kNormalZ}) SetText(id, "");
        }
    }
    // Marked before the preview, since BuildArc chooses its construction by the group states.
    MarkEdited(group);
    BuildPreview();
    DropCurrentField();
}

// Anything but a line with a direction is ignored and leaves the fields as they were. The
// direction goes into local space, which ReadVector undoes.
void ArcDataWindow::SetNormalFromLine(std::int32_t id) {
    Entity3d line;
    if (!GetElementEntity3d(database_, id, &line) || line.Type() != 2 || !line.Direction()) return;
    if (preview_) DrawEntity(*preview_, 45);
    if (PromptWind* status = document_ ? document_->StatusLine() : nullptr) status->Clear();
    Vector3d d = Unit(*line.Direction());
    if (localSpace_) d = localSpace_->VectorToLocal(d);
    SetText(kNormalX, plat::FormatC("%.4lf", d.x()));
    SetText(kNormalY, plat::FormatC("%.4lf", d.y()));
    SetText(kNormalZ, plat::FormatC("%.4lf", d.z()));
    MarkEdited(3);
    BuildPreview();
    // The former line must go before the new id is stored, because ForgetExtras works on
    // lineElement_ and zeroes it.
    if (lineElement_ && lineElement_ != id) ForgetExtras();
    DrawElement(id, 18);
    lineElement_ = id;
}

// The By Line click is used up here by flipping the box; other clicks go to the base class.
int ArcDataWindow::ControlClicked(ControlEvent e) {
    if (e.Id() == static_cast<std::uint32_t>(kByLine)) {
        SetByLine(!ByLineChecked());
        return 1;
    }
    return ElementDataWindow::ControlClicked(e);
}
