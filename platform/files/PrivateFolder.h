#pragma once

#include <string>

namespace platform {

// Makes sure path is a folder only the current user can reach, so that files with fixed names
// in it (logs, temporary files) cannot be planted or read by another user. Creates it with mode
// 0700 when it is missing. An existing one must be a real folder (not a link), owned by the
// current user, with no access for group or others. false with the last error set otherwise
// (ERROR_ACCESS_DENIED, 5, for a folder that fails the checks).
bool EnsurePrivateFolder(const std::string& path);

} // namespace platform
