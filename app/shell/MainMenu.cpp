/*
 * Builds the main menu bar and a separate Communication popup with the same items, and maps
 * command ids to status-bar prompts and tool tips. Every menu item is added through one helper
 * that takes its prompt from PromptOf, so the table below is the single source of item help texts.
 * PromptOf gives the first four recent-file ids one shared prompt before it searches the table.
 * FindMenuItem locates an item by its visible label, ignoring the accelerator suffix.
 */
#include "app/shell/MainMenu.h"

#include "app/CommandIds.h"

#include <wx/menu.h>

#include <string_view>

using namespace command_ids;

namespace main_menu {

namespace {

// One row of the lookup table: a command id with its status-bar prompt and its tool-tip text.
struct Prompt {
    int id;
    const char* prompt;
    const char* toolTip;
};

// Searched linearly, so the first row with an id wins. The menu and tool-bar Start commands have
// separate ids with the same texts. About has an empty prompt but a tool tip. Ids not listed here,
// such as exit, the bar toggles or the web site, get "" from both lookups.
constexpr Prompt kPrompts[] = {
    {ID_CONFIGURATION_LOGFILE, "Configure logfile.", "Logfile"},
    {ID_COMMUNICATION_START, "Start data acquisition.", "Start"},
    {ID_TOOLBAR_START, "Start data acquisition.", "Start"},
    {ID_CONFIGURATION_INTERFACE, "Configure interface.", "Interface"},
    {ID_CONFIGURATION_PREFERENCES, "Configure general preferences.", "Preferences"},
    {ID_COMMUNICATION_RESTART, "Restart data acquisition.", "Restart"},
    {ID_CONFIGURATION_SCRIPT_EDITOR, "Configure Dravik behaviour (JavaScript).", "Script Editor"},
    {ID_COMMUNICATION_EXIT_DRAVIK, "Exit Dravik.", "Exit"},
    {ID_CONFIGURATION_HOTKEY, "Configure hotkey.", "Hotkey"},
    {ID_CONFIGURATION_DATA_PACKETS, "Configure data packaging.", "Data Packets"},
    {ID_FILE_SAVE_PASSWORD_PROTECTED, "Save the current configuration with password protection.",
     "Save Password Protected"},
    {ID_FILE_UNLOCK, "Unlock the current file.", "Unlock File"},
    {ID_VIEW_CLEAR_PROTOCOL, "Clear protocol.", "Clear protocol"},
    {ID_COMMUNICATION_STOP, "Stop data acquisition.", "Stop"},
    {ID_HELP_DOCUMENTATION, "Open the Dravik documentation.", "Documentation"},
    {ID_FILE_NEW, "Create a new configuration.", "New"},
    {ID_FILE_OPEN, "Open an existing configuration.", "Open"},
    {ID_FILE_SAVE, "Save the current configuration.", "Save"},
    {ID_FILE_SAVE_AS, "Save the current configuration with a new filename.", "Save As"},
    {ID_APP_ABOUT, "", "About"},
};

// Returns a pointer into the static table, or nullptr when the id is absent; both callers turn
// nullptr into "".
const Prompt* FindPrompt(int commandId) {
    for (const Prompt& prompt : kPrompts) {
        if (prompt.id == commandId) {
            return &prompt;
        }
    }
    return nullptr;
}

// Attaches each item's prompt as its help string, which wxWidgets shows in the status bar while
// the item is highlighted.
void Append(wxMenu& menu, int id, const char* text, wxItemKind kind = wxITEM_NORMAL) {
    menu.Append(id, text, PromptOf(id), kind);
}

// Shared by the menu bar and the popup, so both carry identical items, including Exit Dravik.
void AppendCommunication(wxMenu& menu) {
    Append(menu, ID_COMMUNICATION_START, "&Start");
    Append(menu, ID_COMMUNICATION_STOP, "St&op");
    menu.AppendSeparator();
    Append(menu, ID_COMMUNICATION_RESTART, kRestartText);
    Append(menu, ID_COMMUNICATION_EXIT_DRAVIK, "E&xit Dravik");
}

} // namespace

// After each wxMenuBar::Append, the menu bar owns that submenu; the caller receives the bar and
// owns it.
wxMenuBar* CreateMenuBar() {
    auto* file = new wxMenu;
    Append(*file, ID_FILE_NEW, "&New\tCtrl+N");
    Append(*file, ID_FILE_OPEN, "&Open...\tCtrl+O");
    Append(*file, ID_FILE_SAVE, "&Save\tCtrl+S");
    Append(*file, ID_FILE_SAVE_AS, "Save &As...");
    file->AppendSeparator();
    Append(*file, ID_FILE_SAVE_PASSWORD_PROTECTED, "Save &Password Protected...");
    Append(*file, ID_FILE_UNLOCK, "&Unlock Current File...");
    file->AppendSeparator();
    // The recent files take this place (the document manager fills it); empty, it shows the
    // placeholder, disabled.
    Append(*file, ID_FILE_MRU_FILE1, kRecentFilePlaceholder);
    file->AppendSeparator();
    Append(*file, ID_APP_EXIT, "E&xit");

    auto* configuration = new wxMenu;
    Append(*configuration, ID_CONFIGURATION_INTERFACE, "&Interface...\tCtrl+I");
    Append(*configuration, ID_CONFIGURATION_DATA_PACKETS, "&Data Packets...\tCtrl+D");
    configuration->AppendSeparator();
    Append(*configuration, ID_CONFIGURATION_SCRIPT_EDITOR, "Script &Editor...\tCtrl+E", wxITEM_CHECK);
    Append(*configuration, ID_CONFIGURATION_HOTKEY, "&Hotkey...\tCtrl+H", wxITEM_CHECK);
    configuration->AppendSeparator();
    Append(*configuration, ID_CONFIGURATION_LOGFILE, "&Logfile...", wxITEM_CHECK);
    configuration->AppendSeparator();
    Append(*configuration, ID_CONFIGURATION_PREFERENCES, "&Preferences...\tCtrl+P");

    auto* communication = new wxMenu;
    AppendCommunication(*communication);

    auto* view = new wxMenu;
    Append(*view, ID_VIEW_TOOLBAR, "&Toolbar", wxITEM_CHECK);
    Append(*view, ID_VIEW_STATUS_BAR, "&Status Bar", wxITEM_CHECK);
    Append(*view, ID_VIEW_CLEAR_PROTOCOL, "&Clear Protocol");

    auto* help = new wxMenu;
    Append(*help, ID_HELP_DOCUMENTATION, "Help\tF1");
    help->AppendSeparator();
    Append(*help, ID_HELP_CHECK_FOR_UPDATE, "Check for &Update...");
    help->AppendSeparator();
    Append(*help, ID_HELP_WEB_SITE, "Calvaro on the &Web");
    Append(*help, ID_APP_ABOUT, "&About Dravik...");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(configuration, "C&onfiguration");
    bar->Append(communication, kCommunicationTitle);
    bar->Append(view, "&View");
    bar->Append(help, "&Help");
    return bar;
}

// Builds a new menu on every call; the caller owns it.
wxMenu* CreateCommunicationMenu() {
    auto* menu = new wxMenu;
    AppendCommunication(*menu);
    return menu;
}

// Compares the label up to its first tab with mnemonics kept, so "&Open...\tCtrl+O" matches
// "&Open..." but not "Open...". Separators are skipped, and the result is the position among all
// items, separators included.
int FindMenuItem(const wxMenu& menu, const char* text) {
    for (size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        if (!item->IsSeparator() && item->GetItemLabel().BeforeFirst('\t') == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* PromptOf(int commandId) {
    // Covers ids FILE1 through FILE1+3 before the table lookup, so FILE1+2 gives "Open this
    // configuration.", while FILE1+4 falls through to the table and gets "".
    if (commandId >= ID_FILE_MRU_FILE1 && commandId < ID_FILE_MRU_FILE1 + 4) {
        return "Open this configuration.";
    }
    const Prompt* prompt = FindPrompt(commandId);
    return prompt != nullptr ? prompt->prompt : "";
}

// Unlike PromptOf, this does not treat recent-file ids specially, so they get "".
const char* ToolTipOf(int commandId) {
    const Prompt* prompt = FindPrompt(commandId);
    return prompt != nullptr ? prompt->toolTip : "";
}

} // namespace main_menu
