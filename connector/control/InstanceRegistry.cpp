#include "connector/control/InstanceRegistry.h"

CInstanceRegistry& CInstanceRegistry::Instance() {
    static CInstanceRegistry registry;
    return registry;
}

ComPtr<IVarnex> CInstanceRegistry::FindOther(const std::u16string& name, const IVarnex* self) const {
    std::scoped_lock lock(lock_);
    const auto entry = controls_.find(name);
    if (entry == controls_.end() || entry->second == self) {
        return nullptr;
    }
    return ComPtr<IVarnex>(entry->second);
}

void CInstanceRegistry::Set(const std::u16string& name, IVarnex* control) {
    std::scoped_lock lock(lock_);
    controls_[name] = control;
}

void CInstanceRegistry::Remove(const std::u16string& name, const IVarnex* control) {
    std::scoped_lock lock(lock_);
    const auto entry = controls_.find(name);
    if (entry != controls_.end() && entry->second == control) {
        controls_.erase(entry);
    }
}

void CInstanceRegistry::CloseAll() {
    for (;;) {
        ComPtr<IVarnex> control;
        {
            std::scoped_lock lock(lock_);
            if (controls_.empty()) {
                return;
            }
            control = ComPtr<IVarnex>(controls_.begin()->second);
            controls_.erase(controls_.begin());
        }
        control->Close();
    }
}
