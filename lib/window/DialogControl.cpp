// Button wrappers.
#include "lib/window/DialogControl.h"

#include "lib/window/DialogWindow.h"
#include "lib/window/detail/ControlOps.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"

using namespace window_detail;

// Wraps button controls of a dialog so that callers work with an object instead of a window
// handle. The operations reach their control through Control(), which prefers a live created_ and
// otherwise asks the dialog for the item with id_; RadioButton instead goes through the dialog's
// handle and the id. The creating constructors of PushButton and CheckBox fill created_ by
// CreateButton, and their destructors give it back by DestroyCreated.
win::HWND DialogControl::Control() const {
    if (created_ && win::IsWindow(created_)) return created_;
    return DialogItem(dialog_, id_);
}

void DialogControl::SetFocus() { FocusControl(Control()); }
void DialogControl::Enable() { EnableControl(Control(), true); }
void DialogControl::Disable() { EnableControl(Control(), false); }
void DialogControl::Show() { ShowControl(Control(), true); }
void DialogControl::Hide() { ShowControl(Control(), false); }
IntPoint DialogControl::GetPos() const { return ControlPos(Control()); }
IntPoint DialogControl::ChangePos(const IntPoint& p) { return MoveControl(Control(), p); }
Extent DialogControl::Size() const { return ControlSize(Control()); }
Extent DialogControl::ChangeSize(const Extent& e) { return ResizeControl(Control(), e); }

int DialogControl::GetText(char* buffer, int size) const { return ControlText(Control(), buffer, size); }
void DialogControl::SetText(const char* text) { SetControlText(Control(), text); }

void DialogControl::CreateButton(std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height) {
    // The button gets id_ as its control id, so its notifications carry the same id as the
    // wrapper.
    created_ = CreateControl(dialog_, "BUTTON", "", win::WS_VISIBLE | style, id_);
    ChangeSize(Extent(width, height));
    ChangePos(IntPoint(x, y));
}

void DialogControl::DestroyCreated() {
    // A dialog's window takes its children with it when destroyed, so the handle may be dead by
    // now; clearing it makes a second call do nothing.
    if (created_ && win::IsWindow(created_)) win::DestroyWindow(created_);
    created_ = nullptr;
}

int RadioButton::IsChecked() const {
    win::HWND d = DialogHandle(dialog_);
    // Both the dialog's window and the item must exist; if either is missing the answer is 0.
    return d && DialogItem(dialog_, id_) ? static_cast<int>(win::IsDlgButtonChecked(d, id_)) : 0;
}

void RadioButton::SetCheck(int state) {
    if (win::HWND d = DialogHandle(dialog_)) win::CheckDlgButton(d, id_, static_cast<UINT>(state));
}

PushButton::PushButton(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height)
    : DialogControl(dialog, id) {
    CreateButton(win::BS_PUSHBUTTON, x, y, width, height);
}

// After the id-only constructor created_ is null, so a control that came with the dialog's
// template is left alone.
PushButton::~PushButton() { DestroyCreated(); }

CheckBox::CheckBox(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height)
    : DialogControl(dialog, id) {
    // A BS_CHECKBOX button does not change its mark when clicked: the program has to call
    // SetCheck.
    CreateButton(win::BS_CHECKBOX, x, y, width, height);
}

CheckBox::~CheckBox() { DestroyCreated(); }

int CheckBox::IsChecked() const {
    win::HWND c = Control();
    // The message goes to the control itself, so a created box and a template item are asked in
    // the same way.
    return c ? static_cast<int>(win::SendMessage(c, win::BM_GETCHECK, 0, 0)) : 0;
}

void CheckBox::SetCheck(int state) {
    if (win::HWND c = Control()) win::SendMessage(c, win::BM_SETCHECK, static_cast<win::WPARAM>(state), 0);
}
