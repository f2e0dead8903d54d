#include "resources/ResourceModule.h"

#include "resources/ScopedResourceModule.h"

#include <algorithm>
#include <utility>

void CResourceModule::AddStatic(ResourceType type, int id, std::span<const unsigned char> bytes) {
    Entry& entry = EntryFor(type, id);
    entry.isOwned = false;
    entry.staticBytes = bytes;
    entry.owned.clear();
}

void CResourceModule::Add(ResourceType type, int id, std::vector<unsigned char> bytes) {
    Entry& entry = EntryFor(type, id);
    entry.isOwned = true;
    entry.staticBytes = {};
    entry.owned = std::move(bytes);
}

std::optional<std::span<const unsigned char>> CResourceModule::Find(ResourceType type, int id) const {
    const auto entry =
        std::ranges::find_if(entries_, [&](const Entry& e) { return e.type == type && e.id == id; });
    if (entry == entries_.end()) {
        return std::nullopt;
    }
    return entry->isOwned ? std::span<const unsigned char>(entry->owned) : entry->staticBytes;
}

CResourceModule::Entry& CResourceModule::EntryFor(ResourceType type, int id) {
    const auto entry =
        std::ranges::find_if(entries_, [&](const Entry& e) { return e.type == type && e.id == id; });
    return entry != entries_.end() ? *entry : entries_.emplace_back(Entry{type, id, false, {}, {}});
}

const CResourceModule& CurrentResourceModule() {
    const CResourceModule* scoped = CScopedResourceModule::Innermost();
    return scoped != nullptr ? *scoped : ProgramResourceModule();
}
