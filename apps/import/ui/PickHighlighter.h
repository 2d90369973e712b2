// PickHighlighter: the element or chain the user picked for Inquire, Delete
// or in the Blocks List. It draws the selection highlighted in both views,
// erases it in white when it is deleted, redraws what an undo restores in
// its layer colours, and fills the inquiry window. A first pick selects the
// nearest element within 5 pixels (nothing when none is that near), a
// second pick widens it to its chain, a third searches again.
#pragma once

#include <memory>

#include "lib/geometry/Point3d.h"

class View3dWindow;
class ChildAppWindow;

namespace imp {
class ElementPicker;
class GeomList;
}  // namespace imp

namespace importer_ui {

class GeomPainter;
class InquireWindow;

class PickHighlighter {
public:
    PickHighlighter(View3dWindow* window, GeomPainter* mainPainter, GeomPainter* zoomPainter, int units);
    ~PickHighlighter();

    int Pick(imp::ElementPicker* picker, imp::GeomList* list, const Point3d& q);
    int SelectRange(imp::ElementPicker* picker, imp::GeomList* list, int first, int element, int last);
    void Highlight(int code);
    int DeleteSelection();
    int DeleteRange(int first, int count);
    int UndoDelete();
    void Inquire(ChildAppWindow* owner, int startUnits, int currentUnits);
    void CloseInquiry();
    void ClearSelection() { record_ = 0; }

    int Record() const { return record_; }
    int ElementNo() const { return elementNo_; }
    int ChainLength() const { return chainLength_; }
    int SingleElement() const { return single_; }
    InquireWindow* Inquiry() const { return inquiry_.get(); }
    void SetZoomPainter(GeomPainter* p) { zoomPainter_ = p; }

private:
    int CountChain(int first);
    void DrawCurrent(int kind, int code);

    View3dWindow* window_;
    imp::GeomList* list_ = nullptr;
    imp::ElementPicker* picker_ = nullptr;
    GeomPainter* mainPainter_;
    GeomPainter* zoomPainter_;
    std::unique_ptr<InquireWindow> inquiry_;
    int record_ = 0;
    int elementNo_ = 0;
    int chainLength_ = 0;
    int single_ = 0;
    int kind_ = 0;
    int units_;
};

}  // namespace importer_ui
