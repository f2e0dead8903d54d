#pragma once

#include <filesystem>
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

// Registers the global test environment that points TMPDIR, XDG_CONFIG_HOME, XDG_DATA_HOME and
// DRAVIK_REGISTRY
// into the scratch folder and removes it at the end. Every test main calls it.
void InstallScratchEnvironment();

// The per-process scratch folder that TestMain points TMPDIR, XDG_CONFIG_HOME, XDG_DATA_HOME and
// DRAVIK_REGISTRY into, so that no test touches the user's own files.
const std::filesystem::path& ScratchRoot();

} // namespace testing_support
