#include "connector/control/InstanceRegistry.h"

#include "connector/control/Connector.h"

namespace {

// A reference to a control the registry knows, or none when its last release is under way.
ComPtr<CConnector> ReferenceTo(CConnector* control) {
    ComPtr<CConnector> reference;
    if (control->TryAddRef()) {
        reference.Attach(control);
    }
    return reference;
}

} // namespace

CInstanceRegistry& CInstanceRegistry::Instance() {
    // Never destroyed: threads still closing controls as the process ends use it after the
    // process's static objects have gone.
    static CInstanceRegistry& registry = *new CInstanceRegistry;
    return registry;
}

ComPtr<CConnector> CInstanceRegistry::FindOther(const std::u16string& name, const CConnector* self) const {
    std::scoped_lock lock(lock_);
    const auto entry = controls_.find(name);
    if (entry == controls_.end() || entry->second == self) {
        return nullptr;
    }
    return ReferenceTo(entry->second);
}

void CInstanceRegistry::Set(const std::u16string& name, CConnector* control) {
    std::scoped_lock lock(lock_);
    controls_[name] = control;
}

void CInstanceRegistry::Remove(const std::u16string& name, const CConnector* control) {
    std::scoped_lock lock(lock_);
    const auto entry = controls_.find(name);
    if (entry != controls_.end() && entry->second == control) {
        controls_.erase(entry);
    }
}

std::vector<ComPtr<CConnector>> CInstanceRegistry::TakeAll() {
    std::scoped_lock lock(lock_);
    std::vector<ComPtr<CConnector>> taken;
    for (const auto& [name, control] : controls_) {
        if (ComPtr<CConnector> reference = ReferenceTo(control)) {
            taken.push_back(std::move(reference));
        }
    }
    controls_.clear();
    return taken;
}
