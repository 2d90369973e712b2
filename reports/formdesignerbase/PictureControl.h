// A rectangle reserved for a picture of the product; the host's picture tool
// draws it.
#pragma once

#include "reports/formdesignerbase/RectShape.h"

namespace fdb {

class FDB_API CPictureControlTool {
public:
    virtual ~CPictureControlTool();
    virtual void Draw(win::CDC* dc, int mode);
    CRect rect{0, 0, 0, 0};
    int picType = 0;
};

class FDB_API CPictureControl : public CRectShape {
public:
    CPictureControl();
    int InqCommand_Create() override { return 19; }
    int InqCommand_Edit() override { return 20; }
    int InqCommand_Move() override { return 21; }
    ShapeCallback InqCallBackFunc_Edit() override { return &EditPictureControl; }
    ShapeCallback InqCallBackFunc_Create() override { return &CreatePictureControl; }
    ShapeCallback InqCallBackFunc_Move() override { return &MovePictureControl; }
    // Mode 0: the dotted frame; modes 1 and 2: the installed tool only.
    void Draw(win::CDC* dc, int mode) override;
    void EraseCtrl(win::CDC* dc, COLORREF colour) override;
    static int CreatePictureControl(int message, void* data, int extra);
    static int EditPictureControl(int message, void* data, int extra);
    static int MovePictureControl(int message, void* data, int extra);

    // The seven scale values, in file order: pattern geometry, dimension
    // text, dimension line, tooling, cut features, sheet outline, machine travel.
    float values[7] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float InqPatternGeometry() const { return values[0]; }
    void SetPatternGeometry(float v) { values[0] = v; }
    float InqDimensionText() const { return values[1]; }
    void SetDimensionText(float v) { values[1] = v; }
    float InqDimensionLine() const { return values[2]; }
    void SetDimensionLine(float v) { values[2] = v; }
    float InqTooling() const { return values[3]; }
    void SetTooling(float v) { values[3] = v; }
    float InqCutFeatures() const { return values[4]; }
    void SetCutFeatures(float v) { values[4] = v; }
    float InqSheetOutline() const { return values[5]; }
    void SetSheetOutline(float v) { values[5] = v; }
    float InqMachineTravel() const { return values[6]; }
    void SetMachineTravel(float v) { values[6] = v; }
    int InqPicType() const { return m_picType; }
    void SetPicType(int t) { m_picType = t; }

    static void SetToolPointer(CPictureControlTool* tool);
    static CPictureControlTool* InqToolPointer();

private:
    int m_picType = -1;
};

}  // namespace fdb
