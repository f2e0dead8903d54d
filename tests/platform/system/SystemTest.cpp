/*
 * Checks system helpers against what Linux itself reports. GetTickCount is compared with
 * CLOCK_MONOTONIC, ModulePathOf and ModuleFolderOf with canonical file paths, and LocalTime with
 * conversions under several TZ zones. SharedLibrary is tested for loading, symbol lookup and its
 * last-error codes. Each failure check clears the last error first, then reads the code the call
 * set.
 */
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/system/LocalTime.h"
#include "platform/system/ModulePath.h"
#include "platform/system/SharedLibrary.h"
#include "platform/system/TickCount.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace platform {
namespace {

uint64_t MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds combine into whole milliseconds in 64 bits, which do not wrap the
    // way the 32-bit tick does.
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

TEST(TickCount, IsTheMonotonicClockInMillisecondsCutTo32Bits) {
    const uint64_t before = MonotonicMilliseconds();
    // The tick is read between two monotonic readings, so it must fall in that window: with before
    // 1000 and after 1002, a tick from 1000 to 1002 passes.
    const uint32_t tick = GetTickCount();
    const uint64_t after = MonotonicMilliseconds();
    // Unsigned differences, as callers take them, stay right across the wrap.
    EXPECT_LE(static_cast<uint32_t>(tick - static_cast<uint32_t>(before)), after - before);
    EXPECT_LE(static_cast<uint32_t>(static_cast<uint32_t>(after) - tick), after - before);
}

// This function lives in the test executable, so its address resolves to the program rather than
// to the library.
int FunctionOfTheTestProgram() {
    return 0;
}

TEST(ModulePath, NamesTheResolvedFileOfTheModule) {
    // GetTickCount's address lies inside libplatform.so, so the path must name that file.
    const auto library = ModulePathOf(reinterpret_cast<const void*>(&GetTickCount));
    ASSERT_TRUE(library.has_value());
    EXPECT_TRUE(library->ends_with("/libplatform.so")) << *library;
    // Equality with the canonical form shows the path contains no symlinks or relative parts.
    EXPECT_EQ(*library, std::filesystem::canonical(*library).string());

    const auto program = ModulePathOf(reinterpret_cast<const void*>(&FunctionOfTheTestProgram));
    EXPECT_EQ(program, std::filesystem::canonical("/proc/self/exe").string());

    const auto folder = ModuleFolderOf(reinterpret_cast<const void*>(&GetTickCount));
    ASSERT_TRUE(folder.has_value());
    // The folder ends with a separator, so appending the file name gives back the full path.
    EXPECT_EQ(*folder + "libplatform.so", *library);

    SetLastError(0);
    EXPECT_EQ(ModulePathOf(nullptr), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(SharedLibrary, LoadsByPathAndFindsFunctions) {
    // Opens the math library by name and resolves cos through the typed Function lookup.
    auto library = SharedLibrary::Open("libm.so.6");
    ASSERT_TRUE(library.has_value());
    const auto cosine = library->Function<double(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);

    SetLastError(0);
    EXPECT_EQ(library->Symbol("no_such_function_here"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // The move hands over the loaded library: afterwards the source finds no symbols and the
    // target still does.
    SharedLibrary moved = std::move(*library);
    EXPECT_EQ(library->Symbol("cos"), nullptr) << "a moved-from library is empty";
    EXPECT_NE(moved.Symbol("cos"), nullptr);
    moved.Close();
    // Close is accepted a second time on an already closed library.
    moved.Close();
    EXPECT_EQ(moved.Symbol("cos"), nullptr);
}

TEST(SharedLibrary, ReportsALibraryThatCannotBeLoaded) {
    const testing_support::ScopedTempDir folder;
    const std::string notALibrary = (folder.Path() / "libfake.so").string();
    std::ofstream(notALibrary) << "not an ELF file";
    for (const std::string& path : {std::string("/nonexistent/libnothing.so"), notALibrary}) {
        std::string reason;
        SetLastError(0);
        EXPECT_FALSE(SharedLibrary::Open(path, &reason).has_value());
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
        // The reason must mention the file name taken after the last slash, for example
        // libfake.so.
        EXPECT_NE(reason.find(path.substr(path.rfind('/') + 1)), std::string::npos) << reason;
    }
}

// Gathers the fields as a tuple so the comparisons run in order, year first; dayOfWeek stays out
// and is checked separately.
auto Fields(const LocalTime& time) {
    return std::tuple(time.year, time.month, time.day, time.hour, time.minute, time.second,
                      time.milliseconds);
}

TEST(LocalTime, IsTheLocalWallClockWithMilliseconds) {
    struct Case {
        const char* zone;
        LocalTime expected;
    };
    // 2023-11-14 22:13:20.123999999 UTC, a Tuesday.
    const timespec moment{1700000000, 123999999};
    // POSIX TZ offsets count west as positive, so CET-1 is an hour ahead of UTC and XST+10 ten
    // hours behind. In YST-3, 22:13 plus 3 hours gives 01:13 on the 15th, a day later. The
    // 123999999 ns become 123 ms, truncated rather than rounded.
    const Case cases[] = {
        {"UTC0", {2023, 11, 2, 14, 22, 13, 20, 123}},
        {"CET-1", {2023, 11, 2, 14, 23, 13, 20, 123}},
        {"XST+10", {2023, 11, 2, 14, 12, 13, 20, 123}},
        {"YST-3", {2023, 11, 3, 15, 1, 13, 20, 123}},
    };
    for (const auto& c : cases) {
        const testing_support::ScopedEnv zone("TZ", c.zone);
        // tzset makes the C library reread TZ after ScopedEnv has changed it.
        tzset();
        const LocalTime local = ToLocalTime(moment);
        EXPECT_EQ(Fields(local), Fields(c.expected)) << c.zone;
        EXPECT_EQ(local.dayOfWeek, c.expected.dayOfWeek) << c.zone;
    }
    // ScopedEnv has restored TZ by now; this tzset brings the library back to that zone for later
    // tests.
    tzset();
}

TEST(LocalTime, NowLiesBetweenTwoReadingsOfTheClock) {
    timespec before{};
    clock_gettime(CLOCK_REALTIME, &before);
    const LocalTime now = GetLocalTime();
    timespec after{};
    clock_gettime(CLOCK_REALTIME, &after);
    // Both raw readings go through ToLocalTime, and the tuples compare lexicographically, so
    // GetLocalTime must fall between them.
    EXPECT_LE(Fields(ToLocalTime(before)), Fields(now));
    EXPECT_LE(Fields(now), Fields(ToLocalTime(after)));
}

} // namespace
} // namespace platform
