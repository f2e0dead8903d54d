// A host's process that ends with controls open: real host processes (ProcessEndHost.cpp) with
// the connector created from the registry, serial lines on pseudo-terminals and TCP peers on
// 127.0.0.1.
#include "connector/control/ProcessEnd.h"
#include "tests/connector/control/ConnectorRegistration.h"
#include "tests/connector/control/HostProcess.h"
#include "tests/connector/control/ThreadShortage.h"
#include "tests/connector/io/LineSettings.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <elf.h>
#include <filesystem>
#include <link.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The time a whole process's end may take, with room for a loaded machine.
constexpr auto kEndBound = kProcessEndLimit + 1s;
// Long enough for a host under a sanitizer to start, open and listen.
constexpr auto kStartUp = 60s;

class ProcessEndTest : public testing::Test {
protected:
    void SetUp() override { control_test::RegisterConnectorOnce(); }

    // The wait status of a host that printed "exiting", counted from then; none when it did not
    // end within `bound`.
    struct End {
        std::optional<int> status;
        Clock::duration took{};
    };
    static End RunToEnd(CHostProcess& host, Clock::duration bound) {
        EXPECT_TRUE(host.Started());
        if (!host.WaitForLine("exiting", kStartUp)) {
            ADD_FAILURE() << "the host did not come to its exit";
            return {host.WaitForEnd(0ms), {}};
        }
        const auto exiting = Clock::now();
        End end;
        end.status = host.WaitForEnd(std::chrono::duration_cast<std::chrono::milliseconds>(bound));
        end.took = Clock::now() - exiting;
        return end;
    }

    static void ExpectExitStatus(const End& end, int expected) {
        ASSERT_TRUE(end.status.has_value()) << "the process did not end";
        ASSERT_TRUE(WIFEXITED(*end.status)) << "ended by signal " << WTERMSIG(*end.status);
        EXPECT_EQ(WEXITSTATUS(*end.status), expected);
    }
};

// A control still open, listening or not, is closed as the process ends, and the serial line gets
// back the settings it had before the control opened it.
TEST_F(ProcessEndTest, ClosesOpenControlsAndGivesTheLineItsSettingsBack) {
    for (const char* mode : {"open", "listen"}) {
        CPseudoTerminal line;
        // The test's own descriptor of the line, which the host inherits to look at it.
        const termios before = line_settings::Cook(line.Slave());
        CHostProcess host({PROCESS_END_HOST, mode, line.SlavePath(), std::to_string(line.Slave())});
        const End end = RunToEnd(host, 30s);
        ExpectExitStatus(end, 0);
        line_settings::ExpectSettings(line.Slave(), before, mode);
    }
}

// The host's handler of a line that Close delivers (Close's stop of listen mode runs the host's
// calls while it waits) calls exit: the process ends at once, with the status it asked for.
TEST_F(ProcessEndTest, ExitFromAHandlerThatCloseRunsEndsWithItsStatus) {
    CHostProcess host({PROCESS_END_HOST, "exit-in-close", "7"});
    const End end = RunToEnd(host, kEndBound);
    ExpectExitStatus(end, 7);
}

// Three TCP controls whose peers hold their connections and never answer the close: the process
// ends within one bound for all of them, not one after another.
TEST_F(ProcessEndTest, EndsWithinOneBoundWhateverTheNumberOfSilentPeers) {
    std::vector<CLoopbackPeer> peers(3);
    std::vector<std::string> arguments{PROCESS_END_HOST, "tcp", "5"};
    for (const CLoopbackPeer& peer : peers) {
        arguments.push_back(std::to_string(peer.Port()));
    }
    CHostProcess host(arguments);
    for (CLoopbackPeer& peer : peers) {
        ASSERT_TRUE(peer.Accept());
    }
    const End end = RunToEnd(host, 30s);
    ExpectExitStatus(end, 5);
    EXPECT_LT(end.took, kEndBound) << std::chrono::duration_cast<std::chrono::milliseconds>(end.took).count()
                                   << " ms";
}

// No thread can start any more when the process ends with a control open (its address space is
// used up): the control is given up, and the process ends with the status its exit asked for, at
// once rather than after waiting its whole bound for a close that never started.
TEST_F(ProcessEndTest, EndsWithItsStatusWhenNoThreadCanCloseAControl) {
    if (kSanitizerMapsItsOwnMemory) {
        GTEST_SKIP() << "no shortage of address space can be made under a sanitizer";
    }
    CHostProcess host({PROCESS_END_HOST, "no-threads"});
    const End end = RunToEnd(host, 30s);
    ExpectExitStatus(end, 0);
    EXPECT_LT(end.took, kProcessEndLimit / 2)
        << std::chrono::duration_cast<std::chrono::milliseconds>(end.took).count() << " ms";
}

// The process ends while the receive thread is busy reading and tracing (into a log it refuses, a
// symbolic link, so every line takes the refusal's path): its threads are stopped before anything
// they use is destroyed. The sanitizer builds run this host under the sanitizer; any report there
// ends the host with a failure status.
TEST_F(ProcessEndTest, EndsCleanlyWhileTheReceiveThreadIsBusy) {
    testing_support::ScopedTempDir folder;
    std::filesystem::create_symlink(folder.Path() / "elsewhere.log", folder.Path() / "Varnex.log");
    testing_support::ScopedEnv temporary("TMPDIR", folder.PathWithSlash());
    CHostProcess host({PROCESS_END_HOST, "busy"});
    const End end = RunToEnd(host, 30s);
    ExpectExitStatus(end, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "elsewhere.log"));
}

// The library is marked never to be unloaded: a dlclose leaves it, and the threads and exit handler
// its code runs, in place.
TEST_F(ProcessEndTest, TheLibraryIsNeverUnloaded) {
    void* library = dlopen(VARNEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(library, RTLD_DI_LINKMAP, &map), 0);
    ElfW(Xword) flags = 0;
    for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_FLAGS_1) {
            flags = entry->d_un.d_val;
        }
    }
    EXPECT_NE(flags & DF_1_NODELETE, 0u);
    dlclose(library);
    EXPECT_NE(dlopen(VARNEX_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

} // namespace
