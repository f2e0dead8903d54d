#pragma once

#include <set>
#include <string>

// A sorted set of words for the editor's auto-completion list and call-tip signatures. Words
// that are equal without regard to case are kept once, in the spelling added first.
//
// The order folds ASCII letters to upper case, as Scintilla does when it searches a presorted
// list without regard to case. Folding to lower case would sort "_" before the letters instead
// of after the upper-case ones, and Scintilla's search would then miss words such as
// "MB_RETRYCANCEL" and close the list while they are typed.
class CKeywordSet {
public:
    // An empty word is ignored.
    void Add(const std::string& word);
    // Whether some word starts with text, without regard to case.
    bool HasPrefix(const std::string& text) const;
    // All words in set order, joined by single blanks (no trailing blank).
    const std::string& GetList();
    // The words that start with text, with or without regard to case, joined by single blanks.
    std::string GetMatches(const std::string& text, bool ignoreCase) const;
    void Clear();

private:
    struct KeywordLess {
        bool operator()(const std::string& left, const std::string& right) const;
    };

    std::set<std::string, KeywordLess> words_;
    std::string list_;
    bool stale_ = false;
};
