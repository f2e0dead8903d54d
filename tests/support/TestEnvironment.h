#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// A fresh folder under the process's scratch folder, removed with everything in it.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path with a trailing "/", as the program's temporary-folder functions return it.
    std::string PathWithSlash() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// Sets (or unsets, with std::nullopt) an environment variable and restores it on destruction.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Makes a folder the current directory and goes back to the previous one on destruction.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::filesystem::path& path);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path previous_;
};

// Unsets every proxy variable libcurl and the program read, so a test's requests go where it
// says and never through a proxy of the machine's; restored on destruction.
class ScopedProxyVariablesUnset {
public:
    ScopedProxyVariablesUnset() = default;

private:
    ScopedEnv http_{"http_proxy", std::nullopt};
    ScopedEnv httpUpper_{"HTTP_PROXY", std::nullopt};
    ScopedEnv https_{"https_proxy", std::nullopt};
    ScopedEnv httpsUpper_{"HTTPS_PROXY", std::nullopt};
    ScopedEnv all_{"all_proxy", std::nullopt};
    ScopedEnv allUpper_{"ALL_PROXY", std::nullopt};
    ScopedEnv no_{"no_proxy", std::nullopt};
    ScopedEnv noUpper_{"NO_PROXY", std::nullopt};
};

// Runs `body` in a process of its own, this test program started again for the running test only,
// and fails the test when `body` fails there. For a test that changes what its process cannot take
// back (a request that the program end holds for good), so that the tests after it do not inherit it.
void RunInProcessOfItsOwn(const std::function<void()>& body);

// Registers the global test environment that points TMPDIR, XDG_CONFIG_HOME, XDG_DATA_HOME and
// DRAVIK_REGISTRY into the scratch folder and removes it at the end, and a guard that fails a test
// which leaves the process's environment variables, current folder or umask changed (and puts
// them back, so the tests after it run as they would alone). Every test main calls it.
void InstallScratchEnvironment();

// The per-process scratch folder that TestMain points TMPDIR, XDG_CONFIG_HOME, XDG_DATA_HOME and
// DRAVIK_REGISTRY into, so that no test touches the user's own files.
const std::filesystem::path& ScratchRoot();

} // namespace testing_support
