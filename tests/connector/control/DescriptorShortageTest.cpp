#include "tests/connector/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "connector/control/DeviceType.h"
#include "platform/errors/WinError.h"
#include "platform/files/UniqueFd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using control_test::Regsvr;
using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;

// More than one control needs; the test stops a few counts after the first that sufficed.
constexpr int kMostFree = 96;
constexpr int kCountsAfterEnough = 3;
constexpr auto kHostTimeLimit = std::chrono::seconds(60);
constexpr std::string_view kPacket = "ping\r\n";

// What a step may answer when the process is short of descriptors, memory or threads.
bool IsShortageResult(HRESULT hr) {
    using platform::HRESULT_FROM_WIN32;
    return hr == HRESULT_FROM_WIN32(platform::ERROR_TOO_MANY_OPEN_FILES) ||
           hr == HRESULT_FROM_WIN32(platform::WSAEMFILE) || hr == E_OUTOFMEMORY ||
           hr == HRESULT_FROM_WIN32(platform::ERROR_NOT_ENOUGH_MEMORY);
}

// The far end of the host's device, served from the test's own thread while the host runs: a TCP
// listener on 127.0.0.1 that sends a packet on every connection it accepts, or the master of a
// pseudo-terminal that sends one every few milliseconds.
class DevicePeer {
public:
    virtual ~DevicePeer() = default;
    virtual std::vector<std::string> HostArguments() const = 0;
    virtual int PollFd() const = 0;
    // The descriptor is ready (or the poll timed out: -1 as revents).
    virtual void Serve(short revents) = 0;
    virtual void EndRun() {}
};

class TcpPeer final : public DevicePeer {
public:
    TcpPeer() : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(listener_.Get(), 4), 0);
        getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    std::vector<std::string> HostArguments() const override {
        return {std::to_string(eTCP), "127.0.0.1", std::to_string(port_)};
    }
    int PollFd() const override { return listener_.Get(); }
    void Serve(short revents) override {
        // A connection the host closed is closed here at once, as a server would.
        std::erase_if(connections_, [](const platform::UniqueFd& connection) {
            char byte = 0;
            return recv(connection.Get(), &byte, 1, MSG_DONTWAIT) == 0;
        });
        if (revents <= 0) {
            return;
        }
        platform::UniqueFd connection(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.IsValid()) {
            send(connection.Get(), kPacket.data(), kPacket.size(), MSG_NOSIGNAL);
            connections_.push_back(std::move(connection));
        }
    }
    void EndRun() override { connections_.clear(); }

private:
    platform::UniqueFd listener_;
    uint16_t port_ = 0;
    std::vector<platform::UniqueFd> connections_;
};

class SerialPeer final : public DevicePeer {
public:
    SerialPeer() {
        int master = -1;
        int slave = -1;
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        EXPECT_EQ(openpty(&master, &slave, name, &raw, nullptr), 0);
        master_ = platform::UniqueFd(master);
        // Held open, so that the line never hangs up between the host's opens.
        slave_ = platform::UniqueFd(slave);
        path_ = name;
    }
    std::vector<std::string> HostArguments() const override { return {std::to_string(eCOM), path_}; }
    int PollFd() const override { return -1; }
    void Serve(short) override {
        [[maybe_unused]] const ssize_t sent = write(master_.Get(), kPacket.data(), kPacket.size());
    }
    void EndRun() override { tcflush(slave_.Get(), TCIOFLUSH); }

private:
    platform::UniqueFd master_;
    platform::UniqueFd slave_;
    std::string path_;
};

struct HostRun {
    int status = -1;
    std::string output;
};

// Runs the host with `free` descriptors left, serving its device meanwhile.
HostRun RunHost(int free, DevicePeer& peer) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << errno;
        return {};
    }
    platform::UniqueFd reader(ends[0]);
    platform::UniqueFd writer(ends[1]);
    std::vector<std::string> arguments{DESCRIPTOR_SHORTAGE_HOST, std::to_string(free)};
    for (std::string& argument : peer.HostArguments()) {
        arguments.push_back(std::move(argument));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writer.Get(), STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writer.Reset();
    HostRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn: " << spawned;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + kHostTimeLimit;
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the host with " << free << " free descriptors did not end";
            kill(pid, SIGKILL);
            break;
        }
        pollfd items[2] = {{reader.Get(), POLLIN, 0}, {peer.PollFd(), POLLIN, 0}};
        const int ready = poll(items, 2, 20);
        peer.Serve(ready == 0 ? -1 : items[1].revents);
        if (items[0].revents != 0) {
            char bytes[256];
            const ssize_t count = read(reader.Get(), bytes, sizeof bytes);
            if (count <= 0) {
                break;
            }
            run.output.append(bytes, static_cast<size_t>(count));
        }
    }
    waitpid(pid, &run.status, 0);
    peer.EndRun();
    return run;
}

