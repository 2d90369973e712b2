// GradeBook_RC: GradeBook's strings, dialogs and the sheet's icon strip,
// and no code beyond their registration.
#include <cstdint>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

using namespace win;

// Static data that announces itself: as the module loads, each table or template below is built
// and the registrar after it hands it to the resource layer under this module name and a numeric
// id. Dialogs and strings are found by those ids, so ids and control numbers are a contract with
// the code that uses them. Registrars are given addresses, so what they point to has static
// storage and is defined above them; objects in one source file are initialised in the order of
// their definition.
constexpr const char* kModule = "GradeBook_RC.dll";

// The id is the key, so entries may be reworded but not renumbered; gaps such as 231 to 233 are
// harmless. Text 249 takes two %s arguments, material first and thickness second, and a
// translation must keep that order. The dialog tests compare several texts character for
// character, so a change of wording has to be made there too.
const plat::StringEntry kStrings[] = {
    {202, "Material File"},
    {203, "material type can't be empty!"},
    {204, "tensile strength can't be empty!"},
    {205, "please select a default material type!"},
    {206, "the range of tensile should be [1422, 140809]!"},
    {207, "the range of tensile should be [1, 99]!"},
    {208, "the material type has existed!"},
    {209, "Find blank in new material name!\nPlease check and delete blank!"},
    {210, "please select a material type to edit!"},
    {211, "can not edit current material type!"},
    {212, "It's a default material type, cannot be edited!"},
    {213, "Edit this material type?"},
    {214, "warning!"},
    {215, "please select a material type to delete!"},
    {216, "It's a default material type, can't be deleted!"},
    {217, "can't delete current material type!"},
    {218, "Delete this material type?"},
    {219, "error input, please check it!"},
    {220, "Angle too large!"},
    {221, "this angle has existed, please re_enter!"},
    {222, "Please enter a number between 0.0001 and 9999.9999."},
    {223, "this thickness has existed, please re_enter!"},
    {224, "this V_Width has existed, please re_enter!"},
    {225, "can not delete the last angle in the grid!"},
    {226, "Delete this angle?"},
    {227, "Delete this thickness?"},
    {228, "Delete this V_Width?"},
    {229, "Save changes?"},
    {230, "this file is not correct material file!"},
    {234, "File can not be opened."},
    {239, "can't find meterial files."},
    {240, "operating error."},
    {241, "the material type folder has been opened now, can't be edited."},
    {242, "Enter angle to add"},
    {243, "Enter thickness to add"},
    {244, "Enter V_Width to add"},
    {245, "Please select a thickness to delete"},
    {246, "Existed thickness :"},
    {247, "Please select a V_Width to delete"},
    {248, "Existed V_Widths :"},
    {249, "No material type is defined.\nAssigned default material is:%s.\nAssigned default thickness is:%s."},
    {250, "Edit material type"},
    {251, "Material name"},
    {252, "Tensile strength"},
    {253, "Please select a angle to delete"},
    {254, "Existed angles :"},
    {255, "A material type name cannot contain \\ / : * ? \" < > | or .."},
};
const plat::StringTableRegistrar kStringReg(kModule, kStrings);

// WS_VISIBLE is absent, so a page stays hidden until code shows it. DS_CONTROL lets a dialog live
// as a child inside another window, with the Tab key moving through its controls together with the
// parent's.
constexpr DWORD kPage = WS_CHILD | WS_CAPTION | DS_CONTROL;
// CBS_DROPDOWNLIST allows picking but no typing. CBS_SORT takes effect for entries added with
// CB_ADDSTRING; CB_INSERTSTRING puts an entry at the given index regardless.
constexpr DWORD kDrop = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;

// The basic-information page.
const DialogTemplate kMaterialOperator{
    kPage, 0, 0, 0, 300, 200, "Material Operator",
    {DlgControl("", 6007, "STATIC", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 7, 7, 286, 160),
     DlgPushButton("AddMaterial", 6003, 30, 176, 60, 14), DlgPushButton("EditMaterial", 6002, 120, 176, 60, 14),
     DlgPushButton("DeleteMaterial", 6004, 210, 176, 60, 14)}};
// 6000 is the id of the dialog, a separate number from the ids of the controls inside it.
const plat::ResourceRegistrar kMaterialOperatorReg(kModule, plat::ResourceKind::Dialog, 6000, &kMaterialOperator);

