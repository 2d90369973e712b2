// One page of a report: shapes in three drawing-order lists, groups, a
// header and a footer.
#pragma once

#include <vector>

#include "reports/formdesignerbase/PageHeader.h"

namespace fdb {
class CShape;
class CGroup;

using ShapeList = std::vector<CShape*>;

class FDB_API CPage {
public:
    CPage();
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;
    virtual ~CPage();

    int AddPatternToTail(CShape* s);
    void SetPatternToFront(CShape* s);
    void SetPatternToBack(CShape* s);
    // Null releases every shape and group; else the listed shapes leave the
    // three lists (they are not destroyed).
    void RemoveControlList(const ShapeList* shapes);
    CShape* PointInWhichPattern(CPoint p);
    int IsExistPicControl() const;

    ShapeList& InqPatternList() { return m_shapes; }
    ShapeList& InqFrontPatternList() { return m_front; }
    ShapeList& InqBackPatternList() { return m_back; }
    std::vector<CGroup*>& InqGroupList() { return m_groups; }
    CPageHeader* InqPageHeader() { return &m_header; }
    CPageFooter* InqPageFooter() { return &m_footer; }
    int InqPageIndex() const { return m_index; }
    void SetPageIndex(int i);
    int InqDirtyState() const { return m_dirty; }
    void ResetDirtyState() { m_dirty = 0; }
    void SetDirtyState() { m_dirty = 1; }

    void SetPageHeader(const CPageHeader* h);
    void SetPageFooter(const CPageFooter* f);

    // Mode 0: the paper outline and every shape.
    void Draw(win::CDC* dc, int mode);
    void RedrawAllPattern(win::CDC* dc, int mode);
    void Draw_JustMainBody(win::CDC* dc, int mode);
    // Returns the number of vertical and horizontal lines drawn.
    CSize Draw_GridLine(win::CDC* dc, COLORREF colour);
    void DrawLayout(win::CDC* dc);
    void ProcessAllCtrlBeforePrint(win::CDC* dc, int mode);
    // The window origin of this page in the work view.
    CPoint InqViewOrigin() const;

    void CoordConvert_PrintToView();
    void CoordConvert_ViewToPrint() {}

    // Groups: a group's index is its place in the group list.
    CGroup* AddGroupPattern();
    void AddGroupToGroupListTail(CGroup* g);
    // Attaches each shape to the group its group id names; ids naming no
    // group are cleared.
    void CollectShapeToGroup();
    int UnGroupByID(int index);
    // Releases the group's members (their ids back to the pool) and the group.
    int DeleteGroupByID(int index);
    // Members moved by their paste anchors onto the page, then the group.
    void PasteGroup(CGroup* g);
    // Removes the group from the list and renumbers the ones after it.
    void RemoveGroupFromList(int index);
    void SelectAll();
    // The group gets state 1 (the selection list is not changed).
    void SelectGroupByID(int index);
    // EraseCtrl in the colour on each shape, and on a group's members.
    void PaintSpecifyCtrls(win::CDC* dc, const CShape* shape, COLORREF colour);
    void PaintSpecifyCtrls(win::CDC* dc, const ShapeList* shapes, COLORREF colour);

private:
    void Renumber();
    ShapeList m_shapes;
    ShapeList m_front;
    ShapeList m_back;
    std::vector<CGroup*> m_groups;
    CPageHeader m_header;
    CPageFooter m_footer;
    int m_index = 0;
    int m_dirty = 0;
};

}  // namespace fdb
