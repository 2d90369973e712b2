#include "reports/formdesignerbase/PageHeader.h"

#include <cstring>
#include <ctime>

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/detail/Paint.h"

namespace fdb {

CPageHeader::CPageHeader() : m_font(DefaultReportFont()) {}
CPageHeader::~CPageHeader() = default;
CPageHeader* CPageHeader::Clone() const { return new CPageHeader(*this); }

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

void CPageHeader::Draw(win::CDC* dc, int mode) {
    if (!dc || (!m_showNumber && !m_showDate && m_text.empty())) return;
    CFormDesigner* doc = CFormDesigner::Instance();
    if (!doc) return;
    const win::HDC h = dc->GetSafeHdc();
    const auto unit = [mode](float inches) {
        const int print = static_cast<int>(inches * 100);
        return mode == 2 ? print : CFDDrawTool::CordConvert_PrintToView(print);
    };
    const int width = unit(doc->InqPapeWidth()), height = unit(doc->InqPapeHeight());
    const int left = unit(doc->InqMarginsLeft()), right = width - unit(doc->InqMarginsRight());

    const COLORREF oldColour = mode == 2 ? win::GetTextColor(h) : win::SetTextColor(h, 0xC0C0C0);
    const LOGFONT lf = detail::DrawingFont(m_font, mode);
    win::HFONT font = win::CreateFontIndirect(&lf);
    win::HGDIOBJ oldFont = win::SelectObject(h, font);
    const int oldBk = win::SetBkMode(h, win::TRANSPARENT);
    win::TEXTMETRIC tm;
    win::GetTextMetrics(h, &tm);
    const int band = 4 * (tm.tmHeight + tm.tmExternalLeading);
    // y grows upward: the band's top edge is the larger y.
    win::RECT box = IsFooter() ? win::RECT{left, band, right, 0} : win::RECT{left, height, right, height - band};
    const auto put = [&](const std::string& text, int position) {
        win::RECT r = box;
        const UINT align = position == 1 ? win::DT_CENTER : position == 2 ? win::DT_RIGHT : 0;
        win::DrawText(h, text.c_str(), static_cast<int>(text.size()), &r,
                      align | win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
    };
    if (m_showNumber) put(std::to_string(m_pageIndex + 1), m_numberPos);
    if (m_showDate && m_dateFormat != 100) {
        const char* fmt = m_dateFormat == 0 ? "%Y/%m/%d" : m_dateFormat == 2 ? "%d/%m/%Y" : "%m/%d/%Y";
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof text, fmt, &local);
        put(text, m_datePos);
    }
    if (!m_text.empty()) put(m_text, m_textPos);
    win::SetBkMode(h, oldBk);
    win::SelectObject(h, oldFont);
    win::DeleteObject(font);
    win::SetTextColor(h, oldColour);
}

}  // namespace fdb
