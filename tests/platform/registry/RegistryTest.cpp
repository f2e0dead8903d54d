/*
 * Checks Registry, a file-backed store of keys that hold string and dword values, addressed by
 * backslash-separated paths whose names compare without case. Each Registry is built from a file
 * path and reads the whole file for each query. A change is made either by a setter or by Update,
 * whose callback edits the root RegistryKey while a lock file beside the written file is held. A
 * failure returns false or nullopt and sets a last-error code. The tests cover round trips,
 * ordering, deletion, error codes, the text format, links and relative names, locking between
 * processes, corrupt files and the choice of path from the environment.
 */
#include "platform/registry/Registry.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/files/WholeFile.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The file lies in a "config" folder that does not exist yet, so the first change must create it.
// path_ and registry_ rely on folder_ being declared, and so initialised, before them.
class RegistryTest : public testing::Test {
protected:
    testing_support::ScopedTempDir folder_;
    std::string path_ = (folder_.Path() / "config" / "registry").string();
    Registry registry_{path_};
};

TEST_F(RegistryTest, ValuesSurviveTheFileWithEveryByte) {
    std::string allBytes;
    // Every byte value except 0 is stored in one string value.
    for (int byte = 1; byte < 256; ++byte) {
        allBytes.push_back(static_cast<char>(byte));
    }
    const std::string clsid = "CLSID\\{0A1B2C3D-0000-4000-8000-000000000001}";
    ASSERT_TRUE(registry_.SetString(clsid, "", "Varnex Control"));
    ASSERT_TRUE(registry_.SetString(clsid + "\\InprocServer32", "", "/usr/lib/x/libvarnex2.so"));
    ASSERT_TRUE(registry_.SetString(clsid + "\\InprocServer32", "ThreadingModel", "Apartment"));
    // This name holds a quote, a backslash, brackets and an equals sign, which are characters the
    // file format itself uses, so they must be escaped on write and restored on read.
    ASSERT_TRUE(registry_.SetString("Software\\Calvaro", "all bytes \"\\ [x]=", allBytes));
    ASSERT_TRUE(registry_.SetString("Software\\Calvaro", "empty", ""));
    ASSERT_TRUE(registry_.SetDword("Software\\Calvaro", "zero", 0));
    ASSERT_TRUE(registry_.SetDword("Software\\Calvaro", "max", 0xFFFFFFFF));
    ASSERT_TRUE(registry_.CreateKey("Software\\Calvaro\\Empty Key"));

    // A second Registry on the same path shows that the values come back from the file, not from
    // registry_'s memory.
    const Registry other(path_);
    EXPECT_EQ(other.GetString(clsid, ""), "Varnex Control");
    EXPECT_EQ(
        other.GetString("clsid\\{0a1b2c3d-0000-4000-8000-000000000001}\\INPROCSERVER32", "threadingmodel"),
        "Apartment")
        << "names compare without case";
    EXPECT_EQ(other.GetString("Software\\Calvaro", "all bytes \"\\ [x]="), allBytes);
    EXPECT_EQ(other.GetString("Software\\Calvaro", "empty"), "");
    EXPECT_EQ(other.GetDword("Software\\Calvaro", "zero"), 0u);
    EXPECT_EQ(other.GetDword("Software\\Calvaro", "max"), 0xFFFFFFFFu);
    EXPECT_TRUE(other.KeyExists("Software\\Calvaro\\Empty Key"));
    // Values are listed by name, and the empty string and the dword zero are returned as present
    // values.
    EXPECT_EQ(other.EnumerateValues("Software\\Calvaro"),
              (std::vector<std::string>{"all bytes \"\\ [x]=", "empty", "max", "zero"}));
}

