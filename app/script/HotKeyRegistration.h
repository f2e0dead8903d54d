#pragma once

// The global hot key's registration with the desktop, which the main window owns: the view hands
// the scripts' EnableHotkey to it.
class IHotKeyRegistration {
public:
    // Registers the document's hot key when it is enabled; false when that failed.
    virtual bool RegisterHotKey() = 0;
    virtual void UnregisterHotKey() = 0;

protected:
    ~IHotKeyRegistration() = default;
};
