// A resource-only library: string table, dialog template and bitmap, and no
// code beyond their registration.
#include <cstdint>

#include "platform/core/Resources.h"
#include "platform/win/WinResources.h"

namespace {

constexpr const char* kModule = "WinTestResources.dll";

const plat::StringEntry kStrings[] = {
    {7001, "from the resource library"},
    {7002, "This will end your session!"},
};
const plat::StringTableRegistrar kStringReg(kModule, kStrings);

const win::DialogTemplate kDialog{win::WS_POPUP | win::WS_CAPTION, 0, 0, 0, 120, 60, "Library dialog",
                                  {{"BUTTON", "OK", 1, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 0, 10, 40, 40, 14},
                                   {"BUTTON", "Cancel", 2, win::BS_PUSHBUTTON | win::WS_TABSTOP, 0, 60, 40, 40, 14}}};
const plat::ResourceRegistrar kDialogReg(kModule, plat::ResourceKind::Dialog, 6001, &kDialog);

// A 3 x 2 24-bit .bmp (rows bottom-up, padded to four bytes).
const unsigned char kBmp[] = {
    'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                          // file header
    40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,  // info header
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                          //
    0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,                                // red, green, blue
    255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0,                          // white, black, grey
};
const win::BitmapTemplate kBitmap{"", kBmp, sizeof kBmp};
const plat::ResourceRegistrar kBitmapReg(kModule, plat::ResourceKind::Bitmap, 6002, &kBitmap);

}  // namespace
