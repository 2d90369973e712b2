// The mouse protocol: create, edit and move callbacks of the controls, the
// dispatching drawing tool, rubber bands and erasing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/win/AfxApp.h"
#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "platform/win/Message.h"
#include "reports/formdesignerbase/BmpControl.h"
#include "reports/formdesignerbase/FDCmdExecuter.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/ReportController.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"
#include "reports/formdesignerbase/detail/Paint.h"
#include "reports/formdesignerbase/detail/Protocol.h"

namespace fdb {

// ---------------------------------------------------------------- shared parts
namespace detail {

// Borrows the work view's device context for one scope. The destructor hands it back, so an early
// return inside a message case cannot leak it. The context may be null, which is why callers test
// get() before they draw.
WorkDC::WorkDC() : m_dc(CReportController::GetDC_WorkView()) {}
WorkDC::~WorkDC() {
    if (m_dc) CReportController::ReleaseDC_WorkView(m_dc);
}

// Paper width and height in view units. The size is turned into whole hundredths before
// conversion, so without a document the fallback gives 850 by 1100 as converter input.
CSize PaperView() {
    CFormDesigner* doc = CFormDesigner::Instance();
    const float w = doc ? doc->InqPapeWidth() : 8.5f, h = doc ? doc->InqPapeHeight() : 11.0f;
    return CSize(CFDDrawTool::CordConvert_PrintToView(static_cast<int>(w * 100)),
                 CFDDrawTool::CordConvert_PrintToView(static_cast<int>(h * 100)));
}

// For a line, a and b are its two ends. For a rectangle they may be any two opposite corners,
// because DrawTmpRect sorts them itself.
void DrawBand(win::CDC* dc, Band band, CPoint a, CPoint b, COLORREF colour, int penStyle) {
    if (band == Band::Line)
        CLine::DrawTmpLine(dc, a, b, colour, penStyle);
    else
        CRectangle::DrawTmpRect(dc, a, b, colour, penStyle);
}

// Reports the size of the running drag to the main window. Signs are dropped, so a drag 40 units
// to the left reports 40 just like one to the right. SendMessage returns after the window has
// handled it, so the report is finished before the drag handler goes on.
void SendSizeMessage(int width, int height) {
    if (win::CWnd* main = win::AfxGetMainWnd())
        if (main->m_hWnd) win::SendMessage(main->m_hWnd, 2024, std::abs(width), std::abs(height));
}

namespace {
// The callbacks receive their data as an array of CPoint behind a void pointer. Element 0 is the
// point of the event; the press of a rectangle edit also reads element 1.
const CPoint* Points(void* data) { return static_cast<const CPoint*>(data); }

// Wraps two points and at most one shape into a command and returns the executer's result. The
// points are passed in the given order, which matters for lines, where the first and second end
// are told apart.
int Execute(int type, CShape* shape, CPoint a, CPoint b) {
    _FD_CMD cmd;
    cmd.type = type;
    if (shape) cmd.shapes.push_back(shape);
    cmd.x1 = a.x, cmd.y1 = a.y, cmd.x2 = b.x, cmd.y2 = b.y;
    return CFDCmdExecuter::Execute(&cmd);
}

// Painting the page set may change pens, modes or origin of the context, so its state is saved
// first and restored for the caller, which goes on drawing with the same context.
void RedrawPageSet(win::CDC* dc) {
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!dc || !doc) return;
    const int saved = win::SaveDC(dc->GetSafeHdc());
    doc->InqPageSet()->RedrawAllPattern(dc);
    win::RestoreDC(dc->GetSafeHdc(), saved);
}
}  // namespace

// Runs the press, drag and release of one creation gesture. The state lives with the caller
// between messages; the release turns anchor and end point into a command. The result is 0 except
// for MinusOneWhenNoMove, where a release on the anchor gives -1, so the caller can tell a plain
// click from a drag.
int RubberCreate(CreateState& st, int message, void* data, int command, Band band, int penStyle, AfterCreate after) {
    if (!data) return 0;
    const CPoint p = Points(data)[0];
    switch (message) {
        case kMsgButtonDown:
            st.armed = true;
            st.anchor = p;
            // Starting with last equal to anchor makes the first drag's erase step a no-op, since
            // the temporary drawing functions return at once for two equal points.
            st.last = p;
            return 0;
        case kMsgDrag: {
            // A drag or release without a preceding press is ignored, so leftovers of an earlier
            // gesture cannot create a shape.
            if (!st.armed) return 0;
            WorkDC dc;
            if (win::CDC* d = dc.get()) {
                // In this raster mode a black pen inverts the pixels under it, so drawing the same
                // band a second time restores the screen. Erasing must therefore repeat exactly
                // the points, band type and pen style used for drawing.
                const int old = win::SetROP2(d->GetSafeHdc(), win::R2_NOTXORPEN);
                DrawBand(d, band, st.anchor, st.last, 0, penStyle);  // takes the last band away
                DrawBand(d, band, st.anchor, p, 0, penStyle);
                win::SetROP2(d->GetSafeHdc(), old);
            }
            st.last = p;
            return 0;
        }
        case kMsgButtonUp: {
            if (!st.armed) return 0;
            st.armed = false;
            int made = 0;
            // A release on the anchor sends no command, and made stays 0. The bitmap case below
            // then treats it like a command that returned 0.
            if (p != st.anchor) made = Execute(command, nullptr, st.anchor, p);
            WorkDC dc;
            // What remains on screen is the band up to the last drag position, so the cleanup uses
            // st.last and not the release point.
            switch (after) {
                case AfterCreate::WhiteBand:
                    if (dc.get()) DrawBand(dc.get(), band, st.anchor, st.last, 0xFFFFFF, penStyle);
                    break;
                case AfterCreate::BitmapCancelled:
                    if (!made && dc.get()) {
                        DrawBand(dc.get(), band, st.anchor, st.last, 0xFFFFFF, penStyle);
                        // The white band also wipes whatever lay beneath it, so the page set is
                        // painted again over the gap.
                        RedrawPageSet(dc.get());
                    }
                    break;
                case AfterCreate::MinusOneWhenNoMove:
                    if (p == st.anchor) return -1;
                    break;
                case AfterCreate::Nothing: break;
            }
            return 0;
        }
        default: return 0;
    }
}

// Returns r with the grabbed part moved to m: kind 0 moves a vertical edge, kind 1 a horizontal
// one, kind 2 a corner, and other kinds leave r as it is. The handle's position tells which side
// was grabbed, so r must be normalized. With r (10,10,110,60), handle (110,35), kind 0 and m
// (150,40), the left edge stays and the result is (10,10,150,60).
CRect ResizedRect(const CRect& r, CPoint handle, int kind, CPoint m) {
    CRect out = r;
    switch (kind) {
        case 0:
            if (handle.x == r.left) {
                // A mouse position exactly on the opposite edge would give zero width, so the old
                // rectangle is kept for that position. Kind 1 does the same for height.
                if (m.x != r.right) out = CRect(m.x, r.top, r.right, r.bottom);
            } else if (m.x != r.left) {
                out = CRect(r.left, r.top, m.x, r.bottom);
            }
            break;
        case 1:
            if (handle.y == r.top) {
                if (m.y != r.bottom) out = CRect(r.left, m.y, r.right, r.bottom);
            } else if (m.y != r.top) {
                out = CRect(r.left, r.top, r.right, m.y);
            }
            break;
        case 2: {
            // The corner opposite the handle stays put. With r (10,10,110,60) and handle (10,10)
            // it is (110,60).
            const CPoint fixed(handle.x == r.left ? r.right : r.left, handle.y == r.top ? r.bottom : r.top);
            if (m != fixed) out = CRect(fixed.x, fixed.y, m.x, m.y);
            break;
        }
        default: break;
    }
    // Dragging past the fixed side swaps the edges. A fixed corner (110,60) with the mouse at
    // (130,80) is in order already, while the mouse at (0,5) gives (110,60,0,5), which becomes
    // (0,5,110,60).
    out.NormalizeRect();
    return out;
}

// Starts an edit. Data holds two points: the position of the handle and the point pressed. The
// second finds the shape, the first decides which edge or corner moves. The state is reset first,
// so after a miss shape is null and later drags and releases do nothing.
void EditPress(EditState& st, void* data) {
    st = EditState{};
    if (!data) return;
    const CPoint handle = Points(data)[0], pressed = Points(data)[1];
    const auto& sel = CReportController::InqSelectedPatternList();
    // The selection is searched from its end, so where selected shapes overlap the one selected
    // last wins.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        if ((*it)->PointHitTest(pressed)) {
            st.shape = *it;
            break;
        }
    if (!st.shape) return;
    st.handle = handle;
    // ResizedRect compares the handle with left and top, so the kind must be worked out on the
    // same normalized rectangle that drag and release use.
    CRect r = st.shape->InqRect();
    r.NormalizeRect();
    st.kind = RectExtendKind(r, handle);
}

