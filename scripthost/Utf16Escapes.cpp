/*
 * Converts between UTF-16 text and its escaped form, building each result in a std::u16string and
 * assigning it to the CWStr in one step.
 */
#include "scripthost/Utf16Escapes.h"

#include <string>

void EscapeNulAndBackslash(plx::CWStr& out, const char16_t* characters, size_t length) {
    std::u16string escaped;
    // At most every unit doubles when escaped.
    escaped.reserve(2 * length + 1);
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = characters[i];
        if (unit == u'\0') {
            escaped += u"\\0";
        } else if (unit == u'\\') {
            escaped += u"\\\\";
        } else {
            escaped += unit;
        }
    }
    out.Assign(escaped.data(), static_cast<int>(escaped.size()));
}

void UnescapeNulAndBackslash(plx::CWStr& text) {
    std::u16string unescaped;
    const char16_t* units = text.c_str();
    const int length = text.GetLength();
    unescaped.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        // Example: the three units backslash, '0', backslash give a NUL; the last backslash has no
        // following unit, so it is kept as it is.
        if (units[i] == u'\\' && i + 1 < length && (units[i + 1] == u'0' || units[i + 1] == u'\\')) {
            unescaped += units[i + 1] == u'0' ? u'\0' : u'\\';
            ++i;
        } else {
            unescaped += units[i];
        }
    }
    text.Assign(unescaped.data(), static_cast<int>(unescaped.size()));
}
