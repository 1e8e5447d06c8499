/*
 * Wraps ICU regular expressions behind UTF-8 strings. compile() builds the pattern once, and each
 * matching method converts its text to UTF-16, makes its own matcher over it and converts results
 * back. readMatch() turns a matcher's current position into a Match for firstMatch() and
 * allMatches(). The static forms compile their pattern on every call, then use the member forms,
 * and treat an invalid pattern like a text without a match.
 */
#include "platform/foundation/RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace ns {

struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// ICU puts U+FFFD in place of invalid UTF-8, so malformed input is still searched rather than
// refused.
icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Reads the current match of `m` (whose input is `input`).
RegularExpression::Match readMatch(icu::RegexMatcher& m) {
    RegularExpression::Match match;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t groups = m.groupCount();
    for (int32_t g = 0; g <= groups; ++g) {
        // ICU calls do nothing when handed a failed status, so it is reset to keep one group's
        // failure from spoiling the next.
        status = U_ZERO_ERROR;
        const int32_t start = m.start(g, status);
        const int32_t end = m.end(g, status);
        // A group that took no part has start -1. It still gets an entry, so indexes stay equal to
        // group numbers: "(a)|(b)" on "b" gives "b", "" and "b".
        if (U_FAILURE(status) || start < 0) {
            match.groups.emplace_back();
            match.groupRanges.push_back(Range{NotFound, 0});
            continue;
        }
        status = U_ZERO_ERROR;
        match.groups.push_back(toUtf8(m.group(g, status)));
        match.groupRanges.push_back(Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
    }
    match.range = match.groupRanges.empty() ? Range{NotFound, 0} : match.groupRanges[0];
    return match;
}

} // namespace

std::optional<RegularExpression> RegularExpression::compile(std::string_view pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern.reset(icu::RegexPattern::compile(
        toUnicode(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    // A pattern that does not compile never becomes an object, which is why the matching methods
    // use compiled_ without a check.
    if (U_FAILURE(status) || !compiled->pattern) {
        return std::nullopt;
    }
    RegularExpression re;
    re.pattern_ = std::string(pattern);
    re.compiled_ = std::move(compiled);
    return re;
}

bool RegularExpression::isMatchedBy(std::string_view text) const {
    const icu::UnicodeString input = toUnicode(text); // outlives the matcher
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status)) {
        return false;
    }
    // Searches anywhere in the text, so "\d" is found in "a1", whereas matchesWhole() answers
    // false for the same pair.
    const bool found = m->find(0, status);
    return U_SUCCESS(status) && found;
}

bool RegularExpression::matchesWhole(std::string_view text) const {
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status)) {
        return false;
    }
    const bool found = m->matches(status);
    return U_SUCCESS(status) && found;
}

std::optional<RegularExpression::Match> RegularExpression::firstMatch(std::string_view text) const {
    // The matcher refers to this string instead of copying it, so input must be declared first and
    // live as long as the matcher.
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !m->find(0, status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    return readMatch(*m);
}

std::vector<RegularExpression::Match> RegularExpression::allMatches(std::string_view text) const {
    std::vector<Match> out;
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status)) {
        return out;
    }
    // Each find() goes on from the end of the previous match, so "\d+" on "a1b22" yields "1" and
    // "22". ICU steps past an empty match, so the loop ends for patterns like "x*" too.
    while (m->find(status) && U_SUCCESS(status)) {
        out.push_back(readMatch(*m));
    }
    return out;
}

std::string RegularExpression::replaceAll(std::string_view text, std::string_view replacement) const {
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    // The replacement follows ICU syntax, where $1 inserts a group and a backslash escapes:
    // "(a)(b)" with "$2$1" turns "xab" into "xba". An error, such as a reference to a group the
    // pattern lacks, returns the text unchanged.
    const icu::UnicodeString result = m->replaceAll(toUnicode(replacement), status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    return toUtf8(result);
}

bool RegularExpression::isMatchedBy(std::string_view text, std::string_view pattern) {
    const auto re = compile(pattern);
    return re && re->isMatchedBy(text);
}

bool RegularExpression::matchesWhole(std::string_view text, std::string_view pattern) {
    const auto re = compile(pattern);
    return re && re->matchesWhole(text);
}

std::optional<std::string> RegularExpression::firstMatch(std::string_view text, std::string_view pattern) {
    const auto re = compile(pattern);
    if (!re) {
        return std::nullopt;
    }
    const auto match = re->firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    // Index 0 exists whenever there is a match, as readMatch() adds the whole match first.
    return match->groups[0];
}

Range RegularExpression::rangeOfFirstMatch(std::string_view text, std::string_view pattern) {
    const auto re = compile(pattern);
    if (!re) {
        return Range{NotFound, 0};
    }
    const auto match = re->firstMatch(text);
    return match ? match->range : Range{NotFound, 0};
}

std::vector<std::string> RegularExpression::captures(std::string_view text, std::string_view pattern) {
    const auto re = compile(pattern);
    if (!re) {
        return {};
    }
    auto match = re->firstMatch(text);
    // An empty vector means no match or an invalid pattern; a match gives at least one element,
    // the whole match.
    return match ? std::move(match->groups) : std::vector<std::string>{};
}

std::string RegularExpression::replaceAll(std::string_view text, std::string_view pattern,
                                          std::string_view replacement) {
    const auto re = compile(pattern);
    return re ? re->replaceAll(text, replacement) : std::string(text);
}

} // namespace ns
