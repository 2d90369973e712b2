// PartFetch's resources: string table, menus 3020 and 3022, accelerator
// table 3021, tool bar 104, icon 1000 and the About box 600.
#include "apps/partfetch/ui/FetchIds.h"
#include "apps/partfetch/ui/FetchScript.h"
#include "platform/core/Resources.h"
#include "platform/win/ToolbarPictures.h"
#include "platform/win/WinResources.h"

namespace partfetch_ui {
namespace {

using namespace win;

// The entries keyed by command ids match the five tool bar buttons. The kStr entries are fetched
// by id, as Text in FetchFrame.cpp does for the caption and the version box.
const plat::StringEntry kStrings[] = {
    {kCmdOpen, "Load From VORDA CAD/CAM"},
    {kCmdZoomIn, "Zoom In"},
    {kCmdZoomAll, "Zoom All"},
    {kCmdToggle, "Toggle Line Type"},
    {kCmdPrint, "Print Current View"},
    {kStrZoomInBox, "Draw a box around the area to enlarge."},
    {kStrZoomOutBox, "Draw a box to shrink the view."},
    {kStrTitle, "Load From VORDA CAD/CAM - "},
    {kStrPrinting, "Printing current file, please wait..."},
    {kStrDefineFlange, "Select an entity to define flange"},
    {kStrCentering, "Centering part, please wait..."},
    {kStrLoading, "Loading VORDA CAD/CAM file, please wait..."},
    {kStrToggle, "Select an entity to toggle line type"},
    {kStrCancelled, "Graphic display was canceled according to your request!"},
    {kStrPan, "Draw panning direction"},
    {kStrViewsFile, "Error opening file VIEWLIFTER.IMP."},
    {kStrCannotOpen, "Cannot open VORDA CAD/CAM file !"},
    {kStrVersion, "Different current VORDA CAD/CAM file version."},
    {kStrRelease, " Release 4.2,Internal  Version 002.002"},
};
const plat::StringTableRegistrar kStringRegistrar("", kStrings);

// The text after the tab is only a label. The keys themselves come from kAccelTemplate, so a
// changed shortcut has to be edited in both places.
MenuTemplate Menu(bool help) {
    MenuTemplate m{{
        MenuItem("&Toggle Line Type", kCmdToggle),
        MenuPopup("&File", {MenuItem("Open VORDA CAD/CAM &File\t^F", kCmdOpen), MenuSeparator(),
                            MenuItem("&Print\t^P", kCmdPrint)}),
        MenuPopup("&Zoom", {MenuItem("&All\t^A", kCmdZoomAll), MenuItem("&In\t^Z", kCmdZoomIn),
                            MenuItem("&Out\t^O", kCmdZoomOut)}),
        MenuItem("&Pan", kCmdPan),
    }};
    // Without this popup About has no menu item, and FetchFrame::MenuEnabled then reports it as
    // disabled.
    if (help) m.items.push_back(MenuPopup("&Help", {MenuItem("About", kCmdAbout)}));
    return m;
}
const MenuTemplate kDesignerMenu = Menu(false);
const MenuTemplate kStandardMenu = Menu(true);

// FVIRTKEY makes each letter below a key code rather than a character, so 'A' means the A key
// whatever the state of Caps Lock.
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
// Ctrl+V has no menu item or button behind it; MenuEnabled makes an exception for kCmdVersion so
// that it still works.
const AccelTemplate kAccelTemplate{{
    {kCtrl, 'A', static_cast<WORD>(kCmdZoomAll)},
    {kCtrl, 'F', static_cast<WORD>(kCmdOpen)},
    {kCtrl, 'P', static_cast<WORD>(kCmdPrint)},
    {kCtrl, 'O', static_cast<WORD>(kCmdZoomOut)},
    {kCtrl, 'Z', static_cast<WORD>(kCmdZoomIn)},
    {kCtrl, 'V', static_cast<WORD>(kCmdVersion)},
}};

// The tool bar's pictures, 16 x 15, in the order of its buttons (the letters
// are colours, see win::ToolbarStripBitmap).
const std::vector<std::vector<std::string>> kToolbarPictures = {
    win::ToolbarPicture(win::ToolCommand::Open),  // Open
    {// Toggle Line Type: solid, dotted and dashed lines
     "................",
     "................",
     "................",
     ".kkkkkkkkkkkkkk.",
     ".kkkkkkkkkkkkkk.",
     "................",
     "................",
     ".nn..nn..nn..nn.",
     ".nn..nn..nn..nn.",
     "................",
     "................",
     ".rrr..rrr..rrr..",
     ".rrr..rrr..rrr..",
     "................",
     "................",
    },
    win::ToolbarPicture(win::ToolCommand::ZoomIn),  // Zoom In
    win::ToolbarPicture(win::ToolCommand::ZoomAll),  // Zoom All
    win::ToolbarPicture(win::ToolCommand::Print),  // Print
};
const std::vector<unsigned char> kToolbarStrip = ToolbarStripBitmap(kToolbarPictures);
// Keeps a pointer into kToolbarStrip, so the strip has to be built before it and must not change
// or go away afterwards.
const BitmapTemplate kToolbarBitmap{"", kToolbarStrip.data(), kToolbarStrip.size()};
// Buttons and pictures pair up by position: kCmdZoomIn is third here and its picture is third in
// kToolbarPictures. A button added or moved needs the same change there. 16 and 15 are the width
// and height of one picture.
const ToolbarTemplate kToolbarTemplate{16, 15, {kCmdOpen, kCmdToggle, kCmdZoomIn, kCmdZoomAll, kCmdPrint}, {}, {}};

const IconTemplate kIconTemplate{};

// The lambda runs once, while the program's static objects are being built.
const DialogTemplate kAboutTemplate = [] {
    DialogTemplate d;
    d.caption = "About PartFetch";
    d.cx = 180;
    d.cy = 70;
    // "#1000" is the Windows way to write a numeric resource name, so it must follow kIcon. The OK
    // button is centred: (180 - 50) / 2 = 65.
    d.items = {DlgControl("#1000", -1, "STATIC", SS_ICON | WS_CHILD | WS_VISIBLE, 10, 10, 20, 20),
               DlgLText("PartFetch", -1, 40, 10, 120, 10), DlgLText("Version 4.2", -1, 40, 24, 120, 10),
               DlgDefPushButton("OK", IDOK, 65, 48, 50, 14)};
    return d;
}();

// Registers by pointer from its constructor, before main does its work. Objects in one source file
// are built from top to bottom, so kRegistrar has to stay below the templates it hands out, and
// these must last as long as the program.
struct Registrar {
    Registrar() {
        RegisterMenu("", kMenuDesigner, &kDesignerMenu);
        RegisterMenu("", kMenuStandard, &kStandardMenu);
        RegisterAccelerators("", kAccelerators, &kAccelTemplate);
        RegisterToolbar("", kToolbar, &kToolbarTemplate);
        RegisterBitmap("", kToolbar, &kToolbarBitmap);
        RegisterIcon("", kIcon, &kIconTemplate);
        RegisterDialog("", kAboutDialog, &kAboutTemplate);
    }
} const kRegistrar;

}  // namespace

// The state is built at the first call and shared by all callers, so it does not depend on the
// order in which source files are initialised.
FetchScriptState& FetchScript() {
    static FetchScriptState state;
    return state;
}

// Referenced by the program so that the registrations above are linked in.
int FetchResourcesLinked() { return 1; }

}  // namespace partfetch_ui
