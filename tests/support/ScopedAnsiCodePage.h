#pragma once

#include "platform/text/AnsiCodePage.h"

#include <cstdint>

namespace testing_support {

// Sets the process's ANSI code page for one test and puts the previous one back.
class ScopedAnsiCodePage {
public:
    explicit ScopedAnsiCodePage(uint32_t codePage) : previous_(platform::AnsiCodePage()) {
        ok_ = platform::SetAnsiCodePage(codePage);
    }
    ~ScopedAnsiCodePage() { platform::SetAnsiCodePage(previous_); }
    ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
    ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

    bool Ok() const { return ok_; }

private:
    uint32_t previous_;
    bool ok_ = false;
};

} // namespace testing_support
