#include "config_ui/script_editor/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Tokenizer, SplitsAtEveryDelimiterWithEmptyTokensBetweenAdjacentOnes) {
    CTokenizer tokenizer("a,,b;c,", ",;");
    std::vector<std::string> tokens;
    while (tokenizer.HasMoreTokens()) {
        tokens.push_back(tokenizer.NextToken());
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "b", "c"}));
    EXPECT_EQ(tokenizer.NextToken(), "");

    tokenizer.SetText("x y");
    tokenizer.SetDelimiters(" ");
    EXPECT_EQ(tokenizer.NextToken(), "x");
    EXPECT_EQ(tokenizer.NextToken(), "y");
    EXPECT_FALSE(tokenizer.HasMoreTokens());
}

TEST(Tokenizer, QuotedTokensKeepTheirDelimitersAndSkipToTheNextOne) {
    CTokenizer tokenizer("\"a,b\" rest,next,\"open", ",");
    EXPECT_EQ(tokenizer.NextQuotedToken(true, "default"), "a,b");
    EXPECT_EQ(tokenizer.NextQuotedToken(false, "default"), "next");
    EXPECT_EQ(tokenizer.NextQuotedToken(true, "default"), "open");
    EXPECT_FALSE(tokenizer.HasMoreTokens());
    EXPECT_EQ(tokenizer.NextQuotedToken(true, "default"), "default");

    CTokenizer unquoted("no quote here", ",");
    EXPECT_EQ(unquoted.NextQuotedToken(true, "default"), "");
    EXPECT_FALSE(unquoted.HasMoreTokens());
}

TEST(Tokenizer, NumbersTakeADecimalCommaAndFallBackToTheirDefault) {
    CTokenizer tokenizer("1,5;2,25;42x; -7;x;+3", ";");
    EXPECT_FLOAT_EQ(tokenizer.NextFloat(-1.0f), 1.5f);
    EXPECT_DOUBLE_EQ(tokenizer.NextDouble(-1.0), 2.25);
    EXPECT_EQ(tokenizer.NextInt(-1), 42);
    EXPECT_EQ(tokenizer.NextLong(-1), -7);
    EXPECT_EQ(tokenizer.NextInt(99), 99);
    EXPECT_EQ(tokenizer.NextInt(99), 3);
    EXPECT_FALSE(tokenizer.HasMoreTokens());
    EXPECT_EQ(tokenizer.NextInt(11), 11);
    EXPECT_DOUBLE_EQ(tokenizer.NextDouble(0.5), 0.5);
}

TEST(Tokenizer, BooleansFromWordsInAnyCaseAndFromNumbers) {
    struct Case {
        const char* token;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"TRUE", false, true}, {"False", true, false}, {"0", true, false},      {"7", false, true},
        {"-1", false, true},   {"maybe", true, true},  {"maybe", false, false}, {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        CTokenizer tokenizer(c.token, ",");
        EXPECT_EQ(tokenizer.NextBool(c.defaultValue), c.expected);
    }
}
