#pragma once

// The system beep on X11: the X server's bell at the caller's pitch (hertz) and for the caller's
// duration (milliseconds), with the keyboard's own bell settings restored afterwards. Returns
// after the duration, as the system beep does. A pitch outside 37 to 32767 hertz is refused, as
// there. False with the thread's last error set when the bell cannot ring.
bool SoundSystemBell(int frequency, int duration);
