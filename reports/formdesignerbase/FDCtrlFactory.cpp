/*
 * Builds controls from a type number or by copying an existing control. Both routes choose the
 * concrete class with a switch on the type and finish by giving the result a new id from
 * CCtrlIDMgr, so a further type needs a case in both switches. The result is a raw pointer from
 * new that the caller takes over; nothing here puts it on a page.
 */
#include "reports/formdesignerbase/FDCtrlFactory.h"

#include "reports/formdesignerbase/BmpControl.h"
#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"

namespace fdb {

CFDCtrlFactory::~CFDCtrlFactory() = default;

namespace {
CShape* Make(int type) {
    switch (type) {
        case kShapeLine: return new CLine;
        case kShapeRectangle: return new CRectangle;
        case kShapeTextLabel: return new CTextLabel;
        case kShapeBitmap: return new CBmpControl;
        case kShapeData: return new CZentrovaDataControl;
        case kShapeTable: return new CTableControl;
        case kShapePicture: return new CPictureControl;
        case kShapeGroup: return new CGroup;
        default: return nullptr;
    }
}
// T must match the shape's type: the cast is unchecked, so a wrong pairing would read the source
// as another class.
template <typename T>
CShape* CopyOf(const CShape* s) {
    return new T(*static_cast<const T*>(s));
}
}  // namespace

CShape* CFDCtrlFactory::Create(int type) {
    CShape* s = Make(type);
    if (s) s->SetCtrlID(CCtrlIDMgr::Allocate());
    return s;
}

CShape* CFDCtrlFactory::Create(const CShape* source) {
    if (!source) return nullptr;
    CShape* s = nullptr;
    switch (source->InqType()) {
        case kShapeLine: s = CopyOf<CLine>(source); break;
        case kShapeRectangle: s = CopyOf<CRectangle>(source); break;
        case kShapeTextLabel: s = CopyOf<CTextLabel>(source); break;
        case kShapeBitmap: s = CopyOf<CBmpControl>(source); break;
        case kShapeData: s = CopyOf<CZentrovaDataControl>(source); break;
        case kShapeTable: s = CopyOf<CTableControl>(source); break;
        case kShapePicture: s = CopyOf<CPictureControl>(source); break;
        // A group is built anew because its copy constructor would duplicate the member pointers
        // and leave two groups listing the same shapes. The copy has no members and index -1.
        case kShapeGroup: {
            auto* g = new CGroup;
            g->SetRect(source->InqRect());
            g->SetState(source->InqState());
            g->SetPasteAnchor(source->InqPasteAnchor());
            s = g;
            break;
        }
        default: return nullptr;
    }
    // The copy starts outside the group its source may belong to.
    s->SetGroupID(-1);
    s->SetCtrlID(CCtrlIDMgr::Allocate());
    return s;
}

}  // namespace fdb