// Computes the band from the shape's stored rectangle, which does not change during the drag, and
// the current mouse point. Steps therefore do not add up, and the shape itself is touched at the
// release.
void EditDrag(EditState& st, void* data) {
    if (!st.shape || !data) return;
    CRect r = st.shape->InqRect();
    r.NormalizeRect();
    const CRect band = ResizedRect(r, st.handle, st.kind, Points(data)[0]);
    WorkDC dc;
    if (win::CDC* d = dc.get()) {
        const int old = win::SetROP2(d->GetSafeHdc(), win::R2_NOTXORPEN);
        // The first drag has no earlier band. Drawing one in the inverting mode would leave a
        // frame behind instead of removing it.
        if (st.drawn) CRectangle::DrawTmpRect(d, st.band.TopLeft(), st.band.BottomRight(), 0, 0);
        CRectangle::DrawTmpRect(d, band.TopLeft(), band.BottomRight(), 0, 0);
        win::SetROP2(d->GetSafeHdc(), old);
    }
    st.band = band;
    st.drawn = true;
    SendSizeMessage(band.Width(), band.Height());
}

// Moves the selected shapes of one type and leaves the others alone. Unlike the create and edit
// bands, its outlines are drawn in plain colour, so each drag whites out the old ones, repaints
// the page set and draws the new ones in black. A release without net movement returns -1.
int MoveOfType(MoveState& st, int type, int message, void* data) {
    if (!data) return 0;
    const CPoint p = Points(data)[0];
    auto& sel = CReportController::InqSelectedPatternList();
    // Computes the outline of s shifted by d. For a line the rectangle carries start and end point
    // as its two corners and must not be normalized, or a line rising to the right would turn into
    // a falling one.
    const auto moved = [&](CShape* s, CPoint d, CRect& out, bool& line) {
        line = s->InqType() == kShapeLine;
        if (line) {
            auto* l = static_cast<CLine*>(s);
            out = CRect(l->InqStartPt().x + d.x, l->InqStartPt().y + d.y, l->InqEndPt().x + d.x, l->InqEndPt().y + d.y);
        } else {
            out = s->InqRect();
            out.OffsetRect(d.x, d.y);
        }
    };
    const auto drawOutlines = [&](win::CDC* dc, COLORREF colour) {
        for (std::size_t i = 0; i < st.outlines.size(); ++i) {
            const CRect& o = st.outlines[i];
            // Entries for shapes of another type stay at the zero rectangle, which marks them as
            // having no outline.
            if (o.IsRectNull()) continue;
            if (st.lines[i])
                CLine::DrawTmpLine(dc, o.TopLeft(), o.BottomRight(), colour, 2);
            else
                CRectangle::DrawTmpRect(dc, o.TopLeft(), o.BottomRight(), colour, 0);
        }
    };
    switch (message) {
        case kMsgButtonDown:
            st.pressed = p;
            // outlines and lines run parallel to the selection by index. They start empty, so the
            // first drag has nothing to white out.
            st.outlines.assign(sel.size(), CRect(0, 0, 0, 0));
            st.lines.assign(sel.size(), false);
            return 0;
        case kMsgDrag: {
            WorkDC dc;
            if (dc.get()) drawOutlines(dc.get(), 0xFFFFFF);
            // The white strokes also cut through shapes under the old outlines. Repainting must
            // come after them and before the new outlines, which it would otherwise cover.
            if (dc.get()) RedrawPageSet(dc.get());
            // The offset is measured from the press and not from the previous drag, because the
            // shapes stay where they are until the release.
            const CPoint d(p.x - st.pressed.x, p.y - st.pressed.y);
            st.outlines.resize(sel.size(), CRect(0, 0, 0, 0));
            st.lines.resize(sel.size(), false);
            for (std::size_t i = 0; i < sel.size(); ++i) {
                if (sel[i]->InqType() != type) continue;
                bool line = false;
                moved(sel[i], d, st.outlines[i], line);
                st.lines[i] = line;
            }
            if (dc.get()) drawOutlines(dc.get(), 0);
            return 0;
        }
        case kMsgButtonUp: {
            WorkDC dc;
            if (dc.get()) drawOutlines(dc.get(), 0xFFFFFF);
            st.outlines.clear();
            const int dx = p.x - st.pressed.x, dy = p.y - st.pressed.y;
            // Returning before the loop leaves shapes and dirty state untouched. The outlines have
            // been whited out by then.
            if (dx == 0 && dy == 0) return -1;
            // The shapes are moved right here without building a command, so the page has to be
            // marked as changed here as well.
            for (CShape* s : sel)
                if (s->InqType() == type) MoveShapeBy(*s, dx, dy);
            if (CFormDesigner* doc = CFormDesigner::Instance())
                if (CPage* page = doc->InqPageSet()->InqCurrentPage()) page->SetDirtyState();
            return 0;
        }
        default: return 0;
    }
}

}  // namespace detail

