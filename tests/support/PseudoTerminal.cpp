/*
 * Opens a pseudo-terminal pair and lets the test act as the peer on the master side. Send writes
 * on the master until every byte is taken. Receive polls the master for what the device wrote.
 * Queued and WaitUntilQueued read how many bytes wait unread on the slave side.
 */
#include "tests/support/PseudoTerminal.h"

#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

CPseudoTerminal::CPseudoTerminal() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    master_.Reset(master);
    slave_.Reset(slave);
    slavePath_ = name;
    // Raw mode, so bytes pass through unchanged: no echo, no newline translation, no line
    // buffering.
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
}

void CPseudoTerminal::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put = write(master_.Get(), bytes.data() + sent, bytes.size() - sent);
        // A write that returns zero or fails throws instead of looping forever.
        if (put <= 0) {
            throw std::runtime_error("write to the pty master failed");
        }
        sent += static_cast<size_t>(put);
    }
}

std::string CPseudoTerminal::Receive(size_t count, std::chrono::milliseconds timeout) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (received.size() < count && std::chrono::steady_clock::now() < end) {
        pollfd entry{master_.Get(), POLLIN, 0};
        // Polls in 20 ms slices so the deadline is checked again even while nothing arrives.
        if (poll(&entry, 1, 20) <= 0) {
            continue;
        }
        char buffer[4096];
        // Reads at most the bytes still missing, so anything past count stays queued for the next
        // call.
        const ssize_t got = read(master_.Get(), buffer, std::min(sizeof buffer, count - received.size()));
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
    return received;
}

int CPseudoTerminal::Queued() const {
    int queued = 0;
    ioctl(slave_.Get(), FIONREAD, &queued);
    return queued;
}

bool CPseudoTerminal::WaitUntilQueued(int count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Queued() < count) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
