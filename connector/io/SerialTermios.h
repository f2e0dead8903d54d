#pragma once

/* Line settings applied through the kernel's termios2 (any baud rate through BOTHER). This is C
   on its own because <asm/termbits.h>, which defines termios2, clashes with <termios.h>. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SERIAL_PARITY_NONE = 0,
    SERIAL_PARITY_ODD = 1,
    SERIAL_PARITY_EVEN = 2,
    SERIAL_PARITY_MARK = 3,
    SERIAL_PARITY_SPACE = 4
};

struct SerialLineConfig {
    uint32_t baudRate;
    uint8_t dataBits; /* 5 to 8 */
    uint8_t parity;   /* SERIAL_PARITY_* */
    uint8_t twoStopBits;
    uint8_t xonXoffOutput;
    uint8_t xonXoffInput;
    uint8_t rtsCtsFlow;
    uint8_t xonChar;
    uint8_t xoffChar;
};

/* A line's settings exactly as the kernel keeps them (any rate included), to be put back. */
struct SerialSavedLine {
    unsigned char settings[64];
};

/* Saves the line's settings. Returns 0 or an errno value. */
int SerialSaveLine(int fd, struct SerialSavedLine* saved);

/* Puts saved settings back at once. Returns 0 or an errno value. */
int SerialRestoreLine(int fd, const struct SerialSavedLine* saved);

/* Puts the line into raw mode (no echo, no line editing, no character translation, modem
   control lines ignored for reading) with the given settings. Returns 0 or an errno value. */
int SerialApplyLineConfig(int fd, const struct SerialLineConfig* config);

/* Reads the line's current settings back. Returns 0 or an errno value. */
int SerialReadLineConfig(int fd, struct SerialLineConfig* config);

#ifdef __cplusplus
}
#endif