using detail::AfterCreate;
using detail::Band;

void CRectShape::EraseHandles(win::CDC* dc, COLORREF colour) {
    // Resize handles belong to the selected state, 1. In another state there is nothing to
    // overdraw.
    if (!dc || m_state != 1) return;
    CPoint h[8];
    RectHandles(m_rect, h);
    detail::EraseHandleSquares(dc, h, 8, colour);
}

// ---------------------------------------------------------------- erasing
void CLine::EraseCtrl(win::CDC* dc, COLORREF colour) {
    if (!dc) return;
    // Erasing repeats the line with its own thickness and pen style in the given colour, so that
    // it covers the same pixels as the line did.
    detail::DrawLine(dc, m_start, m_end, m_thickness, m_penStyle, colour);
    if (m_state == 1) {
        const CPoint h[2] = {m_start, m_end};
        detail::EraseHandleSquares(dc, h, 2, colour);
    }
}

void CRectangle::EraseCtrl(win::CDC* dc, COLORREF colour) {
    if (!dc) return;
    detail::EraseBox(dc, m_rect, m_box, colour);
    EraseHandles(dc, colour);
}
void CTextLabel::EraseCtrl(win::CDC* dc, COLORREF colour) {
    if (!dc) return;
    detail::EraseBox(dc, m_rect, m_box, colour);
    EraseHandles(dc, colour);
}
void CZentrovaDataControl::EraseCtrl(win::CDC* dc, COLORREF colour) {
    if (!dc) return;
    // Works on a copy so that the control keeps its own style. The copy is made opaque, which
    // brings the interior into the erasing even for a transparent control.
    BoxStyle filled = m_box;
    filled.opaque = 1;
    detail::EraseBox(dc, m_rect, filled, colour);
    EraseHandles(dc, colour);
}
void CBmpControl::EraseCtrl(win::CDC* dc, COLORREF colour) {
    if (!dc) return;
    // Erases with a box style built from the erase colour alone; the control's own attributes play
    // no part. The table control does the same.
    detail::EraseBox(dc, m_rect, BoxStyle{1, colour, 0.0f, 0, colour}, colour);
    EraseHandles(dc, colour);
}
void CTableControl::EraseCtrl(win::CDC* dc, COLORREF colour) {
    if (!dc) return;
    detail::EraseBox(dc, m_rect, BoxStyle{1, colour, 0.0f, 0, colour}, colour);
    EraseHandles(dc, colour);
}
void CPictureControl::EraseCtrl(win::CDC* dc, COLORREF colour) {
    if (!dc) return;
    detail::DrawDottedFrame(dc, m_rect, colour);
    EraseHandles(dc, colour);
}
void CGroup::EraseCtrl(win::CDC* dc, COLORREF colour) {
    // A group's own erasing covers just its handles. Its members are erased separately through
    // EraseCtrlShape.
    if (!dc || m_state != 1) return;
    CPoint h[8];
    RectHandles(m_rect, h);
    detail::EraseHandleSquares(dc, h, 8, colour);
}
void CGroup::EraseCtrlShape(win::CDC* dc, COLORREF colour) {
    for (CShape* s : m_members) s->EraseCtrl(dc, colour);
}

