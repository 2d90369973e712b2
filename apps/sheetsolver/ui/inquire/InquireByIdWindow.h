// InquireByIdWindow: "Inquire By ID Window" (dialog 3360): an element,
// contour or flange named by its number is looked up and handed to the
// Inquire window, which then shows and highlights it as if picked. At most
// one exists, in a process-wide slot.
#pragma once

#include <cstdint>

#include "lib/window/DialogControl.h"
#include "lib/window/ModeLessDialog.h"

class ModelDb;
class ValueEdit;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

class InquireByIdWindow : public ModeLessDialog {
public:
    static constexpr std::uint32_t kResourceId = 3360;
    enum : std::int32_t { kIdField = 3361, kElement = 3362, kContour = 3363, kFlange = 3364, kSelect = 1, kCancel = 2 };

    InquireByIdWindow(win::CWnd* parent, WorkWindow* owner, ModelDb* db, sheetfiles::PartDocument* document);
    ~InquireByIdWindow() override;

    static InquireByIdWindow*& Slot();
    // Takes the slot's window out (hidden); it is deleted by the next call
    // or by DeleteRetired.
    static void Retire();
    static void DeleteRetired();

    WorkWindow* Owner() const { return owner_; }
    bool SelectEnabled() const;
    int CheckedType() const;

    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;
    int Closing(WinEvent e) override;
    int KeyDown(KeyEvent e) override;

private:
    void Check(std::int32_t id);

    ValueEdit* idField_;
    RadioButton* elementButton_;
    RadioButton* contourButton_;
    RadioButton* flangeButton_;
    PushButton* selectButton_;
    WorkWindow* owner_;
    ModelDb* db_;
    sheetfiles::PartDocument* document_;
};
