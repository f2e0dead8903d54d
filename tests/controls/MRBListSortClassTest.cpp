/*
 * Checks MRBListSortClass::CompareItems, which compares two texts under a sort type and returns
 * -1, 0 or 1. A table of pairs fixes the result for integers (1), text without case (2), dates (3)
 * and floating point (4), their negatives reversing the order, and unknown types comparing
 * everything equal. A second test sorts shuffled mixed texts many times per type and requires one
 * consistent order, which only a strict weak ordering guarantees.
 */
#include "controls/MRBListSortClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

struct Case {
    long sortParam;
    const char* a;
    const char* b;
    // The exact three-way result: -1, 0 or 1.
    int expected;
};

const Case cases[] = {
    // Integers: three-way, so opposite large values cannot overflow into the wrong order.
    {1, "2000000000", "-2000000000", 1},
    {1, "-2000000000", "2000000000", -1},
    {1, "99999999999", "2147483647", 0},
    {1, "-99999999999", "-2147483648", 0},
    {1, " 12abc", "12", 0},
    {1, "abc", "0", 0},
    {-1, "1", "2", 1},
    // Text, without case.
    {2, "apple", "APPLE", 0},
    {2, "b", "A", 1},
    {-2, "a", "B", 1},
    // Dates: equal ones are equal, text that is no date comes before every date.
    {3, "2020-01-02 10:00:00", "2020-01-02 10:00:00", 0},
    {3, "2020-01-02 10:00:00", "2020-01-02 10:00:01", -1},
    {3, "2021-03-04", "2020-12-31", 1},
    {3, "no date", "2020-01-02", -1},
    {3, "2020-01-02", "no date", 1},
    {3, "no date", "", 0},
    {-3, "no date", "2020-01-02", 1},
    // Floating point: NaN after every number.
    {4, "1.5", "1.50", 0},
    {4, "2", "10", -1},
    {4, "nan", "1e308", 1},
    {4, "-inf", "nan", -1},
    {4, "nan", "NAN", 0},
    {-4, "2", "10", 1},
    // Unknown types.
    {0, "1", "2", 0},
    {5, "1", "2", 0},
};

} // namespace

TEST(MRBListSortClass, ComparesEachTypeThreeWay) {
    for (const Case& c : cases) {
        EXPECT_EQ(MRBListSortClass::CompareItems(c.a, c.b, c.sortParam), c.expected)
            << "type " << c.sortParam << ": \"" << c.a << "\" vs \"" << c.b << "\"";
    }
}

TEST(MRBListSortClass, EveryTypeSortsShuffledTextsIntoOneOrder) {
    const std::vector<wxString> texts = {
        "2000000000", "-2000000000", "99999999999", "7",          "abc",   "",      "1.5",
        "nan",        "-inf",        "2020-01-02",  "2020-01-02", "Apple", "apple", "2019-12-31 23:59:59",
        "x",          "1e3",
    };
    // A fixed seed makes every run shuffle the same way.
    std::mt19937 random(15);
    for (const long type : {1L, 2L, 3L, 4L, -1L, -2L, -3L, -4L}) {
        SCOPED_TRACE(type);
        const auto less = [type](const wxString& a, const wxString& b) {
            return MRBListSortClass::CompareItems(a, b, type) < 0;
        };
        std::vector<wxString> first;
        for (int round = 0; round < 20; ++round) {
            std::vector<wxString> shuffled = texts;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            std::sort(shuffled.begin(), shuffled.end(), less);
            ASSERT_TRUE(std::is_sorted(shuffled.begin(), shuffled.end(), less));
            // Equal texts aside, every shuffle ends in the same order.
            if (first.empty()) {
                first = shuffled;
            }
            for (size_t i = 0; i < texts.size(); ++i) {
                // Compared with CompareItems rather than by text, since texts that compare equal
                // may legitimately trade places between shuffles.
                EXPECT_EQ(MRBListSortClass::CompareItems(first[i], shuffled[i], type), 0) << i;
            }
        }
    }
}
