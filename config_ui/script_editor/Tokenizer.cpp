/*
 * Splits a text into tokens at any of the delimiter characters and converts each token to a
 * string, number or boolean. All readers share one position in the text. Each call consumes one
 * token and the delimiter after it, so calls must come in the order of the fields. SetText starts
 * over at 0. The number readers share one locale-free parse of the token's start and fall back to
 * the caller's default when no number is found there.
 */
#include "config_ui/script_editor/Tokenizer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <strings.h>

namespace {

// The number at the start of token as the scanf conversions read it: leading white space and a
// sign are allowed, anything after the number is ignored. Parsed without the process locale, so
// a decimal point is always ".".
template <typename Number>
std::optional<Number> ParseLeadingNumber(const std::string& token) {
    const char* first = token.data();
    const char* last = token.data() + token.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first))) {
        ++first;
    }
    // std::from_chars accepts a leading '-' but not a '+', so a plus sign is stepped over here.
    if (first != last && *first == '+') {
        ++first;
    }
    Number value{};
    const auto [end, error] = std::from_chars(first, last, value);
    // No digits, or a value outside Number's range, gives nullopt. For int32_t, " 12abc" gives 12,
    // and "99999999999" falls back to the caller's default.
    if (error != std::errc() || end == first) {
        return std::nullopt;
    }
    return value;
}

// Every comma becomes a point, so "3,5" parses as 3.5, and "1,234" reads as 1.234 rather than
// 1234.
std::string WithDecimalPoints(std::string token) {
    std::replace(token.begin(), token.end(), ',', '.');
    return token;
}

} // namespace

CTokenizer::CTokenizer(std::string text, std::string delimiters)
    : text_(std::move(text)), delimiters_(std::move(delimiters)) {}

void CTokenizer::SetText(std::string text) {
    text_ = std::move(text);
    position_ = 0;
}

std::string CTokenizer::NextToken() {
    const auto start = position_;
    while (position_ < text_.size() && !IsDelimiter(text_[position_])) {
        ++position_;
    }
    std::string token = text_.substr(start, position_ - start);
    // At the end of the text there is no delimiter to step over. A text ending in a delimiter,
    // such as "a;", gives "a", after which HasMoreTokens is false, so no trailing empty token is
    // read.
    if (position_ < text_.size()) {
        ++position_;
    }
    return token;
}

std::string CTokenizer::NextQuotedToken(bool quoted, const std::string& defaultValue) {
    if (!HasMoreTokens()) {
        return defaultValue;
    }
    if (!quoted) {
        return NextToken();
    }
    // The search starts at the current position and skips whatever comes before the opening quote,
    // delimiters included.
    const auto opening = text_.find('"', position_);
    if (opening == std::string::npos) {
        // Without an opening quote the rest of the text is consumed and an empty token is
        // returned, not the default.
        position_ = text_.size();
        return {};
    }
    const auto start = opening + 1;
    // std::min maps npos to the text's size, so an unclosed quote yields everything to the end and
    // the substr length stays valid. For `"ab"x;c`, the token is ab, then x and ; are skipped and
    // the position rests on c.
    const auto closing = std::min(text_.find('"', start), text_.size());
    std::string token = text_.substr(start, closing - start);
    position_ = closing;
    if (position_ < text_.size()) {
        ++position_;
        while (position_ < text_.size() && !IsDelimiter(text_[position_])) {
            ++position_;
        }
        if (position_ < text_.size()) {
            ++position_;
        }
    }
    return token;
}

int32_t CTokenizer::NextInt(int32_t defaultValue) {
    return ParseLeadingNumber<int32_t>(NextToken()).value_or(defaultValue);
}

int32_t CTokenizer::NextLong(int32_t defaultValue) {
    // A long of the stored formats has 32 bits, as an int.
    return NextInt(defaultValue);
}

float CTokenizer::NextFloat(float defaultValue) {
    return ParseLeadingNumber<float>(WithDecimalPoints(NextToken())).value_or(defaultValue);
}

double CTokenizer::NextDouble(double defaultValue) {
    return ParseLeadingNumber<double>(WithDecimalPoints(NextToken())).value_or(defaultValue);
}

bool CTokenizer::NextBool(bool defaultValue) {
    const std::string token = NextToken();
    // A leading number wins over the words, so "1x" gives true and "0" gives false. "yes" gives
    // the default.
    if (const auto number = ParseLeadingNumber<int32_t>(token)) {
        return *number != 0;
    }
    // strcasecmp comes from POSIX <strings.h>.
    if (strcasecmp(token.c_str(), "true") == 0) {
        return true;
    }
    if (strcasecmp(token.c_str(), "false") == 0) {
        return false;
    }
    return defaultValue;
}
