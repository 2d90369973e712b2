// ThicknessCommand: Define Thickness (14079) adds the other face's edge of
// a sheet to a wireframe: a picked line and a picked point of the same face
// fix the face's plane, and a copy of the line goes a thickness away along
// the plane's normal. ThicknessDialog asks for the thickness; Reverse puts
// the copy on the other side of the face.
#pragma once

#include <cstdint>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"
#include "lib/window/IntPair.h"

class ModelDb;
class ValueEdit;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

namespace commands {

class ThicknessCommand {
public:
    explicit ThicknessCommand(sheetfiles::PartDocument* document);
    ~ThicknessCommand();
    ThicknessCommand(const ThicknessCommand&) = delete;
    ThicknessCommand& operator=(const ThicknessCommand&) = delete;

    void Reset(bool unhighlight);
    int PromptId() const;
    void Pick(ModelDb* db, WorkWindow* window, IntPoint pixel);
    bool Apply();
    bool Reverse();
    void Highlight();
    void ClearHighlight(bool keepErased);

    int Stage() const { return stage_; }
    std::int32_t Element() const { return element_; }
    double Thickness() const { return thickness_; }
    void SetThickness(double t) { thickness_ = t; }
    sheetfiles::PartDocument* Document() const { return document_; }

private:
    void PickPlanePoint(WorkWindow* window, IntPoint pixel);

    ModelDb* database_ = nullptr;
    std::int32_t element_ = 0;
    Point3d planePoint_{0, 0, 0};
    Vector3d offset_{0, 0, 0};
    int stage_ = 0;
    double thickness_ = 0.0;
    sheetfiles::PartDocument* document_;
};

// "Define value for Thickness" (resource 3380).
class ThicknessDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3380;
    enum : std::int32_t { kField = 3311, kOkay = 1, kReverse = 4, kClose = 2 };
    ThicknessDialog(win::CWnd* parent, ThicknessCommand* command, sheetfiles::PartDocument* document);
    ~ThicknessDialog() override;
    int ControlClicked(ControlEvent e) override;
    int TextChanged(ControlEvent e) override;

private:
    ThicknessCommand* command_;
    sheetfiles::PartDocument* document_;
    PushButton* okay_ = nullptr;
    PushButton* reverse_ = nullptr;
    PushButton* close_ = nullptr;
    ValueEdit* field_ = nullptr;
};

}  // namespace commands
