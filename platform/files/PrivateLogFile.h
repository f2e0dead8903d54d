#pragma once

#include "platform/files/UniqueFile.h"

#include <string>

namespace platform {

// Opens a log of a fixed name for appending, readable by its owner only: created with mode 0600
// (an older log of this user is made private too). In a shared temporary folder anyone can place
// that name first, so the name is refused when it is a symbolic link, a second name of a file, no
// regular file, or a file of another user: the log would land where someone else chose or be read
// by them. The first refusal of each path is told on stderr; the log is then simply not written.
// Null for a refusal and for any other failure.
UniqueFile OpenPrivateLog(const std::string& path);

} // namespace platform
