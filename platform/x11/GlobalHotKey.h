#pragma once

#include "platform/x11/DisplayConnection.h"

#include <cstdint>
#include <functional>

struct _GSource;

namespace platform::x11 {

// One system-wide key combination, grabbed on the root window (what RegisterHotKey gives a
// Windows program). The grab lives on a connection of its own, watched by a source of the main
// thread's GLib context, so a press runs the handler on the main thread between other events,
// also inside a modal dialog's loop. Only the main thread uses the object.
class GlobalHotKey {
public:
    // The modifier bits of a hot key, as Windows numbers them.
    static constexpr uint32_t kModAlt = 1;
    static constexpr uint32_t kModControl = 2;
    static constexpr uint32_t kModShift = 4;
    static constexpr uint32_t kModWin = 8;

    explicit GlobalHotKey(std::function<void()> onPress);
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Grabs the virtual key with the modifiers, also while Caps Lock or Num Lock is on, after
    // releasing an earlier registration. False with the last error set when it cannot:
    // ERROR_HOTKEY_ALREADY_REGISTERED (1409) when another client holds the combination,
    // ERROR_INVALID_PARAMETER (87) when no key of the layout is that virtual key or the modifiers
    // are not those four bits, ERROR_NOT_READY (21) without an X server.
    bool Register(uint32_t modifiers, uint32_t virtualKey);
    // Releases the combination; nothing when none is registered.
    void Unregister();
    bool IsRegistered() const { return keycode_ != 0; }

private:
    struct Source;
    friend struct Source;

    // Grabs (or releases) the combination in each of its lock variants.
    void Grab(unsigned keycode, unsigned mask);
    void Ungrab(unsigned keycode, unsigned mask);
    void DispatchEvents();

    std::function<void()> onPress_;
    DisplayConnection display_;
    _GSource* source_ = nullptr;
    unsigned keycode_ = 0;
    unsigned mask_ = 0;
};

} // namespace platform::x11
