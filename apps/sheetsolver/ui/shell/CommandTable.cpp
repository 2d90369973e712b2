/*
 * Builds the main frame's menu, accelerators, tool bar and tip texts as static tables and hands
 * them to the window library's resource registry before main runs. The same command ids tie them
 * together: a menu item, a tool bar button and its tip mean the same command by carrying the same
 * number. At run time OwnerOf decides which part of the program handles a command, and
 * IsMenuCommand tells whether the menu offers it. The tables are registered by address, so they
 * have to live as long as the program and be defined above the object that registers them.
 */
#include "apps/sheetsolver/ui/shell/CommandTable.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/win/ToolbarPictures.h"
#include "platform/win/WinResources.h"

namespace shell {

namespace {

using win::MenuItem;
using win::MenuPopup;
using win::MenuSeparator;

// The text after a tab, such as ^P, is only a label; the key itself works through the accelerator
// table, so the two must be changed together. An & marks the letter that selects the item from the
// keyboard.
const win::MenuTemplate kFrameMenu{{
    MenuPopup("&File",
              {MenuItem("Load Last Im&ported File\t^P", 14001), MenuItem("Load File\t^F", 14003), MenuSeparator(),
               MenuItem("Load Last Automatically Saved &Model", 14077), MenuSeparator(), MenuItem("&Save\t^S", 14004),
               MenuItem("Save &As", 14005), MenuItem("Save &Flat", 14081), MenuSeparator(),
               MenuItem("&Export to VORDA CAD/CAM", 14036), MenuSeparator(), MenuItem("Prin&t", 14065)}),
    MenuItem("&Dudevu", 14023),
    MenuItem("&Inquire", 14006),
    MenuPopup("&Edit",
              {MenuItem("Add L&ine", 14040), MenuItem("Add A&rc", 14041), MenuSeparator(),
               MenuItem("&Move Geometry\t^M", 14063), MenuItem("&Copy Geometry\t^C", 14064), MenuSeparator(),
               MenuItem("&Delete Geometry\t^D", 14007), MenuItem("De&lete  Selection\t^L", 14031),
               MenuItem("Delete  Re&gion\t^G", 14055), MenuSeparator(), MenuItem("&Undo\t^U", 1305),
               MenuItem("&Redo", 14028), MenuSeparator(), MenuItem("Undo Fl&anges", 14027),
               MenuItem("Re&start Dudevu", 14082)}),
    MenuPopup("&Tools",
              {MenuItem("Trim / Exte&nd Geometry\t^N", 14058), MenuItem("Tang&ent Line Against Arc", 14059),
               MenuItem("&Split Geometry", 14071), MenuSeparator(), MenuItem("Update &Flat", 14072),
               MenuItem("Update &Part", 14073), MenuSeparator(), MenuItem("Modify &Thickness", 14039),
               MenuItem("&Define Thickness", 14079), MenuSeparator(), MenuItem("Arc Flange &Corner", 14033),
               MenuItem("&Arc Sharp Connection", 14034), MenuItem("Arc Double S&harp Connection", 14035),
               MenuSeparator(), MenuItem("Inquire By &ID", 14075), MenuItem("DumP_DB", 14009),
               MenuItem("DumP_Flat", 14029)}),
    MenuPopup("&Bends",
              {MenuItem("Modify &Bend\t^B", 14008), MenuSeparator(), MenuItem("Unf&old All Bends", 14038),
               MenuItem("&Fold Current Bend", 14057), MenuItem("Dudevu Current B&end", 14056),
               MenuItem("Fold &All Bends", 14037), MenuSeparator(), MenuItem("&Linear Dimension", 14060),
               MenuItem("&Angular Dimension", 14061), MenuItem("&Radial Dimension", 14062),
               MenuItem("&General Note", 14078), MenuSeparator(), MenuItem("&Delete Dimension", 14066),
               MenuItem("&Clear All Dimensions", 14067)}),
    MenuPopup("&View",
              {MenuItem("Redraw\t^R", 14019), MenuItem("Pan\t^E", 14021), MenuSeparator(),
               MenuItem("&Isometric\t^I", 1312), MenuSeparator(), MenuItem("&Front", 1313),
               MenuItem("&Top\t^T", 1315), MenuItem("&Right", 1318), MenuSeparator(),
               MenuItem("Re&verse\t^V", 1311), MenuSeparator(), MenuItem("Flat &Pattern", 14014), MenuSeparator(),
               MenuItem("&CAD/CAM Display", 14068), MenuSeparator(), MenuItem("Work &Window\t^W", 14020),
               MenuSeparator(), MenuItem("&Hidden Lines Removal", 14026), MenuSeparator(),
               MenuItem("Rotat&e\t^X", 14032), MenuSeparator(), MenuItem("&Define View", 14030)}),
    MenuPopup("&Zoom", {MenuItem("&All\t^A", 1310), MenuItem("&In\t^Z", 1320), MenuItem("&Out\t^O", 1321)}),
    MenuPopup("&Setup",
              {MenuItem("&Units and Tolerances", 14050), MenuItem("&Automatic Dudevu", 14051),
               MenuItem("&Export to CAD/CAM", 14052), MenuItem("&Bending Setup", 14053),
               MenuItem("&Hidden Lines Display", 14054), MenuItem("&Colors", 14080), MenuSeparator(),
               MenuItem("&Local Coordinate System", 14069), MenuItem("&Global Coordinate System", 14070)}),
    MenuPopup("&Help", {MenuItem("&Help Index\t^H", 14074), MenuItem("&Help &On Help", 14076), MenuSeparator(),
                        MenuItem("&About Plianta", 1304)}),
}};

// Turns each entry of kAccelerators into a Ctrl combination, the ^ of the menu labels. FVIRTKEY
// makes the key a virtual-key code, which for a letter equals its upper-case character, so the
// entries must not use lower-case letters.
win::AccelTemplate MakeAccelerators() {
    win::AccelTemplate table;
    for (const Accelerator& a : kAccelerators)
        table.entries.push_back(win::ACCEL{static_cast<BYTE>(win::FVIRTKEY | win::FCONTROL),
                                           static_cast<WORD>(a.key), a.command});
    return table;
}
// Filled once during static initialisation and kept as an object, because its address is what gets
// registered.
const win::AccelTemplate kAcceleratorTable = MakeAccelerators();

// The tool bar's pictures, 16 x 15, in the order of its buttons (the letters
// are colours, see win::ToolbarStripBitmap).
const std::vector<std::vector<std::string>> kToolbarPictures = {
    {// Load Last Imported File: a folder and a clock
     "................",
     ".........kkkkk..",
     "........kkwkwkk.",
     "........kwwkwwk.",
     "........kwwkkkk.",
     ".kkkkk..kwwwwwk.",
     "kkkkkkkkkkwwwkk.",
     "kwwwwwwwwkkkkk..",
     "kyyyyyyyyyyyk...",
     "kyykkkkkkkkkkkkk",
     "kykoooooooooooko",
     "kykoooooooooook.",
     "kkoooooooooook..",
     "kkooooooooookk..",
     "kkkkkkkkkkkkk...",
    },
    win::ToolbarPicture(win::ToolCommand::Open),  // Load File
    win::ToolbarPicture(win::ToolCommand::SaveAs),  // Save As
    {// Export to CAD/CAM: a page sent on
     "................",
     "kkkkkkkk........",
     "kwwwwwkwk.......",
     "kwwwwwkwwk..v...",
     "kwwwwwkkkk..vv..",
     "kwnnnnnwwk..vvv.",
     "kwwwwwwwvvvvvvvv",
     "kwnnnnnwvvvvvvvv",
     "kwwwwwwwwk..vvv.",
     "kwnnnnnwwk..vv..",
     "kwwwwwwwwk..v...",
     "kwwwwwwwwk......",
     "kwwwwwwwwk......",
     "kkkkkkkkkk......",
     "................",
    },
    {// Dudevu: a bent sheet laid flat
     "................",
     ".nn.............",
     ".nn.........v...",
     ".nn.........vv..",
     ".nn.....vvvvvvv.",
     ".nn.........vv..",
     ".nn.........v...",
     ".nnnnnn.........",
     ".nnnnnn.........",
     "................",
     ".......r........",
     ".nnnnnnrnnnnnnn.",
     ".nnnnnnrnnnnnnn.",
     ".......r........",
     "................",
    },
    win::ToolbarPicture(win::ToolCommand::Inquire),  // Inquire
    {// Add Line: a line and a plus
     ".............v..",
     "...........vvvvv",
     ".............v..",
     ".........kkk.v..",
     ".........kkk....",
     ".........kkk....",
     "........nn......",
     ".......nn.......",
     "......nn........",
     ".....nn.........",
     "....nn..........",
     "...nn...........",
     "kkkn............",
     "kkk.............",
     "kkk.............",
    },
    {// Add Arc: an arc and a plus
     ".............v..",
     "...........vvvvv",
     ".............v..",
     ".............v..",
     "........kkk.....",
     "......nnkkk.....",
     "....nnnnkkk.....",
     "...nnnn.........",
     "..nnnn..........",
     "..nnn...........",
     ".nnn............",
     ".nn.............",
     "kkk.............",
     "kkk.............",
     "kkk.............",
    },
    {// Delete Geometry: a line crossed out
     "................",
     "............nn..",
     "...........nn...",
     "..........nn....",
     ".........nn.....",
     ".....rr.nn...rr.",
     "......rrn...rr..",
     "......nrr..rr...",
     ".....nn.rrrr....",
     "....nn...rr.....",
     "...nn...rrrr....",
     "..nn...rr..rr...",
     ".nn...rr....rr..",
     ".....rr......rr.",
     "................",
    },
    {// Undo: an arrow turning back
     "................",
     "......n.........",
     ".....nn.........",
     "....nn..........",
     "...nnnnnn.......",
     "...nnnnnnnnn....",
     "....nn..nnnnn...",
     ".....nn...nnn...",
     "......n....nn...",
     "...........nn...",
     "...........nn...",
     "..........nnn...",
     "........nnnnn...",
     ".....nnnnnnn....",
     ".....nnnn.......",
    },
    {// Restart Dudevu: the sheet and arrows going round
     "................",
     "................",
     "................",
     ".....vvvvvv.....",
     "....vvnnvvvv....",
     ".vvvvvnn..vvv...",
     "..vvv.nn...v....",
     "...vv.nn...v....",
     "....v.nn...vv...",
     "......nn...vvv..",
     "...vvvnnnnnnvvv.",
     "....vvnnnnnn....",
     ".....vvvvvv.....",
     "................",
     "................",
    },
    {// Define Thickness: a sheet between two arrows
     ".......r........",
     ".......r........",
     ".....r.r.r......",
     "......rrr.......",
     ".......r........",
     ".nnnnnnnnnnnnnn.",
     ".gggggggggggggg.",
     ".gggggggggggggg.",
     ".gggggggggggggg.",
     ".nnnnnnnnnnnnnn.",
     ".......r........",
     "......rrr.......",
     ".....r.r.r......",
     ".......r........",
     ".......r........",
    },
    {// Automatic Dudevu: the sheet laid flat by itself
     "................",
     ".nn.............",
     ".nn.........v...",
     ".nn.........vv..",
     ".nn.....vvvvvvv.",
     ".nn.........vv..",
     ".nn.........v...",
     ".nnnnnn.........",
     ".nnnnnn.........",
     "...........rrr..",
     "...........r.r..",
     "...........rrr..",
     ".nnnnnnnnn.r.r..",
     ".nnnnnnnnn.r.r..",
     "................",
    },
    win::ToolbarPicture(win::ToolCommand::ZoomIn),  // Zoom In
    win::ToolbarPicture(win::ToolCommand::ZoomAll),  // Zoom All
};
// Joins the pictures into one bitmap in list order, so a new button needs its picture at the same
// position as its entry in the button list; otherwise the buttons after it show the wrong
// pictures.
const std::vector<unsigned char> kToolbarStrip = win::ToolbarStripBitmap(kToolbarPictures);
// Points into kToolbarStrip without copying it, so the strip has to be built first and must not
// change afterwards.
const win::BitmapTemplate kToolbarBitmap{"", kToolbarStrip.data(), kToolbarStrip.size()};
// 16 and 15 are the width and height of one button picture and have to match the drawings above,
// which are 15 rows of 16 letters each.
const win::ToolbarTemplate kToolbar{16, 15, {kToolbarButtons.begin(), kToolbarButtons.end()}, {}, {}};

// Tool tips end in one blank, as the bar always showed them.
const plat::StringEntry kStrings[] = {
    {1305, "Undo "},
    {1310, "Zoom All "},
    {1320, "Zoom In "},
    {2001, "Plianta"},
    {2169, "Are you sure you want to stop Dudevuing your part?"},
    {2170, "Are you sure you want to stop Loading a new part?"},
    {14001, "Load Last Imported File "},
    {14003, "Load File "},
    {14005, "Save As "},
    {14006, "Inquire "},
    {14007, "Delete Geometry "},
    {14023, "Dudevu "},
    {14036, "Export to VORDA CAD/CAM "},
    {14040, "Add Line "},
    {14041, "Add Arc "},
    {14051, "Automatic Dudevu "},
    {14079, "Define Thickness "},
    {14082, "Restart Dudevu "},
};

// The frame's icon: the window library's plain framed square.
const win::IconTemplate kFrameIcon{};

// Does its work in the constructor, so defining one static object is enough to register
// everything. It passes on addresses of the tables above, which are already built at that point
// because static objects of one file are initialised in the order they are defined.
struct Registrar {
    Registrar() {
        win::RegisterIcon("", kFrameIconId, &kFrameIcon);
        win::RegisterMenu("", kFrameMenuId, &kFrameMenu);
        win::RegisterAccelerators("", kAcceleratorTableId, &kAcceleratorTable);
        win::RegisterToolbar("", kToolbarId, &kToolbar);
        // Shares its id with the tool bar on the line before. The two are different kinds of
        // resource, and the common number is what links the bar to its picture strip.
        win::RegisterBitmap("", kToolbarId, &kToolbarBitmap);
    }
};
// Stays the last of these definitions to keep that order: moved above kToolbarBitmap or
// kAcceleratorTable, it would register objects before their own initialisation.
const Registrar kRegistrar;
// A tool tip is stored under the id of its command, for example 14006 for "Inquire ", so a new
// button also needs an entry here. Ids 2001, 2169 and 2170 are ordinary program texts.
const plat::StringTableRegistrar kStringRegistrar("", kStrings);

// Searched from front to back, so the order does not matter. A command must not also be put in the
// graphics list: this one is looked at first and would win.
constexpr std::uint16_t kFrameCommands[] = {1304,  14001, 14003, 14004, 14005, 14009, 14029, 14050, 14051,
                                            14052, 14053, 14054, 14074, 14076, 14077, 14080, 14081};
// Commands that the graphics window handles itself. One that appears in neither list goes to the
// dispatcher, so a new menu item needs an entry only when the frame or the graphics window is to
// handle it.
constexpr std::uint16_t kGraphicsCommands[] = {14014, 14027, 14036, 14068, 14082};

// Searches the menu tree depth first. An entry with children counts as a popup and only its
// children are compared; one without is compared by id. For 14040 the File popup gives no match,
// nor do the two plain items after it, and the search ends at the first item of Edit. Command 0 is
// refused so that entries with id 0 do not pass as commands.
bool HasItem(const std::vector<win::MenuItemTemplate>& items, std::uint16_t command) {
    return std::any_of(items.begin(), items.end(), [command](const win::MenuItemTemplate& item) {
        return item.items.empty() ? item.id == command && command != 0 : HasItem(item.items, command);
    });
}

}  // namespace

// For example 14001 goes to the frame, 14014 to the graphics window and 14006, which is in neither
// list, to the dispatcher. An unknown number also ends up at the dispatcher, so the result does
// not show that a command exists.
CommandOwner OwnerOf(std::uint16_t command) {
    if (std::find(std::begin(kFrameCommands), std::end(kFrameCommands), command) != std::end(kFrameCommands))
        return CommandOwner::Frame;
    if (std::find(std::begin(kGraphicsCommands), std::end(kGraphicsCommands), command) !=
        std::end(kGraphicsCommands))
        return CommandOwner::GraphicsWindow;
    return CommandOwner::Dispatcher;
}

// Looks at the menu alone: a command reachable only by key or tool bar would give false. The
// titles of popups are not commands and do not count.
bool IsMenuCommand(std::uint16_t command) { return HasItem(kFrameMenu.items, command); }

// Has no effect when it runs, as the registration is done during static initialisation. A call to
// it makes the linker keep this file when it comes from a static library; without any reference
// the registering object could be left out together with the menu.
void RegisterCommandResources() { (void)kRegistrar; }

}  // namespace shell
