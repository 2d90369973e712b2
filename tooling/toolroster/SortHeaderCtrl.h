// The header of the tool list: shows an arrow on the sorted column and
// tells the list when the mouse moves over it (the list then hides its
// quantity edit).
#pragma once

#include "platform/core/CArchive.h"
#include "platform/win/Afx.h"

namespace toolroster {

class CSortHeaderCtrl : public win::CHeaderCtrl {
public:
    // Remembers the sorted column and its direction, draws that item itself.
    void SetSortArrow(int column, bool ascending);
    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending != 0; }
    // The number of items and each item's width; loading restores the widths
    // when the number of items matches.
    void Serialize(CArchive& ar);

    void DrawItem(win::LPDRAWITEMSTRUCT dis) override;

protected:
    void OnMouseMove(UINT flags, win::CPoint p);
    DECLARE_MESSAGE_MAP()

private:
    int m_sortColumn = -1;
    int m_ascending = 1;
};

}  // namespace toolroster
