#pragma once

#include <string>

namespace platform {

// The system's per-user configuration folder, ending in '/': $XDG_CONFIG_HOME/calvaro/, with
// $XDG_CONFIG_HOME defaulting to ~/.config. It is not created here.
std::string UserConfigFolder();

} // namespace platform
