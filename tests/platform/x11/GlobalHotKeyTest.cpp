/*
 * Tests GlobalHotKey against a live X server. Register turns Windows-style modifier flags and a
 * virtual-key code into key grabs on the root window, and the handler runs when the default GLib
 * main context dispatches a matching press. OtherClient is a second display connection that fakes
 * presses through XTest, reads lock indicators and tries grabs of its own, which shows from
 * outside which combinations the hot key holds. Register also holds lock-modifier variants of the
 * combination. If another client holds any variant, it fails with ERROR_HOTKEY_ALREADY_REGISTERED
 * and keeps nothing, and Unregister or destruction frees the grabs.
 */
#include <gtest/gtest.h>

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/GlobalHotKey.h"
#include "platform/x11/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib.h>

#include <chrono>
#include <functional>

namespace {

using namespace platform::x11;

// The Windows virtual-key code of F9, the form Register expects.
constexpr uint16_t kVkF9 = 0x78;

// Runs the default GLib context, where the hot key's source lives, until `done` or 3 s.
bool RunLoopUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done() && std::chrono::steady_clock::now() < end) {
        // A non-blocking iteration plus a 1 ms sleep lets the loop recheck done and the 3 s limit
        // between dispatches.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    // Checks done once more, so a condition met in the last iteration still counts.
    return done();
}

// Another X client: presses keys through XTest and grabs keys of its own.
class OtherClient {
public:
    OtherClient() { EXPECT_TRUE(display_.IsOpen()); }

    unsigned Keycode(unsigned long keysym) { return XKeysymToKeycode(display_.Get(), keysym); }

    void Tap(unsigned long keysym) {
        XTestFakeKeyEvent(display_.Get(), Keycode(keysym), True, CurrentTime);
        XTestFakeKeyEvent(display_.Get(), Keycode(keysym), False, CurrentTime);
        // XSync flushes the fake events to the server before returning, so the hot key's
        // connection can receive them.
        XSync(display_.Get(), False);
    }
    // Taps `keysym` with Control held.
    void TapWithControl(unsigned long keysym) {
        XTestFakeKeyEvent(display_.Get(), Keycode(XK_Control_L), True, CurrentTime);
        Tap(keysym);
        XTestFakeKeyEvent(display_.Get(), Keycode(XK_Control_L), False, CurrentTime);
        XSync(display_.Get(), False);
    }
    bool LockIsOn(unsigned long lockKeysym) {
        unsigned indicators = 0;
        XkbGetIndicatorState(display_.Get(), XkbUseCoreKbd, &indicators);
        // Reads the core keyboard's indicator bits, testing 1u for Caps Lock and 2u for any other
        // lock keysym.
        return (indicators & (lockKeysym == XK_Caps_Lock ? 1u : 2u)) != 0;
    }

    // Whether this client may grab the key with exactly that modifier state.
    bool Grab(unsigned keycode, unsigned state) {
        // The trap collects any X error the grab causes, such as when another client holds the
        // combination; no error means the grab was granted.
        ErrorTrap trap(display_.Get());
        XGrabKey(display_.Get(), static_cast<int>(keycode), state, DefaultRootWindow(display_.Get()), False,
                 GrabModeAsync, GrabModeAsync);
        return !trap.HadError();
    }
    void Ungrab(unsigned keycode, unsigned state) {
        XUngrabKey(display_.Get(), static_cast<int>(keycode), state, DefaultRootWindow(display_.Get()));
        XSync(display_.Get(), False);
    }

private:
    DisplayConnection display_;
};

