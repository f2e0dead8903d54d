/*
 * Decides for each command id whether a menu or tool-bar command is enabled and checked, working
 * from a snapshot of the acquisition and document state.
 */
#include "app/shell/CommandUpdateRules.h"

#include "app/CommandIds.h"

using namespace command_ids;

std::optional<CommandUpdate> UpdateOfCommand(int commandId, const CommandUpdateState& state) {
    // A start that is still connecting counts as not stopped, so Start stays off and Stop stays on
    // while the connection is pending.
    const bool stopped = !state.running && !state.connecting;
    // Settings that a running acquisition uses, or that a password protects, stay closed then.
    const bool editable = stopped && !state.isProtected;
    switch (commandId) {
    case ID_TOOLBAR_START:
    case ID_COMMUNICATION_START:
        return CommandUpdate{stopped, false};
    case ID_COMMUNICATION_STOP:
        return CommandUpdate{!stopped, false};
    case ID_COMMUNICATION_RESTART:
        // Restart needs a running acquisition; a pending connection alone does not enable it.
        return CommandUpdate{state.running, false};
    case ID_CONFIGURATION_INTERFACE:
        // A password alone does not close the interface settings: isProtected and
        // lockInterfaceSettings must both hold.
        return CommandUpdate{stopped && !(state.isProtected && state.lockInterfaceSettings), false};
    case ID_CONFIGURATION_DATA_PACKETS:
        return CommandUpdate{editable, false};
    case ID_CONFIGURATION_SCRIPT_EDITOR:
        // The check mark shows the feature's switch only while the command is usable, so a running
        // acquisition clears the mark.
        return CommandUpdate{editable, editable && state.scriptingEnabled};
    case ID_CONFIGURATION_HOTKEY:
        return CommandUpdate{editable, editable && state.hotKeyEnabled};
    case ID_CONFIGURATION_LOGFILE:
        return CommandUpdate{editable, editable && state.logFileEnabled};
    case ID_CONFIGURATION_PREFERENCES:
        // Its trace level reaches the connector at once.
        return CommandUpdate{!state.connecting && !(state.isProtected && state.lockPreferences), false};
    case ID_FILE_SAVE_PASSWORD_PROTECTED:
        return CommandUpdate{!state.connecting && !state.isProtected, false};
    case ID_FILE_UNLOCK:
        return CommandUpdate{!state.connecting && state.isProtected, false};
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
        return CommandUpdate{!state.connecting, false};
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        return CommandUpdate{true, false};
    default:
        if (commandId >= ID_FILE_MRU_FILE1 && commandId <= ID_FILE_MRU_FILE4) {
            return CommandUpdate{!state.connecting, false};
        }
        return std::nullopt;
    }
}