// Overdraws one shape in the given colour. Groups need the second call, because their EraseCtrl
// leaves the members on screen. The cast is there because EraseCtrl is not const.
void CPage::PaintSpecifyCtrls(win::CDC* dc, const CShape* shape, COLORREF colour) {
    if (!dc || !shape) return;
    auto* s = const_cast<CShape*>(shape);
    s->EraseCtrl(dc, colour);
    if (s->InqType() == kShapeGroup) static_cast<CGroup*>(s)->EraseCtrlShape(dc, colour);
}
void CPage::PaintSpecifyCtrls(win::CDC* dc, const ShapeList* shapes, COLORREF colour) {
    if (!shapes) return;
    for (const CShape* s : *shapes) PaintSpecifyCtrls(dc, s, colour);
}

// ---------------------------------------------------------------- temporary drawing
void CLine::DrawTmpLine(win::CDC* dc, CPoint a, CPoint b, COLORREF colour, int penStyle) {
    // Equal points draw nothing. The rubber bands rely on this: their first drag erases a band
    // from the anchor to the anchor.
    if (!dc || a == b) return;
    const win::HDC h = dc->GetSafeHdc();
    win::HPEN pen = win::CreatePen(penStyle, 1, colour);
    win::HGDIOBJ old = win::SelectObject(h, pen);
    win::MoveToEx(h, a.x, a.y, nullptr);
    win::LineTo(h, b.x, b.y);
    // The old pen goes back into the context before the delete, because GDI objects must not be
    // deleted while selected.
    win::SelectObject(h, old);
    win::DeleteObject(pen);
}

// Sets single pixels along horizontal and vertical runs. It walks from the smaller coordinate
// upwards, so swapping a and b of an upright or level line gives the same dots. Two points that
// differ in both directions give a horizontal and a vertical leg, not a slanted line, and equal
// points give nothing.
void CLine::DrawDotLine(win::CDC* dc, CPoint a, CPoint b, int gap, COLORREF colour) {
    if (!dc) return;
    const win::HDC h = dc->GetSafeHdc();
    // A gap of 3 gives step 4 and dots at 0, 4, 8 and so on. The lower limit of 1 keeps the loops
    // advancing for a negative gap.
    const int step = std::max(1, gap + 1);
    if (a.x < b.x)
        for (int i = 0; i <= b.x - a.x; i += step) win::SetPixel(h, a.x + i, a.y, colour);
    else if (b.x < a.x)
        for (int i = 0; i <= a.x - b.x; i += step) win::SetPixel(h, b.x + i, b.y, colour);
    if (a.y < b.y)
        for (int i = 0; i <= b.y - a.y; i += step) win::SetPixel(h, a.x, a.y + i, colour);
    else if (b.y < a.y)
        for (int i = 0; i <= a.y - b.y; i += step) win::SetPixel(h, b.x, b.y + i, colour);
}

void CRectangle::DrawTmpRect(win::CDC* dc, CPoint a, CPoint b, COLORREF colour, int penStyle) {
    if (!dc || a == b) return;
    // The corners may come in either order, as when a band is pulled up and to the left.
    const CRect r = NormalRect(a, b);
    const win::HDC h = dc->GetSafeHdc();
    win::HPEN pen = win::CreatePen(penStyle, 1, colour);
    win::HGDIOBJ oldPen = win::SelectObject(h, pen);
    // The null brush keeps the interior unpainted. With the default brush the frame would cover
    // the shapes inside it, and in the inverting mode it would change the whole area.
    win::HGDIOBJ oldBrush = win::SelectObject(h, win::GetStockObject(win::NULL_BRUSH));
    win::Rectangle(h, r.left, r.top, r.right, r.bottom);
    win::SelectObject(h, oldBrush);
    win::SelectObject(h, oldPen);
    win::DeleteObject(pen);
}

// Tests a square and not a circle, borders included: an offset of (15,15) is a hit, (16,0) is not.
int CRectangle::PointTest_WithDistool(CPoint p, CPoint q) {
    return std::abs(p.x - q.x) <= 15 && std::abs(p.y - q.y) <= 15;
}

void CRectangle::DrawSelectRectangle(win::CDC* dc, CPoint p) {
    // A handle is left out if the square of 5 units around its centre goes beyond the paper.
    if (!dc || CFDDrawTool::IsExceedPape(CRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5))) return;
    detail::DrawHandle(dc, p);
}

// ---------------------------------------------------------------- line callbacks
namespace {
// The callbacks are static and get no object of their own, so the state of a running gesture is
// kept here between messages.
detail::CreateState g_lineCreate;
// State of a line edit. line is borrowed from the selection, and null means that no edit is
// running; fixed is the end that stays in place.
struct LineEdit {
    CLine* line = nullptr;
    CPoint fixed{0, 0};
    CPoint last{0, 0};
    bool drawn = false;
} g_lineEdit;
detail::MoveState g_lineMove;
}  // namespace

