// What help says of each window command: its name, arguments, summary and
// argument counts. The command's own file registers it from here with its
// function (WithRun), and the plain commands' library lists it from here
// before the window commands' library is loaded (WindowCommands.cpp), so
// the listed entry and the command's own are one text.
#pragma once

#include "tools/host/Command.h"

namespace host::detail {

constexpr CommandInfo WithRun(CommandInfo text, CommandFn run) {
    text.run = run;
    return text;
}

inline constexpr CommandInfo kDrawText{"draw", "MODEL.mdl OUT.png [--size W H]",
                                       "draw a model image, fitted into a view window, as PNG", 2, 5, nullptr};
inline constexpr CommandInfo kPickText{"pick", "MODEL.mdl X Y [Z] [--key [--centres] [--middles]] [--size W H]",
                                       "pick the nearest element or key point of a model image", 3, 10, nullptr};
inline constexpr CommandInfo kFamilyMemberText{
    "family-member", "N [--refuse-close] [--unchecked] [--seconds S]",
    "play member N of the program family: check, show a marked frame, run until closed", 1, 5, nullptr};
inline constexpr CommandInfo kGlyphsText{"glyphs", "TEXT [FACE [EMHEIGHT]]",
                                         "trace a text's glyph outlines as lines and arcs through GlyphTrace", 1, 3,
                                         nullptr};
inline constexpr CommandInfo kMaterialSheetText{"material-sheet", "TYPE KIND ANGLE THICKNESS VWIDTH UNIT OUT.png",
                                                "opens the material property sheet and saves pictures of its pages",
                                                7, 7, nullptr};
inline constexpr CommandInfo kMaterialCheckText{"material-check", "NAME TYPE THICKNESS STRENGTH UNIT",
                                                "checks and completes a material in the material database (GradeBook)",
                                                5, 5, nullptr};
inline constexpr CommandInfo kReportPrintText{"report-print", "IN.rep OUT.pdf [--catalog FILE]",
                                              "print a report template's pages into a PDF file", 2, 4, nullptr};
inline constexpr CommandInfo kToolSetupText{
    "tool-setup", "CATALOG.xml FOLDER OUT.png [--machine NAME]... [--maker NAME]...",
    "writes the tool inventories through the inventory dialog, every tool checked, and saves its picture (ToolRoster)",
    3, -1, nullptr};
inline constexpr CommandInfo kToolMergeText{
    "tool-merge", "MACHINE OUT.inv OUT.png",
    "adds every tool of the machine's maker to a new inventory through the tool setup wizard (ToolRoster)", 3, 3,
    nullptr};
inline constexpr CommandInfo kTurretLayoutText{"turret-layout", "round|rack|clamp MAXSIZE SIZE... [--png FILE]",
                                               "places stations on a turret and prints their centres (TurretLayout)",
                                               3, -1, nullptr};

}  // namespace host::detail
