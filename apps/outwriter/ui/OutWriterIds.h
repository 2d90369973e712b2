// Command, string and resource ids of the exporter program.
#pragma once

namespace outwriter_ui {

// Commands (menu 2000, accelerators 100, tool bar 128).
inline constexpr unsigned kCmdLoadDrawing = 2017;
// Command ids travel in the low word of WM_COMMAND and in the 16-bit field of an accelerator, so
// each must stay below 65536 and differ from the other commands.
inline constexpr unsigned kCmdLoadPart = 2022;
inline constexpr unsigned kCmdExport = 2018;
inline constexpr unsigned kCmdInch = 2020;
inline constexpr unsigned kCmdMetric = 2021;
inline constexpr unsigned kCmdStop = 2008;
inline constexpr unsigned kCmdIsometric = 2002;
inline constexpr unsigned kCmdFront = 1313;
inline constexpr unsigned kCmdTop = 1315;
inline constexpr unsigned kCmdRight = 1318;
inline constexpr unsigned kCmdReverse = 1311;
inline constexpr unsigned kCmdZoomAll = 2003;
inline constexpr unsigned kCmdZoomIn = 1320;
inline constexpr unsigned kCmdZoomOut = 1321;
inline constexpr unsigned kCmdPan = 2015;
inline constexpr unsigned kCmdAbout = 1304;
// Reached by Ctrl+D in the accelerator table; neither the menu nor the tool bar has an entry for
// it.
inline constexpr unsigned kCmdDump = 2014;

inline constexpr unsigned kMenu = 2000;
inline constexpr unsigned kAccelerators = 100;
// Registered twice, for the tool bar and for the bitmap with its pictures.
inline constexpr unsigned kToolbar = 128;
// The About template names this icon as the text "#1000", so the two must change together.
inline constexpr unsigned kIcon = 1000;
inline constexpr unsigned kAboutDialog = 600;
inline constexpr unsigned kExportDialog = 750;
inline constexpr unsigned kLoadDialog = 775;
inline constexpr unsigned kNotExportedDialog = 3010;

// Strings.
inline constexpr int kStrVorda = 1600;
// Message ids share one string table with the tool tips, which are keyed by command id, so a new
// id must not equal a command's.
inline constexpr int kStrProduct = 1603;
inline constexpr int kStrZoomIn = 1800;
inline constexpr int kStrZoomOut = 1801;
inline constexpr int kStrSaving = 1802;
inline constexpr int kStrCentering = 1804;
inline constexpr int kStrChecking = 1816;
inline constexpr int kStrProcessing = 1818;
// The text holds %ld and needs a long argument, as does kStrProcessedFlange.
inline constexpr int kStrProcessedEntity = 1819;
inline constexpr int kStrInvalidName = 1820;
inline constexpr int kStrPan = 1825;
inline constexpr int kStrDisplaying = 1826;
inline constexpr int kStrNoData = 1830;
inline constexpr int kStrBuilding = 1833;
inline constexpr int kStrDisplayCancelled = 1834;
inline constexpr int kStrOutputFailed = 1841;
inline constexpr int kStrError = 1842;
inline constexpr int kStrProcessedFlange = 1843;
inline constexpr int kStrWrongFormat = 1844;
inline constexpr int kStrLoadingPart = 1845;
inline constexpr int kStrCannotAccess = 1846;
inline constexpr int kStrUnsupportedVersion = 1847;

// Controls of the load dialog's panel.
inline constexpr int kUnfoldedButton = 751;
// Comes first in the panel although its id is the higher of the two radio buttons.
inline constexpr int kFoldedButton = 752;
inline constexpr int kThicknessBox = 763;

}  // namespace outwriter_ui
