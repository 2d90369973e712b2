// Resource and command ids of the report designer.
#pragma once

namespace fdes {

// Resources
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDR_MAINFRAME = 128;  // standard tool bar, small icon
inline constexpr unsigned IDR_CONTEXT_MENU = 130;
inline constexpr unsigned IDR_DRAW = 154;
inline constexpr unsigned IDD_PAGE_NUMBER = 164;
inline constexpr unsigned IDC_CURSOR_DRAW = 168;
inline constexpr unsigned IDC_CURSOR_169 = 169;
inline constexpr unsigned IDC_CURSOR_170 = 170;
inline constexpr unsigned IDC_CURSOR_172 = 172;
inline constexpr unsigned IDC_CURSOR_173 = 173;
inline constexpr unsigned IDC_CURSOR_MOVE = 174;
// This template and 178, 179 and 182 must each hold IDC_STYLE, IDC_THICKNESS and IDC_LINE_COLOR,
// because CShapePropertyDlg looks them up by these ids in every dialog built on it.
inline constexpr unsigned IDD_TEXT_LABEL = 177;
// Needs no fill controls: the line dialog sets up the pen lists only.
inline constexpr unsigned IDD_LINE = 178;
inline constexpr unsigned IDD_RECTANGLE = 179;
inline constexpr unsigned IDD_DATA_CONTROL = 182;
// Not built on the shape dialog, so it needs no pen or fill controls, but two font buttons.
inline constexpr unsigned IDD_TABLE = 184;
inline constexpr unsigned IDD_REPORT_TYPE = 186;
inline constexpr unsigned IDD_PAGE_SETUP = 187;
inline constexpr unsigned IDD_MOVE_SPEED = 196;
inline constexpr unsigned IDD_PICTURE = 200;
inline constexpr unsigned IDR_LAYOUT = 230;
inline constexpr unsigned IDR_EDIT = 232;
inline constexpr unsigned IDR_FORMDETYPE = 241;
// Takes the place of the View > Toolbars popup when that opens.
inline constexpr unsigned IDR_TOOLBAR_MENU = 242;

// Strings
inline constexpr unsigned IDS_NO_REPORT_TYPE = 61455;
inline constexpr unsigned IDS_SAVE_CURRENT = 61461;
// Shown by the data control dialog when OK finds no selected row or no report type; the dialog
// then stays open.
inline constexpr unsigned IDS_SELECT_VARIABLE = 61462;
inline constexpr unsigned IDS_END_SESSION = 61463;
inline constexpr unsigned IDS_PAGE_HEADER = 61464;
inline constexpr unsigned IDS_PAGE_FOOTER = 61465;
inline constexpr unsigned IDS_WIDTH = 61470;
inline constexpr unsigned IDS_HEIGHT = 61471;
inline constexpr unsigned IDS_OPEN_FAILED = 61472;
inline constexpr unsigned IDS_NO_XP_THEME = 61479;
inline constexpr unsigned IDS_OTHER = 61485;
inline constexpr unsigned IDS_BAR_STANDARD = 61486;
inline constexpr unsigned IDS_BAR_DRAW = 61487;
inline constexpr unsigned IDS_BAR_EDIT = 61488;
inline constexpr unsigned IDS_BAR_LAYOUT = 61489;
// Base of a run: FillAlign loads this id plus 0, 1 and 2, and the offset is also the alignment
// mode stored in the control. Mode 2 is 61492, Right, so the three must stay together and in this
// order.
inline constexpr unsigned IDS_ALIGN_LEFT = 61490;  // 61491 Center, 61492 Right
inline constexpr unsigned IDS_STEP_1 = 61493;      // 61494 "5", 61495 "10"
// The run takes eight ids, so 61497 to 61503 are in use although they have no names here.
inline constexpr unsigned IDS_PAPER_FIRST = 61496; // Letter ... B5 to 61503
inline constexpr unsigned IDS_TITLE_PREFIX = 61511;
inline constexpr unsigned IDS_TITLE_DESIGNING = 61512;

// Commands
inline constexpr unsigned ID_FILE_NEW = 57600;
// The file, edit and application commands from here to ID_EDIT_REDO, and the next two view
// commands, lie in the range MFC keeps for its standard commands; new commands of the designer
// belong in the lower range that starts at ID_VIEW_CUSTOMIZE.
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_SAVE = 57603;
inline constexpr unsigned ID_FILE_SAVE_AS = 57604;
inline constexpr unsigned ID_FILE_PAGE_SETUP = 57606;
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
inline constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_APP_EXIT = 57665;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_EDIT_UNDO = 57643;
inline constexpr unsigned ID_EDIT_REDO = 57644;
inline constexpr unsigned ID_VIEW_TOOLBAR = 59392;
inline constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
inline constexpr unsigned ID_VIEW_CUSTOMIZE = 32770;
inline constexpr unsigned ID_VIEW_TOOLBARS = 32771;
inline constexpr unsigned ID_DRAW_RECTANGLE = 32833;
inline constexpr unsigned ID_DRAW_LINE = 32837;
inline constexpr unsigned ID_DRAW_TEXT = 32842;
inline constexpr unsigned ID_DRAW_DATA = 32843;
inline constexpr unsigned ID_INSERT_HEADER = 32845;
inline constexpr unsigned ID_INSERT_FOOTER = 32846;
inline constexpr unsigned ID_ALIGN_LEFT = 32854;
inline constexpr unsigned ID_ALIGN_TOP = 32855;
inline constexpr unsigned ID_ALIGN_RIGHT = 32856;
inline constexpr unsigned ID_ALIGN_BOTTOM = 32857;
inline constexpr unsigned ID_DRAW_REDRAW = 32859;
// Follows the report type, as ID_DRAW_TABLE and ID_DRAW_DATA do; CMainFrame keeps one flag for
// each of the three.
inline constexpr unsigned ID_DRAW_PICTURE = 32860;
inline constexpr unsigned ID_DRAW_FRONT = 32867;
inline constexpr unsigned ID_DRAW_BACK = 32868;
inline constexpr unsigned ID_EDIT_DELETE = 32872;
inline constexpr unsigned ID_EDIT_SELECT_ALL = 32873;
inline constexpr unsigned ID_DRAW_BMP = 32874;
inline constexpr unsigned ID_DRAW_TABLE = 32876;
// The ids of the draw, edit and layout bar commands are not consecutive (32880, 32896, 32897), so
// they cannot be handled as one range without taking in others such as ID_VIEW_GRID.
inline constexpr unsigned ID_VIEW_DRAW_BAR = 32880;
inline constexpr unsigned ID_MOVE_STEP = 32882;
inline constexpr unsigned ID_VIEW_GRID = 32883;
inline constexpr unsigned ID_EDIT_FONT = 32884;
inline constexpr unsigned ID_VIEW_EDIT_BAR = 32896;
inline constexpr unsigned ID_VIEW_LAYOUT_BAR = 32897;
inline constexpr unsigned ID_HELP_HELP = 32898;
inline constexpr unsigned ID_HELP_MANUAL = 32899;
inline constexpr unsigned ID_PAGE_SETTING = 32900;
inline constexpr unsigned ID_GROUP = 32901;
inline constexpr unsigned ID_UNGROUP = 32902;
inline constexpr unsigned ID_ADD_PAGE = 32904;
inline constexpr unsigned ID_VIEW_WINDOW_BAR = 32905;
inline constexpr unsigned ID_WINDOW_FIRST = 32907;
// Both ends belong to the range, which makes five ids, 32907 to 32911.
inline constexpr unsigned ID_WINDOW_LAST = 32911;

// Messages between host, engine and designer
inline constexpr unsigned WM_FD_CTRL_SIZE = 2024;
inline constexpr unsigned WM_FD_FRAME_SHOWN = 2026;
// The host sends this and the next message by number, so a new value here needs the same change on
// its side.
inline constexpr unsigned WM_FD_CLOSE = 2028;
// The look travels in the WPARAM; the LPARAM is not used.
inline constexpr unsigned WM_FD_LOOK = 2029;

// Dialog controls
inline constexpr int IDC_OK = 1064;  // the property dialogs' OK button
inline constexpr int IDC_LIST = 1001;
inline constexpr int IDC_PORTRAIT = 1002;
inline constexpr int IDC_LANDSCAPE = 1003;
inline constexpr int IDC_WIDTH = 1004;
inline constexpr int IDC_HEIGHT = 1005;
inline constexpr int IDC_MARGIN_LEFT = 1006;
inline constexpr int IDC_MARGIN_TOP = 1007;
inline constexpr int IDC_MARGIN_RIGHT = 1008;
inline constexpr int IDC_MARGIN_BOTTOM = 1009;
inline constexpr int IDC_NUMBER_ENABLE = 1010;
inline constexpr int IDC_NUMBER_DISABLE = 1011;
inline constexpr int IDC_NUMBER_ALIGN = 1012;
inline constexpr int IDC_DATE_ENABLE = 1013;
inline constexpr int IDC_DATE_DISABLE = 1014;
inline constexpr int IDC_DATE_ALIGN = 1015;
inline constexpr int IDC_DATE_FORMAT = 1016;
inline constexpr int IDC_CUSTOM_TEXT = 1017;
inline constexpr int IDC_TEXT_ALIGN = 1018;
// A click on this box enables or disables IDC_FILL_COLOR, and the fill colour is written only
// while it is checked.
inline constexpr int IDC_OPAQUE = 1020;
inline constexpr int IDC_FILL_COLOR = 1021;
inline constexpr int IDC_LINE_COLOR = 1022;
// This and IDC_STYLE must be owner-drawn combo boxes in the templates, since OnDrawItem paints the
// sample lines and ignores other ids.
inline constexpr int IDC_THICKNESS = 1023;
inline constexpr int IDC_STYLE = 1024;
inline constexpr int IDC_TEXT = 1025;
inline constexpr int IDC_FONT = 1026;
inline constexpr int IDC_ALIGN = 1027;
// A single-selection list box whose row is the index into the report type's data list.
inline constexpr int IDC_VARIABLES = 1028;
inline constexpr int IDC_PICTURE_TYPE = 1029;
inline constexpr int IDC_TABLE_FORMAT = 1030;
// CCheckListBox is attached to this control, and MFC needs an owner-drawn list box that keeps its
// strings for that.
inline constexpr int IDC_COLUMNS = 1031;
// The table has separate fonts for head and text, hence two buttons in place of the single
// IDC_FONT of the text label and data dialogs.
inline constexpr int IDC_HEAD_FONT = 1032;
inline constexpr int IDC_TEXT_FONT = 1033;

}  // namespace fdes
