/*
 * Tests CFileIO, the device that reads and writes a disk file, using a temporary folder and the
 * trace log from DeviceTraceFixture. Reads share one position that each read advances, while
 * writes append at the end without moving it, so one file can serve as a loop-back line. The tests
 * check this with two threads reading at once, and with a reader and a writer at once. Open
 * creates a missing file and starts reading from the beginning every time. A failed open leaves
 * the device closed and writes a DevError line with the HRESULT, which HasLine looks for. The
 * serial-only calls either fail or report nothing.
 */
#include "connector/io/FileIO.h"
#include "connector/io/IoHolder.h"
#include "platform/sync/Event.h"
#include "tests/connector/io/DeviceTraceFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT kSharingViolation = static_cast<HRESULT>(0x80070020);
constexpr HRESULT kInvalidFunction = static_cast<HRESULT>(0x80070001);
constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);

class FileIOTest : public DeviceTraceFixture {
protected:
    // Paths under the fixture's temporary folder.
    std::string PathOf(const char* name) const { return (folder_.Path() / name).string(); }

    std::string Create(const char* name, const std::string& content) const {
        const std::string path = PathOf(name);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string Contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        // Reads the whole file as bytes, NULs included.
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    static std::string Read(CBaseIO& device, int32_t capacity) {
        std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
        int32_t count = capacity;
        // count comes back as the number of bytes read, and the string is cut to that length.
        EXPECT_EQ(device.ReadSync(buffer.data(), count, 60000), S_OK);
        return std::string(buffer.begin(), buffer.begin() + count);
    }

    static int32_t Write(CBaseIO& device, const std::string& text) {
        int32_t count = static_cast<int32_t>(text.size());
        EXPECT_EQ(device.WriteSync(reinterpret_cast<const uint8_t*>(text.data()), count, 60000), S_OK);
        return count;
    }

    testing_support::ScopedTempDir folder_;
};

TEST_F(FileIOTest, MissingFileIsCreatedEmptyAndReadsNothing) {
    const std::string path = PathOf("new.dat");
    CFileIO device;
    // No settings string is given for a file device.
    ASSERT_EQ(device.Open(path.c_str(), 60000, nullptr), S_OK);
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(Read(device, 10), "");
}

TEST_F(FileIOTest, ReadsContinueWhereTheLastOneEnded) {
    CFileIO device;
    ASSERT_EQ(device.Open(Create("digits.dat", "0123456789").c_str(), 60000, nullptr), S_OK);
    EXPECT_EQ(Read(device, 4), "0123");
    EXPECT_EQ(Read(device, 4), "4567");
    EXPECT_EQ(Read(device, 4), "89");
    EXPECT_EQ(Read(device, 4), "");
    // Every open starts at the beginning again.
    ASSERT_EQ(device.Open(PathOf("digits.dat").c_str(), 60000, nullptr), S_OK);
    EXPECT_EQ(Read(device, 100), "0123456789");
}

TEST_F(FileIOTest, WritesAppendAndAreReadBack) {
    const std::string path = PathOf("abc.dat");
    CFileIO device;
    ASSERT_EQ(device.Open(path.c_str(), 60000, nullptr), S_OK);
    EXPECT_EQ(Write(device, "ABC"), 3);
    // The read position is still at 0, so this read returns what was just appended.
    EXPECT_EQ(Read(device, 10), "ABC");
    EXPECT_EQ(Write(device, std::string("D\0E", 3)), 3);
    EXPECT_EQ(Read(device, 10), std::string("D\0E", 3));
    // The length of 6 keeps the embedded NUL.
    EXPECT_EQ(Contents(path), std::string("ABCD\0E", 6));
}

TEST_F(FileIOTest, AWriteNeverMovesTheReadPosition) {
    // In listen mode the receive thread reads while the host writes: bytes not yet read must
    // neither be skipped nor the written ones read before them.
    const std::string path = Create("log.dat", "0123456789");
    CFileIO device;
    ASSERT_EQ(device.Open(path.c_str(), 60000, nullptr), S_OK);
    EXPECT_EQ(Read(device, 4), "0123");
    // If the write moved the shared position to the end, the next read would return "" and "4567"
    // would be skipped.
    Write(device, "ABC");
    EXPECT_EQ(Read(device, 4), "4567");
    EXPECT_EQ(Read(device, 100), "89ABC");
    EXPECT_EQ(Contents(path), "0123456789ABC");
}

// Two threads read 4000 bytes, 7 at a time. If both could read the same offset, the totals would
// exceed 4000; if a read skipped bytes, they would fall short.
TEST_F(FileIOTest, ConcurrentReadersShareTheBytesWithoutRepeatingAny) {
    std::string content;
    for (int i = 0; i < 4000; ++i) {
        content += static_cast<char>('0' + i % 10);
    }
    CFileIO device;
    ASSERT_EQ(device.Open(Create("shared.dat", content).c_str(), 60000, nullptr), S_OK);
    auto reader = [&device](size_t& total) {
        for (;;) {
            uint8_t buffer[7];
            int32_t count = 7;
            // Stops on the first empty read; with no writer, an empty read means the end of the
            // file.
            if (device.ReadSync(buffer, count, 1) != S_OK || count == 0) {
                return;
            }
            total += static_cast<size_t>(count);
        }
    };
    size_t first = 0;
    size_t second = 0;
    std::thread other(reader, std::ref(first));
    reader(second);
    other.join();
    EXPECT_EQ(first + second, content.size());
}

TEST_F(FileIOTest, AReaderSeesEveryByteAWriterAppendsMeanwhileInOrder) {
    // Listen mode's receive thread reading while the host writes.
    CFileIO device;
    ASSERT_EQ(device.Open(Create("listen.dat", "start:").c_str(), 60000, nullptr), S_OK);
    std::string expected = "start:";
    // Built the same way the writer builds its pieces: "<0><1>…" appended after the starting
    // content.
    for (int i = 0; i < 500; ++i) {
        expected += "<" + std::to_string(i) + ">";
    }
    std::thread writer([&device] {
        for (int i = 0; i < 500; ++i) {
            Write(device, "<" + std::to_string(i) + ">");
        }
    });
    std::string seen;
    // A read may return nothing while the writer is behind, so the loop runs until everything has
    // been seen.
    while (seen.size() < expected.size()) {
        seen += Read(device, 16);
    }
    writer.join();
    EXPECT_EQ(seen, expected);
    // Nothing extra is left once the writer has finished.
    EXPECT_EQ(Read(device, 16), "");
}

TEST_F(FileIOTest, AFileHeldByAnotherOpenerIsASharingViolation) {
    const std::string path = PathOf("held.dat");
    CFileIO first;
    CFileIO second;
    ASSERT_EQ(first.Open(path.c_str(), 60000, nullptr), S_OK);
    // While the first opener holds the file, the second fails with kSharingViolation, and a
    // DevError line with that code is logged.
    EXPECT_EQ(second.Open(path.c_str(), 60000, nullptr), kSharingViolation);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(HasLine("DevError", "CFileIO::Open -- CreateFile()", "80070020"));
    EXPECT_EQ(first.Close(0), S_OK);
    EXPECT_FALSE(first.IsOpen());
    // Once the first opener has closed, the same object that failed opens normally.
    EXPECT_EQ(second.Open(path.c_str(), 60000, nullptr), S_OK);
}

TEST_F(FileIOTest, OpenFailuresLeaveTheDeviceClosed) {
    struct Case {
        std::string path;
        HRESULT expected;
    };
    const Case cases[] = {
        {PathOf("no-such-folder/x.dat"), kNotFound},
        {"", kNotFound},
        {folder_.Path().string(), kAccessDenied}, // a folder
    };
    for (const Case& c : cases) {
        CFileIO device;
        EXPECT_EQ(device.Open(c.path.c_str(), 60000, nullptr), c.expected) << c.path;
        EXPECT_FALSE(device.IsOpen());
        uint8_t byte = 0;
        int32_t count = 1;
        // On a device whose open failed, ReadSync returns E_UNEXPECTED, just as on one never
        // opened.
        EXPECT_EQ(device.ReadSync(&byte, count, 0), E_UNEXPECTED);
    }
}

TEST_F(FileIOTest, NameIsTakenInTheAnsiCodePage) {
    // 0xE4 is "ä" in the ANSI code page; Linux gets the name in UTF-8.
    const std::string name = PathOf("") + "\xE4.dat";
    CFileIO device;
    ASSERT_EQ(device.Open(name.c_str(), 60000, nullptr), S_OK);
    EXPECT_TRUE(std::filesystem::exists(PathOf("\xC3\xA4.dat")));
}

TEST_F(FileIOTest, ClosedDeviceRefusesTransfersButReportsNoStates) {
    CIoHolder holder;
    // A file device created through the holder and never opened; the holder's calls below go
    // through to it.
    ASSERT_EQ(holder.CreateIO(eHolderFile), S_OK);
    uint8_t byte = 'x';
    int32_t count = 1;
    EXPECT_EQ(holder.ReadSync(&byte, count, 0), E_UNEXPECTED);
    EXPECT_TRUE(HasLine("DevError", "CFileIO::ReadSync -- file not open()", "8000ffff"));
    EXPECT_EQ(holder.WriteSync(&byte, count, 0), E_UNEXPECTED);
    EXPECT_TRUE(HasLine("DevError", "CFileIO::WriteSync -- file not open()", "8000ffff"));
    EXPECT_EQ(holder.ClearRXBuffer(), E_UNEXPECTED);
    EXPECT_TRUE(HasLine("DevError", "CFileIO::ClearBuffer -- file not open()", "8000ffff"));
    uint32_t states[8];
    int32_t stateCount = 8;
    // GetState and SetState succeed even while the file is closed, and GetState reports zero
    // states.
    EXPECT_EQ(holder.GetState(states, &stateCount), S_OK);
    EXPECT_EQ(stateCount, 0);
    const uint32_t codes[] = {1202};
    EXPECT_EQ(holder.SetState(codes, 1), S_OK);
    EXPECT_EQ(holder.Close(0), S_OK);
}

TEST_F(FileIOTest, ClearingTheInputOfAFileFails) {
    CFileIO device;
    ASSERT_EQ(device.Open(PathOf("purge.dat").c_str(), 60000, nullptr), S_OK);
    // Clearing input on an open file is refused with kInvalidFunction, and the failure is logged
    // under the text "PurgeComm()".
    EXPECT_EQ(device.ClearRXBuffer(), kInvalidFunction);
    EXPECT_TRUE(HasLine("DevError", "CFileIO::ClearRXBuffer -- PurgeComm()", "80070001"));
}

TEST_F(FileIOTest, WaitReportsDataAtOnceButPausesWhenNothingIsLeft) {
    CFileIO device;
    ASSERT_EQ(device.Open(Create("wait.dat", "x").c_str(), 60000, nullptr), S_OK);
    // Something to read: data at once, even with the cancel event set.
    platform::Event cancel(platform::EventReset::Manual, true);
    bool data = false;
    uint32_t states[10];
    int32_t stateCount = 10;
    // A byte waiting to be read takes priority over the set cancel event.
    EXPECT_EQ(device.WaitForData(60000, &cancel, data, states, &stateCount), S_OK);
    EXPECT_TRUE(data);
    EXPECT_EQ(stateCount, 0);
    // Nothing left: the wait pauses, and so sees the cancel event.
    Read(device, 10);
    // With nothing left to read, the wait pauses, and the set event ends it as cancelled.
    EXPECT_EQ(device.WaitForData(60000, &cancel, data, states, &stateCount), kCancelled);
    EXPECT_FALSE(data);
    cancel.Reset();
    // With the event clear and nothing to read, the wait still returns S_OK with data true after
    // its pause, leaving the caller to read and find nothing.
    EXPECT_EQ(device.WaitForData(60000, &cancel, data, states, &stateCount), S_OK);
    EXPECT_TRUE(data);
}

} // namespace
