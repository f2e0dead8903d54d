#pragma once

#include <gtest/gtest.h>

#include <string>
#include <termios.h>

// A serial line's settings before and after a device has used it.
namespace line_settings {

// Puts the line into cooked mode at 4800 baud, settings the connector never makes, and returns
// them as the line reports them.
inline termios Cook(int fd) {
    termios cooked{};
    EXPECT_EQ(tcgetattr(fd, &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    cooked.c_iflag |= ICRNL;
    cooked.c_oflag |= OPOST;
    cfsetispeed(&cooked, B4800);
    cfsetospeed(&cooked, B4800);
    EXPECT_EQ(tcsetattr(fd, TCSANOW, &cooked), 0);
    termios reported{};
    EXPECT_EQ(tcgetattr(fd, &reported), 0);
    return reported;
}

// Expects the line to report `expected`: its modes and its speed.
inline void ExpectSettings(int fd, const termios& expected, const std::string& context) {
    termios now{};
    ASSERT_EQ(tcgetattr(fd, &now), 0);
    EXPECT_EQ(now.c_lflag, expected.c_lflag) << context;
    EXPECT_EQ(now.c_iflag, expected.c_iflag) << context;
    EXPECT_EQ(now.c_oflag, expected.c_oflag) << context;
    EXPECT_EQ(now.c_cflag, expected.c_cflag) << context;
    EXPECT_EQ(cfgetospeed(&now), cfgetospeed(&expected)) << context;
}

} // namespace line_settings
