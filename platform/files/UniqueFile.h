#pragma once

#include <cstdio>
#include <memory>

namespace platform {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Owns a C stream and closes it once, for writers that do not need fclose's result.
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

} // namespace platform
