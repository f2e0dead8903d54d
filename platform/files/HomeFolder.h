#pragma once

#include <string>

namespace platform {

// The user's home folder: $HOME as it is set when not empty, else the account's home from the
// user database ("/" when there is none).
std::string HomeFolder();

} // namespace platform
