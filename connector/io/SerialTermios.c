/*
 * Converts between SerialLineConfig and the kernel's termios2 through the TCGETS2 and TCSETS2
 * ioctls. Apply reads the current settings, strips them to raw mode, then ORs in size, parity,
 * stop bits, flow control, XON/XOFF characters and speed; Read decodes the same fields back with
 * inverse helpers. Save and Restore copy the whole termios2 into an opaque byte buffer and back,
 * so a line returns to its exact earlier state. Each entry point returns 0 or the errno of the
 * ioctl that failed.
 */
#include "connector/io/SerialTermios.h"

#include <asm/termbits.h>
#include <errno.h>
#include <stddef.h>
#include <string.h>
#include <sys/ioctl.h>

/* Any value other than 5, 6 or 7, such as 0 or 9, becomes 8 data bits. */
static tcflag_t SizeFlag(uint8_t dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

static uint8_t DataBitsOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

static tcflag_t ParityFlags(uint8_t parity) {
    switch (parity) {
    case SERIAL_PARITY_ODD:
        return PARENB | PARODD;
    case SERIAL_PARITY_EVEN:
        return PARENB;
    case SERIAL_PARITY_MARK:
        /* CMSPAR makes the parity bit constant, and PARODD then selects mark (1) over space (0);
           ParityOf reads the pair back the same way. */
        return PARENB | CMSPAR | PARODD;
    case SERIAL_PARITY_SPACE:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

static uint8_t ParityOf(tcflag_t cflag) {
    if ((cflag & PARENB) == 0) {
        return SERIAL_PARITY_NONE;
    }
    if (cflag & CMSPAR) {
        return (cflag & PARODD) ? SERIAL_PARITY_MARK : SERIAL_PARITY_SPACE;
    }
    return (cflag & PARODD) ? SERIAL_PARITY_ODD : SERIAL_PARITY_EVEN;
}

/* The standard rates keep their Bxxx code, which programs reading the line with tcgetattr
   understand; any other rate goes as BOTHER with the rate itself. */
static tcflag_t BaudCode(uint32_t rate) {
    static const struct {
        uint32_t rate;
        tcflag_t code;
    } kRates[] = {{50, B50},         {75, B75},         {110, B110},        {134, B134},
                  {150, B150},       {200, B200},       {300, B300},        {600, B600},
                  {1200, B1200},     {1800, B1800},     {2400, B2400},      {4800, B4800},
                  {9600, B9600},     {19200, B19200},   {38400, B38400},    {57600, B57600},
                  {115200, B115200}, {230400, B230400}, {460800, B460800},  {500000, B500000},
                  {576000, B576000}, {921600, B921600}, {1000000, B1000000}};
    /* Linear search for an exact match: 9600 yields B9600, while 14400 yields BOTHER, and the rate
       itself travels in c_ispeed and c_ospeed. */
    for (size_t i = 0; i < sizeof kRates / sizeof kRates[0]; ++i) {
        if (kRates[i].rate == rate) {
            return kRates[i].code;
        }
    }
    return BOTHER;
}

static void MakeRaw(struct termios2* t) {
    t->c_iflag &=
        ~(tcflag_t)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t->c_oflag &= ~(tcflag_t)OPOST;
    t->c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    /* Size, parity, stop-bit and flow bits are cleared so the caller's flags are ORed onto zeros.
       Without this, an old CS8 would swallow a requested CS7, because CS8 contains the CS7 bits. */
    t->c_cflag &= ~(tcflag_t)(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t->c_cflag |= CREAD | CLOCAL;
    /* A read blocks until at least one byte has arrived and uses no inter-byte timer. */
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
}

int SerialApplyLineConfig(int fd, const struct SerialLineConfig* config) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) {
        return errno;
    }
    MakeRaw(&t);
    t.c_cflag |= SizeFlag(config->dataBits) | ParityFlags(config->parity);
    if (config->twoStopBits) {
        t.c_cflag |= CSTOPB;
    }
    if (config->rtsCtsFlow) {
        t.c_cflag |= CRTSCTS;
    }
    if (config->xonXoffOutput) {
        t.c_iflag |= IXON;
    }
    if (config->xonXoffInput) {
        t.c_iflag |= IXOFF;
    }
    t.c_cc[VSTART] = config->xonChar;
    t.c_cc[VSTOP] = config->xoffChar;
    /* Input speed 0 in CIBAUD means "the same as the output speed". */
    t.c_cflag &= ~(tcflag_t)(CBAUD | CIBAUD);
    /* The old speed codes were cleared just above so the new code does not merge with them. With
       BOTHER the kernel takes the rate from the speed fields set next. */
    t.c_cflag |= BaudCode(config->baudRate);
    t.c_ispeed = config->baudRate;
    t.c_ospeed = config->baudRate;
    if (ioctl(fd, TCSETS2, &t) != 0) {
        return errno;
    }
    return 0;
}

int SerialReadLineConfig(int fd, struct SerialLineConfig* config) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) {
        return errno;
    }
    /* The rate is read from the output speed only. */
    config->baudRate = t.c_ospeed;
    config->dataBits = DataBitsOf(t.c_cflag);
    config->parity = ParityOf(t.c_cflag);
    config->twoStopBits = (t.c_cflag & CSTOPB) != 0;
    config->xonXoffOutput = (t.c_iflag & IXON) != 0;
    config->xonXoffInput = (t.c_iflag & IXOFF) != 0;
    config->rtsCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    config->xonChar = t.c_cc[VSTART];
    config->xoffChar = t.c_cc[VSTOP];
    return 0;
}

_Static_assert(sizeof(struct termios2) <= sizeof(((struct SerialSavedLine*)0)->settings),
               "the saved settings hold a termios2");

int SerialSaveLine(int fd, struct SerialSavedLine* saved) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) {
        return errno;
    }
    memcpy(saved->settings, &t, sizeof t);
    return 0;
}

int SerialRestoreLine(int fd, const struct SerialSavedLine* saved) {
    struct termios2 t;
    /* The buffer must hold bytes stored by SerialSaveLine; they go back to the kernel unchanged. */
    memcpy(&t, saved->settings, sizeof t);
    return ioctl(fd, TCSETS2, &t) != 0 ? errno : 0;
}
