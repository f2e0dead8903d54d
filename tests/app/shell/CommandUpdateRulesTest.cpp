/*
 * Checks UpdateOfCommand against a rule table, command by command. It runs over every combination
 * of the state flags and compares the enabled and checked values it returns with the expected
 * ones. It also confirms that commands outside the table get no update at all.
 */
#include "app/shell/CommandUpdateRules.h"
#include "app/CommandIds.h"

#include <gtest/gtest.h>

namespace {

using namespace command_ids;

// Every combination of stopped, connecting or running, protected, the two locks and the three
// "Enabled" flags against the rule each command must follow.
TEST(CommandUpdateRulesTest, EveryCommandFollowsItsRuleInEveryState) {
    // Eight flags give 256 states, one bit each. For example, bits = 5 sets running and
    // lockInterfaceSettings and leaves everything else false.
    for (int bits = 0; bits < (1 << 8); ++bits) {
        CommandUpdateState s;
        s.running = (bits & 1) != 0;
        s.isProtected = (bits & 2) != 0;
        s.lockInterfaceSettings = (bits & 4) != 0;
        s.lockPreferences = (bits & 8) != 0;
        s.scriptingEnabled = (bits & 16) != 0;
        s.hotKeyEnabled = (bits & 32) != 0;
        s.logFileEnabled = (bits & 64) != 0;
        s.connecting = (bits & 128) != 0;
        // The expectations treat running and connecting as separate phases, so the 64 states with
        // both bits 1 and 128 set are skipped.
        if (s.running && s.connecting) {
            continue;
        }
        const bool stopped = !s.running && !s.connecting;
        // Only an editable document shows the script, hotkey and logfile toggles as checked.
        // Otherwise they stay unchecked whatever their Enabled flag says.
        const bool editable = stopped && !s.isProtected;
        const struct {
            int id;
            bool enabled;
            bool checked;
        } expected[] = {
            {ID_TOOLBAR_START, stopped, false},
            {ID_COMMUNICATION_START, stopped, false},
            {ID_COMMUNICATION_STOP, !stopped, false},
            {ID_COMMUNICATION_RESTART, s.running, false},
            {ID_CONFIGURATION_INTERFACE, stopped && !(s.isProtected && s.lockInterfaceSettings), false},
            {ID_CONFIGURATION_DATA_PACKETS, editable, false},
            {ID_CONFIGURATION_SCRIPT_EDITOR, editable, editable && s.scriptingEnabled},
            {ID_CONFIGURATION_HOTKEY, editable, editable && s.hotKeyEnabled},
            {ID_CONFIGURATION_LOGFILE, editable, editable && s.logFileEnabled},
            {ID_CONFIGURATION_PREFERENCES, !s.connecting && !(s.isProtected && s.lockPreferences), false},
            {ID_FILE_SAVE_PASSWORD_PROTECTED, !s.connecting && !s.isProtected, false},
            {ID_FILE_UNLOCK, !s.connecting && s.isProtected, false},
            {ID_FILE_NEW, !s.connecting, false},
            {ID_FILE_OPEN, !s.connecting, false},
            {ID_FILE_MRU_FILE1, !s.connecting, false},
            {ID_FILE_MRU_FILE4, !s.connecting, false},
            {ID_FILE_SAVE, true, false},
            {ID_FILE_SAVE_AS, true, false},
        };
        for (const auto& e : expected) {
            const auto update = UpdateOfCommand(e.id, s);
            // ASSERT ends the test at the first command without a rule, before the dereferences
            // below.
            ASSERT_TRUE(update.has_value()) << e.id;
            // Putting bits in the message lets a failure be traced back to its exact flag
            // combination.
            EXPECT_EQ(update->enabled, e.enabled) << "command " << e.id << " state " << bits;
            EXPECT_EQ(update->checked, e.checked) << "command " << e.id << " state " << bits;
        }
    }
}

TEST(CommandUpdateRulesTest, CommandsWithoutARuleAreLeftAlone) {
    for (const int id : {ID_APP_EXIT, ID_APP_ABOUT, ID_VIEW_CLEAR_PROTOCOL, ID_HELP_DOCUMENTATION,
                         ID_COMMUNICATION_EXIT_DRAVIK, ID_VIEW_TOOLBAR}) {
        // Even a default-constructed state yields no update for these ids.
        EXPECT_FALSE(UpdateOfCommand(id, CommandUpdateState{}).has_value()) << id;
    }
}

} // namespace
