// The base of everything placed on a report page. Shapes are in view units
// while edited; the file code converts them to print units on the way out.
#pragma once

#include <cstdint>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {

enum ShapeType {
    kShapeLine = 0,
    kShapeRectangle = 1,
    kShapeTextLabel = 2,
    kShapeBitmap = 3,
    kShapeData = 4,
    kShapeTable = 5,
    kShapePicture = 6,
    kShapeGroup = 7,
};

// Mouse protocol messages of the create, edit and move callbacks.
inline constexpr int kMsgButtonDown = 60;
inline constexpr int kMsgDrag = 20;
inline constexpr int kMsgButtonUp = 70;

// The data of a callback points to CPoint values in view units of the
// current page: the pressed, dragged or released point (an edit's press
// gives the handle point first, then the pressed point).
using ShapeCallback = int (*)(int message, void* data, int extra);

// InqCursorState's point: x in the low 16 bits, y in the high 16, signed.
inline LONG PackCursorPoint(CPoint p) {
    return static_cast<LONG>((static_cast<std::uint32_t>(p.y & 0xFFFF) << 16) | static_cast<std::uint32_t>(p.x & 0xFFFF));
}
inline CPoint UnpackCursorPoint(LONG v) {
    return CPoint(static_cast<short>(v & 0xFFFF), static_cast<short>((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF));
}

// Cursor codes of InqCursorState: 0 arrow, 2 and 3 the diagonals, 4 moving,
// 5 left-right, 6 up-down.
enum CursorCode { kCursorArrow = 0, kCursorDiagonalUp = 2, kCursorDiagonalDown = 3, kCursorMove = 4,
                  kCursorHorizontal = 5, kCursorVertical = 6 };

// Where the next paste of a shape lands; shared by copies of one shape.
struct FDB_API PasteAnchor {
    int x = 0;
    int y = 0;
    int useCount = 1;
    // The right-hand, lower corner of p and q (y grows upward).
    static PasteAnchor* Create(CPoint p, CPoint q);
    static void AddRef(PasteAnchor* a);
    static void ReleaseRef(PasteAnchor* a);
};

class FDB_API CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    virtual LONG OnCommand(UINT wParam, LONG lParam) = 0;
};

class FDB_API CShape {
public:
    explicit CShape(int type);
    CShape(const CShape& other);
    CShape& operator=(const CShape& other);

    virtual ~CShape();
    virtual int InqCommand_Create() { return 0; }
    virtual int InqCommand_Edit() { return 0; }
    virtual int InqCommand_Move() { return 0; }
    virtual ShapeCallback InqCallBackFunc_Edit() { return nullptr; }
    virtual ShapeCallback InqCallBackFunc_Create() { return nullptr; }
    virtual ShapeCallback InqCallBackFunc_Move() { return nullptr; }
    virtual CRect InqInvalidateRect();
    virtual void MoveLeft(int d);
    virtual void MoveRight(int d);
    virtual void MoveUp(int d);
    virtual void MoveDown(int d);
    virtual int CheckEditPoint(CPoint p, CPoint& handle);
    virtual int PointHitTest(CPoint p);
    virtual LONG InqCursorState(UINT message, LONG data);
    virtual void Draw(win::CDC* dc, int mode) = 0;
    virtual void Release() = 0;
    virtual void EraseCtrl(win::CDC* dc, COLORREF colour);
    virtual void AdjustSizeForPrint(CSize extent);
    virtual LONG OnCommand(UINT wParam, LONG lParam);

    int InqType() const { return m_type; }
    void SetState(int s) { m_state = s; }
    int InqState() const { return m_state; }
    int GetGroupID() const { return m_groupId; }
    void SetGroupID(int id) { m_groupId = id; }
    int InqCtrlID() const { return m_ctrlId; }
    void SetCtrlID(int id) { m_ctrlId = id; }

    void SetRect(CPoint a, CPoint b);
    void SetRect(const CRect& r);
    CRect InqRect() const { return m_rect; }
    CRect GetBoundRect() const { return m_rect; }
    int GetWidth() const { return m_rect.right - m_rect.left; }
    int GetHeight() const { return m_rect.bottom - m_rect.top; }

    PasteAnchor* InqPasteAnchor() const { return m_anchor; }
    // Takes one reference of the anchor; releases the one held before.
    void SetPasteAnchor(PasteAnchor* anchor);

protected:
    PasteAnchor* m_anchor = nullptr;
    CRect m_rect{0, 0, 0, 0};
    int m_type;
    int m_state = 0;
    CCommandTarget* m_target = nullptr;
    int m_ctrlId = -1;
    int m_groupId = -1;
};

// The rectangle from a to b with left <= right and top <= bottom.
FDB_API CRect NormalRect(CPoint a, CPoint b);

}  // namespace fdb
