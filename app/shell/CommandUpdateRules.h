#pragma once

#include <optional>

// When the view's commands are enabled and checked: the state they depend on, and one rule per
// command. Menus, tool bar and the tray's menu all ask here.
struct CommandUpdateState {
    bool running = false;
    // A start waits for its connection (the window is alive meanwhile): nothing may change the
    // document or reach the connector under it, and Stop gives the start up.
    bool connecting = false;
    bool isProtected = false; // the document has a password
    bool lockInterfaceSettings = false;
    bool lockPreferences = false;
    bool scriptingEnabled = false;
    bool hotKeyEnabled = false;
    bool logFileEnabled = false;
};

struct CommandUpdate {
    bool enabled = true;
    bool checked = false;
};

// The enabling and check mark of a command (ids of app/CommandIds.h), or nullopt for a command
// these rules leave alone.
std::optional<CommandUpdate> UpdateOfCommand(int commandId, const CommandUpdateState& state);
