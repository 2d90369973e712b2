/*
 * Shows the coordinates of a point element and offers them to the add windows. ShowElement()
 * remembers database, element and unit factor, so RefreshCoordinateSystem() can repeat it when the
 * local space changes. Focusing a field passes its text through InquireWindow to whichever add
 * window is waiting for a value.
 */
#include "apps/sheetsolver/ui/inquire/PointDataWindow.h"

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/inquire/InquireWindow.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.caption = "          X               Y             Z";
    d.cx = 230;
    d.cy = 24;
    d.items = {
        DlgLText("Point", -1, 4, 8, 30, 8),
        DlgEditText(PointDataWindow::kX, 36, 6, 60, 12, ES_AUTOHSCROLL),
        DlgEditText(PointDataWindow::kY, 100, 6, 60, 12, ES_AUTOHSCROLL),
        DlgEditText(PointDataWindow::kZ, 164, 6, 60, 12, ES_AUTOHSCROLL),
    };
    return d;
}();
const plat::ResourceRegistrar kRegistrar("", plat::ResourceKind::Dialog, PointDataWindow::kResourceId, &kTemplate);

}  // namespace

PointDataWindow::PointDataWindow(win::CWnd* parent, InquireWindow* inquire, sheetfiles::PartDocument* document)
    : ModeLessDialog(parent, (static_cast<void>(kRegistrar), kResourceId)), inquire_(inquire), document_(document) {
    // The three control ids are consecutive, so an id maps to its array index as id - kX.
    for (int i = 0; i < 3; ++i) fields_[i] = new ValueEdit(this, kX + i, 4, 30);
    Hide();
}

PointDataWindow::~PointDataWindow() {
    for (Edit* f : fields_) delete f;
}

std::string PointDataWindow::FieldText(std::int32_t id) const {
    char text[64] = {};
    // Any other id yields an empty string.
    if (id >= kX && id <= kZ) fields_[id - kX]->GetText(text, sizeof text);
    return text;
}

bool PointDataWindow::ShowElement(ModelDb* db, std::int32_t id, double unitFactor) {
    Entity3d e;
    // Nothing is stored until the element is known to have a point, so a failure keeps the
    // previous one on display.
    if (!GetElementEntity3d(db, id, &e) || !e.StartPoint()) return false;
    Space s;
    localSpace_ = document_ && document_->LocalSpace(&s) ? std::make_unique<Space>(s) : nullptr;
    if (localSpace_) e = e.ToLocal(localSpace_.get());
    database_ = db;
    element_ = id;
    unitFactor_ = unitFactor > 0 ? unitFactor : 1.0;
    const Point3d p = *e.StartPoint();
    const double v[3] = {p.x(), p.y(), p.z()};
    // A coordinate of 2.5 with factor 10 is shown as "25.000".
    for (int i = 0; i < 3; ++i) fields_[i]->SetText(plat::FormatC("%.3lf", v[i] * unitFactor_).c_str());
    return true;
}

void PointDataWindow::RefreshCoordinateSystem() {
    Space s;
    const bool now = document_ && document_->LocalSpace(&s);
    // An existing localSpace_ counts too: when the local system has just been switched off, the
    // fields must return to model coordinates.
    if ((now || localSpace_) && element_) ShowElement(database_, element_, unitFactor_);
}

int PointDataWindow::FocusChanged(ControlEvent e) {
    shell::SetHelpContext(4006);
    const auto id = static_cast<std::int32_t>(e.Id());
    if (e.Value() != 1 || id < kX || id > kZ) return 1;
    currentField_ = id;
    // Text taken by an add window needs no current field here, so it is cleared.
    if (inquire_ && inquire_->ApplyPointToAddWindows(FieldText(id).c_str())) currentField_ = 0;
    return 1;
}

int PointDataWindow::Closing(WinEvent) {
    // Closing goes through the Inquire window, which stays up and, with an element inquired,
    // clears its data box and hides the data windows.
    if (inquire_) inquire_->Show(true, false);
    return 1;
}

int PointDataWindow::KeyDown(KeyEvent e) {
    shell::ShowContextHelp(nullptr, e);
    return 1;
}