int CLine::CreateLine(int message, void* data, int) {
    return detail::RubberCreate(g_lineCreate, message, data, kCmdCreateLine, Band::Line, 2, AfterCreate::WhiteBand);
}

// Moves one end of a selected line while the other stays fixed. The press must match an end point
// exactly, without tolerance, so data has to hold the handle's position and not a nearby mouse
// point. Otherwise line stays null and the following messages have no effect.
int CLine::EditLIne(int message, void* data, int) {
    if (!data) return 0;
    const CPoint p = static_cast<const CPoint*>(data)[0];
    LineEdit& st = g_lineEdit;
    switch (message) {
        case kMsgButtonDown:
            st = LineEdit{};
            for (CShape* s : CReportController::InqSelectedPatternList()) {
                if (s->InqType() != kShapeLine) continue;
                auto* l = static_cast<CLine*>(s);
                if (l->InqStartPt() == p || l->InqEndPt() == p) {
                    st.line = l;
                    // The end that was not hit becomes the fixed one. If both ends coincide, the
                    // start counts as the grabbed end.
                    st.fixed = l->InqStartPt() == p ? l->InqEndPt() : l->InqStartPt();
                    break;
                }
            }
            return 0;
        case kMsgDrag: {
            if (!st.line) return 0;
            detail::WorkDC dc;
            if (win::CDC* d = dc.get()) {
                const int old = win::SetROP2(d->GetSafeHdc(), win::R2_NOTXORPEN);
                if (st.drawn) DrawTmpLine(d, st.fixed, st.last, 0, 2);
                DrawTmpLine(d, st.fixed, p, 0, 2);
                win::SetROP2(d->GetSafeHdc(), old);
            }
            st.last = p;
            st.drawn = true;
            // The differences may be negative; SendSizeMessage takes their absolute values.
            detail::SendSizeMessage(p.x - st.fixed.x, p.y - st.fixed.y);
            return 0;
        }
        case kMsgButtonUp: {
            if (!st.line) return 0;
            // The fixed end is sent first, whichever end it was. Dragging the start of
            // (0,0)-(50,0) to (10,20) sends (50,0) and (10,20), so the line's direction is
            // reversed.
            detail::Execute(kCmdEditLine, st.line, st.fixed, p);
            detail::WorkDC dc;
            // Whites out the band at the last drag position, which is where it was drawn. Without
            // a drag there is no band to remove.
            if (dc.get() && st.drawn) DrawTmpLine(dc.get(), st.fixed, st.last, 0xFFFFFF, 2);
            st = LineEdit{};
            return 0;
        }
        default: return 0;
    }
}

int CLine::MoveLine(int message, void* data, int) { return detail::MoveOfType(g_lineMove, kShapeLine, message, data); }

// ---------------------------------------------------------------- rectangle-shaped callbacks
namespace {
// How an edit ends when the press took no resize handle.
enum class NoHandle { ExecuteUnchanged, Nothing };

// Shared press, drag and release handling of the rectangle-shaped controls. The release computes
// the new rectangle afresh from the stored one and the mouse point, and does not take over the
// last band. A minHeight of 0 switches the height limit off.
int RectEdit(detail::EditState& st, int message, void* data, int command, NoHandle none, bool whiteBand,
             int minHeight = 0) {
    switch (message) {
        case kMsgButtonDown: detail::EditPress(st, data); return 0;
        case kMsgDrag:
            // Kind 3 means that the press took no resize handle, so there is no band to show.
            if (st.kind != 3) detail::EditDrag(st, data);
            return 0;
        case kMsgButtonUp: {
            if (!st.shape || !data) return 0;
            CRect r = st.shape->InqRect();
            r.NormalizeRect();
            const CRect band = st.band;
            const bool drawn = st.drawn;
            if (st.kind == 3) {
                // Some controls want their edit command even without a resize; it then carries the
                // unchanged rectangle.
                if (none == NoHandle::ExecuteUnchanged) detail::Execute(command, st.shape, r.TopLeft(), r.BottomRight());
                st = detail::EditState{};
                return 0;
            }
            const CRect n = detail::ResizedRect(r, st.handle, st.kind, static_cast<const CPoint*>(data)[0]);
            // With a minimum of 31 a result 30 high is dropped and the shape keeps its size. Kind
            // 0 changes just the width and is let through, so a control that is already lower can
            // still be widened.
            const bool refused = minHeight > 0 && st.kind != 0 && n.Height() < minHeight;
            if (!refused) detail::Execute(command, st.shape, n.TopLeft(), n.BottomRight());
            if (whiteBand && drawn) {
                detail::WorkDC dc;
                if (dc.get()) CRectangle::DrawTmpRect(dc.get(), band.TopLeft(), band.BottomRight(), 0xFFFFFF, 0);
            }
            // Clears the shape, so a further drag or release without a new press does nothing.
            st = detail::EditState{};
            return 0;
        }
        default: return 0;
    }
}

// Separate states per control type keep the leftovers of one type's gesture from being read by
// another type's callback.
detail::CreateState g_rectCreate, g_labelCreate, g_dataCreate, g_bmpCreate, g_tableCreate, g_picCreate;
detail::EditState g_rectEdit, g_labelEdit, g_dataEdit, g_bmpEdit, g_picEdit;
detail::MoveState g_rectMove, g_labelMove, g_dataMove, g_bmpMove, g_tableMove, g_picMove;
}  // namespace

