// CoordinateSystemDialog: the modeless dialog of Define View (14030) and
// Local Coordinate System (14069). It shows the origin and the three axes
// of the edited system (the view system, or the window's local system,
// made when there is none) as twelve fields; typed values or picks in the
// work window (a point for the origin, a line or two points for an axis)
// change the system, whose marker follows at once. Okay keeps the change
// (Define View turns the view into the new system), Cancel puts the
// opening values back.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/window/DialogControl.h"
#include "lib/window/IntPair.h"
#include "lib/window/ModeLessDialog.h"

class AxisTriad;
class ModelDb;
class ValueEdit;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

namespace commands {

class CoordinateSystemDialog : public ModeLessDialog {
public:
    static constexpr std::uint32_t kResourceId = 3350;
    enum : std::int32_t {
        kOkay = 1,
        kCancel = 2,
        kByLine = 3351,
        kByPoints = 3352,
        kApplyToView = 3353,
    };
    // Field ids of the origin, X, Y and Z groups, three each.
    static const std::int32_t kFields[4][3];

    CoordinateSystemDialog(win::CWnd* parent, WorkWindow* window, sheetfiles::PartDocument* document, ModelDb* db,
                           AxisTriad* viewMarker, std::unique_ptr<AxisTriad>* localSlot, int mode);
    ~CoordinateSystemDialog() override;

    // False when the pick was not used.
    bool Pick(IntPoint pixel);
    int PromptId() const;
    void DrawPickedPoints(bool show);
    // The close box: the window is told (0) and the dialog goes; the
    // markers keep what they show.
    void CloseBox();

    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;
    int FocusChanged(ControlEvent e) override;
    int KeyDown(KeyEvent e) override;
    int Closing(WinEvent e) override;
    void PostNcDestroy() override;

    AxisTriad* Edited() const { return edited_; }
    int CurrentField() const { return currentField_; }
    int Mode() const { return mode_; }

private:
    int GroupOf(int field) const;
    void ShowValues(const Point3d* origin, const Vector3d* x, const Vector3d* y, const Vector3d* z);
    // -1 applied (or nothing to change), else a message id.
    int ApplyFields();
    void ShowPrompt();
    void Finish(int result);
    ValueEdit* Field(int group, int k) const { return fields_[group][k]; }

    WorkWindow* window_;
    sheetfiles::PartDocument* document_;
    ModelDb* database_;
    AxisTriad* viewMarker_;
    std::unique_ptr<AxisTriad>* localSlot_;
    AxisTriad* edited_ = nullptr;
    int mode_;
    bool createdLocal_ = false;
    bool viewFirstChange_ = true;
    int currentField_ = 3222;
    bool filling_ = true;
    bool pickByPoints_ = false;
    Point3d firstPoint_{0, 0, 0};
    Point3d secondPoint_{0, 0, 0};
    int pointCount_ = 0;
    Point3d oldOrigin_, viewOrigin_;
    Vector3d oldX_, oldZ_, viewX_, viewZ_;
    ValueEdit* fields_[4][3] = {};
    PushButton* okay_ = nullptr;
    PushButton* cancel_ = nullptr;
    CheckBox* applyToView_ = nullptr;
    RadioButton* byLine_ = nullptr;
    RadioButton* byPoints_ = nullptr;
};

}  // namespace commands
