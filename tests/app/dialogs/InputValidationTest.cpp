/*
 * A table test for InputRefusal, which returns no value when the text is acceptable and otherwise
 * the message to show. The cases show that integers may have a leading blank or plus sign but no
 * trailing blank or fraction, and that the range check uses the full value even beyond 32 bits.
 * Decimals need a dot, strings are measured in bytes, and a type value such as 7 is accepted even
 * though its minimum lies above its maximum.
 */
#include "app/dialogs/InputValidation.h"

#include <gtest/gtest.h>

namespace {

struct ValidationCase {
    const char* text;
    int type;
    double minimum;
    double maximum;
    // Otherwise the exact message, with the range formatted in.
    const char* refusal; // nullptr: accepted
};

TEST(InputValidationTest, TextsAreCheckedAgainstTheirTypeAndRange) {
    const char* longRefusal = "Please enter an integer number between 1 and 10.";
    // Double bounds are printed with six decimals, while long bounds are printed as whole numbers.
    const char* doubleRefusal = "Please enter a number between 0.000000 and 1.000000.";
    const char* stringRefusal = "The entered string has to be between 2 and 4 characters long.";
    const ValidationCase cases[] = {
        {"5", kInputLong, 1, 10, nullptr},
        {" 7", kInputLong, 1, 10, nullptr},
        {"+7", kInputLong, 1, 10, nullptr},
        {"11", kInputLong, 1, 10, longRefusal},
        {"5.0", kInputLong, 1, 10, longRefusal},
        {"5 ", kInputLong, 1, 10, longRefusal},
        {"", kInputLong, 1, 10, longRefusal},
        {"-", kInputLong, 1, 10, longRefusal},
        // Beyond 32 bits, even when the low 32 bits would fit.
        {"4294967297", kInputLong, 0, 1e10, "Please enter an integer number between 0 and 10000000000."},
        {"-2147483648", kInputLong, -3e9, 0, nullptr},
        {"0.5", kInputDouble, 0, 1, nullptr},
        {"1e-1", kInputDouble, 0, 1, nullptr},
        {" -0", kInputDouble, -1, 1, nullptr},
        {"0,5", kInputDouble, 0, 1, doubleRefusal},
        {"1.5", kInputDouble, 0, 1, doubleRefusal},
        {"0.5x", kInputDouble, 0, 1, doubleRefusal},
        {"abcde", kInputString, 2, 4, stringRefusal},
        {"ab", kInputString, 2, 4, nullptr},
        // Bytes of the ANSI code page: one for each accented letter.
        {"\xE9\xE9\xE9\xE9\xE9", kInputStringMulti, 2, 4, stringRefusal},
        {"a\r\nb", kInputStringMulti, 2, 4, nullptr},
        {"", 0, 0, 0, nullptr},
        {"anything", 7, 5, 1, nullptr},
    };
    for (const ValidationCase& c : cases) {
        // Every text is checked with its own type and range.
        const std::optional<std::string> refusal = InputRefusal(c.text, c.type, c.minimum, c.maximum);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal) << '"' << c.text << "\" " << refusal.value_or("");
        } else {
            // value_or("accepted") turns an unexpected acceptance into a readable mismatch.
            EXPECT_EQ(refusal.value_or("accepted"), c.refusal) << '"' << c.text << '"';
        }
    }
}

} // namespace