int CRectangle::CreateRectangle(int m, void* d, int) {
    // Nothing is overdrawn after a release here, unlike for lines and pictures, whose band is
    // painted white.
    return detail::RubberCreate(g_rectCreate, m, d, kCmdCreateRectangle, Band::Rect, 0, AfterCreate::Nothing);
}
int CRectangle::EditRectangle(int m, void* d, int) {
    // The edit command's number is the create command's number plus 100. Label, data, bitmap and
    // table edits use the same offset, so renumbering the create commands moves these too.
    return RectEdit(g_rectEdit, m, d, kCmdCreateRectangle + 100, NoHandle::ExecuteUnchanged, false);
}
int CRectangle::MoveRectangle(int m, void* d, int) { return detail::MoveOfType(g_rectMove, kShapeRectangle, m, d); }

int CTextLabel::CreateTextLabel(int m, void* d, int) {
    return detail::RubberCreate(g_labelCreate, m, d, kCmdCreateTextLabel, Band::Rect, 0,
                                AfterCreate::MinusOneWhenNoMove);
}
int CTextLabel::EditTextLabel(int m, void* d, int) {
    return RectEdit(g_labelEdit, m, d, kCmdCreateTextLabel + 100, NoHandle::Nothing, false);
}
int CTextLabel::MoveTextLabel(int m, void* d, int) { return detail::MoveOfType(g_labelMove, kShapeTextLabel, m, d); }

int CZentrovaDataControl::CreateDataControl(int m, void* d, int) {
    return detail::RubberCreate(g_dataCreate, m, d, kCmdCreateData, Band::Rect, 0, AfterCreate::MinusOneWhenNoMove);
}
int CZentrovaDataControl::EditDataControl(int m, void* d, int) {
    return RectEdit(g_dataEdit, m, d, kCmdCreateData + 100, NoHandle::Nothing, true);
}
int CZentrovaDataControl::MoveDataControl(int m, void* d, int) { return detail::MoveOfType(g_dataMove, kShapeData, m, d); }

int CBmpControl::CreateBmpControl(int m, void* d, int) {
    // If no bitmap comes about, this mode removes the band and repaints the page set; after a
    // successful command the band is left alone.
    return detail::RubberCreate(g_bmpCreate, m, d, kCmdCreateBitmap, Band::Rect, 0, AfterCreate::BitmapCancelled);
}
int CBmpControl::EditBmpControl(int m, void* d, int) {
    return RectEdit(g_bmpEdit, m, d, kCmdCreateBitmap + 100, NoHandle::Nothing, false);
}
int CBmpControl::MoveBmpControl(int m, void* d, int) { return detail::MoveOfType(g_bmpMove, kShapeBitmap, m, d); }

int CPictureControl::CreatePictureControl(int m, void* d, int) {
    return detail::RubberCreate(g_picCreate, m, d, kCmdCreatePicture, Band::Rect, 0, AfterCreate::WhiteBand);
}
int CPictureControl::EditPictureControl(int m, void* d, int) {
    // Pictures have an edit command of their own and do not follow the offset of 100.
    return RectEdit(g_picEdit, m, d, kCmdEditPicture, NoHandle::Nothing, false);
}
int CPictureControl::MovePictureControl(int m, void* d, int) { return detail::MoveOfType(g_picMove, kShapePicture, m, d); }

namespace {
detail::EditState g_tableEdit;
// Drag of the border between two neighbouring columns. A non-null table means that such a drag is
// running; otherwise the table callback falls back to the ordinary resize in g_tableEdit.
struct BorderDrag {
    CTableControl* table = nullptr;
    int column = -1;     // the border after this column
    int leftEdge = 0;    // left edge of that column
    int rightEdge = 0;   // right edge of the next one
    bool drawn = false;
    int lastX = 0;
} g_border;

// Draws the upright over the table's full height. In the inverting mode a second call with the
// same x takes it away again.
void DottedUpright(win::CDC* dc, const CRect& r, int x) {
    CLine::DrawTmpLine(dc, CPoint(x, r.top), CPoint(x, r.bottom), 0, 2);
}
}  // namespace

int CTableControl::CreateTableControl(int m, void* d, int) {
    return detail::RubberCreate(g_tableCreate, m, d, kCmdCreateTable, Band::Rect, 0, AfterCreate::MinusOneWhenNoMove);
}

