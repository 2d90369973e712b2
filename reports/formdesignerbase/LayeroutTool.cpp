/*
 * Arranges controls by aligning edges, scaling, moving and snapping to the grid, for a list of
 * shapes or a whole page. The y axis points up, so a shape's upper edge is the bottom field of its
 * rectangle and MoveUp raises y. Aligning and moving go through the virtual Move methods, which
 * lets a group carry its members and a line its end points. Scaling and snapping instead write new
 * coordinates, with a separate branch for lines.
 */
#include "reports/formdesignerbase/LayeroutTool.h"

#include <algorithm>
#include <cstdlib>

#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"

namespace fdb {

CLayeroutTool::~CLayeroutTool() = default;
CLayeroutToolEx::~CLayeroutToolEx() = default;

// The first loop finds the outermost edge, the second moves the other shapes to it: lefts of 40
// and 100 send the second shape left by 60. Fewer than two shapes have nothing to align to.
void CLayeroutTool::AlignLeft(const std::vector<CShape*>& shapes) {
    if (shapes.size() < 2) return;
    int m = shapes.front()->GetBoundRect().left;
    for (CShape* s : shapes) m = std::min(m, static_cast<int>(s->GetBoundRect().left));
    for (CShape* s : shapes)
        if (s->GetBoundRect().left != m) s->MoveLeft(s->GetBoundRect().left - m);
}
void CLayeroutTool::AlignRight(const std::vector<CShape*>& shapes) {
    if (shapes.size() < 2) return;
    int m = shapes.front()->GetBoundRect().right;
    for (CShape* s : shapes) m = std::max(m, static_cast<int>(s->GetBoundRect().right));
    for (CShape* s : shapes)
        if (s->GetBoundRect().right != m) s->MoveRight(m - s->GetBoundRect().right);
}
void CLayeroutTool::AlignTop(const std::vector<CShape*>& shapes) {
    if (shapes.size() < 2) return;
    // The rectangle's bottom holds the larger y, which is the upper edge on the page.
    int m = shapes.front()->GetBoundRect().bottom;
    for (CShape* s : shapes) m = std::max(m, static_cast<int>(s->GetBoundRect().bottom));
    for (CShape* s : shapes)
        if (s->GetBoundRect().bottom != m) s->MoveUp(m - s->GetBoundRect().bottom);
}
void CLayeroutTool::AlignBottom(const std::vector<CShape*>& shapes) {
    if (shapes.size() < 2) return;
    int m = shapes.front()->GetBoundRect().top;
    for (CShape* s : shapes) m = std::min(m, static_cast<int>(s->GetBoundRect().top));
    for (CShape* s : shapes)
        if (s->GetBoundRect().top != m) s->MoveDown(s->GetBoundRect().top - m);
}

void CLayeroutTool::ScaleCtrl(CShape* s, float sx, float sy) {
    if (!s) return;
    const auto scale = [sx, sy](CPoint p) {
        // The cast drops the fraction, so 101 scaled by 1.5 gives 151.
        return CPoint(static_cast<int>(p.x * sx), static_cast<int>(p.y * sy));
    };
    if (s->InqType() == kShapeLine) {
        auto* l = static_cast<CLine*>(s);
        // Both end points are scaled because the rectangle alone does not tell which diagonal the
        // line follows.
        l->SetPt(scale(l->InqStartPt()), scale(l->InqEndPt()));
        return;
    }
    const CRect r = s->InqRect();
    s->SetRect(scale(CPoint(r.left, r.top)), scale(CPoint(r.right, r.bottom)));
}
void CLayeroutTool::ScaleCtrls(const std::vector<CShape*>& shapes, float sx, float sy) {
    for (CShape* s : shapes) ScaleCtrl(s, sx, sy);
}

namespace {
// Toward the nearer line; exactly halfway toward the margin line.
int Snap(int v, int origin, int g, bool increasingAway) {
    // Without a usable grid the value stays as it is; this also keeps the % below from dividing by
    // zero.
    if (g < 1) return v;
    const bool beyond = increasingAway ? v > origin : v < origin;
    const int dist = std::abs(v - origin);
    const int r = dist % g;
    if (r == 0) return v;
    const int towardOrigin = increasingAway ? -1 : 1;  // direction that shrinks dist
    if (beyond) return r * 2 <= g ? v + towardOrigin * r : v - towardOrigin * (g - r);
    return r * 2 <= g ? v - towardOrigin * r : v + towardOrigin * (g - r);
}
}  // namespace

CPoint CLayeroutTool::AlignGridLine(CPoint p) {
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!doc) return p;
    const auto view = [](float inches) { return CFDDrawTool::CordConvert_PrintToView(static_cast<int>(inches * 100)); };
    const int left = view(doc->InqMarginsLeft());
    // The top margin line is measured down from the paper's upper edge: by default 1320 - 120 =
    // 1200 view units. Grid lines are counted from there and from the left margin.
    const int y0 = view(doc->InqPapeHeight()) - view(doc->InqMarginsTop());
    const CSize g = doc->InqPageSet()->InqGridLineSize();
    return CPoint(Snap(p.x, left, g.cx, true), Snap(p.y, y0, g.cy, false));
}

void CLayeroutToolEx::MoveCtrls(const std::vector<CShape*>& shapes, int dx, int dy) {
    for (CShape* s : shapes) {
        // The Move methods take a distance, so a negative offset is negated and its sign picks the
        // direction. Zero goes through MoveLeft or MoveUp with 0.
        if (dx <= 0)
            s->MoveLeft(-dx);
        else
            s->MoveRight(dx);
        if (dy <= 0)
            s->MoveUp(-dy);
        else
            s->MoveDown(dy);
    }
}

void CLayeroutToolEx::MovePageCtrls(CPage* page, int dx, int dy) {
    if (!page) return;
    // The page's group list is left out: members already stand in these three lists, and moving
    // their group as well would shift them twice.
    for (ShapeList* list : {&page->InqFrontPatternList(), &page->InqPatternList(), &page->InqBackPatternList()})
        MoveCtrls(*list, dx, dy);
}

void CLayeroutToolEx::ScalePageCtrls(CPage* page, float sx, float sy) {
    if (!page) return;
    for (ShapeList* list : {&page->InqFrontPatternList(), &page->InqPatternList(), &page->InqBackPatternList()})
        ScaleCtrls(*list, sx, sy);
}

void CLayeroutToolEx::AlignGridLine_Page(CPage* page) {
    if (!page) return;
    for (ShapeList* list : {&page->InqFrontPatternList(), &page->InqPatternList(), &page->InqBackPatternList()}) {
        for (CShape* s : *list) {
            if (s->InqType() == kShapeLine) {
                auto* l = static_cast<CLine*>(s);
                l->SetPt(AlignGridLine(l->InqStartPt()), AlignGridLine(l->InqEndPt()));
            } else {
                const CRect r = s->InqRect();
                // The corners snap separately, so the size can change: on a grid of 10 from 120, x
                // from 123 to 157 becomes 120 to 160.
                s->SetRect(AlignGridLine(CPoint(r.left, r.top)), AlignGridLine(CPoint(r.right, r.bottom)));
            }
        }
    }
}

void CLayeroutToolEx::AlignGridLine_Page(CPageSet* pages) {
    if (!pages) return;
    for (int i = 0; i < pages->InqPageCount(); ++i) AlignGridLine_Page(pages->InqPage(i));
}

}  // namespace fdb
