#pragma once
// The numbers of the main window's children and commands. They name the
// controls in the log and tie menus, toolbars and shortcuts to one handler.

// Children
inline constexpr int IDC_PLAYER_LIST = 1000;
inline constexpr int IDC_RULE_LIST = 1007;
inline constexpr int IDC_SERVER_LIST = 1026;
inline constexpr int IDC_BUDDY_LIST = 1027;
inline constexpr int IDC_SEARCH_FIELD = 1036;
inline constexpr int IDC_STATUS_FIELD = 1054;
inline constexpr int IDC_FILTER_TREE = 1074;

// Commands
inline constexpr int IDM_ABOUT = 104;
inline constexpr int IDM_EXIT = 105;
inline constexpr int IDC_ADD_FAVORITE_FROM_SEARCH = 1003;
inline constexpr int IDC_FIND = 1013;
inline constexpr int IDC_QUICK_CONNECT = 1037;
inline constexpr int IDC_NEW_VERSION = 1072;
inline constexpr int IDM_OPEN = 32771;
inline constexpr int IDM_SETTINGS = 32773;
inline constexpr int IDM_VIEW_BUDDYLIST = 32789;
inline constexpr int IDM_VIEW_MAP_PREVIEW = 32790;
inline constexpr int IDM_VIEW_SERVER_RULES = 32791;
inline constexpr int IDM_CHECK_FOR_UPDATES = 32792;
inline constexpr int IDM_VIEW_PLAYERLIST = 32793;
inline constexpr int IDM_PASTE = 32795;
inline constexpr int IDM_DOCUMENTATION = 32799;
inline constexpr int IDM_DELETE_ALL_SERVERS = 32802;
inline constexpr int IDM_ADD_SERVER = 32806;
inline constexpr int IDM_REFRESH = 32888;          // same as CMD_REFRESH of the UiPort
inline constexpr int IDM_REFRESH_F5 = 32892;
inline constexpr int IDM_REFRESH_FILTERED = 32894; // same as CMD_REFRESH_FILTERED

// Window messages the window posts to itself.
inline constexpr int WM_APP_REBUILD_LIST = 1039;
inline constexpr int WM_APP_RESET_VIEWS = 1040;

// A close request with this parameter hides to the tray instead of exiting.
inline constexpr int CLOSE_TO_TRAY = 57005;
