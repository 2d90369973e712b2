// The exporter's resources: string table, menu 2000, accelerator table 100,
// tool bar 128, icon 1000 and the dialogs 600 (About), 750 and 775 (the
// panels added to the file dialogs) and 3010 (the export question).
#include "apps/outwriter/ui/OutWriterIds.h"
#include "lib/viewkit/SavePromptDialog.h"
#include "platform/core/Resources.h"
#include "platform/win/ToolbarPictures.h"
#include "platform/win/WinResources.h"

namespace outwriter_ui {
namespace {

using namespace win;

// One table serves messages and tool tips, told apart by their ids alone: 1600 to 1847 for
// messages, command ids for tips. Texts with %ld or %s are printf formats, so whoever prints them
// must pass a long or a C string to match.
const plat::StringEntry kStrings[] = {
    {kStrVorda, "Vorda"},
    {kStrProduct, "VORDA Exporter"},
    {kStrZoomIn, "Draw a box around the area to enlarge"},
    {kStrZoomOut, "Draw a box to shrink the view"},
    {kStrSaving, "Saving part, please wait..."},
    {kStrCentering, "Centering part, please wait..."},
    {kStrChecking, "Checking file consistency"},
    {kStrProcessing, "Processing entities"},
    {kStrProcessedEntity, "Processed entity %ld"},
    {kStrInvalidName, "Invalid file name, Please check the problem!"},
    {kStrPan, "Draw panning direction"},
    {kStrDisplaying, "Displaying part, Use the Esc key to interrupt display"},
    {kStrNoData, "No relevant data was found within the exported file"},
    {kStrBuilding, "Building initial display. Please wait!"},
    {kStrDisplayCancelled, "Graphic display was canceled, according to your request!"},
    {kStrOutputFailed, "Failed to allocate or access the output file"},
    {kStrError, "ERROR!!"},
    {kStrProcessedFlange, "Processed flange %ld"},
    {kStrWrongFormat, "File is in the wrong format."},
    {kStrLoadingPart, "Loading part, please wait..."},
    {kStrCannotAccess, "Could not access file %s,\n Please recheck "},
    {kStrUnsupportedVersion,
     "This part was created by an unsupported version. \n Please use your VORDA CAD system to save the part to "
     "another name and then try loading it again."},
    // Tool tips: the text of the button's command id.
    {static_cast<int>(kCmdLoadDrawing), "Load Imported or Dudevued File"},
    {static_cast<int>(kCmdLoadPart), "Load VORDA CAD/CAM File"},
    {static_cast<int>(kCmdExport), "Export File to DXF, IGS or CADL"},
    {static_cast<int>(kCmdInch), "Set File to Inch"},
    {static_cast<int>(kCmdMetric), "Set File to Metric"},
    {static_cast<int>(kCmdZoomAll), "Zoom All"},
};
// Registers the table while the program's static objects are built, before main runs, so no call
// is needed at start.
const plat::StringTableRegistrar kStringRegistrar("", kStrings);

const MenuTemplate kMenuTemplate{{
    MenuItem("&File", kCmdLoadDrawing),
    MenuItem("&Load CAD/CAM PART", kCmdLoadPart),
    MenuItem("&Export", kCmdExport),
    MenuPopup("Inch-&Metric", {MenuItem("&Inch", kCmdInch), MenuItem("&Metric", kCmdMetric)}),
    MenuItem("&Stop Loading/Exporting", kCmdStop),
    MenuPopup("&View", {MenuItem("&Isometric\t^I", kCmdIsometric), MenuSeparator(), MenuItem("&Front\t^F", kCmdFront),
                        MenuItem("&Top\t^T", kCmdTop), MenuItem("&Right\t^R", kCmdRight), MenuSeparator(),
                        MenuItem("Re&verse\t^V", kCmdReverse)}),
    MenuPopup("&Zoom", {MenuItem("&All\t^A", kCmdZoomAll), MenuItem("&In\t^Z", kCmdZoomIn),
                        MenuItem("&Out\t^O", kCmdZoomOut)}),
    MenuItem("&Pan", kCmdPan),
    MenuPopup("&Help", {MenuItem("&About Exporter...", kCmdAbout)}),
}};

// With FVIRTKEY the letter is a virtual key code, which equals the capital letter, so the table
// must use 'L' and not 'l'; Caps Lock then makes no difference.
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
// Each letter stands here once; a second entry for the same key would compete with the first. The
// load and export keys L, M and E are bound here without being shown in the menu texts.
const AccelTemplate kAccelTemplate{{
    {kCtrl, 'L', static_cast<WORD>(kCmdLoadDrawing)}, {kCtrl, 'M', static_cast<WORD>(kCmdLoadPart)},
    {kCtrl, 'E', static_cast<WORD>(kCmdExport)},      {kCtrl, 'I', static_cast<WORD>(kCmdIsometric)},
    {kCtrl, 'F', static_cast<WORD>(kCmdFront)},       {kCtrl, 'T', static_cast<WORD>(kCmdTop)},
    {kCtrl, 'R', static_cast<WORD>(kCmdRight)},       {kCtrl, 'V', static_cast<WORD>(kCmdReverse)},
    {kCtrl, 'A', static_cast<WORD>(kCmdZoomAll)},     {kCtrl, 'Z', static_cast<WORD>(kCmdZoomIn)},
    {kCtrl, 'O', static_cast<WORD>(kCmdZoomOut)},     {kCtrl, 'G', 2004},
    {kCtrl, 'X', 2005},                               {kCtrl, 'C', 2006},
    {kCtrl, 'S', static_cast<WORD>(kCmdStop)},        {kCtrl, 'D', static_cast<WORD>(kCmdDump)},
    {kCtrl, 'P', static_cast<WORD>(kCmdPan)},
}};

// The tool bar's pictures, 16 x 15, in the order of its buttons (the letters
// are colours, see win::ToolbarStripBitmap).
const std::vector<std::vector<std::string>> kToolbarPictures = {
    win::ToolbarPicture(win::ToolCommand::Open),  // Load Imported or Dudevued File
    {// Load CAD/CAM Part: a folder and a part
     "........kkkkkkkk",
     "........kwwwwwwk",
     "........knnnnnnk",
     "........knnwwnnk",
     "........knnnnnnk",
     ".kkkkk..kwwwwwwk",
     "kkkkkkkkkkkkkkkk",
     "kwwwwwwwwwwwk...",
     "kyyyyyyyyyyyk...",
     "kyykkkkkkkkkkkkk",
     "kykoooooooooooko",
     "kykoooooooooook.",
     "kkoooooooooook..",
     "kkooooooooookk..",
     "kkkkkkkkkkkkk...",
    },
    {// Export: a page sent on
     "................",
     "kkkkkkkk........",
     "kwwwwwkwk.......",
     "kwwwwwkwwk......",
     "kwwwwwkkkk..m...",
     "kwnnnnnwwk..mm..",
     "kwwwwwwwwk..mmm.",
     "kwnnnnnmmmmmmmmm",
     "kwwwwwwmmmmmmmmm",
     "kwnnnnnwwk..mmm.",
     "kwwwwwwwwk..mm..",
     "kwwwwwwwwk..m...",
     "kwwwwwwwwk......",
     "kkkkkkkkkk......",
     "................",
    },
    win::ToolbarPicture(win::ToolCommand::Inch),  // Inch
    win::ToolbarPicture(win::ToolCommand::Metric),  // Metric
    win::ToolbarPicture(win::ToolCommand::ZoomIn),  // Zoom In
    win::ToolbarPicture(win::ToolCommand::ZoomAll),  // Zoom All
};
// Joins the pictures into one bitmap when static objects are built. Objects in one source file are
// built in the order they are written, so this must stay below kToolbarPictures and above
// kToolbarBitmap, which keeps a pointer into these bytes.
const std::vector<unsigned char> kToolbarStrip = ToolbarStripBitmap(kToolbarPictures);
const BitmapTemplate kToolbarBitmap{"", kToolbarStrip.data(), kToolbarStrip.size()};
// The size is that of one picture, and button and picture are matched by position: the third
// command, kCmdExport, gets the third picture. A new button needs its picture at the same place in
// kToolbarPictures.
const ToolbarTemplate kToolbarTemplate{16, 15,
                                       {kCmdLoadDrawing, kCmdLoadPart, kCmdExport, kCmdInch, kCmdMetric, kCmdZoomIn,
                                        kCmdZoomAll},
                                       {},
                                       {}};

const IconTemplate kIconTemplate{};

// A lambda called on the spot fills the template field by field and still leaves it const; the
// other dialogs are built the same way.
const DialogTemplate kAboutTemplate = [] {
    DialogTemplate d;
    d.caption = "About Exporter";
    d.cx = 180;
    d.cy = 70;
    // Positions and sizes are in dialog units. The OK button is centred: 65 plus half its width of
    // 50 is 90, half the dialog's 180. Texts and icon use id -1 because no code needs to find
    // them.
    d.items = {DlgControl("#1000", -1, "STATIC", SS_ICON | WS_CHILD | WS_VISIBLE, 10, 10, 20, 20),
               DlgLText("VORDA Exporter", -1, 40, 10, 120, 10), DlgLText("Version 4.2", -1, 40, 24, 120, 10),
               DlgDefPushButton("OK", IDOK, 65, 48, 50, 14)};
    return d;
}();

// WS_CHILD and DS_CONTROL make this a panel that lives inside another dialog and shares its Tab
// order. Its one control lacks WS_VISIBLE, so the panel shows nothing of its own.
const DialogTemplate kExportPanel = [] {
    DialogTemplate d;
    d.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
    d.cx = 200;
    d.cy = 10;
    d.items = {DlgControl("", 1119, "STATIC", WS_CHILD, 0, 0, 200, 5)};
    return d;
}();

// WS_GROUP on the first radio button starts a group that the second one joins, so choosing one
// clears the other. A further choice belongs right after them and without WS_GROUP. The order of
// this list, not the ids, sets the Tab order. All three choices lie inside the group box, which
// spans 2 to 36 in height.
const DialogTemplate kLoadPanel = [] {
    DialogTemplate d;
    d.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
    d.cx = 200;
    d.cy = 40;
    d.items = {DlgGroupBox("&Load", -1, 5, 2, 190, 34),
               DlgAutoRadioButton("Folde&d", kFoldedButton, 12, 12, 60, 10, WS_GROUP),
               DlgAutoRadioButton("&Dudevued", kUnfoldedButton, 12, 23, 60, 10),
               DlgAutoCheckBox("Include &Thickness", kThicknessBox, 90, 12, 90, 10),
               DlgControl("", 1119, "STATIC", WS_CHILD, 0, 38, 200, 2)};
    return d;
}();

// Just the two texts are given here; the layout and the buttons come from the shared template.
const DialogTemplate kNotExported = viewkit::SavePromptTemplate("was not exported!!", "Do you want to export your file?");

// Its constructor hands out the addresses of the templates above. They have static storage, so the
// addresses stay good while the program runs, but kRegistrar must remain the last object here so
// that each template is built before it is registered. Tool bar and bitmap can share the id
// kToolbar because they are registered as different kinds of resource.
struct Registrar {
    Registrar() {
        RegisterMenu("", kMenu, &kMenuTemplate);
        RegisterAccelerators("", kAccelerators, &kAccelTemplate);
        RegisterToolbar("", kToolbar, &kToolbarTemplate);
        RegisterBitmap("", kToolbar, &kToolbarBitmap);
        RegisterIcon("", kIcon, &kIconTemplate);
        RegisterDialog("", kAboutDialog, &kAboutTemplate);
        RegisterDialog("", kExportDialog, &kExportPanel);
        RegisterDialog("", kLoadDialog, &kLoadPanel);
        RegisterDialog("", kNotExportedDialog, &kNotExported);
    }
} const kRegistrar;

}  // namespace

// Referenced by the program so that the registrations above are linked in.
int OutWriterResourcesLinked() { return 1; }

}  // namespace outwriter_ui
