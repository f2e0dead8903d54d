/*
 * Keeps the process-wide ANSI code page in one atomic, seeded from an environment setting on first
 * use. The seeding and SetAnsiCodePage pass every candidate through the same filter, so the stored
 * value is always a known code page of at most two bytes per character.
 */
#include "platform/text/AnsiCodePage.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/text/CodePageTable.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

// Callers size ANSI buffers for at most two bytes per character, and the pseudo code pages
// would make the ANSI code page refer to itself.
bool QualifiesAsAnsi(uint32_t codePage) {
    // Numbers 0 to 3 are refused before the lookup: FindCodePage resolves 0 and 3 through
    // AnsiCodePage, which during seeding would re-enter the static initializer below.
    if (codePage <= CP_THREAD_ACP) {
        return false;
    }
    const CodePageInfo* info = FindCodePage(codePage);
    return info != nullptr && info->maxCharSize <= 2;
}

std::atomic<uint32_t>& CurrentAnsiCodePage() {
    static std::atomic<uint32_t> codePage{AnsiCodePageFromEnvironment()};
    return codePage;
}

} // namespace

uint32_t AnsiCodePage() {
    return CurrentAnsiCodePage().load(std::memory_order_relaxed);
}

bool SetAnsiCodePage(uint32_t codePage) {
    if (!QualifiesAsAnsi(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    CurrentAnsiCodePage().store(codePage, std::memory_order_relaxed);
    return true;
}

uint32_t AnsiCodePageFromEnvironment() {
    const char* setting = std::getenv("DRAVIK_ACP");
    if (setting == nullptr) {
        return CP_WINDOWS_1252;
    }
    const std::string_view text(setting);
    uint32_t codePage = 0;
    // The whole text must be digits: "932" gives 932, while "932x", "-1", an empty value or
    // "65001" (four bytes per character) fall back to 1252.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), codePage);
    const bool whole = error == std::errc() && end == text.data() + text.size();
    return whole && QualifiesAsAnsi(codePage) ? codePage : CP_WINDOWS_1252;
}

} // namespace platform
