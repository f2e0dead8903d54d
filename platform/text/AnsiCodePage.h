#pragma once

#include <cstdint>

// The process's "ANSI code page": what code page 0 (CP_ACP) means in every conversion of the
// program and the connector. Windows-1252 through our own total table unless DRAVIK_ACP names
// another Windows code page.
namespace platform {

inline constexpr uint32_t CP_ACP = 0;
inline constexpr uint32_t CP_OEMCP = 1;
inline constexpr uint32_t CP_THREAD_ACP = 3;
inline constexpr uint32_t CP_WINDOWS_1252 = 1252;
inline constexpr uint32_t CP_UTF8 = 65001;

// The current ANSI code page; on first use it is AnsiCodePageFromEnvironment().
uint32_t AnsiCodePage();

// Changes the ANSI code page for the whole process. Only code pages of at most two bytes per
// character qualify (callers size their buffers by that): false and last error 87 otherwise.
bool SetAnsiCodePage(uint32_t codePage);

// What DRAVIK_ACP asks for: its number when it names a code page that qualifies, else 1252.
uint32_t AnsiCodePageFromEnvironment();

} // namespace platform
