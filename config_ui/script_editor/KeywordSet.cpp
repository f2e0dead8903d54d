/*
 * Keeps completion words in a std::set ordered by an ASCII comparison that folds letters to upper
 * case, so words differing only in case collapse into one entry. Add marks the cached blank-joined
 * list stale, and GetList rebuilds it only then, so calls between additions reuse the same text.
 * HasPrefix needs one lower_bound lookup, while GetMatches walks every word and can also match
 * with case.
 */
#include "config_ui/script_editor/KeywordSet.h"

#include <algorithm>

namespace {

// Only ASCII a to z are folded; bytes of 128 and above compare as themselves, so non-ASCII letters
// that differ in case stay different words.
unsigned char FoldToUpper(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Compares at most length bytes of both texts (all of them when length is npos).
int CompareFolded(const std::string& left, const std::string& right, std::string::size_type length) {
    const auto count = std::min({left.size(), right.size(), length});
    for (std::string::size_type i = 0; i < count; ++i) {
        const unsigned char a = FoldToUpper(left[i]);
        const unsigned char b = FoldToUpper(right[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    // When one text runs out first within length, the shorter sorts first: "MB_OK" against
    // "MB_OKCANCEL" gives -1, while "MB_OK" against "mb_" with length 3 gives 0.
    const auto leftLength = std::min(left.size(), length);
    const auto rightLength = std::min(right.size(), length);
    return leftLength == rightLength ? 0 : (leftLength < rightLength ? -1 : 1);
}

bool StartsWith(const std::string& word, const std::string& prefix, bool ignoreCase) {
    if (word.size() < prefix.size()) {
        return false;
    }
    // The size check above guarantees word has prefix.size() bytes, so the limited folded
    // comparison looks only at the prefix.
    return ignoreCase ? CompareFolded(word, prefix, prefix.size()) == 0
                      : word.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool CKeywordSet::KeywordLess::operator()(const std::string& left, const std::string& right) const {
    return CompareFolded(left, right, std::string::npos) < 0;
}

void CKeywordSet::Add(const std::string& word) {
    if (word.empty()) {
        return;
    }
    // A word equal to a held one under folding is not inserted: adding "close" after "Close" keeps
    // "Close".
    words_.insert(word);
    stale_ = true;
}

bool CKeywordSet::HasPrefix(const std::string& text) const {
    // Words that start with text without regard to case follow each other in this order, from
    // the first word not less than text.
    const auto candidate = words_.lower_bound(text);
    // An empty text matches whenever the set holds any word, since lower_bound then returns the
    // first word.
    return candidate != words_.end() && StartsWith(*candidate, text, true);
}

const std::string& CKeywordSet::GetList() {
    if (stale_) {
        list_.clear();
        for (const std::string& word : words_) {
            if (!list_.empty()) {
                list_ += ' ';
            }
            list_ += word;
        }
        stale_ = false;
    }
    return list_;
}

std::string CKeywordSet::GetMatches(const std::string& text, bool ignoreCase) const {
    std::string matches;
    for (const std::string& word : words_) {
        if (StartsWith(word, text, ignoreCase)) {
            if (!matches.empty()) {
                matches += ' ';
            }
            matches += word;
        }
    }
    return matches;
}

void CKeywordSet::Clear() {
    words_.clear();
    list_.clear();
    // The empty list_ already matches the empty set, so nothing needs rebuilding.
    stale_ = false;
}
