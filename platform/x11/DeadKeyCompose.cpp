#include "platform/x11/DeadKeyCompose.h"

#include "platform/text/CodePageConversion.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::x11 {

namespace {

constexpr const char* kFallbackLocale = "en_US.UTF-8";

std::string UserLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

bool IsCLocale(std::string_view locale) {
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// One compose state over the table for the whole process: the library counts its references
// without locks, so every use is under the mutex.
class Composer {
public:
    Composer() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
        if (context_ == nullptr) {
            return;
        }
        const std::string locale = UserLocale();
        if (!IsCLocale(locale)) {
            table_ =
                xkb_compose_table_new_from_locale(context_, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
        }
        if (table_ == nullptr) {
            table_ =
                xkb_compose_table_new_from_locale(context_, kFallbackLocale, XKB_COMPOSE_COMPILE_NO_FLAGS);
        }
        if (table_ != nullptr) {
            state_ = xkb_compose_state_new(table_, XKB_COMPOSE_STATE_NO_FLAGS);
        }
    }
    ~Composer() {
        xkb_compose_state_unref(state_);
        xkb_compose_table_unref(table_);
        xkb_context_unref(context_);
    }
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;

    char32_t Compose(unsigned long deadKeysym, unsigned long keysym) {
        const std::scoped_lock lock(mutex_);
        if (state_ == nullptr) {
            return 0;
        }
        xkb_compose_state_reset(state_);
        if (xkb_compose_state_feed(state_, static_cast<xkb_keysym_t>(deadKeysym)) !=
                XKB_COMPOSE_FEED_ACCEPTED ||
            xkb_compose_state_get_status(state_) != XKB_COMPOSE_COMPOSING) {
            return 0;
        }
        xkb_compose_state_feed(state_, static_cast<xkb_keysym_t>(keysym));
        if (xkb_compose_state_get_status(state_) != XKB_COMPOSE_COMPOSED) {
            return 0;
        }
        std::array<char, 16> utf8{};
        const int length = xkb_compose_state_get_utf8(state_, utf8.data(), utf8.size());
        if (length <= 0 || static_cast<size_t>(length) >= utf8.size()) {
            return 0;
        }
        // Only what composes to one character counts.
        const std::u16string text =
            MultiByteToUtf16(65001, std::string_view(utf8.data(), static_cast<size_t>(length))).value_or(u"");
        return text.size() == 1 ? text[0] : 0;
    }

private:
    std::mutex mutex_;
    xkb_context* context_ = nullptr;
    xkb_compose_table* table_ = nullptr;
    xkb_compose_state* state_ = nullptr;
};

} // namespace

char32_t ComposeDeadKey(unsigned long deadKeysym, unsigned long keysym) {
    // Never destroyed: a connector's receive thread may type keys until the connector's own exit
    // handler has stopped it, after the process's static objects have gone.
    static Composer& composer = *new Composer;
    return composer.Compose(deadKeysym, keysym);
}

} // namespace platform::x11