TEST_F(RegistryTest, EnumeratesInNameOrderWithoutCase) {
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2"}) {
        ASSERT_TRUE(registry_.CreateKey(std::string("Keys\\") + name));
    }
    // "ALPHA" matches the key created as "Alpha", so no fifth key appears and the first spelling
    // is kept.
    ASSERT_TRUE(registry_.SetDword("Keys\\ALPHA", "x", 1)) << "the existing key, whatever the case";
    // Case-free order: "alpha" sorts before "alpha2", so "Alpha" comes before "ALPHA2", followed
    // by "beta" and "gamma".
    EXPECT_EQ(registry_.EnumerateSubkeys("Keys"),
              (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma"}));
    // The empty path is the root, whose only subkey is Keys.
    EXPECT_EQ(registry_.EnumerateSubkeys(""), std::vector<std::string>{"Keys"});
    // A key with no subkeys gives an empty list, not nullopt.
    EXPECT_EQ(registry_.EnumerateSubkeys("Keys\\gamma"), std::vector<std::string>{});
}

TEST_F(RegistryTest, DeletesASubtreeAndValues) {
    ASSERT_TRUE(registry_.SetString("A\\B\\C", "v", "1"));
    ASSERT_TRUE(registry_.SetString("A\\B", "v", "2"));
    ASSERT_TRUE(registry_.SetString("A\\D", "v", "3"));
    // A lower-case path removes A\B together with its child C, while the sibling A\D is left.
    ASSERT_TRUE(registry_.DeleteTree("a\\b"));
    EXPECT_FALSE(registry_.KeyExists("A\\B"));
    EXPECT_FALSE(registry_.KeyExists("A\\B\\C"));
    EXPECT_EQ(registry_.GetString("A\\D", "v"), "3");

    // "V" matches the value stored as "v".
    ASSERT_TRUE(registry_.DeleteValue("A\\D", "V"));
    EXPECT_EQ(registry_.EnumerateValues("A\\D"), std::vector<std::string>{});

    // Deleting a tree that is already gone, a value that is already deleted or a value in a
    // missing key gives ERROR_FILE_NOT_FOUND. The root, named by "", cannot be deleted and gives
    // ERROR_INVALID_PARAMETER.
    const std::pair<std::function<bool()>, uint32_t> failures[] = {
        {[&] { return registry_.DeleteTree("A\\B"); }, ERROR_FILE_NOT_FOUND},
        {[&] { return registry_.DeleteValue("A\\D", "v"); }, ERROR_FILE_NOT_FOUND},
        {[&] { return registry_.DeleteValue("A\\X", "v"); }, ERROR_FILE_NOT_FOUND},
        {[&] { return registry_.DeleteTree(""); }, ERROR_INVALID_PARAMETER},
    };
    for (const auto& [call, error] : failures) {
        SetLastError(0);
        EXPECT_FALSE(call());
        EXPECT_EQ(GetLastError(), error);
    }
}

TEST_F(RegistryTest, ReportsMissingEntriesBadPathsAndWrongTypes) {
    ASSERT_TRUE(registry_.SetString("K", "text", "x"));
    ASSERT_TRUE(registry_.SetDword("K", "number", 7));
    struct Case {
        std::string key;
        std::string name;
        uint32_t error;
    };
    // Trailing, leading and doubled separators and a newline inside a key are rejected as invalid
    // parameters, while reading a dword as a string gives ERROR_INVALID_DATATYPE.
    const Case cases[] = {
        {"Missing", "text", ERROR_FILE_NOT_FOUND}, {"K", "missing", ERROR_FILE_NOT_FOUND},
        {"K", "number", ERROR_INVALID_DATATYPE},   {"K\\", "text", ERROR_INVALID_PARAMETER},
        {"\\K", "text", ERROR_INVALID_PARAMETER},  {"K\\\\L", "text", ERROR_INVALID_PARAMETER},
        {"K\nL", "text", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + "/" + c.name);
        SetLastError(0);
        EXPECT_EQ(registry_.GetString(c.key, c.name), std::nullopt);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(registry_.GetDword("K", "text"), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATATYPE);
    // Setters check the key path the same way as readers.
    EXPECT_FALSE(registry_.SetString("K\\\\L", "v", "x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, WritesItsOwnReadableFormat) {
    // A missing file reads as an empty registry, not as a failure.
    EXPECT_TRUE(registry_.Read().has_value()) << "no file is an empty registry";
    ASSERT_TRUE(registry_.SetString("Software\\Calvaro\\Dravik", "", "tab\there"));
    ASSERT_TRUE(registry_.SetDword("Software\\Calvaro\\Dravik", "Count", 10));
    // The format has a header line, then a bracketed section for each ancestor key as well as the
    // key itself. The default, empty-named value is written as "@", strings are quoted with the
    // tab escaped as \x09, and dwords are eight lower-case hex digits, so 10 becomes 0000000a.
    EXPECT_EQ(ReadWholeFile(path_), "DRAVIK-REGISTRY 1\n"
                                    "[Software]\n"
                                    "[Software\\Calvaro]\n"
                                    "[Software\\Calvaro\\Dravik]\n"
                                    "@=\"tab\\x09here\"\n"
                                    "\"Count\"=dword:0000000a\n");
    // Only the file and its lock: no temporary file stays.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator()),
              2);
}

// The registry file named by a link (a profile kept elsewhere): a change is written where the link
// points, and the link stays.
TEST_F(RegistryTest, AChangeThroughALinkWritesTheFileItPointsTo) {
    // The link's target is in another folder and does not exist yet, so the first change creates
    // it through the link.
    const fs::path kept = folder_.Path() / "kept" / "registry";
    fs::create_directories(kept.parent_path());
    fs::create_directories(fs::path(path_).parent_path());
    fs::create_symlink(kept, path_);
    ASSERT_TRUE(registry_.SetString("Software\\Calvaro", "v", "first"));
    ASSERT_TRUE(registry_.SetString("Software\\Calvaro", "w", "second"));
    // Writing did not replace the link with a regular file.
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(Registry(kept.string()).GetString("Software\\Calvaro", "v"), "first");
    EXPECT_EQ(Registry(kept.string()).GetString("Software\\Calvaro", "w"), "second");
}

// A registry named without a folder, or by a relative path, is in the working folder: it is written
// and read there, and its lock is beside the file written.
TEST(RegistryRelativeName, IsInTheWorkingFolder) {
    const struct {
        std::string name;
        std::string link; // where a link of that name points, when the name is a link
        std::string file; // the file written, below the working folder
    } cases[] = {
        {"reg.ini", "", "reg.ini"},
        {"profile/reg.ini", "", "profile/reg.ini"},
        {"linked.ini", "kept/reg.ini", "kept/reg.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::ScopedTempDir working;
        const testing_support::ScopedCurrentDir inFolder(working.Path());
        // The paths are relative to the working folder, and the lock name is the written file's
        // name plus ".lock", so for the link case it sits beside kept/reg.ini.
        std::set<fs::path> expected = {c.file, c.file + ".lock"};
        if (!c.link.empty()) {
            fs::create_directories(working.Path() / fs::path(c.link).parent_path());
            fs::create_symlink(c.link, working.Path() / c.name);
            // The link itself is also expected to be listed among the files.
            expected.insert(c.name);
        }

        Registry registry(c.name);
        SetLastError(0);
        ASSERT_TRUE(registry.SetString("Software\\Calvaro", "v", "first")) << GetLastError();
        ASSERT_TRUE(registry.SetDword("Software\\Calvaro", "w", 2)) << GetLastError();

        EXPECT_EQ(registry.GetString("Software\\Calvaro", "v"), "first");
        // Reading by the absolute path confirms that the relative name was resolved against the
        // working folder.
        const Registry byFullPath((working.Path() / c.file).string());
        EXPECT_EQ(byFullPath.GetString("Software\\Calvaro", "v"), "first");
        EXPECT_EQ(byFullPath.GetDword("Software\\Calvaro", "w"), 2u);
        std::set<fs::path> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(working.Path())) {
            // Links are counted even if they point at folders, while real directories are left
            // out.
            if (entry.is_symlink() || !entry.is_directory()) {
                files.insert(entry.path().lexically_relative(working.Path()));
            }
        }
        EXPECT_EQ(files, expected) << "the file, its lock beside it and nothing else";
    }
}

// Whether process `pid` waits for a flock another open file holds: the kernel lists each waiter
// as "N: -> FLOCK ADVISORY WRITE <pid> ..." in /proc/locks.
bool WaitsForAFileLock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, advisory, access, holder;
        fields >> number >> arrow >> kind >> advisory >> access >> holder;
        // Lines without "->" describe locks already held, so only waiters are matched, and only
        // against the pid in the sixth field.
        if (arrow == "->" && kind == "FLOCK" && holder == std::to_string(pid)) {
            return true;
        }
    }
    return false;
}

// The registry file by its own name and through a link (a profile kept elsewhere) is one file: a
// change through the link waits while a change by the file's name is under way, and neither is
// lost.
TEST_F(RegistryTest, ChangesThroughTwoNamesOfOneFileWaitForEachOther) {
    const fs::path kept = folder_.Path() / "kept" / "registry";
    fs::create_directories(kept.parent_path());
    fs::create_directories(fs::path(path_).parent_path());
    // The relative target is resolved from the link's own config folder, so it reaches
    // folder_/kept/registry.
    fs::create_symlink("../kept/registry", path_);
    Registry byName(kept.string());

    // Started before the lock is taken, so it shares no open file with this process's lock.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child blocks on the pipe until the parent writes a byte from inside Update, that is,
    // while the lock is held, so its change through the link has to wait for that same lock.
    if (child == 0) {
        close(go[1]);
        char start = 0;
        const bool started = read(go[0], &start, 1) == 1;
        // The exit status is 0 only if the start byte arrived and the change succeeded; _exit
        // skips the destructors and handlers the child inherited.
        _exit(started && registry_.SetString("K", "throughLink", "second") ? 0 : 1);
    }
    close(go[0]);

    int status = 0;
    bool ended = false;
    bool waited = false;
    // After the start byte, the callback spins until the child either ends, which means it did not
    // wait, or appears as a flock waiter. Returning true then writes the change and releases the
    // lock.
    const bool changed = byName.Update([&](RegistryKey& root) {
        root.CreateKey("K").SetValue("byName", std::string("first"));
        EXPECT_EQ(write(go[1], "!", 1), 1);
        // ended is tested first, so a child that has already exited leaves waited false.
        while (!(ended = waitpid(child, &status, WNOHANG) == child) && !(waited = WaitsForAFileLock(child))) {
            std::this_thread::yield();
        }
        return true;
    });
    // Without its start the child ends at the pipe's end, so it is never left behind.
    close(go[1]);
    // When the child was seen waiting it has not been reaped yet, and waiting here, after the lock
    // is released, lets it finish its change.
    if (!ended) {
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(changed);
    EXPECT_TRUE(waited) << "the change through the link went on while the file was being changed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(byName.GetString("K", "byName"), "first");
    // Both values present shows that the child read the file after the parent's write and not
    // before it.
    EXPECT_EQ(byName.GetString("K", "throughLink"), "second");
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_FALSE(fs::exists(path_ + ".lock")) << "the lock is beside the file that is written";
}

TEST_F(RegistryTest, ACorruptFileIsReportedAndNeverRewritten) {
    // The cases are: a wrong header, version 2, a value before any key, an unterminated string, a
    // missing final newline, a dword with too few digits, an unknown escape, text after a value, a
    // doubled separator in a key, CRLF line ends, a stray line, and a NUL byte kept by giving the
    // length 24.
    const std::string corrupt[] = {
        "something else\n",
        "DRAVIK-REGISTRY 2\n[K]\n",
        "DRAVIK-REGISTRY 1\n\"v\"=\"value before any key\"\n",
        "DRAVIK-REGISTRY 1\n[K]\n\"v\"=\"cut off",
        "DRAVIK-REGISTRY 1\n[K]\n\"v\"=\"no line end\"",
        "DRAVIK-REGISTRY 1\n[K]\n\"v\"=dword:12\n",
        "DRAVIK-REGISTRY 1\n[K]\n\"v\"=\"bad \\q escape\"\n",
        "DRAVIK-REGISTRY 1\n[K]\n\"v\"=\"x\" trailing\n",
        "DRAVIK-REGISTRY 1\n[K\\\\L]\n",
        "DRAVIK-REGISTRY 1\r\n[K]\r\n",
        "DRAVIK-REGISTRY 1\n[K]\ngarbage\n",
        std::string("DRAVIK-REGISTRY 1\n[K]\n\0\n", 24),
    };
    for (const auto& content : corrupt) {
        SCOPED_TRACE(content);
        fs::create_directories(fs::path(path_).parent_path());
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;

        SetLastError(0);
        EXPECT_FALSE(registry_.Read().has_value());
        EXPECT_EQ(GetLastError(), ERROR_BADDB);
        EXPECT_EQ(registry_.GetString("K", "v"), std::nullopt);
        EXPECT_EQ(GetLastError(), ERROR_BADDB);
        // Setters and DeleteTree fail rather than writing a fresh registry over the corrupt one,
        // and the file is compared byte for byte.
        EXPECT_FALSE(registry_.SetString("K", "v", "new"));
        EXPECT_EQ(GetLastError(), ERROR_BADDB);
        EXPECT_FALSE(registry_.DeleteTree("K"));
        EXPECT_EQ(ReadWholeFile(path_), content) << "left exactly as it was";
    }
}

// Writers in two processes and a reader thread: no write is lost, no read sees a partial file.
TEST_F(RegistryTest, SurvivesAConcurrentWriterInAnotherProcess) {
    constexpr int kIncrements = 40;
    const auto increment = [](Registry& registry) {
        // Count is read and the next value is written inside one Update, so no increment from the
        // other process can come between them.
        return registry.Update([](RegistryKey& root) {
            const RegistryValue* count = root.CreateKey("Counter").FindValue("Count");
            // A missing Count starts at 1. With 40 increments from each process after the 0 set
            // below, the total must reach 80.
            const uint32_t next = count != nullptr ? std::get<uint32_t>(*count) + 1 : 1;
            root.CreateKey("Counter").SetValue("Count", next);
            return true;
        });
    };
    ASSERT_TRUE(registry_.SetDword("Counter", "Count", 0));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Registry registry(path_);
        bool ok = true;
        for (int i = 0; i < kIncrements; ++i) {
            // With increment first, a failed increment skips that SetDword, and the trailing "&&
            // ok" keeps any earlier failure.
            ok = increment(registry) &&
                 registry.SetDword("Child", std::to_string(i), static_cast<uint32_t>(i)) && ok;
        }
        _exit(ok ? 0 : 1);
    }
    std::atomic<bool> writing{true};
    std::atomic<int> failedReads{0};
    // Any nullopt from the reader, such as one caused by seeing a partial file, is counted as a
    // failure.
    std::thread reader([&] {
        const Registry registry(path_);
        while (writing) {
            if (!registry.GetDword("Counter", "Count")) {
                ++failedReads;
            }
        }
    });
    for (int i = 0; i < kIncrements; ++i) {
        EXPECT_TRUE(increment(registry_));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The reader is stopped only after the child has exited, so it runs across the writes of both
    // processes.
    writing = false;
    reader.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failedReads, 0);
    EXPECT_EQ(registry_.GetDword("Counter", "Count"), static_cast<uint32_t>(2 * kIncrements));
    // The child's 40 distinct names, 0 to 39, must all be present.
    EXPECT_EQ(registry_.EnumerateValues("Child")->size(), static_cast<size_t>(kIncrements));
}

TEST(RegistryPath, IsDravikRegistryElseInTheUserConfigFolder) {
    const testing_support::ScopedEnv config("XDG_CONFIG_HOME", "/home/someone/.cfg");
    {
        // When this variable is set, its value is used as the path unchanged.
        const testing_support::ScopedEnv registry("DRAVIK_REGISTRY", "/tmp/elsewhere/registry");
        EXPECT_EQ(RegistryPath(), "/tmp/elsewhere/registry");
        // A default-constructed Registry takes its path from RegistryPath().
        EXPECT_EQ(Registry().Path(), "/tmp/elsewhere/registry");
    }
    const testing_support::ScopedEnv registry("DRAVIK_REGISTRY", std::nullopt);
    // Once the variable is unset, the path falls back to a fixed subpath under XDG_CONFIG_HOME.
    EXPECT_EQ(RegistryPath(), "/home/someone/.cfg/calvaro/registry");
}

} // namespace
} // namespace platform