// The host's report: each step's result, nullopt for a step not reached; the packets and the
// errors that listen mode raised.
struct HostReport {
    std::optional<HRESULT> create, open, listen;
    size_t packets = 0;
    std::vector<HRESULT> errors;
};

std::optional<HRESULT> ParseResult(const std::string& text) {
    if (text == "-") {
        return std::nullopt;
    }
    return static_cast<HRESULT>(std::stoul(text, nullptr, 16));
}

std::optional<HostReport> ParseReport(const std::string& output) {
    char create[16] = {};
    char open[16] = {};
    char listen[16] = {};
    char errors[256] = {};
    size_t packets = 0;
    if (std::sscanf(output.c_str(), "create=%15s open=%15s listen=%15s packets=%zu errors=%255s", create,
                    open, listen, &packets, errors) != 5) {
        return std::nullopt;
    }
    HostReport report{ParseResult(create), ParseResult(open), ParseResult(listen), packets, {}};
    std::istringstream list(errors);
    for (std::string error; std::getline(list, error, ',');) {
        if (const std::optional<HRESULT> hr = ParseResult(error)) {
            report.errors.push_back(*hr);
        }
    }
    return report;
}

class DescriptorShortageTest : public testing::Test {
protected:
    ScopedTempDir folder;
    ScopedEnv registryPath{"DRAVIK_REGISTRY", (folder.Path() / "registry").string()};

    void SetUp() override {
        ASSERT_EQ(Regsvr(std::filesystem::canonical(VARNEX_LIBRARY).string()), 0);
    }
};

// A host that runs short of descriptors while it creates, opens and starts listening with a
// control lives on: every step either succeeds or answers a shortage, one that failed leaves the
// next undone, listen mode that started and then ran short says so through OnError, and from some
// count on (what one control needs) everything works and the packet arrives.
TEST_F(DescriptorShortageTest, AHostShortOfDescriptorsGetsFailureResultsAndLivesOn) {
    TcpPeer tcp;
    SerialPeer serial;
    for (DevicePeer* peer : std::initializer_list<DevicePeer*>{&tcp, &serial}) {
        const std::string device = peer->HostArguments()[0] == std::to_string(eTCP) ? "TCP" : "serial";
        std::optional<int> enough;
        for (int free = 0; free <= kMostFree && (!enough || free <= *enough + kCountsAfterEnough); ++free) {
            const HostRun run = RunHost(free, *peer);
            const std::string where = device + " with " + std::to_string(free) + " free descriptors";
            ASSERT_TRUE(WIFEXITED(run.status))
                << where << ": the host ended by signal " << WTERMSIG(run.status) << "\n"
                << run.output;
            ASSERT_EQ(WEXITSTATUS(run.status), 0) << where << ": the host itself failed\n" << run.output;
            const std::optional<HostReport> report = ParseReport(run.output);
            ASSERT_TRUE(report) << where << ": " << run.output;

            std::optional<HRESULT> failure;
            for (const std::optional<HRESULT>& step : {report->create, report->open, report->listen}) {
                if (failure) {
                    EXPECT_FALSE(step) << where << ": a step ran after a failed one\n" << run.output;
                } else if (step && FAILED(*step)) {
                    failure = *step;
                    EXPECT_TRUE(IsShortageResult(*step)) << where << ": " << run.output;
                } else {
                    EXPECT_EQ(step, std::optional<HRESULT>(S_OK)) << where << ": " << run.output;
                }
            }
            for (HRESULT error : report->errors) {
                EXPECT_TRUE(IsShortageResult(error)) << where << ": " << run.output;
            }
            if (!failure && report->packets == 0) {
                EXPECT_FALSE(report->errors.empty())
                    << where << ": listening, but neither a packet nor an error came\n"
                    << run.output;
            }
            const bool works = !failure && report->packets > 0 && report->errors.empty();
            if (enough) {
                EXPECT_TRUE(works) << where << ": it worked with " << *enough << "\n" << run.output;
            } else if (works) {
                enough = free;
            }
        }
        ASSERT_TRUE(enough) << device << ": no control worked with up to " << kMostFree
                            << " free descriptors";
        std::cout << device << ": a control needs " << *enough << " free descriptors\n";
    }
}

} // namespace
