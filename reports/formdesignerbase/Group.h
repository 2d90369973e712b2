// Shapes of one page bound together; the members stay in the page's lists.
#pragma once

#include <vector>

#include "reports/formdesignerbase/Shape.h"

namespace fdb {

class FDB_API CGroup : public CShape {
public:
    CGroup() : CShape(kShapeGroup) {}
    // A group of the current selection, which then holds only the group.
    explicit CGroup(int index);

    CRect InqInvalidateRect() override;
    void MoveLeft(int d) override;
    void MoveRight(int d) override;
    void MoveUp(int d) override;
    void MoveDown(int d) override;
    int PointHitTest(CPoint p) override;
    void Draw(win::CDC* dc, int mode) override;
    // The group's own handles in the colour, when selected.
    void EraseCtrl(win::CDC* dc, COLORREF colour) override;
    // Members keep their place on the page; their group ids become -1.
    void Release() override;
    // keep 0 releases every member first; else the members are left alone.
    void Release(int keep);
    // Adds d to the index and to every member's group id; 1.
    int OffSetGroupID(int d);
    // Every member's outline moved by (a.x - left, b.y - bottom), black and
    // dotted; nothing when a equals b and a is (0, 0).
    void DrawMoveingGroup(win::CDC* dc, CPoint a, CPoint b);
    void EraseMoveingGroup(win::CDC*, CPoint, CPoint) {}
    void EraseCtrlShape(win::CDC* dc, COLORREF colour);
    // Every member selected and appended to the selection list.
    void SelectAllShape();
    int GetGroupIndex() const { return m_index; }

    void SetGroupIndex(int i);
    int InqGroupIndex() const { return m_index; }
    std::vector<CShape*>& InqMembers() { return m_members; }
    void AddMember(CShape* s);
    // The members' bounding box, starting from the first member.
    void ResetRect();
    // Moves every member of other into this group and empties other.
    void FetchShapeList(CGroup& other);
    // Members and frame moved by (dx, dy).
    void ExecuteMoveGroup(int dx, int dy);

private:
    std::vector<CShape*> m_members;
    int m_index = -1;
};

// A line's two points, a group with its members, any other rectangle.
FDB_API void MoveShapeBy(CShape& s, int dx, int dy);

}  // namespace fdb
