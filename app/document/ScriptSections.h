#pragma once

#include <array>
#include <cstddef>

namespace settings {

// The six script sections in their fixed order: global definitions, then the five handlers.
// A section is stored under three element names: the sample library's and the older
// documents' plain child ("ScriptOnData") and the current documents' encoded child
// ("ScriptOnDataV2").
struct ScriptSectionNames {
    const char* name;
    const char* element;
    const char* elementV2;
};

inline constexpr std::size_t kScriptSectionCount = 6;

inline constexpr std::array<ScriptSectionNames, kScriptSectionCount> kScriptSections{{
    {"Global", "ScriptGlobal", "ScriptGlobalV2"},
    {"OnStart", "ScriptOnStart", "ScriptOnStartV2"},
    {"OnData", "ScriptOnData", "ScriptOnDataV2"},
    {"OnStop", "ScriptOnStop", "ScriptOnStopV2"},
    {"OnHotkey", "ScriptOnHotkey", "ScriptOnHotkeyV2"},
    {"OnTimer", "ScriptOnTimer", "ScriptOnTimerV2"},
}};

} // namespace settings
