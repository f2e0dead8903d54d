/*
 * Both the Windows-shaped and the whole-string conversions take one path. FindCodePage resolves
 * the number, and Decode or Encode picks the built-in Windows-1252 table when the entry has no
 * iconv name, iconv otherwise. The Windows-shaped functions then apply their flag checks and copy
 * out by Windows' length rules. Failures return 0 or nullopt with the last error set. The full
 * conversion always runs before the destination length is looked at, so a size query costs a whole
 * conversion.
 */
#include "platform/text/CodePageConversion.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/CodePageTable.h"
#include "platform/text/Cp1252.h"
#include "platform/text/IconvConverter.h"

#include <climits>
#include <cstring>

namespace platform {
namespace {

constexpr std::string_view kUtf8ReplacementCharacter = "\xEF\xBF\xBD";

std::string_view DefaultCharFor(const CodePageInfo& info) {
    return info.number == CP_UTF8 ? kUtf8ReplacementCharacter : std::string_view("?");
}

// The built-in table cannot fail, so nullopt comes only from iconv not knowing the charset.
std::optional<DecodedText> Decode(const CodePageInfo& info, std::string_view bytes) {
    if (info.iconvName == nullptr) {
        return DecodedText{DecodeCp1252(bytes), false};
    }
    return IconvDecode(info.iconvName, bytes);
}

std::optional<EncodedText> Encode(const CodePageInfo& info, std::u16string_view text,
                                  std::string_view defaultChar) {
    if (info.iconvName == nullptr) {
        return EncodeCp1252(text, defaultChar);
    }
    return IconvEncode(info.iconvName, text, defaultChar);
}

int Fail(uint32_t error) {
    SetLastError(error);
    return 0;
}

// Windows' output convention: length 0 asks for the size, a short buffer is an error.
template <typename Char>
int CopyOut(std::basic_string_view<Char> converted, Char* destination, int destinationLength) {
    // The count must fit the int return; a larger result fails with 87 instead of being truncated.
    if (converted.size() > INT_MAX) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const int size = static_cast<int>(converted.size());
    // Example: 5 converted units with destinationLength 0 return 5 and write nothing; with 3, 0
    // and error 122; with 8, 5 units are copied and 5 returned.
    if (destinationLength == 0) {
        return size;
    }
    if (size > destinationLength) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(destination, converted.data(), converted.size() * sizeof(Char));
    return size;
}

template <typename Char>
bool ValidArguments(const Char* source, int sourceLength, const void* destination, int destinationLength) {
    // A source length of 0 or below -1 is refused, and the destination may be null only for a size
    // query (length 0).
    return source != nullptr && sourceLength != 0 && sourceLength >= -1 && destinationLength >= 0 &&
           (destinationLength == 0 || destination != nullptr);
}

template <typename Char>
std::basic_string_view<Char> SourceView(const Char* source, int sourceLength) {
    // With -1 the terminator joins the view, so "ab" converts as three units and the returned
    // count includes the NUL.
    if (sourceLength == -1) {
        return std::basic_string_view<Char>(source, std::char_traits<Char>::length(source) + 1);
    }
    return std::basic_string_view<Char>(source, static_cast<size_t>(sourceLength));
}

} // namespace

int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* multiByte, int multiByteLength,
                        char16_t* wide, int wideLength) {
    const CodePageInfo* info = FindCodePage(codePage);
    if (info == nullptr || !ValidArguments(multiByte, multiByteLength, wide, wideLength)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const auto decoded = Decode(*info, SourceView(multiByte, multiByteLength));
    if (!decoded) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // Substitution already happened while decoding; the flag only turns a substituted result into
    // error 1113.
    if ((flags & MB_ERR_INVALID_CHARS) != 0 && decoded->substituted) {
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    return CopyOut(std::u16string_view(decoded->text), wide, wideLength);
}

int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* wide, int wideLength,
                        char* multiByte, int multiByteLength, const char* defaultChar,
                        bool* usedDefaultChar) {
    const CodePageInfo* info = FindCodePage(codePage);
    if (info == nullptr || !ValidArguments(wide, wideLength, multiByte, multiByteLength)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // For 65001 either default-character argument fails with 87, whatever the flags.
    if (info->number == CP_UTF8 && (defaultChar != nullptr || usedDefaultChar != nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const std::string_view substitute = defaultChar != nullptr
                                            ? std::string_view(defaultChar, strnlen(defaultChar, 2))
                                            : DefaultCharFor(*info);
    const auto encoded = Encode(*info, SourceView(wide, wideLength), substitute);
    if (!encoded) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // The flag is honoured only for UTF-8; for other code pages it changes nothing.
    if ((flags & WC_ERR_INVALID_CHARS) != 0 && info->number == CP_UTF8 && encoded->substituted) {
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    }
    // Written before the copy, so it is set even when CopyOut then fails for a short buffer.
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = encoded->substituted;
    }
    return CopyOut(std::string_view(encoded->bytes), multiByte, multiByteLength);
}

std::optional<std::u16string> MultiByteToUtf16(uint32_t codePage, std::string_view bytes) {
    const CodePageInfo* info = FindCodePage(codePage);
    // nullopt comes from an unknown number or from iconv failing to open the charset; bad bytes
    // only become U+FFFD.
    auto decoded = info != nullptr ? Decode(*info, bytes) : std::nullopt;
    if (!decoded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return std::move(decoded->text);
}

std::optional<std::string> Utf16ToMultiByte(uint32_t codePage, std::u16string_view text) {
    const CodePageInfo* info = FindCodePage(codePage);
    auto encoded = info != nullptr ? Encode(*info, text, DefaultCharFor(*info)) : std::nullopt;
    if (!encoded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return std::move(encoded->bytes);
}

bool IsValidCodePage(uint32_t codePage) {
    return FindCodePage(codePage) != nullptr;
}

} // namespace platform
