#include "platform/x11/GlobalHotKey.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/KeyboardMap.h"

#include <X11/Xlib.h>
#include <glib.h>

namespace platform::x11 {

namespace {

// Caps Lock and Num Lock change the state of a press; a grab holds for one exact state, so each
// combination is grabbed with every setting of the two.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kHotKeyModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned MaskOfModifiers(uint32_t modifiers) {
    unsigned mask = 0;
    if ((modifiers & GlobalHotKey::kModAlt) != 0) {
        mask |= Mod1Mask;
    }
    if ((modifiers & GlobalHotKey::kModControl) != 0) {
        mask |= ControlMask;
    }
    if ((modifiers & GlobalHotKey::kModShift) != 0) {
        mask |= ShiftMask;
    }
    if ((modifiers & GlobalHotKey::kModWin) != 0) {
        mask |= Mod4Mask;
    }
    return mask;
}

} // namespace

// A GLib source over the connection: ready when its socket has input or Xlib already holds read
// events (a reply wait may have read a press into Xlib's queue, where poll no longer sees it).
struct GlobalHotKey::Source {
    GSource base;
    GlobalHotKey* owner;
    gpointer tag;

    static gboolean Prepare(GSource* source, gint* timeout) {
        *timeout = -1;
        return XEventsQueued(Self(source)->owner->display_.Get(), QueuedAlready) > 0;
    }
    static gboolean Check(GSource* source) {
        Source* self = Self(source);
        return (g_source_query_unix_fd(source, self->tag) & G_IO_IN) != 0 ||
               XEventsQueued(self->owner->display_.Get(), QueuedAlready) > 0;
    }
    static gboolean Dispatch(GSource* source, GSourceFunc, gpointer) {
        Self(source)->owner->DispatchEvents();
        return G_SOURCE_CONTINUE;
    }
    static Source* Self(GSource* source) { return reinterpret_cast<Source*>(source); }
};

GlobalHotKey::GlobalHotKey(std::function<void()> onPress) : onPress_(std::move(onPress)) {
    if (!display_.IsOpen()) {
        return;
    }
    static GSourceFuncs funcs = {Source::Prepare, Source::Check, Source::Dispatch, nullptr, nullptr, nullptr};
    source_ = g_source_new(&funcs, sizeof(Source));
    Source* source = Source::Self(source_);
    source->owner = this;
    source->tag = g_source_add_unix_fd(source_, ConnectionNumber(display_.Get()), G_IO_IN);
    g_source_attach(source_, nullptr);
}

GlobalHotKey::~GlobalHotKey() {
    Unregister();
    if (source_ != nullptr) {
        g_source_destroy(source_);
        g_source_unref(source_);
    }
}

bool GlobalHotKey::Register(uint32_t modifiers, uint32_t virtualKey) {
    Unregister();
    if (!display_.IsOpen()) {
        SetLastError(ERROR_NOT_READY);
        return false;
    }
    const unsigned keycode =
        virtualKey <= 0xFF
            ? KeyboardMap(display_.Get()).KeycodeOfVirtualKey(static_cast<uint16_t>(virtualKey))
            : 0;
    if (keycode == 0 || (modifiers & ~(kModAlt | kModControl | kModShift | kModWin)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const unsigned mask = MaskOfModifiers(modifiers);
    bool refused = false;
    {
        ErrorTrap trap(display_.Get());
        Grab(keycode, mask);
        refused = trap.HadError();
        if (refused) {
            // Another client holds some variant: release the ones that were granted, so that no
            // half of the combination stays grabbed (ungrabbing touches this client's grabs only).
            Ungrab(keycode, mask);
        }
    }
    if (refused) {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return false;
    }
    keycode_ = keycode;
    mask_ = mask;
    return true;
}

void GlobalHotKey::Unregister() {
    if (keycode_ == 0) {
        return;
    }
    {
        ErrorTrap trap(display_.Get());
        Ungrab(keycode_, mask_);
    }
    keycode_ = 0;
    mask_ = 0;
}

void GlobalHotKey::Grab(unsigned keycode, unsigned mask) {
    const Window root = DefaultRootWindow(display_.Get());
    for (const unsigned variant : kLockVariants) {
        XGrabKey(display_.Get(), static_cast<int>(keycode), mask | variant, root, False, GrabModeAsync,
                 GrabModeAsync);
    }
}

void GlobalHotKey::Ungrab(unsigned keycode, unsigned mask) {
    const Window root = DefaultRootWindow(display_.Get());
    for (const unsigned variant : kLockVariants) {
        XUngrabKey(display_.Get(), static_cast<int>(keycode), mask | variant, root);
    }
}

void GlobalHotKey::DispatchEvents() {
    Display* display = display_.Get();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Only grabbed keys reach this connection; a press that arrives after Unregister, or for an
        // earlier combination, is stale.
        if (event.type == KeyPress && keycode_ != 0 && event.xkey.keycode == keycode_ &&
            (event.xkey.state & kHotKeyModifiers) == mask_) {
            onPress_();
        }
    }
}

} // namespace platform::x11
