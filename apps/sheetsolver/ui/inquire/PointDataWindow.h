// PointDataWindow: the read-only data window of a point (dialog 3260).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/window/ModeLessDialog.h"

class Edit;
class InquireWindow;
class ModelDb;
class Space;
namespace sheetfiles {
class PartDocument;
}

class PointDataWindow : public ModeLessDialog {
public:
    static constexpr std::uint32_t kResourceId = 3260;
    // Each enumerator is one more than the last, so kY is 3223 and kZ is 3224.
    enum : std::int32_t { kX = 3222, kY, kZ };

    PointDataWindow(win::CWnd* parent, InquireWindow* inquire, sheetfiles::PartDocument* document);
    // Declared here and defined elsewhere because Space is only forward-declared: the unique_ptr
    // can destroy localSpace_ only where the type is complete.
    ~PointDataWindow() override;

    bool ShowElement(ModelDb* db, std::int32_t id, double unitFactor);
    void RefreshCoordinateSystem();
    std::string FieldText(std::int32_t id) const;
    int CurrentField() const { return currentField_; }

    int FocusChanged(ControlEvent e) override;
    int Closing(WinEvent e) override;
    int KeyDown(KeyEvent e) override;

private:
    InquireWindow* inquire_;
    // Has no default initialiser, like inquire_ and document_, so the constructor must set it
    // before anything reads it.
    Edit* fields_[3];
    sheetfiles::PartDocument* document_;
    ModelDb* database_ = nullptr;
    std::int32_t element_ = 0;
    double unitFactor_ = 1.0;
    std::unique_ptr<Space> localSpace_;
    std::int32_t currentField_ = 0;
};
