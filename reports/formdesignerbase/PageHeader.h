// The band at the top (header) or bottom (footer) of a page: page number,
// date and a custom text, each placed left, centre or right.
#pragma once

#include <string>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {

class FDB_API CPageHeader {
public:
    CPageHeader();
    virtual ~CPageHeader();
    virtual CPageHeader* Clone() const;

    void SetPageNumber(int show, int position) { m_showNumber = show; m_numberPos = position; }
    void InqPageNumber(int& show, int& position) const { show = m_showNumber; position = m_numberPos; }
    void SetShowDate(int show, int position) { m_showDate = show; m_datePos = position; }
    void InqShowDate(int& show, int& position) const { show = m_showDate; position = m_datePos; }
    void SetShowDateFormat(int show, int format) { m_showDate = show; m_dateFormat = format; }
    void InqShowDateFormat(int& show, int& format) const { show = m_showDate; format = m_dateFormat; }
    // 0 and nothing changed for more than 254 characters; an empty text
    // puts the position back to the centre.
    int SetCustomText(const char* text, int position);
    // buffer of at least 255 bytes.
    void InqCustomText(char* buffer, int& position) const;
    const std::string& CustomText() const { return m_text; }
    int CustomTextPosition() const { return m_textPos; }
    void SetFont(const LOGFONT& f) { m_font = f; }
    void InqFont(LOGFONT& f) const { f = m_font; }
    void SetPageIndex(int i) { m_pageIndex = i; }
    int InqPageIndex() const { return m_pageIndex; }
    // Copies everything but the font and page index from other.
    void CopyContent(const CPageHeader& other);

    // Draws the band of the page (mode 2: print units, else view units).
    void Draw(win::CDC* dc, int mode);

protected:
    virtual bool IsFooter() const { return false; }
    int m_showNumber = 0;
    int m_numberPos = 1;
    int m_showDate = 1;
    int m_datePos = 2;
    int m_dateFormat = 1;
    std::string m_text;
    int m_textPos = 1;
    int m_pageIndex = 0;
    LOGFONT m_font;
};

class FDB_API CPageFooter : public CPageHeader {
public:
    CPageFooter();
    CPageHeader* Clone() const override;

protected:
    bool IsFooter() const override { return true; }
};

}  // namespace fdb
