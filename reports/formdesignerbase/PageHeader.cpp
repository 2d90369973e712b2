/*
 * Sets up page bands and moves their content between objects. Clones are new copies made by the
 * class's own override, so a footer held through a header pointer stays a footer, and the caller
 * owns the result.
 */
#include "reports/formdesignerbase/PageHeader.h"

#include <cstring>
#include <ctime>

#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"

namespace fdb {

CPageHeader::CPageHeader() : m_font(DefaultReportFont()) {}
CPageHeader::~CPageHeader() = default;
CPageHeader* CPageHeader::Clone() const { return new CPageHeader(*this); }

// Runs after the base constructor, which leaves the date on, so only footers start without it.
CPageFooter::CPageFooter() { m_showDate = 0; }
CPageHeader* CPageFooter::Clone() const { return new CPageFooter(*this); }

int CPageHeader::SetCustomText(const char* text, int position) {
    const std::string t = text ? text : "";
    if (t.size() > 254) return 0;
    m_text = t;
    m_textPos = t.empty() ? 1 : position;
    return 1;
}

void CPageHeader::InqCustomText(char* buffer, int& position) const {
    // Clearing all 255 bytes supplies the terminator, since the copy below brings none; the
    // 254-character limit in SetCustomText keeps the last byte free.
    std::memset(buffer, 0, 255);
    std::memcpy(buffer, m_text.data(), m_text.size());
    position = m_text.empty() ? 1 : m_textPos;
}

void CPageHeader::CopyContent(const CPageHeader& o) {
    m_showNumber = o.m_showNumber;
    m_numberPos = o.m_numberPos;
    m_showDate = o.m_showDate;
    m_datePos = o.m_datePos;
    m_dateFormat = o.m_dateFormat;
    m_text = o.m_text;
    m_textPos = o.m_textPos;
}

}  // namespace fdb
