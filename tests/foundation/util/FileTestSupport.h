#pragma once

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace foundation_test {

using testing_support::ScopedCurrentDir;

// A file that exists for one test and is removed afterwards, wherever it was put.
class ScopedFile {
public:
    ScopedFile(std::filesystem::path path, const std::string& content) : path_(std::move(path)) {
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~ScopedFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder of the running test program.
inline std::filesystem::path ProgramFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace foundation_test
