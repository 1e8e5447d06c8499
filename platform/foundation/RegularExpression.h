#pragma once

// Regular expressions over ICU (Unicode \w \W \d \s, ICU syntax). Positions and ranges count UTF-16 units.
// A compiled expression may be used from one thread at a time; the static helpers compile per call and are safe
// from any thread. An invalid pattern never matches (and replaceAll leaves the text as it is).

#include "platform/foundation/Strings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class RegularExpression {
public:
    struct Match {
        Range range;                     // of the whole match, UTF-16 units
        std::vector<std::string> groups; // groups[0] is the match; an unmatched group is ""
        std::vector<Range> groupRanges;  // NotFound location for an unmatched group
    };

    // nullopt when the pattern does not compile.
    static std::optional<RegularExpression> compile(std::string_view pattern, bool caseInsensitive = false);

    bool isMatchedBy(std::string_view text) const; // a match anywhere
    bool matchesWhole(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text) const;
    std::vector<Match> allMatches(std::string_view text) const;
    // ICU replacement syntax: $1 for a group, \$ for a dollar.
    std::string replaceAll(std::string_view text, std::string_view replacement) const;
    const std::string& pattern() const { return pattern_; }

    // One-shot helpers.
    static bool isMatchedBy(std::string_view text, std::string_view pattern);
    static bool matchesWhole(std::string_view text, std::string_view pattern);
    static std::optional<std::string> firstMatch(std::string_view text, std::string_view pattern);
    static Range rangeOfFirstMatch(std::string_view text, std::string_view pattern); // NotFound when none
    // The groups of the first match (groups[0] is the whole match); empty when nothing matches.
    static std::vector<std::string> captures(std::string_view text, std::string_view pattern);
    static std::string replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

    struct Compiled;

private:
    RegularExpression() = default;
    std::string pattern_;
    std::shared_ptr<const Compiled> compiled_;
};

} // namespace ns
