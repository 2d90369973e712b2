// ColorSetupDialog: the "Colors Setup Window" (resource 3390). Each of the
// fifteen screen elements gets one of the 27 palette colours: select the
// element in the list, then click a palette cell or move through the
// palette with the arrow keys, Home and End. A change goes into the
// settings' colour table at once; Save writes colors.cfg, Default restores
// the shipped colours and writes them, Reset reloads the file, and Cancel
// puts back the table the dialog opened with.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/sheetsolver/setup/ColorTable.h"
#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"
#include "lib/window/ListBox.h"
#include "lib/window/Pen.h"

class AppSettings;
class PromptWind;

// The 27 palette colours: the levels 0, 128 and 255 of red (slowest), green
// and blue (fastest), with cell 10 brown and cell 26 silver.
class ColorPalette {
public:
    ColorPalette();
    // Cells 1-27; any other is white.
    Color GetColor(int cell) const;
    void GetRgb(int cell, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const;
    // The first cell of exactly these bytes, 0 when none.
    std::uint8_t Find(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

private:
    std::uint8_t rgb_[27][3];
};

class ColorSetupDialog : public DialogWindow {
public:
    static constexpr std::uint32_t kResourceId = 3390;
    enum : std::int32_t {
        kElementList = 2204,
        kSave = 2205,
        kCancel = 2206,
        kReset = 2207,
        kPaletteTarget = 2208,
        kElementTarget = 2209,
        kDefault = 2210,
    };
    static constexpr int kRows = 9;
    static constexpr int kColumns = 3;

    // Messages go to the status line (none: not shown).
    ColorSetupDialog(win::CWnd* frame, std::uint32_t resourceId, PromptWind* statusLine, AppSettings* settings);
    ~ColorSetupDialog() override;

    int Paint(PaintEvent e) override;
    int MouseButtonDown(MouseEvent e) override;
    int MouseButtonUp(MouseEvent e) override;
    int KeyDown(KeyEvent e) override;
    int ControlClicked(ControlEvent e) override;
    int SelectionChanged(ControlEvent e) override;
    void OnCancel() override;

    void SelectCell(int cell);
    void DrawFrame(const IntPoint& origin, const Extent& size, const Pen* pen);
    void FillBox(const IntPoint& origin, const Extent& size, const Color& color, const Pen* framePen);
    void LoadColors();
    void SaveColors();

    int SelectedCell() const { return selectedCell_; }
    std::int32_t SelectedElement() const { return selectedElement_; }
    const IntRect& PaletteRect() const { return paletteRect_; }
    // The lower-left corner of a palette cell, and the cells' size and gaps.
    IntPoint CellOrigin(int cell) const;
    Extent CellSize() const { return {cellWidth_, cellHeight_}; }
    Extent Gap() const { return {gapX_, gapY_}; }

private:
    void Cancel();
    void Prompt(std::uint32_t id);
    void RefocusPalette();

    win::CWnd* frame_;
    PromptWind* statusLine_;
    AppSettings* settings_;
    ColorPalette palette_;
    ColorTable opened_;
    std::unique_ptr<Pen> framePen_, selectionPen_, erasePen_;
    IntPoint swatchOrigin_;
    std::int32_t selectedElement_ = -2;
    std::unique_ptr<ListBox> elementList_;
    std::unique_ptr<PushButton> saveButton_, cancelButton_, resetButton_, defaultButton_, paletteButton_;
    IntRect paletteRect_;
    std::int32_t cellWidth_ = 0, cellHeight_ = 0, gapX_ = 0, gapY_ = 0;
    int focusFromMouse_ = 0;
    int paintEnabled_ = 1;
    int promptPending_ = 0;
    int selectedCell_ = 0;
};