// The bend-deduction table page.
const DialogTemplate kMaterialInfo{
    kPage, 0, 0, 0, 400, 260, "Material Info",
    {DlgLText("MatName :", -1, 7, 9, 40, 8), DlgComboBox(6010, 50, 7, 80, 14, kDrop),
     DlgLText("Unit :", -1, 140, 9, 25, 8), DlgComboBox(1008, 168, 7, 50, 14, kDrop),
     DlgLText("BendType :", -1, 228, 9, 40, 8), DlgComboBox(1011, 270, 7, 70, 14, kDrop),
     DlgLText("Strength :", -1, 7, 27, 40, 8), DlgEditText(1009, 50, 25, 80, 12, WS_DISABLED),
     DlgLText("CurThickness:", -1, 140, 27, 50, 8), DlgEditText(6018, 192, 25, 60, 12, WS_DISABLED),
     DlgLText("Thinckness                                                     V_Width", -1, 7, 44, 380, 8),
     DlgControl("", 6008, "STATIC", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 7, 54, 386, 170),
     // Each button as wide as its label needs in the bundled font.
     DlgPushButton("Add_Angle", 6004, 7, 232, 56, 14), DlgPushButton("Add_Thickness", 6001, 67, 232, 60, 14),
     DlgPushButton("Add_VWidth", 6006, 131, 232, 56, 14), DlgPushButton("Delete_Angle", 6005, 197, 232, 60, 14),
     DlgPushButton("Delete_Thickness", 6003, 261, 232, 68, 14),
     DlgPushButton("Delete_VWidth", 6007, 333, 232, 60, 14)}};
// Control ids count within their own dialog: 6003 is Delete_Thickness here, AddMaterial in dialog
// 6000 and a label in dialogs 6005 and 6006. A handler moved from one dialog to another therefore
// needs its ids checked. Labels with id -1 are not meant to be addressed by code.
const plat::ResourceRegistrar kMaterialInfoReg(kModule, plat::ResourceKind::Dialog, 6001, &kMaterialInfo);

// The value-entry dialog.
const DialogTemplate kCommonDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                   0,
                                   0,
                                   0,
                                   180,
                                   70,
                                   "Common Dialog",
                                   {DlgLText("Text Info :", 6003, 7, 9, 160, 8),
                                    DlgEditText(6004, 7, 22, 166, 12, ES_AUTOHSCROLL),
                                    DlgDefPushButton("Add", 1, 30, 46, 50, 14),
                                    DlgPushButton("Cancel", 2, 100, 46, 50, 14)}};
// Buttons 1 and 2 are IDOK and IDCANCEL, so "Add" ends the dialog as OK does and Enter presses it
// as the default button. "Text Info :" is a placeholder: DialogTest.cpp finds the caller's label
// in control 6003 and types the value into 6004.
const plat::ResourceRegistrar kCommonDialogReg(kModule, plat::ResourceKind::Dialog, 6005, &kCommonDialog);

