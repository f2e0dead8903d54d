#pragma once

#include "connector/control/IVarnex.h"
#include "platform/com/ComPtr.h"

#include <map>
#include <mutex>
#include <string>

// The process's open controls by instance name. An entry holds no reference: a control removes
// itself when it closes (also from its final release), so a host that drops an open control does
// not leak it. Any thread may use it; the lock is never held while a control's own code runs.
class CInstanceRegistry {
public:
    static CInstanceRegistry& Instance();

    // The control registered under the name, with a reference for the caller; none when the name
    // is free or registered by `self`.
    ComPtr<IVarnex> FindOther(const std::u16string& name, const IVarnex* self) const;
    // Registers the control under the name, replacing any entry.
    void Set(const std::u16string& name, IVarnex* control);
    // Removes the name when it is registered by this very control.
    void Remove(const std::u16string& name, const IVarnex* control);
    // Closes every control still registered, the first name first, each taken out before it
    // closes.
    void CloseAll();

private:
    mutable std::mutex lock_;
    std::map<std::u16string, IVarnex*> controls_;
};
