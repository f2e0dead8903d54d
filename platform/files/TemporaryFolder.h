#pragma once

#include <optional>
#include <string>

namespace platform {

// The user's temporary folder (where logs and temporary files go), always ending in '/':
// $TMPDIR when it is set and not empty, else /tmp/calvaro-<uid>/, created on first use as a
// private folder (see EnsurePrivateFolder). nullopt with the last error set when that folder
// fails its checks (for example, another user created it first).
std::optional<std::string> TemporaryFolder();

} // namespace platform
