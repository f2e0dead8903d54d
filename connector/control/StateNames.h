#pragma once

#include <cstdint>
#include <string_view>

// The text of a state code as IVarnex::StateAsTxt gives it: the name of a serial or socket
// event, and 25 number signs for every other code (modem status, control codes and parallel
// status have no names).
std::u16string_view StateName(int32_t state);