TEST(GlobalHotKeyTest, APressOfTheCombinationRunsTheHandlerAlsoWithCapsOrNumLockOn) {
    int presses = 0;
    GlobalHotKey hotKey([&] { ++presses; });
    ASSERT_TRUE(hotKey.Register(GlobalHotKey::kModControl, kVkF9));
    EXPECT_TRUE(hotKey.IsRegistered());
    OtherClient client;

    client.TapWithControl(XK_F9);
    // The handler runs only while the GLib loop is dispatching, so the test has to spin it.
    ASSERT_TRUE(RunLoopUntil([&] { return presses == 1; }));

    // The key without its modifier is not the hot key.
    client.Tap(XK_F9);
    client.TapWithControl(XK_F9);
    // The wait ends on the second Control press, and the exact count of 2 shows that the plain F9
    // tap ran nothing.
    ASSERT_TRUE(RunLoopUntil([&] { return presses >= 2; }));
    EXPECT_EQ(presses, 2);

    for (const unsigned long lock : {XK_Caps_Lock, XK_Num_Lock}) {
        // The first tap turns the lock on; the tap at the end of the round turns it off for the
        // next lock.
        client.Tap(lock);
        ASSERT_TRUE(client.LockIsOn(lock));
        const int before = presses;
        client.TapWithControl(XK_F9);
        EXPECT_TRUE(RunLoopUntil([&] { return presses == before + 1; })) << lock;
        client.Tap(lock);
    }
}

TEST(GlobalHotKeyTest, ACombinationAnotherClientHoldsIsRefusedWithNothingLeftGrabbed) {
    OtherClient holder;
    const unsigned keycode = holder.Keycode(XK_F9);
    // The holder has only the Caps Lock variant, so the refusal comes after other variants were
    // granted.
    ASSERT_TRUE(holder.Grab(keycode, ShiftMask | Mod2Mask));

    GlobalHotKey hotKey([] {});
    EXPECT_FALSE(hotKey.Register(GlobalHotKey::kModShift, kVkF9));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_HOTKEY_ALREADY_REGISTERED);
    EXPECT_FALSE(hotKey.IsRegistered());

    OtherClient third;
    // The third client can grab variants that Register had been granted before its refusal, so
    // nothing stayed grabbed.
    EXPECT_TRUE(third.Grab(keycode, ShiftMask));
    EXPECT_TRUE(third.Grab(keycode, ShiftMask | LockMask));
}

TEST(GlobalHotKeyTest, AVirtualKeyWithoutAKeyOrUnknownModifiersAreInvalid) {
    GlobalHotKey hotKey([] {});
    const struct {
        uint32_t modifiers;
        uint32_t virtualKey;
    } cases[] = {{GlobalHotKey::kModAlt, 0x07}, {0, 0xFF}, {0, 0x178}, {0x10, kVkF9}};
    for (const auto& c : cases) {
        EXPECT_FALSE(hotKey.Register(c.modifiers, c.virtualKey)) << c.virtualKey;
        EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_PARAMETER) << c.virtualKey;
        EXPECT_FALSE(hotKey.IsRegistered());
    }
}

TEST(GlobalHotKeyTest, UnregisterAndDestructionFreeTheCombinationForOthers) {
    OtherClient other;
    const unsigned keycode = other.Keycode(XK_F9);
    int presses = 0;
    {
        GlobalHotKey hotKey([&] { ++presses; });
        ASSERT_TRUE(hotKey.Register(GlobalHotKey::kModAlt | GlobalHotKey::kModWin, kVkF9));
        // While Alt and Win are registered, even the LockMask variant is held, so the other
        // client's grab fails.
        EXPECT_FALSE(other.Grab(keycode, Mod1Mask | Mod4Mask | LockMask));

        hotKey.Unregister();
        EXPECT_FALSE(hotKey.IsRegistered());
        for (const unsigned lock :
             {0u, unsigned{LockMask}, unsigned{Mod2Mask}, unsigned{LockMask | Mod2Mask}}) {
            EXPECT_TRUE(other.Grab(keycode, Mod1Mask | Mod4Mask | lock)) << lock;
            // Each successful test grab is released again so that it cannot block the later
            // Register.
            other.Ungrab(keycode, Mod1Mask | Mod4Mask | lock);
        }

        // Registering again replaces the combination; destruction then frees it.
        ASSERT_TRUE(hotKey.Register(GlobalHotKey::kModControl, kVkF9));
        ASSERT_TRUE(hotKey.Register(GlobalHotKey::kModShift, kVkF9));
        // Control is free again because the second Register replaced it with Shift.
        EXPECT_TRUE(other.Grab(keycode, ControlMask));
        other.Ungrab(keycode, ControlMask);
    }
    // Destroying the hot key at the end of the block freed Shift as well; no key was pressed, so
    // the handler never ran.
    EXPECT_TRUE(other.Grab(keycode, ShiftMask));
    EXPECT_EQ(presses, 0);
}

} // namespace
