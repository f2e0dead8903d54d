/*
 * Tests COdbcPlugin, which binds the ODBC driver manager's entry points from a shared library at
 * run time, and the plx::CPlugin base it builds on. Stub libraries named by ODBC_STUB_COMPLETE and
 * ODBC_STUB_WITHOUT_SETPOS show that a library lacking SQLSetPos is refused as a whole. A library
 * path that does not exist shows the warning each Open prints to stderr and that the plugin makes
 * only one load attempt. Threads racing for the first IsAvailable must all get the same answer.
 * The last test reads the program's own dynamic section to check that the driver manager is not a
 * link-time dependency.
 */
#include "foundation/odbc/OdbcPlugin.h"
#include "foundation/odbc/OdbcConnection.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using MRBOdbc::COdbcConnection;
using MRBOdbc::COdbcPlugin;
using testing::HasSubstr;
using testing::StartsWith;

// Compared as the whole captured stderr, so any other output during Open fails the test.
constexpr const char* kWarningLine = "Warning: ODBC was not found. SQL support will be disabled.\n";

TEST(OdbcPlugin, BindsOnlyALibraryWithEveryEntryPoint) {
    // Constructing with a path binds that library; IsAvailable and IsLoaded then both report it.
    COdbcPlugin complete(ODBC_STUB_COMPLETE);
    EXPECT_STREQ(complete.GetModuleName(), ODBC_STUB_COMPLETE);
    EXPECT_TRUE(complete.IsAvailable());
    EXPECT_TRUE(complete.IsLoaded());

    COdbcPlugin incomplete(ODBC_STUB_WITHOUT_SETPOS);
    EXPECT_FALSE(incomplete.IsAvailable());
    EXPECT_FALSE(incomplete.IsLoaded());
    // The load error code and text record the failure, and the text names the missing entry point.
    EXPECT_EQ(incomplete.GetLoadErrorCode(), 127);
    EXPECT_THAT(incomplete.GetLoadErrorText(), HasSubstr("SQLSetPos"));

    // The program-wide plugin returned by GetOdbcPlugin looks for libodbc.so.2.
    EXPECT_STREQ(MRBOdbc::GetOdbcPlugin().GetModuleName(), "libodbc.so.2");
}

TEST(OdbcPlugin, AMissingDriverManagerFailsEveryOpenAndIsLookedForOnce) {
    const testing_support::ScopedTempDir folder;
    const std::filesystem::path module = folder.Path() / "libodbc-missing.so.2";
    COdbcPlugin plugin(module.string());
    // The connection is built on this plugin, not on the program-wide one, so the missing path is
    // what it tries to load.
    COdbcConnection connection(plugin);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(connection.Open("Driver=SQLite3;Database=x.db"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kWarningLine);
    // A library that cannot be found gives code 126 in the connection's error info, and the
    // message names the path.
    EXPECT_EQ(connection.GetErrorInfo().GetCode(), 126);
    EXPECT_THAT(connection.GetErrorInfo().GetMessage(), StartsWith("ODBC was not found ("));
    EXPECT_THAT(connection.GetErrorInfo().GetMessage(), HasSubstr(module.string()));
    EXPECT_THAT(connection.GetErrorInfo().GetMessage(), HasSubstr("). SQL support will be disabled."));

    // The library appearing later changes nothing: the one load attempt has been made.
    std::filesystem::copy_file(ODBC_STUB_COMPLETE, module);
    testing::internal::CaptureStderr();
    // Each Open prints the warning again, yet IsLoaded stays false although the file now exists,
    // since no second load is tried.
    EXPECT_FALSE(connection.Open("Driver=SQLite3;Database=x.db"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kWarningLine);
    EXPECT_FALSE(plugin.IsLoaded());
}

TEST(OdbcPlugin, ThreadsRacingForTheFirstLoadAgree) {
    for (const auto& [module, expected] :
         {std::pair{ODBC_STUB_COMPLETE, true}, {ODBC_STUB_WITHOUT_SETPOS, false}}) {
        // A new plugin for each stub, so every round starts before any load attempt.
        COdbcPlugin plugin(module);
        constexpr size_t kThreads = 8;
        std::array<bool, kThreads> answers{};
        // Each thread blocks in arrive_and_wait until all kThreads have arrived, so their first
        // calls to IsAvailable overlap.
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                // Each thread writes only its own slot, and join happens before the slots are
                // read, so answers needs no lock.
                answers[i] = plugin.IsAvailable();
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const bool answer : answers) {
            EXPECT_EQ(answer, expected) << module;
        }
    }
}

// A plug-in whose code is part of the program finds its entry points there and loads nothing.
class LinkedInPlugin : public plx::CPlugin {
public:
    // Passing true makes a plugin that looks up symbols in the program itself instead of opening a
    // library.
    LinkedInPlugin() : CPlugin(true) {}
    using CPlugin::FindSymbol;
};

TEST(OdbcPlugin, ALinkedInPluginFindsTheProgramsSymbols) {
    LinkedInPlugin plugin;
    EXPECT_TRUE(plugin.IsLoaded());
    EXPECT_NE(plugin.FindSymbol("strlen"), nullptr);
    EXPECT_EQ(plugin.FindSymbol("NoSuchEntryPoint"), nullptr);
    // A failed lookup records load error code 127 even though the plugin stays loaded.
    EXPECT_EQ(plugin.GetLoadErrorCode(), 127);
    plugin.Unload();
    // Unload leaves a linked-in plugin loaded.
    EXPECT_TRUE(plugin.IsLoaded());
}

TEST(OdbcPlugin, TheProgramDoesNotLinkTheDriverManager) {
    // /proc/self/exe is Linux's link to the running program, so readelf inspects this test binary.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // pclose is the deleter, so the pipe is closed on every exit, including a failed ASSERT.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("readelf -d '" + self + "'").c_str(), "r"),
                                                     pclose);
    ASSERT_NE(pipe, nullptr);
    std::string dynamicSection;
    std::array<char, 4096> chunk{};
    // Reads until fread returns 0, which ends the loop at end of output or on an error.
    while (const size_t read = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) {
        dynamicSection.append(chunk.data(), read);
    }
    // The output must list some NEEDED entry, so the check below cannot pass on empty or failed
    // readelf output.
    EXPECT_THAT(dynamicSection, HasSubstr("(NEEDED)"));
    EXPECT_THAT(dynamicSection, testing::Not(HasSubstr("libodbc")));
}

} // namespace
