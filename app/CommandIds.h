#pragma once

#include <wx/defs.h>

// The program's command ids, one table. wx refuses menu ids of 0x7FFF and above, so the
// program's own commands (32772-32808) live 20000 lower and the bar toggles (59392-59393) 50000
// lower, clear of wx's own ids (4999-5999); the framework's commands
// (new, open, save, save as, recent files, exit, about) are wx's standard ids, which wx's
// document manager and menus already know. The form's controls keep their window ids (1002 Start,
// 1005 Clear, 1003 Exit, 1100 Test Data), which are in range as they are.
namespace command_ids {

inline constexpr int kOwnCommandOffset = 20000;
inline constexpr int kBarCommandOffset = 50000;

// The "&File" menu.
inline constexpr int ID_FILE_NEW = wxID_NEW;
inline constexpr int ID_FILE_OPEN = wxID_OPEN;
inline constexpr int ID_FILE_SAVE = wxID_SAVE;
inline constexpr int ID_FILE_SAVE_AS = wxID_SAVEAS;
inline constexpr int ID_FILE_SAVE_PASSWORD_PROTECTED = 32801 - kOwnCommandOffset;
inline constexpr int ID_FILE_UNLOCK = 32802 - kOwnCommandOffset;
inline constexpr int ID_FILE_MRU_FILE1 = wxID_FILE1;
inline constexpr int ID_FILE_MRU_FILE4 = wxID_FILE4;
inline constexpr int ID_APP_EXIT = wxID_EXIT;

// The "C&onfiguration" menu.
inline constexpr int ID_CONFIGURATION_INTERFACE = 32779 - kOwnCommandOffset;
inline constexpr int ID_CONFIGURATION_DATA_PACKETS = 32800 - kOwnCommandOffset;
inline constexpr int ID_CONFIGURATION_SCRIPT_EDITOR = 32795 - kOwnCommandOffset;
inline constexpr int ID_CONFIGURATION_HOTKEY = 32798 - kOwnCommandOffset;
inline constexpr int ID_CONFIGURATION_LOGFILE = 32772 - kOwnCommandOffset;
inline constexpr int ID_CONFIGURATION_PREFERENCES = 32780 - kOwnCommandOffset;

// The "&Communication" menu and the tool bar's start button.
inline constexpr int ID_COMMUNICATION_START = 32778 - kOwnCommandOffset;
inline constexpr int ID_COMMUNICATION_STOP = 32805 - kOwnCommandOffset;
inline constexpr int ID_COMMUNICATION_RESTART = 32790 - kOwnCommandOffset;
inline constexpr int ID_COMMUNICATION_EXIT_DRAVIK = 32797 - kOwnCommandOffset;
inline constexpr int ID_TOOLBAR_START = 32803 - kOwnCommandOffset;

// The "&View" menu.
inline constexpr int ID_VIEW_TOOLBAR = 59392 - kBarCommandOffset;
inline constexpr int ID_VIEW_STATUS_BAR = 59393 - kBarCommandOffset;
inline constexpr int ID_VIEW_CLEAR_PROTOCOL = 32804 - kOwnCommandOffset;

// The "&Help" menu.
inline constexpr int ID_HELP_DOCUMENTATION = 32806 - kOwnCommandOffset;
inline constexpr int ID_HELP_CHECK_FOR_UPDATE = 32808 - kOwnCommandOffset;
inline constexpr int ID_HELP_WEB_SITE = 32783 - kOwnCommandOffset;
inline constexpr int ID_APP_ABOUT = wxID_ABOUT;

// The view's form.
inline constexpr int IDC_START = 1002;
inline constexpr int IDC_CLEAR = 1005;
inline constexpr int IDC_EXIT = 1003;
inline constexpr int IDC_TEST_DATA = 1100;

} // namespace command_ids
