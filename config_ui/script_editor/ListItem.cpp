/*
 * Reaches the six script members by section index through a table of member pointers, so section
 * loops can read or write a sample's scripts.
 */
#include "config_ui/script_editor/ListItem.h"

#include "app/document/ScriptSections.h"

#include <array>

namespace {

constexpr std::array<plx::CAStr ListItem::*, settings::kScriptSectionCount> kScripts{
    &ListItem::Global, &ListItem::OnStart,  &ListItem::OnData,
    &ListItem::OnStop, &ListItem::OnHotkey, &ListItem::OnTimer,
};

} // namespace

plx::CAStr& ListItem::Script(std::size_t index) {
    // at() throws std::out_of_range for an index past the table.
    return this->*kScripts.at(index);
}

const plx::CAStr& ListItem::Script(std::size_t index) const {
    return this->*kScripts.at(index);
}
