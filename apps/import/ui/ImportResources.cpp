// The importer's window resources (its string table is the core's): the
// tool tips, menu 2000, accelerator table 100, tool bar 128, icon 1000 and
// the dialogs 600 (About), 651 (Blocks List), 750 (the settings panel of the
// import dialog), 3010 and 3013 (the save questions).
#include "apps/import/ui/ImportIds.h"
#include "lib/viewkit/SavePromptDialog.h"
#include "platform/core/Resources.h"
#include "platform/win/ToolbarPictures.h"
#include "platform/win/WinResources.h"

namespace importer_ui {
namespace {

using namespace win;

// The ids are declared unsigned; the tip table is filled with int.
constexpr int Id(unsigned c) { return static_cast<int>(c); }

// One entry for each of the twelve tool bar buttons. Commands found just in the menus, such as
// kCmdStop, have no tip here, so a new button needs its text added.
const plat::StringEntry kToolTips[] = {
    {Id(kCmdImportIges), "Import IGES File"},
    {Id(kCmdImportDxf), "Import DXF File"},
    {Id(kCmdImportCadl), "Import CADL File"},
    {Id(kCmdLoad), "Load Wireframe File"},
    {Id(kCmdSaveAs), "Save File As"},
    {Id(kCmdInch), "Set Units to Inch"},
    {Id(kCmdMetric), "Set Units to Metric"},
    {Id(kCmd2d), "Set File Type to 2-D"},
    {Id(kCmd3d), "Set File Type to 3-D"},
    {Id(kCmdLayers), "Display Layers Window"},
    {Id(kCmdInquire), "Inquire Entity"},
    {Id(kCmdPrint), "Print Current View"},
};
// The tool tips: the text of the button's command id.
const plat::StringTableRegistrar kToolTipRegistrar("", kToolTips);

// The text after a tab, such as ^S, is just a label. The key itself works through kAccelTemplate,
// so a shortcut has to be changed in both places. The ampersand marks the letter that picks the
// item while its menu is open.
const MenuTemplate kMenuTemplate{{
    MenuPopup("&File", {MenuItem("&Save\t^S", kCmdSave), MenuItem("Save &As...", kCmdSaveAs),
                        MenuItem("&Load...\t^L", kCmdLoad), MenuSeparator(),
                        MenuItem("&Group Patterns", kCmdGroupPatterns)}),
    MenuPopup("&Import",
              {MenuItem("I&GES\t^G", kCmdImportIges), MenuItem("D&XF\t^X", kCmdImportDxf),
               MenuItem("&CADL\t^C", kCmdImportCadl), MenuSeparator(),
               MenuPopup("Inch-&Metric", {MenuItem("&Inch", kCmdInch), MenuItem("&Metric", kCmdMetric)}),
               MenuItem("&Stop Importing", kCmdStop),
               MenuPopup("Set &Type", {MenuItem("&2-D", kCmd2d), MenuItem("&3-D", kCmd3d)}), MenuSeparator(),
               MenuItem("&Layers", kCmdLayers), MenuItem("In&quire", kCmdInquire),
               MenuItem("&Unselect", kCmdUnselect)}),
    MenuPopup("&Edit", {MenuItem("&Blocks List\t^B", kCmdBlocks), MenuItem("&Delete\t^D", kCmdDelete),
                        MenuItem("&Undo\t^U", kCmdUndo)}),
    MenuPopup("&View", {MenuItem("&Isometric\t^I", kCmdIsometric), MenuSeparator(), MenuItem("&Front\t^F", kCmdFront),
                        MenuItem("&Top\t^T", kCmdTop), MenuItem("&Right\t^R", kCmdRight), MenuSeparator(),
                        MenuItem("Re&verse\t^V", kCmdReverse), MenuSeparator(), MenuItem("&Zoom Box", kCmdZoomBox)}),
    MenuPopup("&Zoom", {MenuItem("&All\t^A", kCmdZoomAll), MenuItem("&In\t^Z", kCmdZoomIn),
                        MenuItem("&Out\t^O", kCmdZoomOut), MenuItem("&Pan", kCmdPan), MenuSeparator(),
                        MenuItem("P&rint", kCmdPrint)}),
    MenuPopup("&Help", {MenuItem("&About VORDA Importer...", kCmdAbout)}),
}};

// With FVIRTKEY the letter is a virtual-key code, which for letters equals the capital's character
// code. It must stay a capital: 'a' is 0x61, the code of the numeric keypad's 1.
constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
// Keeps the low 16 bits, so an id above 65535 would silently become another one: 65536 + 1302
// would give 1302, which is kCmdSave.
constexpr WORD W(unsigned c) { return static_cast<WORD>(c); }
// The sixteen keys match the sixteen ^ labels of the menu. Some differ from common usage: Ctrl+C
// and Ctrl+X import CADL and DXF, Ctrl+V reverses the view, and Ctrl+Z zooms in while undo is
// Ctrl+U.
const AccelTemplate kAccelTemplate{{
    {kCtrl, 'A', W(kCmdZoomAll)}, {kCtrl, 'B', W(kCmdBlocks)},    {kCtrl, 'C', W(kCmdImportCadl)},
    {kCtrl, 'D', W(kCmdDelete)},  {kCtrl, 'F', W(kCmdFront)},     {kCtrl, 'G', W(kCmdImportIges)},
    {kCtrl, 'I', W(kCmdIsometric)}, {kCtrl, 'L', W(kCmdLoad)},    {kCtrl, 'O', W(kCmdZoomOut)},
    {kCtrl, 'R', W(kCmdRight)},   {kCtrl, 'S', W(kCmdSave)},      {kCtrl, 'T', W(kCmdTop)},
    {kCtrl, 'U', W(kCmdUndo)},    {kCtrl, 'V', W(kCmdReverse)},   {kCtrl, 'X', W(kCmdImportDxf)},
    {kCtrl, 'Z', W(kCmdZoomIn)},
}};

// The tool bar's pictures, 16 x 15, in the order of its buttons (the letters
// are colours, see win::ToolbarStripBitmap).
const std::vector<std::vector<std::string>> kToolbarPictures = {
    {// Import IGES File: a page labelled IGS
     "...kkkkkkkk.....",
     "...kwwwwwkwk....",
     "...kwwwwwkwwk...",
     "...kwggggkkkk...",
     "...kwwwwwwwwk...",
     "...kwgggggwwk...",
     "...kwwwwwwwwk...",
     "kkkkkkkkkkkkkkkk",
     "knnnnnnnnnnnnnnk",
     "knwwwnnwwnnwwnnk",
     "knnwnnwnnnwnnnnk",
     "knnwnnwnwnnwnnnk",
     "knnwnnwnwnnnwnnk",
     "knwwwnnwwnwwnnnk",
     "kkkkkkkkkkkkkkkk",
    },
    {// Import DXF File: a page labelled DXF
     "...kkkkkkkk.....",
     "...kwwwwwkwk....",
     "...kwwwwwkwwk...",
     "...kwggggkkkk...",
     "...kwwwwwwwwk...",
     "...kwgggggwwk...",
     "...kwwwwwwwwk...",
     "kkkkkkkkkkkkkkkk",
     "kmmmmmmmmmmmmmmk",
     "kmwwmmwmwmwwwmmk",
     "kmwmwmwmwmwmmmmk",
     "kmwmwmmwmmwwmmmk",
     "kmwmwmwmwmwmmmmk",
     "kmwwmmwmwmwmmmmk",
     "kkkkkkkkkkkkkkkk",
    },
    {// Import CADL File: a page labelled CDL
     "...kkkkkkkk.....",
     "...kwwwwwkwk....",
     "...kwwwwwkwwk...",
     "...kwggggkkkk...",
     "...kwwwwwwwwk...",
     "...kwgggggwwk...",
     "...kwwwwwwwwk...",
     "kkkkkkkkkkkkkkkk",
     "kvvvvvvvvvvvvvvk",
     "kvvwwvwwvvwvvvvk",
     "kvwvvvwvwvwvvvvk",
     "kvwvvvwvwvwvvvvk",
     "kvwvvvwvwvwvvvvk",
     "kvvwwvwwvvwwwvvk",
     "kkkkkkkkkkkkkkkk",
    },
    win::ToolbarPicture(win::ToolCommand::Open),  // Load
    win::ToolbarPicture(win::ToolCommand::SaveAs),  // Save As
    win::ToolbarPicture(win::ToolCommand::Inch),  // Inch
    win::ToolbarPicture(win::ToolCommand::Metric),  // Millimeter
    {// 2-D: a flat square
     ".....kk..kk.....",
     ".......k.k.k....",
     "......k..k.k....",
     ".....k...k.k....",
     ".....kkk.kk.....",
     "..nnnnnnnnnn....",
     "..nwwwwwwwwn....",
     "..nwwwwwwrwn....",
     "..nwwwwwrwwn....",
     "..nwwwrrwwwn....",
     "..nwwrwwwwwn....",
     "..nwrwwwwwwn....",
     "..nwwwwwwwwn....",
     "..nnnnnnnnnn....",
     "................",
    },
    {// 3-D: a box
     ".....kk..kk.....",
     ".......k.k.k....",
     "......k..k.k....",
     ".......k.k.k....",
     ".....kk..kk.....",
     ".....nnnnnnnn...",
     "....nccccctnn...",
     "...nccccccntn...",
     "..nnnnnnnnttn...",
     "..nwwwwwwnttn...",
     "..nwwwwwwnttn...",
     "..nwwwwwwnttn...",
     "..nwwwwwwntn....",
     "..nwwwwwwnn.....",
     "..nnnnnnnn......",
    },
    {// Layers: three sheets stacked
     "................",
     "................",
     "................",
     ".....kkkkkkkkkk.",
     "....krrrrrrrrr..",
     "...krrrrrrrrr...",
     "..krrrrrrrrr....",
     ".kkkkkkkkkkkkkk.",
     "....kvvvvvvvvv..",
     "...kvvvvvvvvv...",
     "..kvvvvvvvvv....",
     ".kkkkkkkkkkkkkk.",
     "....knnnnnnnnn..",
     "...knnnnnnnnn...",
     "..knnnnnnnnn....",
    },
    win::ToolbarPicture(win::ToolCommand::Inquire),  // Inquire
    win::ToolbarPicture(win::ToolCommand::Print),  // Print
};
// Built while the program starts, from the pictures defined just above. Objects in one source file
// are initialised in the order of their definitions, so the pictures must stay before the strip,
// and the strip before the bitmap that points into it.
const std::vector<unsigned char> kToolbarStrip = ToolbarStripBitmap(kToolbarPictures);
// Holds a pointer to the strip's bytes and their count, so the vector has to live as long as the
// bitmap is used and must not be resized.
const BitmapTemplate kToolbarBitmap{"", kToolbarStrip.data(), kToolbarStrip.size()};
// Buttons and pictures are matched by position: entry 7, counted from 0, is kCmd2d here and the
// flat square in kToolbarPictures. Adding, removing or moving a button means the same change in
// the pictures, or later buttons show the wrong image. The size 16 x 15 is that of the pictures.
const ToolbarTemplate kToolbarTemplate{16, 15,
                                       {kCmdImportIges, kCmdImportDxf, kCmdImportCadl, kCmdLoad, kCmdSaveAs, kCmdInch,
                                        kCmdMetric, kCmd2d, kCmd3d, kCmdLayers, kCmdInquire, kCmdPrint},
                                       {},
                                       {}};

// Default-constructed, with no image given here; the registrar still enters it under kIcon.
const IconTemplate kIconTemplate{};

// A lambda called on the spot lets the template be filled field by field and still be const. The
// other dialogs below are built in the same way.
const DialogTemplate kAboutTemplate = [] {
    DialogTemplate d;
    d.caption = "About VORDA Importer";
    d.cx = 180;
    d.cy = 70;
    // The texts have id -1 because no code needs to address them. Positions and sizes are in
    // dialog units, which scale with the dialog's font, not in pixels.
    d.items = {DlgLText("VORDA Importer", -1, 40, 10, 120, 10), DlgLText("Version 4.2", -1, 40, 24, 120, 10),
               DlgLText("Reads IGES, DXF and CADL drawings.", -1, 40, 36, 130, 10),
               DlgDefPushButton("OK", IDOK, 65, 52, 50, 14)};
    return d;
}();

const DialogTemplate kBlocksTemplate = [] {
    DialogTemplate d;
    d.caption = "Blocks List";
    d.cx = 160;
    d.cy = 120;
    // Exit carries IDOK, which BlocksListDialog::ControlClicked treats like cancel: it drops the
    // highlight and closes. Delete is enabled in this template, and the dialog's constructor
    // disables it until a block is selected.
    d.items = {DlgListBox(kBlocksList, 8, 8, 144, 80), DlgDefPushButton("&Exit", IDOK, 20, 96, 50, 14),
               DlgPushButton("&Delete", kBlocksDelete, 90, 96, 50, 14)};
    return d;
}();

const DialogTemplate kControlsPanel = [] {
    DialogTemplate d;
    // The panel is a child placed inside the open-file dialog, so it has no caption and no OK or
    // Cancel of its own. DS_CONTROL lets the Tab key move between its controls and those of the
    // dialog around it.
    d.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
    d.cx = 240;
    d.cy = 70;
    // WS_GROUP on 3-D and again on Inch splits the four radio buttons into two groups. Without the
    // second one they would form a single group, and clicking Inch would clear the file type. The
    // order of the items matters too, since a group runs on until the next control with WS_GROUP
    // and Tab follows the same order.
    d.items = {DlgGroupBox("File Type", -1, 5, 2, 60, 34),
               DlgAutoRadioButton("&3-D", kButton3d, 12, 12, 40, 10, WS_GROUP | WS_TABSTOP),
               DlgAutoRadioButton("&2-D", kButton2d, 12, 23, 40, 10),
               DlgGroupBox("Units", -1, 70, 2, 70, 34),
               DlgAutoRadioButton("&Inch", kButtonInch, 76, 12, 60, 10, WS_GROUP | WS_TABSTOP),
               DlgAutoRadioButton("&Millimeter", kButtonMm, 76, 23, 60, 10),
               DlgAutoCheckBox("&Dimensions?", kBoxDimensions, 150, 12, 80, 10),
               DlgAutoCheckBox("Te&xt?", kBoxText, 150, 23, 80, 10),
               DlgLText("Angle Tol.", -1, 5, 42, 40, 10), DlgEditText(kEditAngle, 5, 52, 70, 12),
               DlgLText("Coord. Tol.", -1, 82, 42, 40, 10), DlgEditText(kEditCoord, 82, 52, 70, 12),
               DlgLText("Bulge Factor", -1, 159, 42, 50, 10), DlgEditText(kEditBulge, 159, 52, 70, 12)};
    return d;
}();

// The two save questions differ in their first text and share the second.
const DialogTemplate kNotSaved = viewkit::SavePromptTemplate("was not saved!!", "Do you want to save your part?");
const DialogTemplate kModified =
    viewkit::SavePromptTemplate("was modified since last save!!", "Do you want to save your part?");

// Registers the templates as a side effect of constructing kRegistrar at program start. The object
// must stay below the templates, so that they are built before it runs. Their addresses are handed
// over, so they have to remain objects of static lifetime and not become locals.
struct Registrar {
    Registrar() {
        RegisterMenu("", kMenu, &kMenuTemplate);
        RegisterAccelerators("", kAccelerators, &kAccelTemplate);
        RegisterToolbar("", kToolbar, &kToolbarTemplate);
        // Uses the tool bar's number again, which ties the picture strip to the button list.
        RegisterBitmap("", kToolbar, &kToolbarBitmap);
        RegisterIcon("", kIcon, &kIconTemplate);
        RegisterDialog("", kAboutDialog, &kAboutTemplate);
        RegisterDialog("", kBlocksDialog, &kBlocksTemplate);
        // The number that ImportControlsDialog::Run puts in the file dialog's template name.
        RegisterDialog("", kControlsDialog, &kControlsPanel);
        RegisterDialog("", kNotSavedDialog, &kNotSaved);
        RegisterDialog("", kModifiedDialog, &kModified);
    }
} const kRegistrar;

}  // namespace

// Referenced by the program so that the registrations above are linked in.
int ImportResourcesLinked() { return importer::ImportStringsLinked(); }

}  // namespace importer_ui