// The pick-list dialog.
const DialogTemplate kCommonInfo{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                 0,
                                 0,
                                 0,
                                 180,
                                 140,
                                 "Common Info",
                                 {DlgLText("Static Text", 6003, 7, 7, 166, 8),
                                  DlgListBox(6005, 7, 20, 166, 92, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
                                  DlgDefPushButton("Delete", 1, 30, 118, 50, 14),
                                  DlgPushButton("Cancel", 2, 100, 118, 50, 14)}};
// LBS_NOTIFY is needed for the list to report a double click as LBN_DBLCLK. LBS_SORT reorders
// strings added with LB_ADDSTRING, yet the test wants the caller's order: "90 Deg", "30 Deg", "120
// Deg" must keep "120 Deg" at index 2, where sorting would put "90 Deg".
const plat::ResourceRegistrar kCommonInfoReg(kModule, plat::ResourceKind::Dialog, 6006, &kCommonInfo);

// The material type dialog.
const DialogTemplate kAddMaterial{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                  0,
                                  0,
                                  0,
                                  200,
                                  100,
                                  "Add new material type",
                                  {DlgLText("Material type :", -1, 7, 9, 80, 8),
                                   DlgEditText(6015, 95, 7, 98, 12, ES_AUTOHSCROLL),
                                   DlgLText("Tensile :", -1, 7, 27, 80, 8),
                                   DlgEditText(6016, 95, 25, 98, 12, ES_AUTOHSCROLL),
                                   DlgLText("Default material type :", -1, 7, 45, 85, 8),
                                   DlgComboBox(6017, 95, 43, 98, 80, kDrop),
                                   DlgDefPushButton("OK", 1, 40, 76, 50, 14),
                                   DlgPushButton("Cancel", 2, 110, 76, 50, 14)}};
// The caption is the one for adding; in edit mode the test expects "Edit material type" in its
// place. The combo box height of 80 includes the opened list, not just the closed field.
const plat::ResourceRegistrar kAddMaterialReg(kModule, plat::ResourceKind::Dialog, 6007, &kAddMaterial);

// The create-material dialog: no caption text, no system menu, no Cancel.
const DialogTemplate kCreateMaterial{WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                     0,
                                     0,
                                     0,
                                     200,
                                     90,
                                     "",
                                     {DlgLText("Material Type Name:", -1, 7, 9, 85, 8),
                                      DlgEditText(1636, 95, 7, 98, 12, WS_DISABLED),
                                      DlgLText("Tensile:", -1, 7, 27, 85, 8),
                                      DlgEditText(1637, 95, 25, 98, 12, WS_DISABLED),
                                      DlgLText("Default Material Type:", -1, 7, 45, 85, 8),
                                      DlgComboBox(1639, 95, 43, 98, 80, kDrop),
                                      DlgDefPushButton("OK", 1, 75, 68, 50, 14)}};
// Both edit fields are disabled and show what code puts there, which leaves the combo box 1639 as
// the one input.
const plat::ResourceRegistrar kCreateMaterialReg(kModule, plat::ResourceKind::Dialog, 573, &kCreateMaterial);

// The sheet's icon strip: two 32 x 32 images, magenta where transparent,
// each with a dark square of its own colour in the middle.
const std::vector<unsigned char>& IconStrip() {
    // Built once, on the first call, and kept for the life of the process. kIcons below holds a
    // raw pointer into this buffer, so it must not be resized afterwards.
    static const std::vector<unsigned char> bmp = [] {
        // BMP rows are padded to a multiple of four bytes. 64 * 3 = 192 already is one, so no
        // padding is written; a width of 65 would give 195 and need one extra byte per row.
        const int w = 64, h = 32, row = w * 3;
        // The pixels start after a 14-byte file header and a 40-byte info header, hence 54. Here
        // image is 192 * 32 = 6144 and file 6198.
        const std::uint32_t image = static_cast<std::uint32_t>(row * h), file = 54 + image;
        std::vector<unsigned char> b(file, 0);
        // Writes the low byte first, as BMP requires, whatever the byte order of the host: 6198
        // (0x1836) becomes 36 18 00 00.
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
        };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, file);
        put32(10, 54);
        // The info header starts here with its own size. A positive height means that rows are
        // stored bottom up; the squares span rows 8 to 23 of 32, so the picture is the same either
        // way.
        put32(14, 40);
        put32(18, static_cast<std::uint32_t>(w));
        put32(22, static_cast<std::uint32_t>(h));
        // One plane and 24 bits per pixel. These are 16-bit fields whose high bytes stay zero from
        // the initial fill, as does the compression field at 30, which marks the pixels as
        // uncompressed.
        b[26] = 1;
        b[28] = 24;
        put32(34, image);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Example: x = 33, y = 1 gives 54 + 192 + 99 = byte 345.
                unsigned char* p = &b[54 + static_cast<std::size_t>(y * row + x * 3)];
                // Column within its own image, so that both halves share one test: x = 40 gives 8,
                // the left edge of the second square.
                const int lx = x % 32;
                const bool inside = lx >= 8 && lx < 24 && y >= 8 && y < 24;
                // BGR order.
                p[0] = inside ? (x < 32 ? 160 : 0) : 255;
                // With the lines around it this gives blue, green, red of 160, 64, 0 for the left
                // square, 0, 128, 0 for the right one and 255, 0, 255, magenta, elsewhere.
                p[1] = inside ? (x < 32 ? 64 : 128) : 0;
                p[2] = inside ? 0 : 255;
            }
        return b;
    }();
    return bmp;
}
const BitmapTemplate kIcons{"", IconStrip().data(), IconStrip().size()};
const plat::ResourceRegistrar kIconsReg(kModule, plat::ResourceKind::Bitmap, 6002, &kIcons);

}  // namespace
