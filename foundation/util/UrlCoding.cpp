#include "foundation/util/UrlCoding.h"

#include "foundation/strings/AsciiText.h"
#include "foundation/strings/FormatSupport.h"
#include "platform/text/EscapeCharacters.h"

#include <cstring>
#include <string>

namespace plx {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kUnreservedMarks[] = "._-$,;~()";

// Writes pieces into a caller's buffer while they fit whole and counts every byte, so one pass
// both fills the buffer and measures the size needed.
class CBoundedWriter {
public:
    CBoundedWriter(char* buffer, int size) : buffer_(size > 0 ? buffer : nullptr), size_(size) {}

    void Put(const char* piece, int length) {
        if (buffer_ != nullptr && count_ + length <= size_ - 1) {
            std::memcpy(buffer_ + count_, piece, static_cast<std::size_t>(length));
        }
        count_ += length;
    }

    // Terminates the text and reports the size as the URL functions define it.
    bool Finish(int& size) const {
        if (buffer_ == nullptr || count_ + 1 > size_) {
            size = count_ + 1;
            return false;
        }
        buffer_[count_] = '\0';
        size = count_;
        return true;
    }

private:
    char* buffer_;
    int size_;
    int count_ = 0;
};

bool IsAsciiAlphanumeric(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsUnreserved(unsigned char c) {
    return IsAsciiAlphanumeric(c) || (c != '\0' && std::strchr(kUnreservedMarks, c) != nullptr);
}

void EncodeByte(unsigned char c, bool bPlus, CBoundedWriter& writer) {
    if (bPlus && IsAsciiSpace(static_cast<char>(c))) {
        writer.Put("+", 1);
    } else if (IsUnreserved(c)) {
        writer.Put(reinterpret_cast<const char*>(&c), 1);
    } else {
        const char triple[3] = {'%', kHexDigits[c >> 4], kHexDigits[c & 0x0F]};
        writer.Put(triple, 3);
    }
}

// Decodes the escape or byte at text and returns the number of input bytes it took.
int DecodeAt(const char* text, bool bPlus, CBoundedWriter& writer) {
    if (text[0] == '%' && platform::HexDigitValue(text[1]) >= 0 && platform::HexDigitValue(text[2]) >= 0) {
        const char byte =
            static_cast<char>(platform::HexDigitValue(text[1]) * 16 + platform::HexDigitValue(text[2]));
        writer.Put(&byte, 1);
        return 3;
    }
    writer.Put(bPlus && text[0] == '+' ? " " : text, 1);
    return 1;
}

// Runs one of the buffer codecs into a string: measure, reserve exactly, code again. The source
// is copied first, since it may lie in the string's own block, which reserving discards.
template <typename String, typename Codec>
const char* CodeIntoString(const char* text, String& out, bool bPlus, Codec codec) {
    const std::string source = text == nullptr ? std::string() : std::string(text);
    int size = 0;
    codec(source.c_str(), nullptr, size, bPlus);
    char* buffer = out.GetBuffer(size - 1);
    if (buffer == nullptr || !codec(source.c_str(), buffer, size, bPlus)) {
        out.Assign("", 0);
        return out.c_str();
    }
    out.ReleaseBuffer(size);
    return out.c_str();
}

} // namespace

bool UrlEncode(const char* text, char* buffer, int& size, bool bPlus) {
    CBoundedWriter writer(buffer, size);
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        EncodeByte(static_cast<unsigned char>(*p), bPlus, writer);
    }
    return writer.Finish(size);
}

const char* UrlEncode(const char* text, CAStr& out, bool bPlus) {
    return CodeIntoString(text, out, bPlus,
                          [](const char* t, char* b, int& s, bool p) { return UrlEncode(t, b, s, p); });
}

bool UrlDecode(const char* text, char* buffer, int& size, bool bPlus) {
    CBoundedWriter writer(buffer, size);
    for (const char* p = text; p != nullptr && *p != '\0';) {
        p += DecodeAt(p, bPlus, writer);
    }
    return writer.Finish(size);
}

const char* UrlDecode(const char* text, CUtf8Str& out, bool bPlus) {
    if (text == nullptr || *text == '\0') {
        out.Assign("", 0);
        return out.c_str();
    }
    return CodeIntoString(text, out, bPlus,
                          [](const char* t, char* b, int& s, bool p) { return UrlDecode(t, b, s, p); });
}

} // namespace plx
