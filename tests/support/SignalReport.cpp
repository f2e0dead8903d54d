#include "tests/support/SignalReport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <fstream>

namespace testing_support {
namespace {

// The value of a "Name:\t<hex>" line of a /proc status text.
std::optional<uint64_t> MaskLine(const std::filesystem::path& file, const std::string& name) {
    std::ifstream status(file);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stoull(line.substr(name.size() + 1), nullptr, 16);
        }
    }
    return std::nullopt;
}

// Linux numbers its real-time signals from here; the C library reserves those below SIGRTMIN.
constexpr int kFirstRealTimeSignal = 32;

uint64_t SignalsOfTheCLibrary() {
    uint64_t signals = 0;
    for (int signal = kFirstRealTimeSignal; signal < SIGRTMIN; ++signal) {
        signals |= SignalBit(signal);
    }
    return signals;
}

} // namespace

SignalReportingProgram::SignalReportingProgram(const std::string& name) : name_(name) {
    // awk reads its own status before it does anything else; a shell would block every signal
    // while it waits for a command that reads its status.
    const std::string report = (folder_.Path() / "report").string();
    std::ofstream(Path()) << "#!/usr/bin/awk -f\n"
                          << "BEGIN {\n"
                          << "    while ((getline line < \"/proc/self/status\") > 0)\n"
                          << "        print line > \"" << report << ".part\"\n"
                          << "    close(\"" << report << ".part\")\n"
                          << "    system(\"mv '" << report << ".part' '" << report << "'\")\n"
                          << "}\n";
    std::filesystem::permissions(Path(), std::filesystem::perms::owner_all);
}

std::optional<SignalMasks> SignalReportingProgram::Report() const {
    const std::filesystem::path report = folder_.Path() / "report";
    const std::optional<uint64_t> ignored = MaskLine(report, "SigIgn");
    const std::optional<uint64_t> blocked = MaskLine(report, "SigBlk");
    if (!ignored || !blocked) {
        return std::nullopt;
    }
    return SignalMasks{*ignored & ~SignalsOfTheCLibrary(), *blocked};
}

ScopedHostSignalState::ScopedHostSignalState() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(sigaction(SIGPIPE, &ignore, &previousPipe_), 0);
    EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &previousFileSize_), 0);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    EXPECT_EQ(pthread_sigmask(SIG_BLOCK, &block, &previousMask_), 0);
}

ScopedHostSignalState::~ScopedHostSignalState() {
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    sigaction(SIGXFSZ, &previousFileSize_, nullptr);
    sigaction(SIGPIPE, &previousPipe_, nullptr);
}

} // namespace testing_support
