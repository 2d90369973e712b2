// Command, string and resource ids of PartFetch.
#pragma once

namespace partfetch_ui {

// Command ids must fit in 16 bits, since OnCommand takes the low word and the accelerators cast to
// WORD; the largest, 57664, is below 65535. Open, Print, Zoom All, Zoom In and Toggle also serve
// as string table keys, so no kStr id may take their values.
inline constexpr unsigned kCmdOpen = 1301;
inline constexpr unsigned kCmdPrint = 3030;
inline constexpr unsigned kCmdZoomAll = 3035;
inline constexpr unsigned kCmdZoomIn = 1320;
inline constexpr unsigned kCmdZoomOut = 1321;
inline constexpr unsigned kCmdPan = 3039;
inline constexpr unsigned kCmdToggle = 3038;
inline constexpr unsigned kCmdAbout = 57664;
inline constexpr unsigned kCmdVersion = 3901;

inline constexpr unsigned kMenuDesigner = 3020;
inline constexpr unsigned kMenuStandard = 3022;
inline constexpr unsigned kAccelerators = 3021;
// Names both the tool bar and its bitmap, which MFC's LoadToolBar loads under one id.
inline constexpr unsigned kToolbar = 104;
inline constexpr unsigned kIcon = 1000;
inline constexpr unsigned kAboutDialog = 600;

inline constexpr int kStrZoomInBox = 1800;
inline constexpr int kStrZoomOutBox = 1801;
inline constexpr int kStrTitle = 3000;
inline constexpr int kStrPrinting = 3002;
inline constexpr int kStrDefineFlange = 3003;
inline constexpr int kStrCentering = 3004;
inline constexpr int kStrLoading = 3006;
inline constexpr int kStrToggle = 3007;
inline constexpr int kStrCancelled = 3008;
inline constexpr int kStrPan = 3009;
inline constexpr int kStrViewsFile = 3050;
inline constexpr int kStrCannotOpen = 3055;
inline constexpr int kStrVersion = 3056;
inline constexpr int kStrRelease = 3900;

}  // namespace partfetch_ui
