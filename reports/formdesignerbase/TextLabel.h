// A framed box with a fixed text, cut at the box.
#pragma once

#include <string>

#include "reports/formdesignerbase/BoxStyle.h"
#include "reports/formdesignerbase/RectShape.h"

namespace fdb {

inline constexpr std::size_t kMaxLabelText = 254;
// A LOGFONT face name holds 32 characters including the terminator, which leaves 31 for the name.
inline constexpr std::size_t kMaxFaceName = 31;

class FDB_API CTextLabel : public CRectShape {
public:
    CTextLabel();
    // Edit is 9 and move is 8 here, while CRectangle numbers edit before move (5, then 6), so one
    // code cannot be derived from another by a fixed offset.
    int InqCommand_Create() override { return 7; }
    int InqCommand_Edit() override { return 9; }
    int InqCommand_Move() override { return 8; }
    ShapeCallback InqCallBackFunc_Edit() override { return &EditTextLabel; }
    ShapeCallback InqCallBackFunc_Create() override { return &CreateTextLabel; }
    ShapeCallback InqCallBackFunc_Move() override { return &MoveTextLabel; }
    void Draw(win::CDC* dc, int mode) override;
    void EraseCtrl(win::CDC* dc, COLORREF colour) override;
    FDB_BOX_STYLE_ACCESSORS
    static int CreateTextLabel(int message, void* data, int extra);
    static int EditTextLabel(int message, void* data, int extra);
    static int MoveTextLabel(int message, void* data, int extra);

    void SetAlignMode(int a) { m_align = a; }
    int InqAlignMode() const { return m_align; }
    void SetLogFont(const LOGFONT& f) { m_font = f; }
    LOGFONT InqLogFont() const { return m_font; }
    // Cut to 254 characters.
    void SetTextLabel(const std::string& text) { m_text = text.substr(0, kMaxLabelText); }
    // The reference points into the label: a later SetTextLabel changes what it shows, and it ends
    // with the label.
    const std::string& InqTextLabel() const { return m_text; }

private:
    // A label starts with its own box values, with 0xC0C0C0 a light grey, whereas CRectangle takes
    // the defaults of BoxStyle.
    BoxStyle m_box{1, 0xC0C0C0, 0.25f, 0, 0};
    LOGFONT m_font;
    int m_align = 0;
    std::string m_text;
};

}  // namespace fdb
