#include "platform/files/InputUntilHostEnds.h"
#include "platform/sync/HostEnding.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// What the reads give until the end of input: the bytes, or "error <errno>".
std::string ReadToTheEnd(int fd) {
    std::string bytes;
    char buffer[64];
    for (;;) {
        const ssize_t count = platform::ReadUntilHostEnds(fd, buffer, sizeof buffer);
        if (count < 0) {
            return "error " + std::to_string(errno);
        }
        if (count == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
}

// The open does not wait for the FIFO's writer; the reads wait for what it sends, and its close ends
// the input.
TEST(InputUntilHostEnds, AFifoOpensAtOnceAndIsReadAsItsWriterComesAndSends) {
    const testing_support::ScopedTempDir folder;
    const std::string fifo = (folder.Path() / "input").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const platform::UniqueFd input = platform::OpenInputUntilHostEnds(fifo.c_str());
    ASSERT_TRUE(input.IsValid()) << "errno " << errno;

    std::future<std::string> read = std::async(std::launch::async, [&] { return ReadToTheEnd(input.Get()); });
    EXPECT_EQ(read.wait_for(300ms), std::future_status::timeout) << "the read did not wait for a writer";
    // Closed before the read is waited for on any way out, which ends the read.
    platform::UniqueFd writer(open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writer.IsValid());
    ASSERT_EQ(write(writer.Get(), "first ", 6), 6);
    EXPECT_EQ(read.wait_for(300ms), std::future_status::timeout) << "the read ended with the writer open";
    ASSERT_EQ(write(writer.Get(), "second", 6), 6);
    writer.Reset();
    EXPECT_EQ(read.get(), "first second");
}

// Once the host is ending, a read that waits for a writer that never opens, or for one that sends
// nothing, gives up. The ending holds for the rest of its process, so the test runs in a process of
// its own.
TEST(InputUntilHostEnds, AWaitForInputEndsWithTheHost) {
    testing_support::RunInProcessOfItsOwn([] {
        const testing_support::ScopedTempDir folder;
        const std::string silent = (folder.Path() / "silent").string();
        const std::string unopened = (folder.Path() / "unopened").string();
        ASSERT_EQ(mkfifo(silent.c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(unopened.c_str(), 0600), 0);
        const platform::UniqueFd silentInput = platform::OpenInputUntilHostEnds(silent.c_str());
        const platform::UniqueFd unopenedInput = platform::OpenInputUntilHostEnds(unopened.c_str());
        ASSERT_TRUE(silentInput.IsValid() && unopenedInput.IsValid());
        const platform::UniqueFd writer(open(silent.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(writer.IsValid());

        std::future<std::string> silentRead =
            std::async(std::launch::async, [&] { return ReadToTheEnd(silentInput.Get()); });
        std::future<std::string> unopenedRead =
            std::async(std::launch::async, [&] { return ReadToTheEnd(unopenedInput.Get()); });
        EXPECT_EQ(silentRead.wait_for(300ms), std::future_status::timeout);
        EXPECT_EQ(unopenedRead.wait_for(0ms), std::future_status::timeout);
        platform::AnnounceHostEnding();
        if (silentRead.wait_for(2s) != std::future_status::ready ||
            unopenedRead.wait_for(2s) != std::future_status::ready) {
            // A read still waiting would hold the test at its futures' end for ever.
            std::fputs("a read had not returned 2 s after the host's end\n", stderr);
            std::_Exit(1);
        }
        EXPECT_EQ(silentRead.get(), "error " + std::to_string(EINTR));
        EXPECT_EQ(unopenedRead.get(), "error " + std::to_string(EINTR));
    });
}

} // namespace
