/*
 * Turns a command's button into a text label, or inserts a label, so that repeated calls do not
 * add a second one.
 */
#include "reports/formdesigner/MyToolbarLabel.h"

namespace fdes {
using namespace win;

BOOL CMyToolbarLabel::AddTo(CToolBar& bar, int index) const {
    if (!bar.m_hWnd || !m_id) return FALSE;
    int at = bar.CommandToIndex(m_id);
    if (at < 0) {
        // A position past the end counts as the end too.
        at = index < 0 || index > bar.GetCount() ? bar.GetCount() : index;
        bar.InsertButton(at, m_id, m_text.c_str(), TBBS_LABEL);
    } else {
        bar.SetButtonText(at, m_text.c_str());
        bar.SetButtonStyle(at, TBBS_LABEL);
    }
    return TRUE;
}

BOOL CMyToolbarLabel::IsLabel(const CToolBar& bar, int index) {
    return index >= 0 && index < bar.GetCount() && (bar.GetButtonStyle(index) & TBBS_LABEL) ? TRUE : FALSE;
}

}  // namespace fdes
