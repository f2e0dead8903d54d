/*
 * Puts a generated xdg-open shell script first in PATH and reads back what each run of it
 * recorded. Each run waits while a hold file exists and takes the first free call.N index. It
 * writes its arguments NUL-separated to part.N, then renames that file to call.N, so Calls only
 * sees finished records, in index order, up to the first gap.
 */
#include "tests/support/RecordingOpener.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testing_support {
namespace {

std::string PathWithFolderFirst(const std::filesystem::path& folder) {
    const char* path = std::getenv("PATH");
    // With PATH unset this falls back to /usr/bin:/bin, giving "<folder>:/usr/bin:/bin".
    return folder.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

} // namespace

RecordingOpener::RecordingOpener(int exitCode) : path_("PATH", PathWithFolderFirst(folder_.Path())) {
    const auto script = folder_.Path() / "xdg-open";
    std::ofstream(script)
        << "#!/bin/sh\n"
        << "dir='" << folder_.Path().string() << "'\n"
        << "while [ -e \"$dir/hold\" ]; do sleep 0.02; done\n"
        << "i=0; while [ -e \"$dir/call.$i\" ]; do i=$((i+1)); done\n"
        << "printf '%s\\0' \"$@\" > \"$dir/part.$i\" && mv \"$dir/part.$i\" \"$dir/call.$i\"\n"
        << "exit " << exitCode << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::vector<std::vector<std::string>> RecordingOpener::Calls() const {
    std::vector<std::vector<std::string>> calls;
    for (int i = 0;; ++i) {
        std::ifstream file(folder_.Path() / ("call." + std::to_string(i)), std::ios::binary);
        if (!file) {
            return calls;
        }
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        std::vector<std::string> arguments;
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\0', start);
            // Each argument ends in NUL, so the last find lands on the final byte and start
            // reaches text.size().
            arguments.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        calls.push_back(std::move(arguments));
    }
}

void RecordingOpener::Hold() {
    std::ofstream(folder_.Path() / "hold");
}

void RecordingOpener::Release() {
    std::filesystem::remove(folder_.Path() / "hold");
}

} // namespace testing_support
