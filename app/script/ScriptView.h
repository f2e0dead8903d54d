#pragma once

#include "app/view/AcquisitionTypes.h"

#include <cstdint>

class CHotKeySettings;
class wxWindow;

// What the acquisition's scripts need of the view that runs them. The acquisition view
// implements it; its steps call CAcquisitionScript.
class IScriptView {
public:
    // A line of the protocol list.
    virtual void AddProtocolEntry(const char* text, ProtocolEntryType type) = 0;
    // Writes count bytes of text (ANSI code page, NUL bytes and backslashes escaped) to the
    // device within timeoutMs: the bytes written, or -1 when no acquisition runs or the write
    // failed (which the view reports itself).
    virtual int32_t WriteToDevice(int32_t count, int32_t timeoutMs, const char* text) = 0;
    // The script timer (the view's timer 2): started or restarted with an interval, stopped.
    virtual void SetScriptTimer(int32_t ms) = 0;
    // Whether the timer was running.
    virtual bool KillScriptTimer() = 0;
    // The document's hot key and its registration with the desktop.
    virtual CHotKeySettings& HotKeySettings() = 0;
    virtual void UnregisterHotKey() = 0;
    virtual bool RegisterHotKey() = 0;
    // The window that owns the scripts' dialogs, or null.
    virtual wxWindow* DialogParent() = 0;

protected:
    ~IScriptView() = default;
};
