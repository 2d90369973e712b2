// A framed, optionally filled rectangle.
#pragma once

#include "reports/formdesignerbase/BoxStyle.h"
#include "reports/formdesignerbase/RectShape.h"

namespace fdb {

class FDB_API CRectangle : public CRectShape {
public:
    CRectangle() : CRectShape(kShapeRectangle) {}
    int InqCommand_Create() override { return 4; }
    int InqCommand_Edit() override { return 5; }
    int InqCommand_Move() override { return 6; }
    void Draw(win::CDC* dc, int mode) override;
    FDB_BOX_STYLE_ACCESSORS

private:
    BoxStyle m_box;
};

}  // namespace fdb
