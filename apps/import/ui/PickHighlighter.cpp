/*
 * Keeps one selection, a start record in an element list plus either an element number or a run
 * length, and repaints it in the main and zoom views. NextElement with a record number sets a read
 * cursor inside the list, and NextElement(0) steps on and returns the kind reached, or GDONE at
 * the end. Each walk here sets that shared cursor again first. A record_ of 0 means nothing is
 * selected and makes Highlight do nothing, so repainting comes before record_ is cleared.
 */
#include "apps/import/ui/PickHighlighter.h"

#include <cmath>
#include <cstdio>

#include "apps/import/ui/GeomPainter.h"
#include "apps/import/ui/InquireWindow.h"
#include "lib/geometry/View3d.h"
#include "lib/importgeom/ElementPicker.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpTypes.h"
#include "lib/window/View3dWindow.h"

namespace importer_ui {

namespace {
constexpr int kPickPixels = 5;
}

PickHighlighter::PickHighlighter(View3dWindow* window, GeomPainter* mainPainter, GeomPainter* zoomPainter, int units)
    : window_(window), mainPainter_(mainPainter), zoomPainter_(zoomPainter), units_(units) {}

// Defined here because the header just forward-declares InquireWindow, and the unique_ptr needs
// the complete type to delete it.
PickHighlighter::~PickHighlighter() = default;

// Draws the element the list cursor stands on, so it must follow the NextElement that returned
// kind. Code 0 takes the element's own layer for the pen, which turns a highlight back into the
// normal picture.
void PickHighlighter::DrawCurrent(int kind, int code) {
    imp::GeomList& l = *list_;
    double w = l.ScaledCurrentWidth();
    if (w < 0) w = 0;
    const int c = code == 0 ? l.GetL() : code;
    GeomPainter* painters[] = {mainPainter_, zoomPainter_};
    for (GeomPainter* p : painters)
        if (p) p->SelectPen(c, l.GetS(), w);
    if (kind == imp::GLINE) {
        std::unique_ptr<Line3d> line(l.MakeLine3d());
        for (GeomPainter* p : painters)
            if (p && line) p->DrawLine(*line);
    } else if (kind == imp::GARC) {
        std::unique_ptr<Arc3d> arc(l.MakeArc3d());
        for (GeomPainter* p : painters)
            if (p && arc) p->DrawArc(*arc);
    } else if (kind == imp::GSINGLE_POINT) {
        for (GeomPainter* p : painters)
            if (p) p->DrawPoint(l.GetPoint());
    }
    for (GeomPainter* p : painters)
        if (p) p->RestorePen(c);
}

// Counts the elements of the chain at first without its separator markers. A marker before the
// first counted element is skipped and a later one ends the chain: marker, line, marker gives 1.
// Chain position 2 or 3 also ends the count, with that element included.
int PickHighlighter::CountChain(int first) {
    imp::GeomList& l = *list_;
    int n = 0;
    l.NextElement(first);
    for (int k = l.NextElement(0); k != imp::GDONE; k = l.NextElement(0)) {
        if (k == imp::GSINGLE_ELEMENT) {
            if (n > 0) break;
            continue;
        }
        if (k == imp::GARC) l.ArcAxis();
        ++n;
        const int pos = l.ChainPosition();
        if (pos == 2 || pos == 3) break;
    }
    return n;
}

void PickHighlighter::Highlight(int code) {
    if (!record_ || !list_) return;
    imp::GeomList& l = *list_;
    l.NextElement(record_);
    auto next = [&]() {
        int k = l.NextElement(0);
        if (k == imp::GSINGLE_ELEMENT) k = l.NextElement(0);
        return k;
    };
    if (!single_) {
        for (int i = 0; i < chainLength_; ++i) {
            const int k = next();
            if (k == imp::GDONE) break;
            DrawCurrent(k, code);
        }
        return;
    }
    // elementNo_ counts from 1: for element 3 the loop passes two elements and the next() after it
    // lands on the third.
    for (int i = 1; i < elementNo_; ++i) {
        const int k = next();
        if (k == imp::GDONE) return;
        if (k == imp::GARC) l.ArcAxis();
    }
    const int k = next();
    if (k != imp::GDONE) DrawCurrent(k, code);
}

int PickHighlighter::Pick(imp::ElementPicker* picker, imp::GeomList* list, const Point3d& q) {
    // The old selection has to be repainted while list_ still points to the list it came from.
    if (record_) Highlight(0);
    if (!picker || !list || list->GetCount() == 0) return 0;
    picker_ = picker;
    list_ = list;
    // Widening ignores the new point. The record stays and single_ drops to 0, so the pick after
    // this one searches afresh; a chain of one element goes straight to the search.
    if (record_ && single_ && chainLength_ > 1) {
        single_ = 0;
        Highlight(kHighlight);
        return record_;
    }
    record_ = 0;
    Point3d origin;
    Vector3d x, y, z;
    double distance = 0;
    window_->GetView()->Get(&origin, &x, &y, &z, &distance);
    picker->SetViewDirection(z);
    const double tolerance = window_->PixelToWorldLength(kPickPixels);
    const Rect2d w = window_->GetWorldWindow();
    const double hw = w.Width() / 2, hh = w.Height() / 2;
    const Point3d c = window_->GetView()->ViewToWorld(Point2d(w.X1() + hw, w.Y1() + hh));
    // Half the window's diagonal, so a circle of this radius about the centre c covers the visible
    // area: a window 8 by 6 gives hw 4, hh 3 and R 5.
    const double R = std::sqrt(hw * hw + hh * hh);
    const double d = picker->FindNearest(q, tolerance, c, R, 5);
    // Nothing near the click: nothing is selected.
    if (picker->NearestChain() == 0 || d > tolerance) return 0;
    record_ = picker->NearestChain();
    elementNo_ = picker->NearestElement();
    single_ = 1;
    chainLength_ = CountChain(record_);
    Highlight(kHighlight);
    return record_;
}

int PickHighlighter::SelectRange(imp::ElementPicker* picker, imp::GeomList* list, int first, int element, int last) {
    if (record_) Highlight(0);
    picker_ = picker;
    list_ = list;
    record_ = 0;
    if (!list || first <= 0) return 0;
    record_ = first;
    elementNo_ = element;
    single_ = 0;
    chainLength_ = 0;
    list->NextElement(first);
    for (int k = list->NextElement(0); k != imp::GDONE; k = list->NextElement(0)) {
        // Tested before the count, so an element past last is left out. Markers are not counted
        // either, because Highlight takes chainLength_ as the number of elements to draw.
        if (list->Seek(0) - 1 > last) break;
        if (k == imp::GARC) list->ArcAxis();
        if (k != imp::GSINGLE_ELEMENT) ++chainLength_;
    }
    Highlight(kHighlight);
    return first;
}

int PickHighlighter::DeleteSelection() {
    if (!record_ || !picker_ || !list_) return 0;
    // Erasing reads the geometry from the list, so it must happen before DeleteElements.
    Highlight(kErase);
    const int first = record_;
    picker_->DeleteElements(record_, single_ ? elementNo_ : 0, 1);
    record_ = 0;
    return first;
}

int PickHighlighter::DeleteRange(int first, int count) {
    if (!record_ || first != record_ || !picker_) return 0;
    Highlight(kErase);
    // The negative argument carries a run length instead of an element number: count 4 is passed
    // as -4.
    picker_->DeleteElements(first, -count, 1);
    record_ = 0;
    return first;
}

int PickHighlighter::UndoDelete() {
    if (!picker_ || !list_) return 0;
    const int first = picker_->Undo(1);
    if (first <= 0) return 0;
    single_ = 0;
    // Set just long enough for Highlight to repaint the restored chain; an undo leaves nothing
    // selected.
    record_ = first;
    chainLength_ = CountChain(first);
    Highlight(0);
    record_ = 0;
    return first;
}

void PickHighlighter::Inquire(ChildAppWindow* owner, int startUnits, int currentUnits) {
    if (!record_ || !list_) return;
    if (!inquiry_ || inquiry_->Units() != currentUnits)
        inquiry_ = std::make_unique<InquireWindow>(owner, startUnits, currentUnits);
    else
        inquiry_->ClearLines();
    imp::GeomList& l = *list_;
    if (!single_ && chainLength_ > 1) {
        l.NextElement(record_);
        Point3d start, end;
        int n = 0;
        for (int k = l.NextElement(0); k != imp::GDONE && n < chainLength_; k = l.NextElement(0)) {
            if (k == imp::GSINGLE_ELEMENT) continue;
            if (k == imp::GLINE) {
                std::unique_ptr<Line3d> line(l.MakeLine3d());
                if (!line) continue;
                if (n == 0) start = line->StartPoint();
                end = line->EndPoint();
            } else if (k == imp::GARC) {
                std::unique_ptr<Arc3d> arc(l.MakeArc3d());
                if (!arc) continue;
                if (n == 0) start = arc->StartPoint();
                end = arc->EndPoint();
            } else if (k == imp::GSINGLE_POINT) {
                if (n == 0) start = l.GetPoint();
                end = l.GetPoint();
            }
            ++n;
        }
        inquiry_->ReportChain(chainLength_, start, end);
        return;
    }
    l.NextElement(record_);
    int k = imp::GDONE;
    const int target = single_ ? elementNo_ : 1;
    for (int i = 0; i < target;) {
        k = l.NextElement(0);
        if (k == imp::GDONE) return;
        if (k == imp::GSINGLE_ELEMENT) continue;
        // The step is counted before the arc test, so the selected element gets no ArcAxis call
        // and is left for MakeArc3d below. With target 2, the first pass makes i 1 and the second
        // makes it 2 and ends the loop.
        if (++i < target && k == imp::GARC) l.ArcAxis();
    }
    const int layer = l.GetL();
    const double width = l.ScaledCurrentWidth();
    if (k == imp::GLINE) {
        std::unique_ptr<Line3d> line(l.MakeLine3d());
        if (line) inquiry_->ReportLine(layer, width, *line, chainLength_);
    } else if (k == imp::GARC) {
        std::unique_ptr<Arc3d> arc(l.MakeArc3d());
        if (arc) inquiry_->ReportArc(layer, width, *arc, chainLength_);
    } else if (k == imp::GSINGLE_POINT) {
        inquiry_->ReportPoint(layer, l.GetPoint(), chainLength_);
    }
}

void PickHighlighter::CloseInquiry() {
    if (!inquiry_) return;
    Highlight(0);
    record_ = 0;
    inquiry_.reset();
}

}  // namespace importer_ui