// Handles two gestures. A press on a resize handle leads to the shared RectEdit, while a press
// near a column border starts a border drag that shifts width between the two neighbours. The
// press decides, and drag and release follow g_border.table.
int CTableControl::EditTableControl(int message, void* data, int) {
    if (!data) return 0;
    const CPoint* pts = static_cast<const CPoint*>(data);
    switch (message) {
        case kMsgButtonDown: {
            g_border = BorderDrag{};
            detail::EditPress(g_tableEdit, data);
            auto* t = static_cast<CTableControl*>(g_tableEdit.shape);
            // Borders are looked at just when the press took no resize handle, so resizing wins
            // where a handle lies near a border.
            if (!t || t->InqType() != kShapeTable || g_tableEdit.kind != 3) return 0;
            const std::vector<int> borders = t->InqColumnBorders();
            const int width = t->m_rect.right - t->m_rect.left;
            for (std::size_t i = 0; i < borders.size(); ++i) {
                // Up to 14 units on either side count as a hit, 15 do not. The first border in
                // range is taken.
                if (std::abs(borders[i] - pts[0].x) >= 15) continue;
                g_border.table = t;
                g_border.column = static_cast<int>(i);
                // The limits are the outer edges of the two columns. With width 400, scales 0.25
                // and 0.25 and a border at 100, they are 0 and 200. Reading m_scales[i + 1]
                // requires that a column follows each border in the list.
                g_border.leftEdge = borders[i] - static_cast<int>(width * t->m_scales[i]);
                g_border.rightEdge = borders[i] + static_cast<int>(width * t->m_scales[i + 1]);
                break;
            }
            return 0;
        }
        case kMsgDrag: {
            // The ordinary resize refuses a new height below 31. Drag and release must pass the
            // same state, which the press has filled.
            if (!g_border.table) return RectEdit(g_tableEdit, message, data, kCmdCreateTable + 100, NoHandle::Nothing, false, 31);
            detail::WorkDC dc;
            CRect r = g_border.table->m_rect;
            if (win::CDC* d = dc.get()) {
                const int old = win::SetROP2(d->GetSafeHdc(), win::R2_NOTXORPEN);
                if (g_border.drawn) DottedUpright(d, r, g_border.lastX);
                DottedUpright(d, r, pts[0].x);
                win::SetROP2(d->GetSafeHdc(), old);
            }
            g_border.drawn = true;
            g_border.lastX = pts[0].x;
            // Reports the new width of the column left of the border, together with the unchanged
            // table height.
            detail::SendSizeMessage(pts[0].x - g_border.leftEdge, r.Height());
            return 0;
        }
        case kMsgButtonUp: {
            if (!g_border.table) return RectEdit(g_tableEdit, message, data, kCmdCreateTable + 100, NoHandle::Nothing, false, 31);
            CTableControl* t = g_border.table;
            const int x = pts[0].x, width = t->m_rect.right - t->m_rect.left;
            // The border must stay strictly between the two outer edges, so both columns keep some
            // width. A release elsewhere leaves the scales as they were. The width test protects
            // the divisions.
            if (x > g_border.leftEdge && x < g_border.rightEdge && width > 0) {
                const int i = g_border.column;
                // Continuing with width 400 and edges 0 and 200, a release at 140 gives 0.35 and
                // 0.15. The sum stays 0.5, so the other columns do not shift.
                t->m_scales[i] = static_cast<float>(x - g_border.leftEdge) / width;
                t->m_scales[i + 1] = static_cast<float>(g_border.rightEdge - x) / width;
                t->AdjustScale(nullptr);
                if (CFormDesigner* doc = CFormDesigner::Instance())
                    if (CPage* page = doc->InqPageSet()->InqCurrentPage()) page->SetDirtyState();
            }
            if (g_border.drawn) {
                detail::WorkDC dc;
                if (dc.get()) DottedUpright(dc.get(), t->m_rect, g_border.lastX);
            }
            g_border = BorderDrag{};
            // The press filled this state too, so it is cleared along with the border drag.
            g_tableEdit = detail::EditState{};
            return 0;
        }
        default: return 0;
    }
}
int CTableControl::MoveTableControl(int m, void* d, int) { return detail::MoveOfType(g_tableMove, kShapeTable, m, d); }

// ---------------------------------------------------------------- drawing tool
int CFDDrawTool::CreatePattern(int type, int message, void* data, int extra) {
    // Routes a creation message to the callback of the shape type. Groups have no case here and
    // give 0, as an unknown type does. The callback's result is passed through, including -1 for a
    // click without a drag.
    switch (type) {
        case kShapeLine: return CLine::CreateLine(message, data, extra);
        case kShapeRectangle: return CRectangle::CreateRectangle(message, data, extra);
        case kShapeTextLabel: return CTextLabel::CreateTextLabel(message, data, extra);
        case kShapeBitmap: return CBmpControl::CreateBmpControl(message, data, extra);
        case kShapeData: return CZentrovaDataControl::CreateDataControl(message, data, extra);
        case kShapeTable: return CTableControl::CreateTableControl(message, data, extra);
        case kShapePicture: return CPictureControl::CreatePictureControl(message, data, extra);
        default: return 0;
    }
}

int CFDDrawTool::EditPattern(int type, int message, void* data, int extra) {
    // The same routing for edits. The type must stay the same from press to release, because the
    // types keep their gesture state apart.
    switch (type) {
        case kShapeLine: return CLine::EditLIne(message, data, extra);
        case kShapeRectangle: return CRectangle::EditRectangle(message, data, extra);
        case kShapeTextLabel: return CTextLabel::EditTextLabel(message, data, extra);
        case kShapeBitmap: return CBmpControl::EditBmpControl(message, data, extra);
        case kShapeData: return CZentrovaDataControl::EditDataControl(message, data, extra);
        case kShapeTable: return CTableControl::EditTableControl(message, data, extra);
        case kShapePicture: return CPictureControl::EditPictureControl(message, data, extra);
        default: return 0;
    }
}

namespace {
// The moved outline of one selected shape. For lines a and b are the ends, for groups both hold
// the shifted lower left corner, and otherwise they are two opposite corners. The group pointer is
// borrowed.
struct Outline {
    int kind = -1;  // shape type, -1 none
    CPoint a{0, 0}, b{0, 0};
    CGroup* group = nullptr;
};
struct SelectionMove {
    CPoint pressed{0, 0};
    std::vector<Outline> outlines;
} g_move;

void DrawOutline(win::CDC* dc, const Outline& o, COLORREF colour) {
    // Entries made at the press have kind -1, so the first drag's erase pass draws nothing.
    if (o.kind < 0) return;
    if (o.kind == kShapeGroup) {
        // A group draws its members' outlines itself and takes no colour; its strokes are black
        // whatever colour was passed in.
        if (o.group) o.group->DrawMoveingGroup(dc, o.a, o.b);
    } else if (o.kind == kShapeLine) {
        CLine::DrawTmpLine(dc, o.a, o.b, colour, 2);
    } else {
        CRectangle::DrawTmpRect(dc, o.a, o.b, colour, 0);
    }
}
}  // namespace

