// ColorSetupDialog, its palette and its template.
#include "apps/sheetsolver/setup/ColorSetupDialog.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/window/PromptWind.h"
#include "lib/window/ResString.h"
#include "platform/core/Profile.h"
#include "platform/core/Resources.h"
#include "platform/win/Dialog.h"
#include "platform/win/Message.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinResources.h"
#include "platform/win/Window.h"

namespace {

// The texts Prompt shows in the status line: 2241 when a colour is picked with no element
// selected, 2242 and 2243 after loading, 2244 and 2245 after saving.
const plat::StringEntry kStrings[] = {
    {2241, "Select an element from the list of Screen Elements!"},
    {2242, "Setup load completed successfully!"},
    {2243, "Color Settings could not be loaded. System default will be used!"},
    {2244, "Setup Save completed successfully!"},
    {2245, "Failed to save Colors Setup!"},
};
const plat::StringTableRegistrar kRegistrar("", kStrings);

const win::DialogTemplate kTemplate = [] {
    using namespace win;
    using D = ColorSetupDialog;
    DialogTemplate d;
    d.caption = "Colors Setup Window";
    d.cx = 300;
    d.cy = 168;
    // The list holds its fifteen rows exactly (a row is 8 units, one line of
    // the font), so that the swatches drawn beside it keep to its rows.
    d.items = {
        DlgLText("Screen &Element", -1, 8, 6, 100, 8),
        DlgListBox(D::kElementList, 8, 18, 110, 15 * 8 + 2, LBS_NOTIFY),
        DlgLText("Color &Palette", -1, 190, 6, 80, 8),
        DlgDefPushButton(" &Save ", D::kSave, 8, 148, 50, 14, WS_GROUP),
        DlgPushButton(" &Cancel ", D::kCancel, 120, 148, 50, 14),
        DlgPushButton(" &Reset ", D::kReset, 64, 148, 50, 14),
        DlgPushButton(" &Default ", D::kDefault, 176, 148, 50, 14),
        DlgPushButton("&P_working", D::kPaletteTarget, 240, 148, 1, 1),
        DlgPushButton("&E_working", D::kElementTarget, 244, 148, 1, 1),
    };
    return d;
}();
const plat::ResourceRegistrar kDialogRegistrar("", plat::ResourceKind::Dialog, ColorSetupDialog::kResourceId,
                                               &kTemplate);

// [colors] WindowFrame as "R G B"; black when missing or not three numbers.
Color WindowFrameColor() {
    const std::string v = win::GetProfileString(plat::kColorsSection, "WindowFrame", "");
    int r, g, b;
    // All three numbers are required, so r, g and b are not read unless sscanf has set them.
    if (std::sscanf(v.c_str(), "%d %d %d", &r, &g, &b) != 3) return Color(0, 0, 0);
    return Color(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
}

}  // namespace

// ---- ColorPalette ---------------------------------------------------------

ColorPalette::ColorPalette() {
    // Cell n + 1 takes its levels from the three base-3 digits of n, red first. For n = 5 the
    // digits are 0, 1, 2, which gives (0, 128, 255) in cell 6.
    const std::uint8_t levels[3] = {0, 128, 255};
    for (int n = 0; n < 27; ++n) {
        rgb_[n][0] = levels[n / 9];
        rgb_[n][1] = levels[(n / 3) % 3];
        rgb_[n][2] = levels[n % 3];
    }
    // Two of the mixed colours give way to named ones: index 9 (cell 10) would be (128, 0, 0) and
    // becomes brown, index 25 (cell 26) would be (255, 255, 128) and becomes silver.
    const std::uint8_t brown[3] = {165, 42, 42}, silver[3] = {192, 192, 192};
    for (int i = 0; i < 3; ++i) {
        rgb_[9][i] = brown[i];
        rgb_[25][i] = silver[i];
    }
}

Color ColorPalette::GetColor(int cell) const {
    // Cells count from 1 because 0 means that no cell is selected.
    if (cell < 1 || cell > 27) return Color(7);
    return Color(rgb_[cell - 1][0], rgb_[cell - 1][1], rgb_[cell - 1][2]);
}

void ColorPalette::GetRgb(int cell, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const {
    // Outside 1..27 the answer is white, so the three outputs are set in every case.
    const bool in = cell >= 1 && cell <= 27;
    *red = in ? rgb_[cell - 1][0] : 255;
    *green = in ? rgb_[cell - 1][1] : 255;
    *blue = in ? rgb_[cell - 1][2] : 255;
}

// Only an exact match counts. A colour that is not in the palette, such as (128, 0, 0), gives 0,
// which callers treat as no cell.
std::uint8_t ColorPalette::Find(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    for (int n = 0; n < 27; ++n)
        if (rgb_[n][0] == red && rgb_[n][1] == green && rgb_[n][2] == blue) return static_cast<std::uint8_t>(n + 1);
    return 0;
}

// ---- ColorSetupDialog -------------------------------------------------------

ColorSetupDialog::ColorSetupDialog(win::CWnd* frame, std::uint32_t resourceId, PromptWind* statusLine,
                                   AppSettings* settings)
    : DialogWindow(frame, resourceId), frame_(frame), statusLine_(statusLine), settings_(settings) {
    elementList_ = std::make_unique<ListBox>(this, kElementList);
    saveButton_ = std::make_unique<PushButton>(this, kSave);
    cancelButton_ = std::make_unique<PushButton>(this, kCancel);
    resetButton_ = std::make_unique<PushButton>(this, kReset);
    defaultButton_ = std::make_unique<PushButton>(this, kDefault);
    paletteButton_ = std::make_unique<PushButton>(this, kPaletteTarget);
    const Color frameColor = WindowFrameColor();
    framePen_ = std::make_unique<Pen>(win::PS_SOLID, 1, frameColor);
    selectionPen_ = std::make_unique<Pen>(win::PS_DOT, 1, frameColor);
    // Drawn over a selection frame to remove it, so its colour has to match the surface around the
    // cells. Entry 45 lies beyond the entries of the fifteen elements, which are 0, 3, and so on
    // up to 42.
    erasePen_ = std::make_unique<Pen>(win::PS_SOLID, 1, settings_->ColorTable()->GetColor(45));
    // The names are added in element order, so a list index is the element number and its colour
    // is entry 3 * index of the table.
    for (std::uint32_t i = 0; i < 15; ++i) {
        const ResString name(ColorTable::kFirstNameId + i, 50);
        elementList_->AddString(name.Text());
    }
    // Reads colors.cfg before the copy below is taken, so that Cancel returns to the colours as
    // loaded.
    LoadColors();
    // What Cancel puts back.
    opened_ = *settings_->ColorTable();

    const IntPoint listPos = elementList_->GetPos();
    const Extent listSize = elementList_->Size();
    // The swatches stand against the right edge of the list. With y growing upwards this origin is
    // the lower end of the column, next to the last element.
    swatchOrigin_ = IntPoint(listPos.X() + listSize.Width(), listPos.Y() + 1);
    // A cell is 24 units wide; a swatch row is a list row high.
    win::RECT cell{128, 0, 128 + 24, 0};
    // Turns dialog units into pixels, so the cells scale with the dialog font like the controls
    // do.
    win::MapDialogRect(Handle(), &cell);
    cellWidth_ = cell.right - cell.left;
    const auto rowHeight = win::SendMessage(win::GetDlgItem(Handle(), kElementList), win::LB_GETITEMHEIGHT, 0, 0);
    // The real row height keeps the swatches level with the list rows; a fifteenth of the list
    // height stands in when the list reports none.
    cellHeight_ = rowHeight > 0 ? static_cast<std::int32_t>(rowHeight) : listSize.Height() / 15;
    // The palette area starts 1.2 cell widths right of the mapped x. Its height is that of the
    // list less two rows, and its top lies 14 rows above the lower edge of the list.
    const std::int32_t left = cell.left + static_cast<std::int32_t>(1.2 * cellWidth_);
    const std::int32_t top = listPos.Y() + 14 * cellHeight_;
    const std::int32_t width = listSize.Width() + cellWidth_ / 2;
    const std::int32_t height = listSize.Height() - 2 * cellHeight_;
    // y grows upwards: the bottom lies below the top.
    paletteRect_ = IntRect(top, left, top - height, left + width);
    // What the cells leave free is shared out between them: two gaps between three columns, eight
    // between nine rows. The division rounds down, so a few pixels may remain at the right and
    // lower edges.
    gapX_ = (width - kColumns * cellWidth_) / 2;
    gapY_ = (height - kRows * cellHeight_) / 8;
}

ColorSetupDialog::~ColorSetupDialog() = default;

// Does nothing without a status line, so callers need not test for one.
void ColorSetupDialog::Prompt(std::uint32_t id) {
    if (!statusLine_) return;
    const ResString text(id, 150);
    statusLine_->SetMessage(static_cast<std::int32_t>(id));
    statusLine_->ShowText(text.Text());
}

void ColorSetupDialog::LoadColors() {
    // Any negative value means no element; the next Paint sees it and clears the selection in the
    // list.
    selectedElement_ = -2;
    Prompt(settings_->LoadColors() ? 2242 : 2243);
}

void ColorSetupDialog::SaveColors() { Prompt(settings_->SaveColors() ? 2244 : 2245); }

// Gives the lower left corner of a cell. Cells run row by row from the top: with three columns
// cell 5 is in row 1, column 1. The cell height is subtracted because the rows are counted down
// from the top while y grows upwards.
IntPoint ColorSetupDialog::CellOrigin(int cell) const {
    const int row = (cell - 1) / kColumns, column = (cell - 1) % kColumns;
    return {paletteRect_.Left() + column * (cellWidth_ + gapX_), paletteRect_.Top() - row * (cellHeight_ + gapY_) - cellHeight_};
}

void ColorSetupDialog::DrawFrame(const IntPoint& origin, const Extent& size, const Pen* pen) {
    if (!Handle()) return;
    Pen* previous = ChangePen(const_cast<Pen*>(pen));
    // Selection and erase frames lie 2 pixels outside the box, clear of its normal frame. Both
    // need the same offset, or the erase pen would miss the dotted line. A box from x = 100 with
    // width 36 gets its selection frame from 98 to 138.
    const int out = (pen == selectionPen_.get() || pen == erasePen_.get()) ? 2 : 0;
    const std::int32_t x0 = origin.X() - out, y0 = origin.Y() - out;
    const std::int32_t x1 = origin.X() + size.Width() + out, y1 = origin.Y() + size.Height() + out;
    MoveTo(IntPoint(x0, y0));
    LineTo(IntPoint(x0, y1));
    LineTo(IntPoint(x1, y1));
    LineTo(IntPoint(x1, y0));
    LineTo(IntPoint(x0, y0));
    ChangePen(previous);
}

void ColorSetupDialog::FillBox(const IntPoint& origin, const Extent& size, const Color& color, const Pen* framePen) {
    if (!Handle()) return;
    Pen fill(win::PS_SOLID, 1, color);
    Pen* previous = ChangePen(&fill);
    // The box is filled with one horizontal line for each y, drawn in the colour of the pen.
    for (std::int32_t y = origin.Y(); y < origin.Y() + size.Height(); ++y) {
        MoveTo(IntPoint(origin.X(), y));
        LineTo(IntPoint(origin.X() + size.Width(), y));
    }
    // The local pen has to be deselected before it is destroyed at the end of this method. The
    // frame comes after the filling, which would otherwise paint over it.
    ChangePen(previous);
    if (framePen) DrawFrame(origin, size, framePen);
}

int ColorSetupDialog::Paint(PaintEvent) {
    // KeyDown clears this flag to suppress a single painting; the flag is set again here, so the
    // next one draws as usual.
    if (!paintEnabled_) {
        paintEnabled_ = 1;
        return 1;
    }
    const ColorTable* table = settings_->ColorTable();
    // Element 0 is at the top of the list, so its swatch is 14 rows above the origin and that of
    // element 14 is on it.
    for (int i = 0; i < 15; ++i)
        FillBox(IntPoint(swatchOrigin_.X(), swatchOrigin_.Y() + (14 - i) * cellHeight_), CellSize(),
                table->GetColor(3 * i), framePen_.get());
    for (int n = 1; n <= 27; ++n) {
        FillBox(CellOrigin(n), CellSize(), palette_.GetColor(n), framePen_.get());
        if (n == selectedCell_) DrawFrame(CellOrigin(n), CellSize(), selectionPen_.get());
    }
    const std::int32_t width = paletteRect_.Right() - paletteRect_.Left();
    const std::int32_t height = paletteRect_.Top() - paletteRect_.Bottom();
    // The frame around the palette leaves 6 pixels left and right and 5 above and below, hence the
    // 12 and 10 added to the size.
    DrawFrame(IntPoint(paletteRect_.Left() - 6, paletteRect_.Bottom() - 5), Extent(width + 12, height + 10),
              framePen_.get());
    if (selectedElement_ < 0) {
        selectedElement_ = -1;
        elementList_->SetSelection(-1);
    }
    return 1;
}

void ColorSetupDialog::RefocusPalette() {
    paletteButton_->SetFocus();
    paletteButton_->Disable();
    paletteButton_->Enable();
}

// Moves the selection frame and, if an element is selected, gives it the colour of the cell. The
// mouse and the keys both come through here. The cell passed in has to be 1..27, while the one
// selected before may be 0.
void ColorSetupDialog::SelectCell(int cell) {
    if (selectedCell_ >= 1 && selectedCell_ <= 27) DrawFrame(CellOrigin(selectedCell_), CellSize(), erasePen_.get());
    selectedCell_ = cell;
    DrawFrame(CellOrigin(cell), CellSize(), selectionPen_.get());
    // Set only by MouseButtonDown, and cleared here so that a later move by key does not shift the
    // focus.
    if (focusFromMouse_) {
        RefocusPalette();
        focusFromMouse_ = 0;
    }
    if (selectedElement_ >= 0 && selectedElement_ <= 14) {
        std::uint8_t r, g, b;
        palette_.GetRgb(cell, &r, &g, &b);
        // The table in use changes at once, before any Save; this is why Cancel has to put the
        // copy back.
        settings_->ColorTable()->SetColor(3 * selectedElement_, r, g, b);
        FillBox(IntPoint(swatchOrigin_.X(), swatchOrigin_.Y() + (14 - selectedElement_) * cellHeight_ - 4), CellSize(),
                palette_.GetColor(cell), framePen_.get());
        promptPending_ = 0;
    } else {
        Prompt(2241);
        // Lets MouseButtonUp show the same prompt again when the button is released.
        promptPending_ = 1;
    }
}

int ColorSetupDialog::SelectionChanged(ControlEvent e) {
    if (e.Id() != kElementList) return 1;
    selectedElement_ = elementList_->GetSelection();
    if (selectedElement_ < 0) return 1;
    Prompt(ColorTable::kFirstPromptId + static_cast<std::uint32_t>(selectedElement_));
    // The old frame must be erased before selectedCell_ is overwritten, since its position is
    // known only from that number. If the element's colour is not in the palette, Find gives 0 and
    // no cell is framed.
    if (selectedCell_ >= 1 && selectedCell_ <= 27) DrawFrame(CellOrigin(selectedCell_), CellSize(), erasePen_.get());
    const Color c = settings_->ColorTable()->GetColor(3 * selectedElement_);
    selectedCell_ = palette_.Find(c.Red(), c.Green(), c.Blue());
    if (selectedCell_ >= 1 && selectedCell_ <= 27) DrawFrame(CellOrigin(selectedCell_), CellSize(), selectionPen_.get());
    return 1;
}

int ColorSetupDialog::MouseButtonDown(MouseEvent e) {
    if (!e.IsLeftButton()) return 1;
    const IntPoint p = e.Position();
    if (p.X() < paletteRect_.Left() || p.X() > paletteRect_.Right() || p.Y() > paletteRect_.Top() ||
        p.Y() < paletteRect_.Bottom())
        return 1;
    // Counts rows down from the top in steps of cell plus gap. The fraction tells whether the
    // point is in the cell or the gap below it: with a cell of 16 and a gap of 4 the limit is 0.8,
    // so 30 pixels down (1.5) hits row 1 and 37 (1.85) hits nothing. Columns work the same way.
    const double r = static_cast<double>(paletteRect_.Top() - p.Y()) / (cellHeight_ + gapY_);
    if (r - std::floor(r) > static_cast<double>(cellHeight_) / (cellHeight_ + gapY_)) return 1;
    const double c = static_cast<double>(p.X() - paletteRect_.Left()) / (cellWidth_ + gapX_);
    if (c - std::floor(c) > static_cast<double>(cellWidth_) / (cellWidth_ + gapX_)) return 1;
    const int row = static_cast<int>(r), column = static_cast<int>(c);
    // Pixels left over by the rounded gaps can count as one row or column too many.
    if (row >= kRows || column >= kColumns) return 1;
    const int cell = row * kColumns + column + 1;
    if (cell != selectedCell_) {
        focusFromMouse_ = 1;
        SelectCell(cell);
    }
    return 1;
}

int ColorSetupDialog::MouseButtonUp(MouseEvent) {
    if (promptPending_) Prompt(2241);
    return 1;
}

// Keys are Windows virtual-key codes: Enter, End, Home, then left, up, right and down. With no
// cell selected, each arrow starts at cell 1.
int ColorSetupDialog::KeyDown(KeyEvent e) {
    if (e.Kind() != 0 || e.Character() != 0) {
        // A key meant for a control: the dialog is not painted over it.
        if (frame_) frame_->SetFocus();
        paintEnabled_ = 0;
        win::SetFocus(Handle());
        return 1;
    }
    const int cell = selectedCell_;
    switch (e.Key()) {
    case 13:
        // Enter saves only when an element is selected; otherwise the dialog closes with 0 and
        // nothing is written.
        if (selectedElement_ >= 0 && selectedElement_ <= 14) {
            SaveColors();
            Close(1);
        } else {
            Close(0);
        }
        break;
    case 35: SelectCell(27); break;
    case 36: SelectCell(1); break;
    case 37:
        if (cell != 1) SelectCell(cell == 0 ? 1 : cell - 1);
        break;
    case 38:
        // Up moves back one row of three. From the top row it goes to the bottom of the column
        // before: 2 leads to 25 and 3 to 26, while 1 stays.
        if (cell != 1) SelectCell(cell == 0 ? 1 : cell > 3 ? cell - 3 : cell + 23);
        break;
    case 39:
        if (cell != 27) SelectCell(cell == 0 ? 1 : cell + 1);
        break;
    case 40:
        // The reverse of up: 25 leads to 2 and 26 to 3, and 27 stays.
        if (cell != 27) SelectCell(cell == 0 ? 1 : cell >= 25 ? cell - 23 : cell + 3);
        break;
    default: break;
    }
    return 1;
}

// The table the dialog opened with comes back: a cancelled choice does not
// stay in force.
void ColorSetupDialog::Cancel() {
    *settings_->ColorTable() = opened_;
    Close(0);
}

// Esc cancels, as the Cancel button does.
void ColorSetupDialog::OnCancel() { Cancel(); }

int ColorSetupDialog::ControlClicked(ControlEvent e) {
    switch (e.Id()) {
    case kSave:
        SaveColors();
        Close(1);
        break;
    case kCancel:
        Cancel();
        break;
    case kReset:
        // Cleared before the repaint, so that no cell is drawn as selected. LoadColors drops the
        // selected element as well.
        selectedCell_ = 0;
        LoadColors();
        win::InvalidateRect(Handle(), nullptr, 1);
        break;
    // This button and the next are one unit in size and carry the same mnemonics as the two
    // headings, P and E. Pressing them only moves the focus.
    case kPaletteTarget: RefocusPalette(); break;
    case kElementTarget: elementList_->SetFocus(); break;
    case kDefault:
        selectedCell_ = 0;
        // The defaults are written to colors.cfg at once, without waiting for Save, and the dialog
        // stays open.
        settings_->ColorTable()->SetDefaults();
        SaveColors();
        win::InvalidateRect(Handle(), nullptr, 1);
        break;
    default: break;
    }
    return 1;
}
