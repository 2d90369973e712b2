// Command, string and resource ids of the importer program.
#pragma once

namespace importer_ui {

// Commands (menu 2000, accelerators 100, tool bar 128).
inline constexpr unsigned kCmdSave = 1302;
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
inline constexpr unsigned kCmdAbout = 40001;

inline constexpr unsigned kMenu = 2000;
inline constexpr unsigned kAccelerators = 100;
inline constexpr unsigned kToolbar = 128;
inline constexpr unsigned kIcon = 1000;
inline constexpr unsigned kAboutDialog = 600;
inline constexpr unsigned kBlocksDialog = 651;
inline constexpr unsigned kControlsDialog = 750;
inline constexpr unsigned kNotSavedDialog = 3010;
inline constexpr unsigned kModifiedDialog = 3013;

// Controls.
inline constexpr int kBlocksList = 652;
inline constexpr int kBlocksDelete = 653;
inline constexpr int kButton3d = 751;
inline constexpr int kButton2d = 752;
inline constexpr int kButtonInch = 754;
inline constexpr int kButtonMm = 755;
inline constexpr int kEditAngle = 762;
inline constexpr int kEditCoord = 763;
inline constexpr int kEditBulge = 764;
inline constexpr int kBoxDimensions = 765;
inline constexpr int kBoxText = 766;

// Strings.
inline constexpr int kStrVorda = 1600;
inline constexpr int kStrProduct = 1603;
inline constexpr int kStrWarning = 1607;
inline constexpr int kStrLayers = 1608;
inline constexpr int kStrInquire = 1609;
inline constexpr int kStrZoomWindow = 1610;
inline constexpr int kStrLayerHeaders = 1700;  // 1700-1704, column buttons 1705-1709
inline constexpr int kStrZoomIn = 1800;
inline constexpr int kStrZoomOut = 1801;
inline constexpr int kStrSaving = 1802;
inline constexpr int kStrCentering = 1804;
inline constexpr int kStrPrinting = 1815;
inline constexpr int kStrChecking = 1816;
inline constexpr int kStrProcessing = 1818;
inline constexpr int kStrProcessedEntity = 1819;
inline constexpr int kStrInvalidName = 1820;
inline constexpr int kStrSelectDelete = 1822;
inline constexpr int kStrSelectInquire = 1823;
inline constexpr int kStrNoUndo = 1824;
inline constexpr int kStrPan = 1825;
inline constexpr int kStrDisplaying = 1826;
inline constexpr int kStrNoBlocks = 1827;
inline constexpr int kStrSelectBlock = 1828;
inline constexpr int kStrInitSelection = 1829;
inline constexpr int kStrNoData = 1830;
inline constexpr int kStrBadAngle = 1831;
inline constexpr int kStrBadCoord = 1832;
inline constexpr int kStrBuilding = 1833;
inline constexpr int kStrDisplayCancelled = 1834;
inline constexpr int kStrMaybeMm = 1836;
inline constexpr int kStrMaybeInch = 1837;
inline constexpr int kStrIgesInch = 1838;
inline constexpr int kStrIgesMm = 1839;
inline constexpr int kStr3dPatterns = 1840;
inline constexpr int kStrNoFont = 1841;
inline constexpr int kStrLoadedInch = 1864;
inline constexpr int kStrBadBulge = 1865;
inline constexpr int kStrWrongFormat = 1866;
inline constexpr int kStrError = 1867;
inline constexpr int kStrRemoving = 1868;
inline constexpr int kStrRemoved = 1869;
inline constexpr int kStrRemoveFailed = 1870;

}  // namespace importer_ui