// Moves the whole selection, whatever the types in it; the type argument is ignored. Outlines are
// drawn in inverting mode during the drag, and the release hands the offset to the command
// executer, whereas MoveOfType moves the shapes directly. A release without net movement returns
// -1.
int CFDDrawTool::MovePattern(int, int message, void* data, int) {
    if (!data) return 0;
    const CPoint p = static_cast<const CPoint*>(data)[0];
    auto& sel = CReportController::InqSelectedPatternList();
    switch (message) {
        case kMsgButtonDown:
            g_move.pressed = p;
            g_move.outlines.assign(sel.size(), Outline{});
            return 0;
        case kMsgDrag: {
            detail::WorkDC dc;
            win::CDC* d = dc.get();
            const int old = d ? win::SetROP2(d->GetSafeHdc(), win::R2_NOTXORPEN) : 0;
            if (d)
                for (const Outline& o : g_move.outlines) DrawOutline(d, o, 0);
            const int dx = p.x - g_move.pressed.x, dy = p.y - g_move.pressed.y;
            g_move.outlines.assign(sel.size(), Outline{});
            for (std::size_t i = 0; i < sel.size(); ++i) {
                CShape* s = sel[i];
                Outline& o = g_move.outlines[i];
                o.kind = s->InqType();
                if (o.kind == kShapeGroup) {
                    o.group = static_cast<CGroup*>(s);
                    const CRect r = s->InqRect();
                    // DrawMoveingGroup recovers the offset from this corner. A group with left 20
                    // and bottom 80, moved by (5,-10), gets (25,70), and the difference from its
                    // rectangle is (5,-10) again.
                    o.a = o.b = CPoint(r.left + dx, r.bottom + dy);
                } else if (o.kind == kShapeLine) {
                    auto* l = static_cast<CLine*>(s);
                    o.a = CPoint(l->InqStartPt().x + dx, l->InqStartPt().y + dy);
                    o.b = CPoint(l->InqEndPt().x + dx, l->InqEndPt().y + dy);
                } else {
                    const CRect r = s->InqRect();
                    o.a = CPoint(r.left + dx, r.top + dy);
                    o.b = CPoint(r.right + dx, r.bottom + dy);
                }
                if (d) DrawOutline(d, o, 0);
            }
            if (d) win::SetROP2(d->GetSafeHdc(), old);
            return 0;
        }
        case kMsgButtonUp: {
            const int dx = p.x - g_move.pressed.x, dy = p.y - g_move.pressed.y;
            detail::WorkDC dc;
            win::CDC* d = dc.get();
            if (dx == 0 && dy == 0) {
                if (d) {
                    // The shapes have not moved, so the outlines of the last drag are simply
                    // inverted away.
                    const int old = win::SetROP2(d->GetSafeHdc(), win::R2_NOTXORPEN);
                    for (const Outline& o : g_move.outlines) DrawOutline(d, o, 0);
                    win::SetROP2(d->GetSafeHdc(), old);
                }
                g_move.outlines.clear();
                return -1;
            }
            _FD_CMD cmd;
            cmd.type = kCmdMove;
            cmd.dx = dx;
            cmd.dy = dy;
            CFDCmdExecuter::Execute(&cmd);
            if (d)
                for (const Outline& o : g_move.outlines)
                    if (o.kind != kShapeGroup) DrawOutline(d, o, 0xFFFFFF);
            g_move.outlines.clear();
            return 0;
        }
        default: return 0;
    }
}

CFDDrawLineTool::~CFDDrawLineTool() = default;

LONG CFDDrawLineTool::OnCommand(UINT wParam, win::LPARAM lParam) {
    // Reacts to one notification code in the high word. lParam then holds a pointer to the move
    // arguments, which must stay valid during the call.
    if (win::HIWORD(wParam) != 103 || !lParam) return 0;
    const auto* args = reinterpret_cast<const MoveArgs*>(lParam);
    return CLine::MoveLine(args->message, args->data, args->extra);
}

// Draws the members' outlines at the group's shifted position without moving them. The horizontal
// offset comes from a and the left edge, the vertical one from b and the bottom edge. Two points
// at the origin mean that there is no position to draw.
void CGroup::DrawMoveingGroup(win::CDC* dc, CPoint a, CPoint b) {
    if (!dc || (a == b && a == CPoint(0, 0))) return;
    const int dx = a.x - m_rect.left, dy = b.y - m_rect.bottom;
    for (CShape* s : m_members) {
        if (s->InqType() == kShapeLine) {
            auto* l = static_cast<CLine*>(s);
            CLine::DrawTmpLine(dc, CPoint(l->InqStartPt().x + dx, l->InqStartPt().y + dy),
                               CPoint(l->InqEndPt().x + dx, l->InqEndPt().y + dy), 0, 2);
        } else {
            const CRect r = s->InqRect();
            CRectangle::DrawTmpRect(dc, CPoint(r.left + dx, r.top + dy), CPoint(r.right + dx, r.bottom + dy), 0, 2);
        }
    }
}

}  // namespace fdb
