#pragma once

#include "platform/com/ComPtr.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CConnector;

// The process's open controls by instance name. An entry holds no reference: a control removes
// itself when it closes (also from its final release), so a host that drops an open control does
// not leak it. A reference handed out is taken only while the control is alive, never from one
// whose last release is under way on another thread. Any thread may use it; the lock is never held
// while a control's own code runs.
class CInstanceRegistry {
public:
    static CInstanceRegistry& Instance();

    // The control registered under the name, with a reference for the caller; none when the name
    // is free, registered by `self`, or its control is being released.
    ComPtr<CConnector> FindOther(const std::u16string& name, const CConnector* self) const;
    // Registers the control under the name, replacing any entry.
    void Set(const std::u16string& name, CConnector* control);
    // Removes the name when it is registered by this very control.
    void Remove(const std::u16string& name, const CConnector* control);
    // Empties the registry: every control still registered, the first name first, with a reference
    // for the caller; a control being released is left to its release, which closes it.
    std::vector<ComPtr<CConnector>> TakeAll();

private:
    mutable std::mutex lock_;
    std::map<std::u16string, CConnector*> controls_;
};
