// ToolRoster's dialogs, strings and pictures, registered under the library's
// module name. The exports that show a window make this module the resource
// module for their run.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/win/CommCtrl.h"
#include "platform/win/WinResources.h"
#include "tooling/toolroster/ResourceIds.h"

namespace toolroster {
namespace {

using namespace win;
using namespace toolroster::res;

const plat::StringEntry kStrings[] = {
    {kQuantityRange, "Please input an integer between 1 and 32000."},
    {kCheckTitle, "Check"},
    {kValueTitle, "Value"},
    {kApplyText, "Apply"},
    {kCancelText, "Cancel"},
    {kDieCaption, "Die Clearances"},
};
// Objects in one source file are constructed in the order they are defined, so the table stands
// above the registrar that takes it. The dialog and bitmap registrars below follow the same order.
const plat::StringTableRegistrar kStringReg(kModule, kStrings);

// CBS_SORT orders the entries by text, so an entry's index says nothing about when it was added.
// Look an entry up by its text or data.
constexpr DWORD kDrop = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
// LVS_SHOWSELALWAYS keeps the selected row marked while another control has the focus, and
// LVS_SINGLESEL limits the selection to one row.
constexpr DWORD kList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL;
constexpr DWORD kPicture = WS_VISIBLE | SS_BITMAP;
constexpr const char* kPromptText = "Please select tools from the following frequently-used tool list.";
// The control of the picture at the left of the tool lists.
constexpr int kSideImage = 5004;

// Positions and sizes are dialog units. "#5007" is the Win32 text form of an integer resource id,
// so it has to change together with kSidePicture. The die button starts disabled and must be
// enabled by code, and BS_AUTO3STATE gives Check All a third state for a partly checked list.
const DialogTemplate kToolSetup{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 418, 262, "Tool Setup",
    {DlgControl("#5007", kSideImage, "STATIC", kPicture, 7, 7, 70, 228),
     DlgLText(kPromptText, kPrompt, 84, 7, 326, 8),
     DlgLText("Manufacturer:", kMakerLabel, 84, 20, 50, 8), DlgLText("", kMakerName, 136, 20, 200, 8),
     DlgLText("Tool Mfr.", -1, 84, 36, 40, 8), DlgComboBox(kToolMaker, 126, 34, 100, 14, kDrop),
     DlgLText("Unit", -1, 234, 36, 20, 8), DlgComboBox(kUnit, 256, 34, 66, 14, kDrop),
     DlgAutoCheckBox("View By Letter", kByLetter, 330, 35, 80, 10),
     DlgControl("Check All", kCheckAll, "BUTTON", WS_VISIBLE | WS_TABSTOP | BS_AUTO3STATE, 84, 52, 60, 10),
     DlgPushButton("Die Clrs.", kDieButton, 340, 50, 70, 14, WS_DISABLED),
     DlgControl("", kToolList, WC_LISTVIEW, kList, 84, 68, 326, 130),
     DlgEditText(kPath, 84, 204, 260, 12, ES_READONLY | ES_AUTOHSCROLL),
     DlgPushButton("Save As", kSaveAs, 350, 203, 60, 14), DlgPushButton("<<", kPrevMaker, 84, 222, 30, 14),
     DlgPushButton(">>", kNextMaker, 118, 222, 30, 14), DlgPushButton("< Back", kBack, 230, 241, 55, 14),
     DlgPushButton("Next >", kNext, 290, 241, 55, 14), DlgPushButton("Cancel", IDCANCEL, 355, 241, 55, 14)}};
const plat::ResourceRegistrar kToolSetupReg(kModule, plat::ResourceKind::Dialog, kToolSetupDialog, &kToolSetup);

// The list, combo boxes, check boxes and die button carry the same ids as in kToolSetup, so code
// that finds them by id works on either window. The maker name, path, Save As and navigation
// controls are absent here, and the prompt has id -1 and cannot be looked up by kPrompt.
const DialogTemplate kToolPage{
    WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 418, 214, "Tool Setup",
    {DlgControl("#5007", kSideImage, "STATIC", kPicture, 7, 7, 70, 200), DlgLText(kPromptText, -1, 84, 7, 326, 8),
     DlgLText("Tool (Machine)", -1, 84, 22, 52, 8), DlgComboBox(kToolMaker, 138, 20, 90, 14, kDrop),
     DlgLText("Unit", -1, 234, 22, 20, 8), DlgComboBox(kUnit, 256, 20, 66, 14, kDrop),
     DlgAutoCheckBox("View By Letter", kByLetter, 330, 21, 80, 10),
     DlgControl("Check All", kCheckAll, "BUTTON", WS_VISIBLE | WS_TABSTOP | BS_AUTO3STATE, 84, 38, 60, 10),
     DlgPushButton("Die Clearances", kDieButton, 340, 36, 70, 14, WS_DISABLED),
     DlgControl("", kToolList, WC_LISTVIEW, kList, 84, 54, 326, 153)}};
const plat::ResourceRegistrar kToolPageReg(kModule, plat::ResourceKind::Dialog, kToolSetupPage, &kToolPage);

// All three pictures fill the same rectangle. The makers' two lack WS_VISIBLE, so the product
// picture shows first; code that shows another has to hide the one before it.
const DialogTemplate kMakerPageTemplate{
    WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 418, 214, "Tool Setup",
    {DlgLText("Please choose a manufacturer  which you want to setup tool inventory for.", -1, 7, 7, 400, 8),
     DlgLText("Available Manufacturers", -1, 7, 26, 100, 8), DlgComboBox(kMakerList, 7, 38, 140, 14, kDrop),
     // One maker's picture shows at a time (the page shows the chosen one).
     DlgControl("#5008", kVordaImage, "STATIC", SS_BITMAP, 170, 26, 160, 120),
     DlgControl("#5009", kTrelsaImage, "STATIC", SS_BITMAP, 170, 26, 160, 120),
     DlgControl("#5006", kProductImage, "STATIC", kPicture, 170, 26, 160, 120)}};
const plat::ResourceRegistrar kMakerPageReg(kModule, plat::ResourceKind::Dialog, kMakerPage, &kMakerPageTemplate);

// Apply is the default button with id IDOK, so Enter acts as Apply and Esc as Cancel. The buttons
// span 55 to 175 of the 230 units, which leaves 55 on either side.
const DialogTemplate kDieClearance{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                   0,
                                   0,
                                   0,
                                   230,
                                   156,
                                   "Die Clearances",
                                   {DlgControl("", kDieButton, WC_LISTVIEW, kList, 7, 7, 216, 120),
                                    DlgDefPushButton("Apply", IDOK, 55, 135, 55, 14),
                                    DlgPushButton("Cancel", IDCANCEL, 120, 135, 55, 14)}};
const plat::ResourceRegistrar kDieClearanceReg(kModule, plat::ResourceKind::Dialog, kDieClearanceDialog,
                                               &kDieClearance);

// A 24-bit bottom-up .bmp of w x h pixels coloured by paint(x, y) -> 0xRRGGBB.
std::vector<unsigned char> Bitmap(int w, int h, const std::function<std::uint32_t(int, int)>& paint) {
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and get a row of
    // 16, while 240 pixels take 720 and need no padding.
    const int row = (w * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes together. A 240
    // x 180 picture has 720 * 180 = 129600 bytes of pixels and 129654 in all.
    const std::uint32_t image = static_cast<std::uint32_t>(row * h), file = 54 + image;
    std::vector<unsigned char> b(file, 0);
    // Writes the low byte first, as the format demands, whatever the byte order of the machine.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, file);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    // A positive height is what declares the rows bottom-up; the pixel loop relies on it.
    put32(22, static_cast<std::uint32_t>(h));
    // Planes and bits per pixel are 16-bit fields whose high bytes stay zero from the vector's
    // fill. So do the header fields not written here, among them the compression field, where zero
    // means uncompressed.
    b[26] = 1;
    b[28] = 24;
    put32(34, image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // File row 0 is the bottom one, so it asks paint for y = h - 1; painters can count
            // from the top.
            const std::uint32_t c = paint(x, h - 1 - y);
            unsigned char* p = &b[54 + static_cast<std::size_t>(y * row + x * 3)];
            // Pixels are stored blue, green, red: 0x2060B0 becomes the bytes B0 60 20.
            p[0] = static_cast<unsigned char>(c);
            p[1] = static_cast<unsigned char>(c >> 8);
            p[2] = static_cast<unsigned char>(c >> 16);
        }
    return b;
}

// A punch press seen from the front: frame, ram and table in one colour on
// a light background, a band of the maker's colour along the bottom.
std::uint32_t Press(int x, int y, int w, int h, std::uint32_t colour) {
    // At 240 x 180 the column covers x 41 to 79 and y 23 to 156, and the arm x 41 to 199 and y 23
    // to 44. The ram starts at y 45, right below the arm, so the two do not overlap.
    const bool frame = (x > w / 6 && x < w / 3 && y > h / 8 && y < h * 7 / 8) ||
                       (y > h / 8 && y < h / 4 && x > w / 6 && x < w * 5 / 6);
    const bool ram = x > w * 13 / 24 && x < w * 15 / 24 && y >= h / 4 && y < h / 2;
    const bool table = y > h * 5 / 8 && y < h * 3 / 4 && x > w / 6 && x < w * 5 / 6;
    if (y > h * 7 / 8) return colour;
    if (frame || table) return 0x505860;
    if (ram) return colour;
    return 0xF0F0F0;
}

// The first call builds all four pictures, whichever id it asks for. They are function statics and
// const, so the pointers the templates below take from them stay valid after the call.
const std::vector<unsigned char>& Picture(unsigned id) {
    static const std::vector<unsigned char> product =
        Bitmap(240, 180, [](int x, int y) { return Press(x, y, 240, 180, 0x2060B0); });
    static const std::vector<unsigned char> side = Bitmap(104, 340, [](int x, int y) {
        // A tool holder: a column of round and square punches on a blue ground.
        const int cx = x - 52, cy = (y % 68) - 34;
        // The 340 rows make five cells of 68, each centred on its row 34: cells 0, 2 and 4 hold a
        // disc of radius 22, cells 1 and 3 a square 39 pixels wide.
        const bool round = (y / 68) % 2 == 0 && cx * cx + cy * cy < 22 * 22;
        const bool square = (y / 68) % 2 == 1 && cx > -20 && cx < 20 && cy > -20 && cy < 20;
        if (round || square) return std::uint32_t{0xD8DCE0};
        // Only the blue byte grows: the last row adds 339 * 96 / 340 = 95, giving 0xBF, so nothing
        // carries into green.
        return static_cast<std::uint32_t>(0x103060 + (y * 0x60 / 340));
    });
    static const std::vector<unsigned char> vorda =
        Bitmap(240, 180, [](int x, int y) { return Press(x, y, 240, 180, 0xB02020); });
    static const std::vector<unsigned char> trelsa =
        Bitmap(240, 180, [](int x, int y) { return Press(x, y, 240, 180, 0x208040); });
    switch (id) {
    case kProductPicture:
        return product;
    case kSidePicture:
        return side;
    case kVordaPicture:
        return vorda;
    // Also answers ids that have no case, so a new picture needs a case of its own.
    default:
        return trelsa;
    }
}

const BitmapTemplate kProduct{"", Picture(kProductPicture).data(), Picture(kProductPicture).size()};
const BitmapTemplate kSide{"", Picture(kSidePicture).data(), Picture(kSidePicture).size()};
const BitmapTemplate kVorda{"", Picture(kVordaPicture).data(), Picture(kVordaPicture).size()};
const BitmapTemplate kTrelsa{"", Picture(kTrelsaPicture).data(), Picture(kTrelsaPicture).size()};
const plat::ResourceRegistrar kProductReg(kModule, plat::ResourceKind::Bitmap, kProductPicture, &kProduct);
const plat::ResourceRegistrar kSideReg(kModule, plat::ResourceKind::Bitmap, kSidePicture, &kSide);
const plat::ResourceRegistrar kVordaReg(kModule, plat::ResourceKind::Bitmap, kVordaPicture, &kVorda);
const plat::ResourceRegistrar kTrelsaReg(kModule, plat::ResourceKind::Bitmap, kTrelsaPicture, &kTrelsa);

}  // namespace

// The empty body is enough: a linker takes an object out of a static library only when something
// refers to a symbol in it, and the registrars above have internal linkage.
void res::LinkResources() {}

}  // namespace toolroster
