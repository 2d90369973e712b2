// A text-only button of the designer's tool bars: it shows its text and no
// picture, and is drawn as enabled whatever its command's state says, so it
// never looks greyed (a disabled one still takes no click).
#pragma once

#include <string>

#include "platform/win/Afx.h"

namespace fdes {

class CMyToolbarLabel {
public:
    CMyToolbarLabel(UINT id, const char* text) : m_id(id), m_text(text ? text : "") {}

    UINT GetID() const { return m_id; }
    const std::string& GetText() const { return m_text; }

    // Puts the label on the bar: in place of the button of its command when
    // the bar has one, else before `index` (at the end when -1). FALSE for
    // a bar that was not created or a label without a command.
    BOOL AddTo(win::CToolBar& bar, int index = -1) const;
    // Whether the bar's button at `index` is such a label.
    static BOOL IsLabel(const win::CToolBar& bar, int index);

private:
    UINT m_id;
    std::string m_text;
};

}  // namespace fdes
