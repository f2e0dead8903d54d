#pragma once

// The program's name as its windows and message boxes show it.
inline constexpr const char* kProgramTitle = "Calvaro Dravik";
