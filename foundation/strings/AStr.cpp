/*
 * Implements a growable char string over one malloc'd block whose capacity excludes the
 * terminator. text_ stays null until text is assigned, length_ counts the bytes before the
 * terminator, and capacity_ counts the usable bytes. Reserve is where blocks are allocated: it
 * either keeps the content (realloc) or discards it (malloc, then free). Each edit writes into the
 * block and then puts the terminator back at length_. A source that points into the string's own
 * block is copied first, since Reserve may move or clear the block. c_str and the comparisons
 * treat empty and null texts alike.
 */
#include "foundation/strings/AStr.h"

#include "foundation/strings/AsciiText.h"
#include "foundation/strings/FormatSupport.h"
#include "platform/text/EscapeCharacters.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace plx {

namespace {

// What c_str hands out for a string without text; nobody writes to it.
const char kEmptyText[1] = {'\0'};

int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Lengths are capped at INT_MAX, so a longer text is measured short rather than wrapping to a
// negative count.
int MeasureText(const char* text) {
    const std::size_t length = std::strlen(text);
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// A string's text (`own`, of `length`) against `text`, by `compare` once both hold characters: the
// same pointer is equal, a missing text is less than a non-empty string, an empty string less than
// a non-empty text.
int CompareTexts(const char* own, int length, const char* text, int (*compare)(const char*, const char*)) {
    if (text != nullptr && text == own) {
        return 0;
    }
    if (text == nullptr) {
        return length == 0 ? 0 : 1;
    }
    if (length == 0) {
        return *text == '\0' ? 0 : -1;
    }
    return compare(own, text);
}

} // namespace

CAStr::CAStr(const char* text) {
    Assign(text, -1);
}

// The character is copied with length 1, so '\0' gives a one-byte string holding a zero byte.
CAStr::CAStr(char c) {
    Assign(&c, 1);
}

CAStr::CAStr(const char* text, int count) {
    Assign(text, count);
}

CAStr::CAStr(const CAStr& other) {
    Assign(other.text_, other.length_);
}

// Moves keep the copy rules: an empty source gives a null string.
CAStr::CAStr(CAStr&& other) noexcept {
    if (other.length_ != 0) {
        Swap(other);
    }
}

CAStr::~CAStr() {
    Free();
}

CAStr& CAStr::operator=(const char* text) {
    return Assign(text, -1);
}

// An empty source empties this string but keeps its block for reuse.
CAStr& CAStr::operator=(const CAStr& other) {
    if (this == &other) {
        return *this;
    }
    if (other.length_ == 0) {
        Empty(false);
        return *this;
    }
    return Assign(other.text_, other.length_);
}

// Moves keep the copy rules: an empty source empties this string and keeps its block.
CAStr& CAStr::operator=(CAStr&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    if (other.length_ == 0) {
        Empty(false);
        return *this;
    }
    // The old block is freed first, so the swap leaves the source without a block.
    Free();
    Swap(other);
    return *this;
}

void CAStr::Free() {
    std::free(text_);
    text_ = nullptr;
    length_ = 0;
    capacity_ = 0;
}

void CAStr::Swap(CAStr& other) noexcept {
    std::swap(text_, other.text_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
}

// The whole block counts, capacity plus terminator, not just the text, because Reserve may rewrite
// any of it.
bool CAStr::OverlapsBlock(const char* src, int len) const {
    return text_ != nullptr &&
           IsOverlapping(text_, static_cast<std::size_t>(capacity_) + 1, src, static_cast<std::size_t>(len));
}

bool CAStr::Reserve(int n, bool bKeep) {
    // INT_MAX is refused so that a length plus its terminator stays within int.
    if (n < 0 || n == INT_MAX) {
        return false;
    }
    // A block that is already large enough is reused: with bKeep the text is cut to n bytes,
    // otherwise it is emptied. For example, keeping "hello" with n 3 gives "hel".
    if (text_ != nullptr && n <= capacity_) {
        if (bKeep) {
            text_[n] = '\0';
            if (length_ > n) {
                length_ = n;
            }
        } else {
            text_[0] = '\0';
            length_ = 0;
        }
        return true;
    }
    const std::size_t blockSize = static_cast<std::size_t>(n) + 1;
    if (bKeep) {
        // realloc keeps both the content and, on failure, the old block, so the string is
        // unchanged when false is returned.
        auto* grown = static_cast<char*>(std::realloc(text_, blockSize));
        if (grown == nullptr) {
            return false;
        }
        text_ = grown;
        text_[length_] = '\0';
    } else {
        // The fresh block is allocated before the old one is freed, so a failure leaves the old
        // text intact.
        auto* fresh = static_cast<char*>(std::malloc(blockSize));
        if (fresh == nullptr) {
            return false;
        }
        std::free(text_);
        text_ = fresh;
        text_[0] = '\0';
        length_ = 0;
    }
    capacity_ = n;
    return true;
}

char* CAStr::GetBuffer(int n) {
    // The buffer comes back empty with room for n bytes plus the terminator, and ReleaseBuffer
    // must follow to set the length.
    return Reserve(n, false) ? text_ : nullptr;
}

void CAStr::ReleaseBuffer(int n) {
    if (text_ == nullptr) {
        length_ = 0;
        return;
    }
    if (n < 0) {
        // A negative count measures the text but scans at most capacity_ bytes, so an unterminated
        // buffer still stops inside the block.
        length_ = static_cast<int32_t>(strnlen(text_, static_cast<std::size_t>(capacity_)));
    } else {
        // A count beyond the block would write past it; the caller cannot have filled more.
        length_ = n > capacity_ ? capacity_ : n;
    }
    text_[length_] = '\0';
}

void CAStr::Empty(bool bFree) {
    if (bFree) {
        Free();
        return;
    }
    if (text_ != nullptr) {
        text_[0] = '\0';
    }
    length_ = 0;
}

const char* CAStr::c_str() const {
    // text_ may hold a block while the length is zero; either way an empty string yields the
    // shared empty text, never null.
    return length_ != 0 ? text_ : kEmptyText;
}

CAStr& CAStr::Assign(const char* src, int len) {
    // A null source frees the block, whereas an empty one keeps it.
    if (src == nullptr) {
        Free();
        return *this;
    }
    if (len < 0) {
        len = MeasureText(src);
    }
    if (len == 0) {
        Empty(false);
        return *this;
    }
    // For example, s.Assign(s.c_str() + 2, 3) copies the three bytes out first. Reserve may clear
    // or free the block, and memcpy must not copy between overlapping ranges.
    if (OverlapsBlock(src, len)) {
        const CAStr copy(src, len);
        return Assign(copy.text_, copy.length_);
    }
    // If no block can be had, the string is left as it was.
    if (Reserve(len, false)) {
        std::memcpy(text_, src, static_cast<std::size_t>(len));
        length_ = len;
        text_[len] = '\0';
    }
    return *this;
}

CAStr& CAStr::AssignLong(int32_t value) {
    // Sixteen bytes hold any 32-bit value in decimal with its sign and terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    return Assign(digits, -1);
}

CAStr& CAStr::Append(const char* src, int len) {
    if (src == nullptr) {
        return *this;
    }
    if (len < 0) {
        len = MeasureText(src);
    }
    // An append that would bring the length to INT_MAX or beyond is dropped whole, as is an empty
    // one.
    if (len == 0 || len > INT_MAX - 1 - length_) {
        return *this;
    }
    // A source inside the block is copied first, since realloc may move the block.
    if (OverlapsBlock(src, len)) {
        const CAStr copy(src, len);
        return Append(copy.text_, copy.length_);
    }
    if (Reserve(length_ + len, true)) {
        std::memcpy(text_ + length_, src, static_cast<std::size_t>(len));
        length_ += len;
        text_[length_] = '\0';
    }
    return *this;
}

CAStr& CAStr::AppendChar(char c) {
    return Append(&c, 1);
}

CAStr& CAStr::operator+=(const char* text) {
    return Append(text, -1);
}

CAStr& CAStr::operator+=(const CAStr& other) {
    return Append(other.text_, other.length_);
}

CAStr& CAStr::operator+=(char c) {
    return AppendChar(c);
}

CAStr CAStr::operator+(const char* text) const {
    CAStr result(*this);
    result += text;
    return result;
}

CAStr CAStr::operator+(const CAStr& other) const {
    CAStr result(*this);
    result += other;
    return result;
}

int CAStr::Compare(const char* text) const {
    // strcmp's result is reduced to -1, 0 or 1.
    return CompareTexts(text_, length_, text,
                        [](const char* a, const char* b) { return Sign(std::strcmp(a, b)); });
}

int CAStr::Compare(const CAStr& other) const {
    return Compare(other.c_str());
}

// Compares at most n bytes, and never more than this string's length. For example, "abc" against
// "abd" with n 2 gives 0.
int CAStr::CompareN(const char* text, int n) const {
    if (text == nullptr) {
        return length_ == 0 ? 0 : 1;
    }
    if (text == text_) {
        return 0;
    }
    if (n < 0) {
        n = MeasureText(text);
    }
    // An empty prefix matches only an empty string and ranks below any other.
    if (n == 0) {
        return length_ == 0 ? 0 : 1;
    }
    if (length_ == 0) {
        return -1;
    }
    const int count = n < length_ ? n : length_;
    return Sign(std::strncmp(text_, text, static_cast<std::size_t>(count)));
}

int CAStr::CompareNoCase(const char* text) const {
    return CompareTexts(text_, length_, text, CompareNoCaseAscii);
}

// A null text equals only an empty string.
bool CAStr::operator==(const char* text) const {
    if (text == nullptr) {
        return length_ == 0;
    }
    return Compare(text) == 0;
}

bool CAStr::EndsWith(const char* suffix) const {
    // A null or empty suffix matches every string, an empty one included.
    if (suffix == nullptr || *suffix == '\0') {
        return true;
    }
    if (length_ == 0) {
        return false;
    }
    const int suffixLength = MeasureText(suffix);
    if (suffixLength > length_) {
        return false;
    }
    return std::memcmp(text_ + length_ - suffixLength, suffix, static_cast<std::size_t>(suffixLength)) == 0;
}

// Returns a pointer into this string's block, not an index. A start at or past the length finds
// nothing.
const char* CAStr::Find(const char* sub, int start) const {
    if (start < 0) {
        start = 0;
    }
    if (length_ == 0 || sub == nullptr || *sub == '\0' || start >= length_) {
        return nullptr;
    }
    return std::strstr(text_ + start, sub);
}

int CAStr::FindOneOf(const char* chars) const {
    if (chars == nullptr || length_ == 0) {
        return -1;
    }
    // strpbrk stops at the first zero byte, so bytes after an embedded zero are not searched.
    const char* found = std::strpbrk(text_, chars);
    return found == nullptr ? -1 : static_cast<int>(found - text_);
}

CAStr& CAStr::Remove(char c) {
    if (c == '\0' || length_ == 0) {
        return *this;
    }
    int kept = 0;
    // Compacts the whole length in place, embedded zero bytes included.
    for (int i = 0; i < length_; ++i) {
        if (text_[i] != c) {
            text_[kept++] = text_[i];
        }
    }
    length_ = kept;
    text_[kept] = '\0';
    return *this;
}

CAStr& CAStr::Remove(const char* sub) {
    if (sub == nullptr || *sub == '\0' || length_ == 0) {
        return *this;
    }
    // The text to remove may lie in this string's own block, which the removal rewrites.
    const CAStr subCopy(sub);
    // A one-character text goes to the single-character removal.
    if (subCopy.length_ == 1) {
        return Remove(subCopy.text_[0]);
    }
    return RemoveSubstring(subCopy.text_, subCopy.length_);
}

CAStr& CAStr::RemoveSubstring(const char* sub, int subLength) {
    return ReplaceInPlace(sub, subLength, "", 0);
}

CAStr& CAStr::Replace(const char* oldText, const char* newText) {
    if (length_ == 0 || oldText == nullptr || *oldText == '\0') {
        return *this;
    }
    // A null or empty replacement means removal.
    if (newText == nullptr || *newText == '\0') {
        return Remove(oldText);
    }
    // Both texts are copied because either may point into this string's block, which both paths
    // rewrite.
    const CAStr oldCopy(oldText);
    const CAStr newCopy(newText);
    // A replacement no longer than the old text can be written in place, since writing never
    // overtakes reading.
    if (newCopy.length_ <= oldCopy.length_) {
        return ReplaceInPlace(oldCopy.text_, oldCopy.length_, newCopy.text_, newCopy.length_);
    }
    return ReplaceGrowing(oldCopy.text_, oldCopy.length_, newCopy.text_, newCopy.length_);
}

// Rewrites the text in place for a replacement that is not longer than what it replaces;
// occurrences are searched as in a C string, the bytes behind the last one are kept as they are.
CAStr& CAStr::ReplaceInPlace(const char* oldText, int oldLength, const char* newText, int newLength) {
    int read = 0;
    int write = 0;
    // Each search resumes just after the previous occurrence, so occurrences never overlap. For
    // example, replacing "aa" by "b" in "aaa" gives "ba".
    for (const char* hit = std::strstr(text_, oldText); hit != nullptr;
         hit = std::strstr(text_ + read, oldText)) {
        const int segment = static_cast<int>(hit - text_) - read;
        std::memmove(text_ + write, text_ + read, static_cast<std::size_t>(segment));
        write += segment;
        std::memcpy(text_ + write, newText, static_cast<std::size_t>(newLength));
        write += newLength;
        read += segment + oldLength;
    }
    // The tail after the last occurrence, including anything after an embedded zero, is moved down
    // unchanged.
    const int rest = length_ - read;
    std::memmove(text_ + write, text_ + read, static_cast<std::size_t>(rest));
    length_ = write + rest;
    text_[length_] = '\0';
    return *this;
}

CAStr& CAStr::ReplaceGrowing(const char* oldText, int oldLength, const char* newText, int newLength) {
    // Occurrences are counted first so the result can be sized exactly; long long keeps the
    // product from overflowing.
    long long count = 0;
    for (const char* hit = std::strstr(text_, oldText); hit != nullptr;
         hit = std::strstr(hit + oldLength, oldText)) {
        ++count;
    }
    if (count == 0) {
        return *this;
    }
    const long long resultLength = length_ + count * (newLength - oldLength);
    // A result that would not fit leaves the string unchanged.
    if (resultLength >= INT_MAX) {
        return *this;
    }
    // The text is copied out because Reserve without bKeep discards it. For example, replacing "a"
    // by "xy" in "aba" finds 2 occurrences and sizes the result at 3 + 2 * 1 = 5, giving "xybxy".
    const CAStr source(*this);
    if (!Reserve(static_cast<int>(resultLength), false)) {
        return *this;
    }
    int read = 0;
    int write = 0;
    for (const char* hit = std::strstr(source.text_, oldText); hit != nullptr;
         hit = std::strstr(source.text_ + read, oldText)) {
        const int segment = static_cast<int>(hit - source.text_) - read;
        std::memcpy(text_ + write, source.text_ + read, static_cast<std::size_t>(segment));
        write += segment;
        std::memcpy(text_ + write, newText, static_cast<std::size_t>(newLength));
        write += newLength;
        read += segment + oldLength;
    }
    const int rest = source.length_ - read;
    std::memcpy(text_ + write, source.text_ + read, static_cast<std::size_t>(rest));
    length_ = write + rest;
    text_[length_] = '\0';
    return *this;
}

CAStr& CAStr::MakeUpper() {
    // Stops at an embedded zero byte and leaves the bytes after it as they were.
    for (int i = 0; i < length_ && text_[i] != '\0'; ++i) {
        text_[i] = ToAsciiUpper(text_[i]);
    }
    return *this;
}

CAStr& CAStr::MakeLower() {
    for (int i = 0; i < length_ && text_[i] != '\0'; ++i) {
        text_[i] = ToAsciiLower(text_[i]);
    }
    return *this;
}

CAStr& CAStr::TrimLeft() {
    int skip = 0;
    while (skip < length_ && IsAsciiSpace(text_[skip])) {
        ++skip;
    }
    if (skip > 0) {
        std::memmove(text_, text_ + skip, static_cast<std::size_t>(length_ - skip));
        length_ -= skip;
        text_[length_] = '\0';
    }
    return *this;
}

CAStr& CAStr::TrimRight() {
    int end = length_;
    while (end > 0 && IsAsciiSpace(text_[end - 1])) {
        --end;
    }
    if (end < length_) {
        length_ = end;
        text_[end] = '\0';
    }
    return *this;
}

CAStr& CAStr::Trim() {
    // Trimming the right first means the left trim moves fewer bytes.
    return TrimRight().TrimLeft();
}

CAStr& CAStr::ToHex(bool bSpace) {
    if (length_ == 0) {
        return *this;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    const int width = bSpace ? 3 : 2;
    // The guard keeps the length times the width, plus the terminator, within int.
    if (length_ > (INT_MAX - 1) / width) {
        return *this;
    }
    // The bytes are copied out because Reserve without bKeep clears the block. For example, "A\n"
    // with bSpace gives "41 0A ", with a space after every byte, the last included.
    const CAStr source(*this);
    if (!Reserve(source.length_ * width, false)) {
        return *this;
    }
    int write = 0;
    for (int i = 0; i < source.length_; ++i) {
        const auto byte = static_cast<unsigned char>(source.text_[i]);
        text_[write++] = kDigits[byte >> 4];
        text_[write++] = kDigits[byte & 0x0F];
        if (bSpace) {
            text_[write++] = ' ';
        }
    }
    length_ = write;
    text_[write] = '\0';
    return *this;
}

// Backslash escapes, decoded in place (the output never outgrows the input). Octal numbers
// start at any digit here, unlike the key-sequence escapes.
CAStr& CAStr::Unescape() {
    int read = 0;
    int write = 0;
    while (read < length_) {
        const char c = text_[read];
        if (c != '\\') {
            text_[write++] = c;
            ++read;
            continue;
        }
        // A lone backslash at the end is dropped.
        if (read + 1 >= length_) {
            ++read;
            break;
        }
        const char letter = text_[read + 1];
        // Takes up to three octal digits. For example, "\101" gives 'A' and "\0" a zero byte,
        // while "\777" (511) does not fit a byte, so only the backslash is dropped and "777" stays
        // as text.
        if (IsOctalDigit(letter)) {
            int value = 0;
            int digits = 0;
            while (digits < 3 && read + 1 + digits < length_ && IsOctalDigit(text_[read + 1 + digits])) {
                value = value * 8 + (text_[read + 1 + digits] - '0');
                ++digits;
            }
            if (value <= 255) {
                text_[write++] = static_cast<char>(value);
                read += 1 + digits;
            } else {
                ++read; // drops the backslash; the digits are copied as text
            }
            continue;
        }
        // \x needs two hex digits. For example, "\x4g" drops the backslash and keeps "x4g" as
        // text.
        if (letter == 'x') {
            const int high = read + 2 < length_ ? platform::HexDigitValue(text_[read + 2]) : -1;
            const int low = read + 3 < length_ ? platform::HexDigitValue(text_[read + 3]) : -1;
            if (high >= 0 && low >= 0) {
                text_[write++] = static_cast<char>(high * 16 + low);
                read += 4;
            } else {
                text_[write++] = 'x';
                read += 2;
            }
            continue;
        }
        // Any other letter stands for itself; so does "a" here, where the key-sequence escapes
        // make it the bell.
        const int control = letter == 'a' ? -1 : platform::EscapeLetterByte(letter);
        // A negative answer from EscapeLetterByte keeps the letter itself.
        text_[write++] = control >= 0 ? static_cast<char>(control) : letter;
        read += 2;
    }
    // A string without a block has nothing to terminate and stays null.
    if (text_ != nullptr) {
        length_ = write;
        text_[write] = '\0';
    }
    return *this;
}

CAStr CAStr::Left(int n) const {
    if (n < 0) {
        n = 0;
    }
    // A count past the length returns a copy of the whole string; a negative count gives an empty
    // string.
    return n < length_ ? CAStr(text_, n) : CAStr(*this);
}

CAStr CAStr::Right(int n) const {
    if (n < 0) {
        n = 0;
    }
    return n < length_ ? CAStr(text_ + length_ - n, n) : CAStr(*this);
}

// For example, "hello".Mid(3, 10) trims the count to 2 and gives "lo"; a position past the length
// gives an empty string.
CAStr CAStr::Mid(int pos, int n) const {
    if (pos < 0) {
        pos = 0;
    }
    if (n < 0) {
        n = 0;
    }
    if (pos > length_) {
        return CAStr();
    }
    if (n > length_ - pos) {
        n = length_ - pos;
    }
    if (n == 0) {
        return CAStr();
    }
    if (pos == 0 && n == length_) {
        return CAStr(*this);
    }
    return CAStr(text_ + pos, n);
}

CAStr CAStr::Mid(int pos) const {
    if (pos < 0) {
        pos = 0;
    }
    return Mid(pos, length_ - pos);
}

CAStr& CAStr::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
    return *this;
}

CAStr& CAStr::FormatV(const char* fmt, va_list args) {
    if (fmt == nullptr) {
        Empty(false);
        return *this;
    }
    // size counts the terminator as well, so a block for size - 1 characters is reserved.
    const int size = GetFormattedLength(fmt, args);
    if (size == 0) {
        // The C library refused the format (an unconvertible wide argument): no text.
        Empty(false);
        return *this;
    }
    // Formatting into a fresh block keeps this string's text readable for arguments (and the
    // format) that point into it; the old block goes only after the swap.
    CAStr result;
    // If no block can be had, the old text is kept.
    if (!result.Reserve(size - 1, false)) {
        return *this;
    }
    const int written = SafeVsnprintf(result.text_, size, fmt, args);
    // A negative result from the formatter leaves an empty text in the new block.
    result.length_ = written < 0 ? 0 : written;
    result.text_[result.length_] = '\0';
    // The swap hands the old block to result, which frees it when it goes out of scope.
    Swap(result);
    return *this;
}

} // namespace plx
