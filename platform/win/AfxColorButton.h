// The kit's colour button (CBCGPColorButton): a push button that opens a
// palette of colours in a given number of columns, with an optional
// "Automatic" entry carrying its own colour and an "Other" entry that opens
// the colour dialog. A chosen colour is told to the parent as BN_CLICKED.
// The palette is a dialog of the layer (a test's modal hook answers it).
#pragma once

#include <string>
#include <vector>

#include "platform/win/AfxWnd.h"

namespace win {

inline constexpr int kColorButtonAutomaticId = 3001;  // ids in the palette
inline constexpr int kColorButtonOtherId = 3002;
inline constexpr int kColorButtonFirstId = 3100;

class CBCGPColorButton : public CButton {
public:
    CBCGPColorButton();
    void EnableAutomaticButton(LPCSTR label, COLORREF automatic, BOOL enable = TRUE);
    void EnableOtherButton(LPCSTR label, BOOL altColorDialog = TRUE, BOOL enable = TRUE);
    void SetColumnsNumber(int columns) { m_columns = columns > 0 ? columns : 1; }
    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }
    COLORREF GetAutomaticColor() const { return m_automatic; }
    void SetPalette(const std::vector<COLORREF>& colors) { m_palette = colors; }
    // Opens the palette (what a click does); TRUE when a colour was chosen.
    BOOL ChooseColor();

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    COLORREF m_color = 0;
    COLORREF m_automatic = 0xFFFFFFFF;
    bool m_hasAutomatic = false;
    bool m_hasOther = false;
    std::string m_automaticLabel, m_otherLabel;
    int m_columns = 8;
    std::vector<COLORREF> m_palette;
    bool m_choosing = false;
};

}  // namespace win
