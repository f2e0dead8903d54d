#pragma once

#include <cstdint>
#include <string_view>

// Windows virtual-key codes, the key numbers that typing code of the program and the connector
// speaks, and how they meet X11: each code names either a keysym (keys that are the same
// everywhere: Enter, arrows, function keys) or the position of a key on the keyboard (the keys
// whose characters change with the layout), as XKB key names.
namespace platform::x11 {

inline constexpr uint16_t VK_LBUTTON = 0x01;
inline constexpr uint16_t VK_RBUTTON = 0x02;
inline constexpr uint16_t VK_MBUTTON = 0x04;
inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_SHIFT = 0x10;
inline constexpr uint16_t VK_CONTROL = 0x11;
inline constexpr uint16_t VK_MENU = 0x12;
inline constexpr uint16_t VK_CAPITAL = 0x14;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;
inline constexpr uint16_t VK_NEXT = 0x22;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_F1 = 0x70;
inline constexpr uint16_t VK_RMENU = 0xA5;
inline constexpr uint16_t VK_OEM_4 = 0xDB;

// The shift state in the high byte of a VkKeyScan result, as Windows reports it.
inline constexpr int kKeyScanShift = 0x100;
inline constexpr int kKeyScanCtrl = 0x200;
inline constexpr int kKeyScanAlt = 0x400;
// X11 has a modifier of its own for the third and fourth level of a key (AltGr, ISO_Level3_Shift)
// where Windows reports Ctrl+Alt; Ctrl+Alt does not reach those levels on X11. Typing code
// presses VK_RMENU for it, which stands for that key.
inline constexpr int kKeyScanAltGr = 0x800;

// The keysym that a virtual-key code stands for, or 0 when the code names a key position or
// nothing.
unsigned long KeysymOfVirtualKey(uint16_t vk);

// The virtual-key code of a keysym of the table above, or 0.
uint16_t VirtualKeyOfKeysym(unsigned long keysym);

// The XKB name of the key position that a virtual-key code stands for (letters, digits and the
// punctuation keys, by their place on a US keyboard), or an empty view.
std::string_view KeyNameOfVirtualKey(uint16_t vk);

// The virtual-key code of a key position, or 0.
uint16_t VirtualKeyOfKeyName(std::string_view name);

} // namespace platform::x11
