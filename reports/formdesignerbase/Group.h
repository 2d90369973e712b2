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
    void Release() override { delete this; }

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
