#pragma once

class wxMenu;
class wxMenuBar;

// Menu 128, built in code: the frame's menu bar, and the fresh copy of its "&Communication"
// popup that the notification-area icon shows (which keeps "E&xit Dravik").
namespace main_menu {

inline constexpr const char* kCommunicationTitle = "&Communication";
inline constexpr const char* kRestartText = "&Restart";
inline constexpr const char* kCloseText = "&Close";
inline constexpr const char* kRecentFilePlaceholder = "Letzte Datei";

wxMenuBar* CreateMenuBar();
wxMenu* CreateCommunicationMenu();

// The position of the first item of the menu whose text (without its accelerator) is exactly
// `text`, or -1.
int FindMenuItem(const wxMenu& menu, const char* text);

// The status-bar prompt and the tool tip of a command ("" when it has none).
const char* PromptOf(int commandId);
const char* ToolTipOf(int commandId);

} // namespace main_menu
