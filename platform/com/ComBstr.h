#pragma once

#include "platform/com/Bstr.h"

#include <string_view>
#include <utility>

// Owns one BSTR (or none) and frees it on destruction. Copies are deep and keep embedded NULs.
class ComBstr {
public:
    ComBstr() = default;
    explicit ComBstr(std::u16string_view text)
        : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ComBstr(const ComBstr& other) : text_(Copy(other.text_)) {}
    ComBstr(ComBstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    ~ComBstr() { SysFreeString(text_); }

    ComBstr& operator=(ComBstr other) noexcept {
        std::swap(text_, other.text_);
        return *this;
    }

    // A deep copy of a BSTR the caller keeps.
    static ComBstr CopyOf(BSTR text) { return Adopt(Copy(text)); }
    // Takes over a BSTR the caller hands over.
    static ComBstr Adopt(BSTR text) {
        ComBstr holder;
        holder.text_ = text;
        return holder;
    }

    BSTR Get() const { return text_; }
    UINT Length() const { return SysStringLen(text_); }
    std::u16string_view View() const { return ViewOf(text_); }
    // The characters of a BSTR someone else owns, without a copy.
    static std::u16string_view ViewOf(BSTR text) {
        return {text == nullptr ? u"" : text, SysStringLen(text)};
    }
    bool IsNull() const { return text_ == nullptr; }

    // The address to receive a new BSTR (an out-parameter); what was held is freed first.
    BSTR* operator&() {
        Free();
        return &text_;
    }
    [[nodiscard]] BSTR Detach() { return std::exchange(text_, nullptr); }
    void Free() { SysFreeString(std::exchange(text_, nullptr)); }

private:
    static BSTR Copy(BSTR text) {
        return text == nullptr ? nullptr : SysAllocStringLen(text, SysStringLen(text));
    }

    BSTR text_ = nullptr;
};
