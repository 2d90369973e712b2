// The designer's resources: string table, menus, accelerators, tool bars,
// cursors and dialog templates, registered under the program's module.
#include "reports/formdesigner/Resources.h"

#include "platform/core/Resources.h"
#include "platform/win/ToolbarPictures.h"
#include "platform/win/WinResources.h"
#include "reports/formdesigner/Resource.h"

namespace fdes {
namespace {
using namespace win;

// Builds constant templates for the designer's user interface and hands them to the resource layer
// in one call. The constants are filled during static initialisation from top to bottom, and later
// ones depend on earlier ones: menus copy a shared item list, picture rows become strips whose
// bytes the bitmap templates point at, and the property dialogs are joined from shared groups of
// controls. RegisterDesignerResources then pairs each template with its resource id. It has to run
// before the designer loads any of these resources, and only the first call does work.
const plat::StringEntry kStrings[] = {
    {IDR_FORMDETYPE, "FormDesigner\n\nFormDesigner\nFormDesigner File (*.rep)\n.rep\nFormDesigner.Document\nFormDesigner.Document"},
    {IDS_NO_REPORT_TYPE, "You don't select a report type."},
    {IDS_SAVE_CURRENT, "Do you want to save your current report?"},
    {IDS_SELECT_VARIABLE, "please select a variable type"},
    {IDS_END_SESSION, "This will end your session!"},
    {IDS_PAGE_HEADER, "Page Header"},
    {IDS_PAGE_FOOTER, "Page Footer"},
    {IDS_WIDTH, "Width"},
    {IDS_HEIGHT, "Height"},
    {IDS_OPEN_FAILED, "Failed to open file!!!"},
    {IDS_NO_XP_THEME,
     "This skin can be viewed under Windows(r) XP themes only. Because your system doesn't support Windows (r) XP "
     "theme, you'll see an Office XP look."},
    {IDS_OTHER, "Other"},
    {IDS_BAR_STANDARD, "standard"},
    {IDS_BAR_DRAW, "draw"},
    {IDS_BAR_EDIT, "edit"},
    {IDS_BAR_LAYOUT, "layout"},
    {IDS_ALIGN_LEFT, "Left"},
    {IDS_ALIGN_LEFT + 1, "Center"},
    {IDS_ALIGN_LEFT + 2, "Right"},
    {IDS_STEP_1, "1"},
    {IDS_STEP_1 + 1, "5"},
    {IDS_STEP_1 + 2, "10"},
    {IDS_PAPER_FIRST, "Letter"},
    {IDS_PAPER_FIRST + 1, "Tabloid"},
    {IDS_PAPER_FIRST + 2, "Legal"},
    {IDS_PAPER_FIRST + 3, "A3"},
    {IDS_PAPER_FIRST + 4, "A4"},
    {IDS_PAPER_FIRST + 5, "A5"},
    {IDS_PAPER_FIRST + 6, "B4"},
    {IDS_PAPER_FIRST + 7, "B5"},
    {IDS_TITLE_PREFIX, "FormDesigner File---"},
    {IDS_TITLE_DESIGNING, "Designing"},
    // Command prompts; the text after the line break is the tool tip.
    {ID_DRAW_RECTANGLE, "Create a rectangle\nRectangle"},
    {ID_DRAW_LINE, "Create a line\nLine"},
    {ID_DRAW_TEXT, "Write some custom text\nText"},
    {ID_DRAW_DATA, "Import data from Zentrova\nData"},
    {ID_INSERT_HEADER, "Page Header\nPage Header"},
    {ID_INSERT_FOOTER, "Page Footer\nPage Footer"},
    {ID_ALIGN_LEFT, "Align to left\nLeft"},
    {ID_ALIGN_TOP, "Align to top\nTop"},
    {ID_ALIGN_RIGHT, "Align to right\nRight"},
    {ID_ALIGN_BOTTOM, "Align to bottom\nBottom"},
    {ID_DRAW_REDRAW, "Redraw\nRedraw"},
    {ID_DRAW_PICTURE, "Create a picture\nPicture"},
    {ID_DRAW_FRONT, "Bring to front\nBring to front"},
    {ID_DRAW_BACK, "Send to back\nSend to back"},
    {ID_EDIT_DELETE, "Delete selected control\nDelete"},
    {ID_EDIT_SELECT_ALL, "Select All Controls\nSelect All"},
    {ID_DRAW_BMP, "Create a bmp control\nBmp control"},
    {ID_DRAW_TABLE, "Create a table\nTable"},
    {ID_VIEW_DRAW_BAR, "Show or hide draw toolbar\nToggle ToolBar"},
    {ID_VIEW_GRID, "Grid Line\nGrid Line"},
    {ID_EDIT_FONT, "Set Default Font\nFont"},
    {ID_VIEW_EDIT_BAR, "Show or hide edit toolbar\nToggle ToolBar"},
    {ID_VIEW_LAYOUT_BAR, "Show or hide layout toolbar\nToggle ToolBar"},
    {ID_HELP_HELP, "Help\nHelp"},
    {ID_HELP_MANUAL, "Manual Help...\nManual Help..."},
    {ID_GROUP, "Group the select shape\nGroup"},
    {ID_VIEW_CUSTOMIZE, "Customize toolbars ane menus.\nCustomize"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
};

// Shared by the Draw menu and the context menu, so an entry added here shows up in both. It must
// stay above kMainMenu and kContextMenu, because their initialisers copy it while the program
// starts. The order matches the first seven buttons of kDrawBar.
const std::vector<MenuItemTemplate> kDrawItems = {
    MenuItem("Line", ID_DRAW_LINE),       MenuItem("Rectangle", ID_DRAW_RECTANGLE), MenuItem("Text", ID_DRAW_TEXT),
    MenuItem("Data", ID_DRAW_DATA),       MenuItem("Bmp Control", ID_DRAW_BMP),     MenuItem("Table", ID_DRAW_TABLE),
    MenuItem("Picture", ID_DRAW_PICTURE),
};

// Assembles the menu bar at start-up. It is a function rather than a plain initialiser because the
// Draw popup has to be extended from the shared list before it can be nested in the template.
MenuTemplate MainMenu() {
    // Works on a copy, since kDrawItems is const and the context menu needs it without the extra
    // entries. The finished popup has 12 entries: 7 shared ones, a separator, 2 for stacking
    // order, another separator and Redraw.
    std::vector<MenuItemTemplate> draw = kDrawItems;
    draw.push_back(MenuSeparator());
    draw.push_back(MenuItem("Bring To Front", ID_DRAW_FRONT));
    draw.push_back(MenuItem("Send To Back", ID_DRAW_BACK));
    draw.push_back(MenuSeparator());
    draw.push_back(MenuItem("Redraw", ID_DRAW_REDRAW));
    // In the captions, & marks the mnemonic letter and the text after the tab is only a label for
    // the shortcut. The key itself is bound in kAccel, so changing Ctrl+N for New, for example,
    // means editing both places. Align is a popup nested inside Layout, one level deeper than the
    // other commands.
    return MenuTemplate{{
        MenuPopup("&File", {MenuItem("&New\tCtrl+N", ID_FILE_NEW), MenuItem("&Open...\tCtrl+O", ID_FILE_OPEN),
                            MenuItem("&Save\tCtrl+S", ID_FILE_SAVE), MenuItem("Save &As...", ID_FILE_SAVE_AS),
                            MenuSeparator(), MenuItem("Page Setup...", ID_FILE_PAGE_SETUP), MenuSeparator(),
                            MenuItem("E&xit", ID_APP_EXIT)}),
        MenuPopup("&Edit", {MenuItem("Cu&t\tCtrl+X", ID_EDIT_CUT), MenuItem("&Copy\tCtrl+C", ID_EDIT_COPY),
                            MenuItem("&Paste\tCtrl+V", ID_EDIT_PASTE), MenuSeparator(),
                            MenuItem("Select &All", ID_EDIT_SELECT_ALL), MenuItem("&Delete", ID_EDIT_DELETE),
                            MenuSeparator(), MenuItem("Font", ID_EDIT_FONT)}),
        MenuPopup("&Draw", draw),
        MenuPopup("&Insert", {MenuItem("Page Header", ID_INSERT_HEADER), MenuItem("Page Footer", ID_INSERT_FOOTER)}),
        MenuPopup("&Layout", {MenuPopup("Align", {MenuItem("Left", ID_ALIGN_LEFT), MenuItem("Top", ID_ALIGN_TOP),
                                                  MenuItem("Right", ID_ALIGN_RIGHT),
                                                  MenuItem("Bottom", ID_ALIGN_BOTTOM)})}),
        MenuPopup("&View", {MenuItem("&Toolbars", ID_VIEW_TOOLBARS), MenuItem("&Status Bar", ID_VIEW_STATUS_BAR),
                            MenuItem("&Grid Line", ID_VIEW_GRID)}),
        MenuPopup("&Help", {MenuItem("Manual Help...", ID_HELP_MANUAL), MenuItem("Help...\tF1", ID_HELP_HELP),
                            MenuSeparator(), MenuItem("&About...", ID_APP_ABOUT)}),
    }};
}
// Runs MainMenu during static initialisation, after kDrawItems has been built. Constants in one
// source file are initialised in the order they are defined, so moving this above the list would
// copy a vector that does not exist yet.
const MenuTemplate kMainMenu = MainMenu();
// A separate menu with one popup that gives each of the four tool bars its own command. The first
// entry uses ID_VIEW_TOOLBAR, which is a different name from ID_VIEW_TOOLBARS in the View menu;
// take care not to swap them.
const MenuTemplate kToolbarMenu{{MenuPopup(
    "Toolbars", {MenuItem("Standard Toolbar", ID_VIEW_TOOLBAR), MenuItem("Edit Toolbar", ID_VIEW_EDIT_BAR),
                 MenuItem("Draw Toolbar", ID_VIEW_DRAW_BAR), MenuItem("Layout Toolbar", ID_VIEW_LAYOUT_BAR),
                 MenuSeparator(), MenuItem("&Customize...", ID_VIEW_CUSTOMIZE)})}};
// Extends the shared drawing entries with the clipboard commands, giving 7 + 1 + 3 = 11 entries.
// The commands are the same ids the Edit menu uses, so one handler serves both menus.
MenuTemplate ContextMenu() {
    std::vector<MenuItemTemplate> items = kDrawItems;
    items.push_back(MenuSeparator());
    items.push_back(MenuItem("Cut", ID_EDIT_CUT));
    items.push_back(MenuItem("Copy", ID_EDIT_COPY));
    items.push_back(MenuItem("Paste", ID_EDIT_PASTE));
    // The entries sit inside a single popup instead of at the top level, so code that shows this
    // menu has to take its first submenu. The popup's caption is needed only as the label of that
    // top-level entry.
    return MenuTemplate{{MenuPopup("My menu", items)}};
}
// Like kMainMenu, this depends on kDrawItems having been initialised earlier in the file.
const MenuTemplate kContextMenu = ContextMenu();

// With FVIRTKEY the key field is a virtual-key code, and for letters that equals the upper-case
// character. A lower-case 'c' would be 0x63, which is the code of numeric keypad 3, so letters
// here must stay upper case. Copy, paste, cut and undo each have two key combinations that lead to
// the same command id; a changed command therefore has to be updated in both rows.
const AccelTemplate kAccel{{
    {FVIRTKEY | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY, VK_F1, ID_HELP_HELP},
}};

// The standard bar's pictures, 16 x 15, in the order of its buttons (the letters
// are colours, see win::ToolbarStripBitmap).
const std::vector<std::vector<std::string>> kStandardPictures = {
    {// New: a blank page
     "................",
     "...kkkkkkkk.....",
     "...kwwwwwkwk....",
     "...kwwwwwkwwk...",
     "...kwwwwwkkkk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kkkkkkkkkk...",
     "................",
    },
    win::ToolbarPicture(win::ToolCommand::Open),  // Open
    {// Save: a diskette
     "................",
     ".kkkkkkkkkkkkkk.",
     ".knkwwwwwwwwknk.",
     ".knkggggggggknk.",
     ".knkwwwwwwwwknk.",
     ".knkggggggggknk.",
     ".knkkkkkkkkkknk.",
     ".knnnnnnnnnnnnk.",
     ".knnnnnnnnnnnnk.",
     ".knnnnnnnnnnnnk.",
     ".knnkkkkkkkknnk.",
     ".knnkgggnngknnk.",
     ".knnkgggnngknnk.",
     ".knnkgggnngknnk.",
     ".kkkkkkkkkkkkkk.",
    },
    win::ToolbarPicture(win::ToolCommand::SaveAs),  // Save As
    {// About: an information sign
     "................",
     ".....nnnnnn.....",
     "...nnnnnnnnnn...",
     "...nnnnwwnnnn...",
     "..nnnnnwwnnnnn..",
     "..nnnnnnnnnnnn..",
     ".nnnnnwwwnnnnnn.",
     ".nnnnnnwwnnnnnn.",
     ".nnnnnnwwnnnnnn.",
     "..nnnnnwwnnnnn..",
     "..nnnnnwwnnnnn..",
     "...nnnwwwwnnn...",
     "...nnnnnnnnnn...",
     ".....nnnnnn.....",
     "................",
    },
};
// The draw bar's pictures, 16 x 15, in the order of its buttons (the letters
// are colours, see win::ToolbarStripBitmap).
const std::vector<std::vector<std::string>> kDrawPictures = {
    {// Line
     "................",
     "..............k.",
     ".............kk.",
     "............kk..",
     "...........kk...",
     "..........kk....",
     ".........kk.....",
     ".......kkk......",
     "......kk........",
     ".....kk.........",
     "....kk..........",
     "...kk...........",
     "..kk............",
     ".kk.............",
     "................",
    },
    {// Rectangle
     "................",
     "................",
     "................",
     ".kkkkkkkkkkkkkk.",
     ".kkkkkkkkkkkkkk.",
     ".kk..........kk.",
     ".kk..........kk.",
     ".kk..........kk.",
     ".kk..........kk.",
     ".kk..........kk.",
     ".kk..........kk.",
     ".kkkkkkkkkkkkkk.",
     ".kkkkkkkkkkkkkk.",
     "................",
     "................",
    },
    {// Text: a letter
     "................",
     ".......nnn......",
     ".......nnn......",
     "......nn.nn.....",
     "......nn.nn.....",
     ".....nn...nn....",
     ".....nn...nn....",
     ".....nn....nn...",
     "....nnnnnnnnn...",
     "....nnnnnnnnn...",
     "...nn.......nn..",
     "...nn.......nn..",
     "..nn.........nn.",
     "..nn.........nn.",
     "................",
    },
    {// Data: a database
     "....kk....kk....",
     "...kk......kk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kwwwwwwwwk...",
     "...kkyyyyyykk...",
     "...kkkyyyykkk...",
     "...oykkkkkkyk...",
     "...oyyykyyyyo...",
     "...oyyyyyyyyo...",
     "...koyyyyyyok...",
     "...kooyyyyook...",
     "...kyyooooyyk...",
     "....kkkkkkkk....",
     "................",
    },
    {// Bmp control: a landscape bitmap
     "................",
     "kkkkkkkkkkkkkkkk",
     "kkckccccccccccck",
     "kkkcccccccyyycck",
     "kkckccccccyyycck",
     "kkkccvccccyyycck",
     "kcccvvvcccccccck",
     "kccvvvvvccccccck",
     "kcvvvvvvvcccccck",
     "kvvvvvvvvvvvvvvk",
     "kvvvvvvvvvvvvvvk",
     "kvvvvvvvvvvvvvvk",
     "kvvvvvvvvvvvvvvk",
     "kkkkkkkkkkkkkkkk",
     "................",
    },
    {// Table: a grid with its header
     "................",
     "................",
     "kkkkkkkkkkkkkkkk",
     "knnnnknnnnknnnnk",
     "knnnnknnnnknnnnk",
     "kkkkkkkkkkkkkkkk",
     "kwwwwkwwwwkwwwwk",
     "kwwwwkwwwwkwwwwk",
     "kkkkkkkkkkkkkkkk",
     "kwwwwkwwwwkwwwwk",
     "kwwwwkwwwwkwwwwk",
     "kkkkkkkkkkkkkkkk",
     "kwwwwkwwwwkwwwwk",
     "kkkkkkkkkkkkkkkk",
     "................",
    },
    {// Picture: a framed picture
     "................",
     "oooooooooooooooo",
     "oooooooooooooooo",
     "ookkkkkkkkkkkkoo",
     "ookwwwwwwwwwwkoo",
     "ookwwwwwwrrrwkoo",
     "ookwwwtwwrrrwkoo",
     "ookwwtwtwrrrwkoo",
     "ookwwtwwtwwvwkoo",
     "ookwtttttvvwvkoo",
     "ooktttttvtwwvkoo",
     "ookkkkkkkkkkkkoo",
     "oooooooooooooooo",
     "oooooooooooooooo",
     "................",
    },
    {// Bring to front: the chosen one on top
     "................",
     ".kkkkkkkkk......",
     ".kgggggggk......",
     ".kgggggggk......",
     ".kgggggggk......",
     ".kggggkkkkkkkkk.",
     ".kggggkyyyyyyyk.",
     ".kggggkyyyyyyyk.",
     ".kggggkyyyyyyyk.",
     ".kkkkkkyyyyyyyk.",
     "......kyyyyyyyk.",
     "......kyyyyyyyk.",
     "......kyyyyyyyk.",
     "......kkkkkkkkk.",
     "................",
    },
    {// Send to back: the chosen one below
     "................",
     ".kkkkkkkkk......",
     ".kgggggggk......",
     ".kgggggggk......",
     ".kgggggggk......",
     ".kgggggggkkkkkk.",
     ".kgggggggkyyyyk.",
     ".kgggggggkyyyyk.",
     ".kgggggggkyyyyk.",
     ".kkkkkkkkkyyyyk.",
     "......kyyyyyyyk.",
     "......kyyyyyyyk.",
     "......kyyyyyyyk.",
     "......kkkkkkkkk.",
     "................",
    },
    {// Redraw: arrows going round
     "................",
     "................",
     "................",
     ".....nnnnnn.....",
     "....nnnnnnnn....",
     ".nnnnn....nnn...",
     "..nnn......n....",
     "...nn......n....",
     "....n......nn...",
     "...........nnn..",
     "...nnn....nnnnn.",
     "....nnnnnnnn....",
     ".....nnnnnn.....",
     "................",
     "................",
    },
};
// The layout bar's pictures, 16 x 15, in the order of its buttons (the letters
// are colours, see win::ToolbarStripBitmap).
const std::vector<std::vector<std::string>> kLayoutPictures = {
    {// Align to left
     ".k..............",
     ".k..............",
     ".k.nnnnnnnnnn...",
     ".k.nccccccccn...",
     ".k.nccccccccn...",
     ".k.nnnnnnnnnn...",
     ".k..............",
     ".k..............",
     ".k.nnnnnn.......",
     ".k.nccccn.......",
     ".k.nccccn.......",
     ".k.nccccn.......",
     ".k.nnnnnn.......",
     ".k..............",
     ".k..............",
    },
    {// Align to right
     "..............k.",
     "..............k.",
     "...nnnnnnnnnn.k.",
     "...nccccccccn.k.",
     "...nccccccccn.k.",
     "...nnnnnnnnnn.k.",
     "..............k.",
     "..............k.",
     ".......nnnnnn.k.",
     ".......nccccn.k.",
     ".......nccccn.k.",
     ".......nccccn.k.",
     ".......nnnnnn.k.",
     "..............k.",
     "..............k.",
    },
    {// Align to top
     "................",
     "kkkkkkkkkkkkkkkk",
     "................",
     "..nnnnn..nnnnn..",
     "..ncccn..ncccn..",
     "..ncccn..ncccn..",
     "..ncccn..ncccn..",
     "..ncccn..ncccn..",
     "..ncccn..nnnnn..",
     "..ncccn.........",
     "..ncccn.........",
     "..ncccn.........",
     "..nnnnn.........",
     "................",
     "................",
    },
    {// Align to bottom
     "................",
     "................",
     "..nnnnn.........",
     "..ncccn.........",
     "..ncccn.........",
     "..ncccn.........",
     "..ncccn..nnnnn..",
     "..ncccn..ncccn..",
     "..ncccn..ncccn..",
     "..ncccn..ncccn..",
     "..ncccn..ncccn..",
     "..nnnnn..nnnnn..",
     "................",
     "kkkkkkkkkkkkkkkk",
     "................",
    },
};
// The edit bar's pictures, 16 x 15, in the order of its buttons (the letters
// are colours, see win::ToolbarStripBitmap).
const std::vector<std::vector<std::string>> kEditPictures = {
    {// Cut: scissors
     "................",
     "....kg....gk....",
     ".....kg..gk.....",
     ".....kg..gk.....",
     "......kggk......",
     "......kggk......",
     ".......gg.......",
     ".......gg.......",
     ".......nn.......",
     "...nnnnnnnnnn...",
     "...nn.nnnn.nn...",
     "...n...nn...n...",
     "...nn.nnnn.nn...",
     "...nnnnnnnnnn...",
     "................",
    },
    {// Copy: two pages
     "................",
     ".kkkkkkkk.......",
     ".kwwwwwwk.......",
     ".kwnnnnwk.......",
     ".kwwwwwwk.......",
     ".kwnnnkkkkkkkkk.",
     ".kwwwwkwwwwwwwk.",
     ".kwnnnkwnnnnnwk.",
     ".kwwwwkwwwwwwwk.",
     ".kkkkkkwnnnnnwk.",
     "......kwwwwwwwk.",
     "......kwnnnnnwk.",
     "......kwwwwwwwk.",
     "......kkkkkkkkk.",
     "................",
    },
    {// Paste: a page on the clipboard
     "................",
     "....kkkkk.......",
     ".kkkkgggkkkk....",
     ".kookkkkkook....",
     ".koooooooook....",
     ".koooooooook....",
     ".kooookkkkkkkkk.",
     ".kooookwwwwwwwk.",
     ".kooookwnnnnnwk.",
     ".kooookwwwwwwwk.",
     ".kooookwnnnnnwk.",
     ".kooookwwwwwwwk.",
     ".kooookwnnnnwwk.",
     ".kkkkkkwwwwwwwk.",
     "......kkkkkkkkk.",
    },
    {// Select All: everything in a dotted frame
     "................",
     ".k.k.k.k.k.k.k..",
     "..............k.",
     ".k..............",
     "....nnnn......k.",
     ".k..nccn........",
     "....nccn......k.",
     ".k..nnnnnnnn....",
     "........nyyn..k.",
     ".k......nyyn....",
     "........nnnn..k.",
     ".k..............",
     "..............k.",
     ".kk.k.k.k.k.k.k.",
     "..............k.",
    },
    {// Delete: a cross
     "................",
     "................",
     "...rr.......rr..",
     "....rr.....rr...",
     ".....rr...rr....",
     "......rr.rr.....",
     ".......rrr......",
     ".......rrr......",
     "......rr.rr.....",
     ".....rr...rr....",
     "....rr.....rr...",
     "...rr.......rr..",
     "................",
     "................",
     "................",
    },
    {// Font: a letter in two sizes
     "................",
     ".....kkk........",
     ".....kkk........",
     "....kk.kk.......",
     "....kk.kk.......",
     "....kk.kk.......",
     "...kk...kk......",
     "...kk...kk......",
     "...kk...kk......",
     "..kkkkkkkkk.nn..",
     "..kk.....kkn.n..",
     "..kk.....kkn.n..",
     ".kk.......kknn.n",
     ".kk.......kk....",
     "................",
    },
};
// Turns the rows of letters into the bytes of one bitmap strip, with the pictures in list order.
// The strips are namespace constants because the bitmap templates below keep pointers into them.
// The order of definition matters: pictures first, then strip, then template.
const std::vector<unsigned char> kStandardStrip = ToolbarStripBitmap(kStandardPictures);
const std::vector<unsigned char> kDrawStrip = ToolbarStripBitmap(kDrawPictures);
const std::vector<unsigned char> kLayoutStrip = ToolbarStripBitmap(kLayoutPictures);
const std::vector<unsigned char> kEditStrip = ToolbarStripBitmap(kEditPictures);
// Holds only a pointer and a size, not a copy of the bytes. Both stay valid because the strip is
// const and lives until the program ends; building the template from a temporary vector would
// leave the pointer dangling.
const BitmapTemplate kStandardBitmap{"", kStandardStrip.data(), kStandardStrip.size()};
const BitmapTemplate kDrawBitmap{"", kDrawStrip.data(), kDrawStrip.size()};
const BitmapTemplate kLayoutBitmap{"", kLayoutStrip.data(), kLayoutStrip.size()};
const BitmapTemplate kEditBitmap{"", kEditStrip.data(), kEditStrip.size()};
// A 0 is a separator and takes no picture, so picture positions count only the real buttons.
// ID_APP_ABOUT is the sixth entry here but uses the fifth picture in kStandardPictures. Adding,
// removing or moving a button means making the same change in the picture list, or every later
// button shows the wrong image.
const ToolbarTemplate kStandardBar{16, 15, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_APP_ABOUT}, {}, {}};
// Ten buttons without separators, so entry and picture positions are equal here: ID_DRAW_REDRAW at
// index 9 uses the tenth picture.
const ToolbarTemplate kDrawBar{16, 15,
                               {ID_DRAW_LINE, ID_DRAW_RECTANGLE, ID_DRAW_TEXT, ID_DRAW_DATA, ID_DRAW_BMP, ID_DRAW_TABLE,
                                ID_DRAW_PICTURE, ID_DRAW_FRONT, ID_DRAW_BACK, ID_DRAW_REDRAW},
                               {}, {}};
// The order is left, right, top, bottom, as in kLayoutPictures. The Align menu lists left, top,
// right, bottom instead, so neither list can be pasted over the other.
const ToolbarTemplate kLayoutBar{16, 15, {ID_ALIGN_LEFT, ID_ALIGN_RIGHT, ID_ALIGN_TOP, ID_ALIGN_BOTTOM}, {}, {}};
// Eight entries but six pictures, because two entries are separators. ID_EDIT_SELECT_ALL is at
// index 4 and uses picture 3, and ID_EDIT_DELETE is at index 6 and uses picture 4.
const ToolbarTemplate kEditBar{16, 15,
                               {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_SELECT_ALL, 0, ID_EDIT_DELETE,
                                ID_EDIT_FONT},
                               {}, {}};

// The cursor templates name a standard system cursor and leave the image list empty, with the hot
// spot fields at 0.
const CursorTemplate kCursorDraw{IDC_CROSS, {}, 0, 0};
// The layer has no sizing cursors: the resize grips show the arrow up.
const CursorTemplate kCursorDiagUp{IDC_UPARROW, {}, 0, 0};
// The four resize cursors hold the same shape but remain separate objects, each registered under
// its own id. One direction can thus be given another shape without affecting the rest.
const CursorTemplate kCursorDiagDown{IDC_UPARROW, {}, 0, 0};
const CursorTemplate kCursorHorizontal{IDC_UPARROW, {}, 0, 0};
const CursorTemplate kCursorVertical{IDC_UPARROW, {}, 0, 0};
// The four-way arrow sets moving a shape apart from resizing it, where the grips use the up arrow.
const CursorTemplate kCursorMove{IDC_SIZEALL, {}, 0, 0};
const IconTemplate kIcon{};
// The frame's small icon, a resource of its own.
const IconTemplate kSmallIcon{};

// Shortens the dialog definitions below by filling in only the caption, the size and the controls.
// All other fields keep the defaults of DialogTemplate, so a dialog that needs another style has
// to set it separately. The size is not worked out from the controls: the caller must choose cx
// and cy large enough to hold them.
DialogTemplate Dialog(std::string caption, short cx, short cy, std::vector<DialogItemTemplate> items) {
    DialogTemplate d;
    d.caption = std::move(caption);
    d.cx = cx;
    d.cy = cy;
    // The parameters are taken by value and moved on, so control lists assembled in temporaries
    // reach the template without another copy.
    d.items = std::move(items);
    return d;
}

// The id -1 is the usual one for static text that no code needs to look up. Several controls can
// share it, which would not work for a control that is read or changed by id.
const DialogTemplate kAbout = Dialog("About FormDesigner", 220, 60,
                                     {DlgLText("FormDesigner Version 1.0", -1, 10, 10, 150, 8),
                                      DlgLText("Report template designer", -1, 10, 22, 150, 8),
                                      DlgDefPushButton("OK", IDOK, 160, 38, 50, 14)});

// The list box starts out empty, and dialog code has to fill it. LBS_NOTIFY makes it report
// selection changes and double clicks to the dialog. The layout keeps a margin of 7: the list
// spans 7 to 193 in a width of 200, and Cancel also ends at 143 + 50 = 193.
const DialogTemplate kReportType = Dialog("Choose Report Type", 200, 130,
                                          {DlgLText("Report type:", -1, 7, 7, 100, 8),
                                           DlgListBox(IDC_LIST, 7, 18, 186, 84, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
                                           DlgDefPushButton("OK", IDOK, 86, 108, 50, 14),
                                           DlgPushButton("Cancel", IDCANCEL, 143, 108, 50, 14)});

// WS_GROUP on Portrait opens a radio group and Landscape joins it by leaving the flag out, so
// choosing one clears the other. Landscape must therefore stay directly after Portrait in the
// list. For the drop-down list, the height of 100 includes the opened list, which is why it
// reaches over the rows below on paper without colliding with them.
const DialogTemplate kPageSetup = Dialog(
    "Page Setup...", 230, 150,
    {DlgLText("Paper:", -1, 7, 9, 40, 8), DlgComboBox(IDC_LIST, 50, 7, 100, 100, CBS_DROPDOWNLIST | WS_TABSTOP),
     DlgAutoRadioButton("Portrait", IDC_PORTRAIT, 160, 7, 60, 10, WS_GROUP | WS_TABSTOP),
     DlgAutoRadioButton("Landscape", IDC_LANDSCAPE, 160, 20, 60, 10),
     DlgLText("Width:", -1, 7, 38, 40, 8), DlgEditText(IDC_WIDTH, 50, 36, 50, 12),
     DlgLText("Height:", -1, 110, 38, 40, 8), DlgEditText(IDC_HEIGHT, 150, 36, 50, 12),
     DlgGroupBox("Margins (inches)", -1, 7, 56, 216, 60),
     DlgLText("Left:", -1, 15, 72, 35, 8), DlgEditText(IDC_MARGIN_LEFT, 50, 70, 50, 12),
     DlgLText("Right:", -1, 110, 72, 35, 8), DlgEditText(IDC_MARGIN_RIGHT, 150, 70, 50, 12),
     DlgLText("Top:", -1, 15, 92, 35, 8), DlgEditText(IDC_MARGIN_TOP, 50, 90, 50, 12),
     DlgLText("Bottom:", -1, 110, 92, 35, 8), DlgEditText(IDC_MARGIN_BOTTOM, 150, 90, 50, 12),
     DlgDefPushButton("OK", IDOK, 116, 128, 50, 14), DlgPushButton("Cancel", IDCANCEL, 173, 128, 50, 14)});

// The page number and the date each have an Enable and Disable pair, and WS_GROUP on each Enable
// button separates them. Without the second flag all four buttons would form one group, and
// enabling the date would clear the page number choice. ES_AUTOHSCROLL lets the custom text grow
// longer than the visible width of its field.
const DialogTemplate kPageNumber = Dialog(
    "Page Header", 250, 150,
    {DlgGroupBox("Page number", -1, 7, 4, 236, 30),
     DlgAutoRadioButton("Enable", IDC_NUMBER_ENABLE, 15, 17, 50, 10, WS_GROUP | WS_TABSTOP),
     DlgAutoRadioButton("Disable", IDC_NUMBER_DISABLE, 70, 17, 50, 10),
     DlgComboBox(IDC_NUMBER_ALIGN, 130, 15, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
     DlgGroupBox("Date", -1, 7, 38, 236, 46),
     DlgAutoRadioButton("Enable", IDC_DATE_ENABLE, 15, 51, 50, 10, WS_GROUP | WS_TABSTOP),
     DlgAutoRadioButton("Disable", IDC_DATE_DISABLE, 70, 51, 50, 10),
     DlgComboBox(IDC_DATE_ALIGN, 130, 49, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
     DlgComboBox(IDC_DATE_FORMAT, 130, 66, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
     DlgGroupBox("Custom text", -1, 7, 88, 236, 34),
     DlgEditText(IDC_CUSTOM_TEXT, 15, 102, 110, 12, ES_AUTOHSCROLL),
     DlgComboBox(IDC_TEXT_ALIGN, 130, 102, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
     DlgDefPushButton("OK", IDOK, 136, 128, 50, 14), DlgPushButton("Cancel", IDCANCEL, 193, 128, 50, 14)});

// IDC_LIST is a combo box here and in the page setup, but a list box in the report type dialog.
// Control ids need to be unique only within one dialog, so the shared id is harmless as long as
// each dialog class treats it as its own control type.
const DialogTemplate kMoveSpeed = Dialog("Set Move Speed", 150, 60,
                                         {DlgLText("Step:", -1, 7, 9, 30, 8),
                                          DlgComboBox(IDC_LIST, 40, 7, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
                                          DlgDefPushButton("OK", IDOK, 36, 40, 50, 14),
                                          DlgPushButton("Cancel", IDCANCEL, 93, 40, 50, 14)});

// The property dialogs share one layout of style, thickness and colours.
std::vector<DialogItemTemplate> LineItems() {
    // Fills rows at y = 7, 25 and 43, a spacing of 18, so the next group can start at 61. Both
    // combo boxes are owner-drawn, which means the dialog has to paint each entry. CBS_HASSTRINGS
    // still makes the control store the text, so entries can be added and read back as strings.
    return {DlgLText("Style:", -1, 7, 9, 50, 8),
            DlgComboBox(IDC_STYLE, 60, 7, 110, 90, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP),
            DlgLText("Thickness:", -1, 7, 27, 50, 8),
            DlgComboBox(IDC_THICKNESS, 60, 25, 110, 120,
                        CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP),
            DlgLText("Line colour:", -1, 7, 45, 50, 8), DlgPushButton("", IDC_LINE_COLOR, 60, 43, 110, 14)};
}
// Joins two groups of controls into one list, with those of b after those of a. The order counts,
// because it decides the tab order and radio grouping of the dialog. Positions are absolute and
// are not shifted, so groups that are joined must already occupy different rows.
std::vector<DialogItemTemplate> With(std::vector<DialogItemTemplate> a, std::vector<DialogItemTemplate> b) {
    // Since a is the function's own copy, it can be extended and returned without changing the
    // caller's list.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The button row for dialogs 184 wide, placed at the given height. Cancel ends at 127 + 50 = 177,
// which leaves a margin of 7 on the right. The dialogs below that use it are 20 taller than y: 14
// for the button and 6 beneath it.
std::vector<DialogItemTemplate> OkCancel(short y) {
    // The confirming button sends IDC_OK rather than the IDOK used by the picture dialog, so a
    // dialog class that uses this row needs a handler for IDC_OK. Cancel keeps the standard id.
    return {DlgDefPushButton("OK", IDC_OK, 70, y, 50, 14), DlgPushButton("Cancel", IDCANCEL, 127, y, 50, 14)};
}
// Continues the grid of LineItems with the row at y = 61, so it is meant to be joined directly
// after that group. The check box is 4 lower in height than the button and starts 2 further down,
// which centres it on the row.
std::vector<DialogItemTemplate> FillItems() {
    return {DlgAutoCheckBox("Opaque", IDC_OPAQUE, 7, 63, 50, 10),
            DlgPushButton("", IDC_FILL_COLOR, 60, 61, 110, 14)};
}
// Builds the lower part shared by the text and data dialogs, from y = 81 to 151. It expects the
// line and fill groups above it, which end at 75, and leaves room for the button row at 158.
std::vector<DialogItemTemplate> TextItems(bool variables) {
    std::vector<DialogItemTemplate> v;
    // The two variants occupy the same rectangle, and only one of them is ever created. Code that
    // serves both dialogs must therefore not expect IDC_VARIABLES and IDC_TEXT to exist together.
    // In the edit field, ES_WANTRETURN makes Enter start a new line instead of pressing the
    // default button.
    if (variables)
        v.push_back(DlgListBox(IDC_VARIABLES, 7, 81, 170, 50, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP));
    else
        v.push_back(DlgEditText(IDC_TEXT, 7, 81, 170, 50, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL));
    // The font button and the alignment list are common to both variants and share one row below
    // the box, which ends at 81 + 50 = 131.
    v.push_back(DlgPushButton("Font...", IDC_FONT, 7, 137, 50, 14));
    v.push_back(DlgComboBox(IDC_ALIGN, 67, 137, 110, 60, CBS_DROPDOWNLIST | WS_TABSTOP));
    return v;
}

// The height follows from the last row: the line group ends at 57, the buttons start at 64, and 64
// + 20 gives 84. The result has 6 + 2 = 8 controls.
const DialogTemplate kLineDlg = Dialog("Line Properties", 184, 84, With(LineItems(), OkCancel(64)));
// The fill row adds 18 to both the button position and the height compared with the line dialog:
// 64 becomes 82 and 84 becomes 102.
const DialogTemplate kRectDlg = Dialog("Rectangle Properties", 184, 102, With(With(LineItems(), FillItems()), OkCancel(82)));
// Passing false selects the free text field. The nested calls add the groups from top to bottom,
// so Tab moves through line, fill, text and finally the buttons, 13 controls in all.
const DialogTemplate kTextDlg = Dialog("Text Label Properties", 184, 178,
                                       With(With(With(LineItems(), FillItems()), TextItems(false)), OkCancel(158)));
// Passing true puts the list of variables where the text dialog has its edit field. Everything
// else lines up with that dialog, so a change to the size or button row of one normally belongs in
// both.
const DialogTemplate kDataDlg = Dialog(" Data Control Properties", 184, 178,
                                       With(With(With(LineItems(), FillItems()), TextItems(true)), OkCancel(158)));
// Written out by hand because it shares none of the line or fill rows. Its button positions repeat
// those of OkCancel, but the confirming button is IDOK, so OkCancel cannot simply be put in its
// place.
const DialogTemplate kPictureDlg = Dialog("Picture Properties", 184, 60,
                                          {DlgLText("Picture Type:", -1, 7, 9, 50, 8),
                                           DlgComboBox(IDC_PICTURE_TYPE, 60, 7, 117, 80, CBS_DROPDOWNLIST | WS_TABSTOP),
                                           DlgDefPushButton("OK", IDOK, 70, 40, 50, 14),
                                           DlgPushButton("Cancel", IDCANCEL, 127, 40, 50, 14)});
// The column list is owner-drawn, so the dialog paints its rows, while LBS_HASSTRINGS keeps the
// column names stored in the control. The button row repeats the positions and ids of
// OkCancel(140) and has to be kept in step with it by hand.
const DialogTemplate kTableDlg = Dialog(
    "Table Properties", 184, 160,
    {DlgLText("Table format:", -1, 7, 9, 50, 8),
     DlgComboBox(IDC_TABLE_FORMAT, 60, 7, 117, 80, CBS_DROPDOWNLIST | WS_TABSTOP),
     DlgLText("Column to print:", -1, 7, 26, 80, 8),
     DlgListBox(IDC_COLUMNS, 7, 37, 170, 78, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
     DlgPushButton("Header font...", IDC_HEAD_FONT, 7, 120, 80, 14),
     DlgPushButton("Text font...", IDC_TEXT_FONT, 97, 120, 80, 14),
     DlgDefPushButton("OK", IDC_OK, 70, 140, 50, 14), DlgPushButton("Cancel", IDCANCEL, 127, 140, 50, 14)});

}  // namespace

// Must be called once the constants above are initialised, so from normal program code and not
// from a static initialiser in another source file, where the order is not defined. The templates
// are passed by address; as namespace constants they last for the whole run, which a local
// template would not.
void RegisterDesignerResources() {
    static bool done = false;
    if (done) return;
    // Set before the registrations start, so a nested call made while they are running returns at
    // once instead of registering everything twice.
    done = true;
    // Static so that the registrar object outlives this call; a plain local would be destroyed on
    // return. It is constructed when control first gets here, not at program start.
    static const plat::StringTableRegistrar table("", kStrings);
    // IDR_FORMDETYPE also names the accelerator table, an icon and a string. One id can serve them
    // all because each kind of resource is registered through its own function.
    RegisterMenu("", IDR_FORMDETYPE, &kMainMenu);
    RegisterMenu("", IDR_TOOLBAR_MENU, &kToolbarMenu);
    RegisterMenu("", IDR_CONTEXT_MENU, &kContextMenu);
    RegisterAccelerators("", IDR_FORMDETYPE, &kAccel);
    // Each bar shares its id with the bitmap registered below, which is how the buttons and their
    // picture strip belong together. A new tool bar needs both registrations under the same id.
    RegisterToolbar("", IDR_MAINFRAME, &kStandardBar);
    RegisterToolbar("", IDR_DRAW, &kDrawBar);
    RegisterToolbar("", IDR_LAYOUT, &kLayoutBar);
    RegisterToolbar("", IDR_EDIT, &kEditBar);
    RegisterBitmap("", IDR_MAINFRAME, &kStandardBitmap);
    RegisterBitmap("", IDR_DRAW, &kDrawBitmap);
    RegisterBitmap("", IDR_LAYOUT, &kLayoutBitmap);
    RegisterBitmap("", IDR_EDIT, &kEditBitmap);
    RegisterIcon("", IDR_FORMDETYPE, &kIcon);
    RegisterIcon("", IDR_MAINFRAME, &kSmallIcon);
    // The numbered cursor ids do not follow the order of the templates: 170 is the diagonal up
    // cursor and 169 the diagonal down one, with 172 for horizontal and 173 for vertical.
    RegisterCursor("", IDC_CURSOR_DRAW, &kCursorDraw);
    RegisterCursor("", IDC_CURSOR_170, &kCursorDiagUp);
    RegisterCursor("", IDC_CURSOR_169, &kCursorDiagDown);
    RegisterCursor("", IDC_CURSOR_MOVE, &kCursorMove);
    RegisterCursor("", IDC_CURSOR_172, &kCursorHorizontal);
    RegisterCursor("", IDC_CURSOR_173, &kCursorVertical);
    // A new dialog needs its template above and a line here; without the registration the template
    // is never connected to its id.
    RegisterDialog("", IDD_ABOUTBOX, &kAbout);
    RegisterDialog("", IDD_REPORT_TYPE, &kReportType);
    RegisterDialog("", IDD_PAGE_SETUP, &kPageSetup);
    RegisterDialog("", IDD_PAGE_NUMBER, &kPageNumber);
    RegisterDialog("", IDD_MOVE_SPEED, &kMoveSpeed);
    RegisterDialog("", IDD_LINE, &kLineDlg);
    RegisterDialog("", IDD_RECTANGLE, &kRectDlg);
    RegisterDialog("", IDD_TEXT_LABEL, &kTextDlg);
    RegisterDialog("", IDD_DATA_CONTROL, &kDataDlg);
    RegisterDialog("", IDD_PICTURE, &kPictureDlg);
    RegisterDialog("", IDD_TABLE, &kTableDlg);
}

}  // namespace fdes
