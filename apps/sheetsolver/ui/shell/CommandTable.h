// CommandTable: SheetSolver's command vocabulary. Every user action that is
// not a pick is a 16-bit command id raised by the frame menu (4000), the
// accelerator table (4500) or the tool bar (128); this file holds those
// three resources, the tool tips and frame texts, and who handles each id.
// The resources are registered with the program's module at static
// initialisation, so LoadMenu/LoadAccelerators/the tool bar find them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace shell {

inline constexpr unsigned kFrameMenuId = 4000;
inline constexpr unsigned kAcceleratorTableId = 4500;
inline constexpr unsigned kToolbarId = 128;
inline constexpr unsigned kFrameIconId = 1000;
inline constexpr std::uint16_t kRestartUnfold = 14083;  // internal, no menu item

struct Accelerator {
    char key;  // the letter held with Ctrl
    std::uint16_t command;
};

// Ctrl+letter entries, in table order.
inline constexpr std::array<Accelerator, 22> kAccelerators{{
    {'P', 14001}, {'F', 14003}, {'S', 14004}, {'I', 1312},  {'T', 1315},  {'R', 14019}, {'V', 1311}, {'A', 1310},
    {'Z', 1320},  {'O', 1321},  {'D', 14007}, {'G', 14055}, {'U', 1305},  {'W', 14020}, {'H', 14074}, {'L', 14031},
    {'M', 14063}, {'X', 14032}, {'B', 14008}, {'C', 14064}, {'E', 14021}, {'N', 14058},
}};

// Tool-bar buttons, left to right.
inline constexpr std::array<std::uint16_t, 15> kToolbarButtons{
    14001, 14003, 14005, 14036, 14023, 14006, 14040, 14041, 14007, 1305, 14082, 14079, 14051, 1320, 1310};

enum class CommandOwner {
    Dispatcher,      // only the active work window's dispatcher
    GraphicsWindow,  // the main graphics window, after its dispatcher
    Frame,           // the main frame, after the graphics window
};

// Who runs the id after the dispatcher has seen it (it sees every id).
CommandOwner OwnerOf(std::uint16_t command);

// True for the ids that have an item in menu 4000.
bool IsMenuCommand(std::uint16_t command);

// Makes sure the resources are registered (they are at static
// initialisation; this only keeps the object file linked into programs).
void RegisterCommandResources();

}  // namespace shell
