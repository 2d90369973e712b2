/*
 * Selects an element, contour or flange by a typed number. A click on Select checks the number
 * against the database table of the chosen type, turns a contour or flange into one of its
 * elements, and passes that element to the document's selection, whose inquire window then shows
 * the contour or flange. At most one window sits in the slot; Retire takes it out and parks it,
 * and DeleteRetired frees it later.
 */
#include "apps/sheetsolver/ui/inquire/InquireByIdWindow.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "apps/sheetsolver/files/PartDocument.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/ValueEdit.h"
#include "apps/sheetsolver/ui/inquire/InquireWindow.h"
#include "apps/sheetsolver/ui/inquire/detail/InquiryTexts.h"
#include "apps/sheetsolver/ui/shell/HelpContext.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"

namespace {

// Must stay above kRegistrar, which takes its address: objects in one file are initialized in the
// order they are defined.
const win::DialogTemplate kTemplate = [] {
    using namespace win;
    DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.caption = "Inquire By ID Window";
    d.cx = 160;
    d.cy = 76;
    d.items = {
        DlgLText("&ID", -1, 6, 8, 20, 8),
        DlgEditText(InquireByIdWindow::kIdField, 30, 6, 70, 12, ES_AUTOHSCROLL),
        DlgRadioButton("&Element", InquireByIdWindow::kElement, 6, 24, 50, 12),
        DlgRadioButton("C&ontour", InquireByIdWindow::kContour, 56, 24, 50, 12),
        DlgRadioButton("&Flange", InquireByIdWindow::kFlange, 106, 24, 50, 12),
        DlgDefPushButton("&Select", InquireByIdWindow::kSelect, 20, 54, 50, 14),
        DlgPushButton("&Cancel", InquireByIdWindow::kCancel, 90, 54, 50, 14),
    };
    return d;
}();
const plat::ResourceRegistrar kRegistrar("", plat::ResourceKind::Dialog, InquireByIdWindow::kResourceId, &kTemplate);

// A function-local static, so it exists from its first use; a window still parked at program end
// is deleted then.
std::unique_ptr<InquireByIdWindow>& Retired() {
    static std::unique_ptr<InquireByIdWindow> retired;
    return retired;
}

}  // namespace

InquireByIdWindow*& InquireByIdWindow::Slot() {
    static InquireByIdWindow* slot = nullptr;
    return slot;
}

// Hides and parks the window instead of deleting it, so that it can be retired from inside one of
// its own handlers. Parking another window deletes the one parked before.
void InquireByIdWindow::Retire() {
    InquireByIdWindow* w = Slot();
    Slot() = nullptr;
    if (!w) return;
    w->Hide();
    Retired().reset(w);
}

void InquireByIdWindow::DeleteRetired() { Retired().reset(); }

InquireByIdWindow::InquireByIdWindow(win::CWnd* parent, WorkWindow* owner, ModelDb* db,
                                     sheetfiles::PartDocument* document)
    : ModeLessDialog(parent, (static_cast<void>(kRegistrar), kResourceId)),
      owner_(owner),
      db_(db),
      document_(document) {
    // Ten characters are enough for 2147483647, the largest number accepted, and fit the 12-byte
    // buffer in ControlClicked.
    idField_ = new ValueEdit(this, kIdField, 0, 10);
    elementButton_ = new RadioButton(this, kElement);
    contourButton_ = new RadioButton(this, kContour);
    flangeButton_ = new RadioButton(this, kFlange);
    selectButton_ = new PushButton(this, kSelect);
    Hide();
    Check(kElement);
    selectButton_->Disable();
}

InquireByIdWindow::~InquireByIdWindow() {
    // Leaves the slot alone if it already holds another window, as it can when a retired one is
    // deleted late.
    if (Slot() == this) Slot() = nullptr;
    delete idField_;
    delete elementButton_;
    delete contourButton_;
    delete flangeButton_;
    delete selectButton_;
}

// Sets all three buttons together so that exactly one is checked, which CheckedType relies on.
void InquireByIdWindow::Check(std::int32_t id) {
    elementButton_->SetCheck(id == kElement ? 1 : 0);
    contourButton_->SetCheck(id == kContour ? 1 : 0);
    flangeButton_->SetCheck(id == kFlange ? 1 : 0);
}

// The result is the table number given to the database: 2 for contours, 4 for flanges, 1 for
// elements.
int InquireByIdWindow::CheckedType() const {
    return contourButton_->IsChecked() ? 2 : flangeButton_->IsChecked() ? 4 : 1;
}

bool InquireByIdWindow::SelectEnabled() const { return win::IsWindowEnabled(win::GetDlgItem(m_hWnd, kSelect)) != 0; }

int InquireByIdWindow::TextChanged(ControlEvent e) {
    if (e.Id() != static_cast<std::uint32_t>(kIdField)) return 1;
    shell::SetHelpContext(4075);
    idField_->ValidateChange();
    // Any change enables Select, even one that empties the field; whether the number is usable is
    // decided on the click.
    selectButton_->Enable();
    return 1;
}

int InquireByIdWindow::ControlClicked(ControlEvent e) {
    const auto id = static_cast<std::int32_t>(e.Id());
    if (id == kElement || id == kContour || id == kFlange) {
        Check(id);
        shell::SetHelpContext(4075);
        return 1;
    }
    if (id == kSelect) {
        Hide();
        char text[12] = {};
        idField_->GetText(text, sizeof text);
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(text, &end, 10);
        // The whole text must be a number from 1 to 2147483647. "12a" fails because parsing stops
        // at the a, "0" and "-5" fail the sign test, and a value too big for long is caught by
        // errno.
        const bool parsed = text[0] && end && *end == '\0' && errno == 0 && value > 0 && value <= 0x7FFFFFFF;
        const int table = CheckedType();
        const auto number = static_cast<std::int32_t>(parsed ? value : 0);
        // Read gives back the number it was asked for when the record exists. A failure returns
        // below without calling CloseInquireById, so another number can be tried.
        if (!parsed || !db_ || db_->Read(table, number) != number) {
            if (document_)
                document_->ShowMessage(owner_, 2184, inquire_detail::Text(2184).c_str());
            Execute(0);
            shell::SetHelpContext(4075);
            return 1;
        }
        // Select takes an element, so a contour or flange is first replaced by its terminal
        // element.
        const std::int32_t element = table == 1 ? number : db_->TerminalElement(EntityRef(table, number, 0));
        InquireView* view = document_ ? document_->Select(db_, 1, element, 1) : nullptr;
        if (auto* inquire = dynamic_cast<InquireWindow*>(view)) {
            // The contour is named by its own number again, not by the element selected for it.
            if (table == 2) inquire->InquireContour(number);
            if (table == 4) inquire->InquireFlange();
        }
    } else if (id != kCancel) {
        return 1;
    }
    shell::SetHelpContext(-1);
    // No member is used after this call, so the owner may retire the window in it.
    if (owner_) owner_->CloseInquireById();
    return 1;
}

int InquireByIdWindow::Closing(WinEvent) {
    if (owner_) owner_->CloseInquireById();
    shell::SetHelpContext(-1);
    return 1;
}

int InquireByIdWindow::KeyDown(KeyEvent e) {
    shell::ShowContextHelp(nullptr, e);
    return 1;
}
