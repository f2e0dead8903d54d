#pragma once

#include <cstdint>
#include <string>

// Reads delimited tokens from a text, where every character of the delimiter text delimits. The
// readers never fail: at the end of the text they give what was read so far or their default.
class CTokenizer {
public:
    CTokenizer(std::string text, std::string delimiters);

    // The characters up to the next delimiter, which is consumed; two adjacent delimiters give an
    // empty token.
    std::string NextToken();
    // At the end of the text the default. Quoted: the text between the next two double quotes
    // (or up to the end), then everything up to and including the next delimiter is skipped.
    std::string NextQuotedToken(bool quoted, const std::string& defaultValue);
    int32_t NextInt(int32_t defaultValue);
    int32_t NextLong(int32_t defaultValue);
    // A decimal comma reads as a decimal point.
    float NextFloat(float defaultValue);
    double NextDouble(double defaultValue);
    // A number gives whether it is not 0; "true" and "false" in any case give their value.
    bool NextBool(bool defaultValue);
    bool HasMoreTokens() const { return position_ != text_.size(); }
    void SetDelimiters(std::string delimiters) { delimiters_ = std::move(delimiters); }
    void SetText(std::string text);

private:
    bool IsDelimiter(char c) const { return delimiters_.find(c) != std::string::npos; }

    std::string text_;
    std::string delimiters_;
    std::string::size_type position_ = 0;
};
