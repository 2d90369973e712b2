// Command, string and resource ids of the importer program.
#pragma once

#include "apps/import/core/ImportStrings.h"

namespace importer_ui {

// Commands (menu 2000, accelerators 100, tool bar 128).
inline constexpr unsigned kCmdSave = 1302;
// Command ids link the menu, the accelerators, the tool bar and the tool tips, so one number must
// stand for one command throughout.
inline constexpr unsigned kCmdSaveAs = 1303;
inline constexpr unsigned kCmdLoad = 2017;
inline constexpr unsigned kCmdGroupPatterns = 2024;
inline constexpr unsigned kCmdImportIges = 2004;
inline constexpr unsigned kCmdImportDxf = 2005;
inline constexpr unsigned kCmdImportCadl = 2006;
inline constexpr unsigned kCmdInch = 2018;
inline constexpr unsigned kCmdMetric = 2019;
inline constexpr unsigned kCmdStop = 2008;
inline constexpr unsigned kCmd2d = 2021;
inline constexpr unsigned kCmd3d = 2020;
inline constexpr unsigned kCmdLayers = 2010;
inline constexpr unsigned kCmdInquire = 2012;
inline constexpr unsigned kCmdUnselect = 2011;
inline constexpr unsigned kCmdBlocks = 2016;
inline constexpr unsigned kCmdDelete = 2013;
inline constexpr unsigned kCmdUndo = 1305;
inline constexpr unsigned kCmdIsometric = 2002;
inline constexpr unsigned kCmdFront = 1313;
inline constexpr unsigned kCmdTop = 1315;
inline constexpr unsigned kCmdRight = 1318;
inline constexpr unsigned kCmdReverse = 1311;
inline constexpr unsigned kCmdZoomBox = 2022;
inline constexpr unsigned kCmdZoomAll = 2003;
inline constexpr unsigned kCmdZoomIn = 1320;
inline constexpr unsigned kCmdZoomOut = 1321;
inline constexpr unsigned kCmdPan = 2015;
inline constexpr unsigned kCmdPrint = 2023;
// Fits the 16 bits of an accelerator entry (at most 65535), but would turn negative in a signed
// 16-bit value (at most 32767).
inline constexpr unsigned kCmdAbout = 40001;

inline constexpr unsigned kMenu = 2000;
inline constexpr unsigned kAccelerators = 100;
// Registered for both the tool bar and its bitmap: ids need to differ just within one kind of
// resource.
inline constexpr unsigned kToolbar = 128;
inline constexpr unsigned kIcon = 1000;
inline constexpr unsigned kAboutDialog = 600;
inline constexpr unsigned kBlocksDialog = 651;
// Run passes this number as the file dialog's template, so it must match the registered panel.
inline constexpr unsigned kControlsDialog = 750;
inline constexpr unsigned kNotSavedDialog = 3010;
inline constexpr unsigned kModifiedDialog = 3013;

// Controls.
inline constexpr int kBlocksList = 652;
// Control ids are int while events carry unsigned ids, hence the casts in BlocksListDialog's
// comparisons.
inline constexpr int kBlocksDelete = 653;
// ImportControlsDialog::OnCommand handles 751 to 755 and the two check boxes itself; other ids go
// on to the file dialog.
inline constexpr int kButton3d = 751;
inline constexpr int kButton2d = 752;
inline constexpr int kButtonInch = 754;
inline constexpr int kButtonMm = 755;
inline constexpr int kEditAngle = 762;
inline constexpr int kEditCoord = 763;
inline constexpr int kEditBulge = 764;
inline constexpr int kBoxDimensions = 765;
inline constexpr int kBoxText = 766;

// Strings (the table of the windowless core).
using namespace importer::strings;

}  // namespace importer_ui
