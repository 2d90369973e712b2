// The window commands as help shows them. Their own entries come with
// libhost_commands.so, which brings the window layer in; listed here, help
// names and describes them without it, and a run of one loads that library
// first. Each entry is the command's own, word for word: the table warns
// when a command registers other than it is listed.
#include "tools/host/Command.h"

namespace {

struct WindowCommandList {
    WindowCommandList() {
        for (const host::CommandInfo& c : kCommands) host::ListWindowCommand(c);
    }

    static constexpr host::CommandInfo kCommands[] = {
#if defined(HOST_HAS_DISPLAY) && defined(HOST_HAS_MODEL_IMAGE)
        {"draw", "MODEL.mdl OUT.png [--size W H]", "draw a model image, fitted into a view window, as PNG", 2, 5,
         nullptr},
        {"pick", "MODEL.mdl X Y [Z] [--key [--centres] [--middles]] [--size W H]",
         "pick the nearest element or key point of a model image", 3, 10, nullptr},
#endif
        {"family-member", "N [--refuse-close] [--unchecked] [--seconds S]",
         "play member N of the program family: check, show a marked frame, run until closed", 1, 5, nullptr},
#ifdef HOST_HAS_GLYPHTRACE
        {"glyphs", "TEXT [FACE [EMHEIGHT]]", "trace a text's glyph outlines as lines and arcs through GlyphTrace", 1,
         3, nullptr},
#endif
#ifdef HOST_HAS_GRADEBOOK
        {"material-sheet", "TYPE KIND ANGLE THICKNESS VWIDTH UNIT OUT.png",
         "opens the material property sheet and saves pictures of its pages", 7, 7, nullptr},
        {"material-check", "NAME TYPE THICKNESS STRENGTH UNIT",
         "checks and completes a material in the material database (GradeBook)", 5, 5, nullptr},
#endif
#ifdef HOST_HAS_FORMDESIGNERBASE
        {"report-print", "IN.rep OUT.pdf [--catalog FILE]", "print a report template's pages into a PDF file", 2, 4,
         nullptr},
#endif
#ifdef HOST_HAS_TOOLROSTER
        {"tool-setup", "CATALOG.xml FOLDER OUT.png [--machine NAME]... [--maker NAME]...",
         "writes the tool inventories through the inventory dialog, every tool checked, and saves its picture "
         "(ToolRoster)",
         3, -1, nullptr},
        {"tool-merge", "MACHINE OUT.inv OUT.png",
         "adds every tool of the machine's maker to a new inventory through the tool setup wizard (ToolRoster)", 3, 3,
         nullptr},
#endif
#ifdef HOST_HAS_TURRETLAYOUT
        {"turret-layout", "round|rack|clamp MAXSIZE SIZE... [--png FILE]",
         "places stations on a turret and prints their centres (TurretLayout)", 3, -1, nullptr},
#endif
    };
};

const WindowCommandList kWindowCommandList;

}  // namespace
