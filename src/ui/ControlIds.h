#pragma once
// The main window's commands. Their numbers are the ones the program has
// always used; each menu has its own enum, so a number another menu also
// uses (the server list's "Copy IP" and "Documentation" are both 32799) can
// never reach the wrong handler.

enum WindowCommand : int {
    IDM_ABOUT = 104,
    IDM_EXIT = 105,
    IDC_ADD_FAVORITE_FROM_SEARCH = 1003,
    IDC_FIND = 1013,
    IDC_QUICK_CONNECT = 1037,
    IDC_NEW_VERSION = 1072,
    IDM_OPEN = 32771,
    IDM_SETTINGS = 32773,
    IDM_VIEW_BUDDYLIST = 32789,
    IDM_VIEW_MAP_PREVIEW = 32790,
    IDM_VIEW_SERVER_RULES = 32791,
    IDM_CHECK_FOR_UPDATES = 32792,
    IDM_VIEW_PLAYERLIST = 32793,
    IDM_DOCUMENTATION = 32799,
    IDM_DELETE_ALL_SERVERS = 32802,
    IDM_ADD_SERVER = 32806,
    IDM_REFRESH = 32888, // Refresh, or stop while a refresh runs
    IDM_REFRESH_F5 = 32892,
    IDM_REFRESH_FILTERED = 32894,
};
