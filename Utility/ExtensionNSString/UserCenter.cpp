/*
 * Judges form input and builds e-mail completions. Digits, phone numbers and passwords go through
 * one pattern helper, e-mail addresses through a hand-written byte scan, and a user name passes if
 * either the e-mail or the phone check accepts it. The scan reports problems as message texts,
 * which isValidEmail reduces to a yes or no.
 */
#include "Utility/ExtensionNSString/UserCenter.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"

#include <array>
#include <cstring>

namespace {

bool matches(std::string_view text, std::string_view pattern) {
    if (isBlankString(text)) {
        return false;
    }
    const auto found = ns::RegularExpression::firstMatch(text, pattern);
    // The digit pattern can match an empty run, so the match itself must be non-blank as well.
    return found && !isBlankString(*found);
}

constexpr std::array<std::string_view, 8> kMailDomains{"163.com", "sina.com",  "qq.com",      "sohu.com",
                                                       "126.com", "gmail.com", "hotmail.com", "yahoo.com"};

constexpr int kMaxEmailLength = 64;

bool stopsScan(unsigned char c) {
    const bool printable = c >= 0x20 && c < 0x7f;
    return !printable || c == ' ';
}

} // namespace

bool isValidNumber(std::string_view text) {
    return matches(text, "^[0-9]*$");
}

bool isValidEmail(std::string_view text) {
    if (isBlankString(text)) {
        return false;
    }
    // Only spaces and tabs are trimmed: a trailing newline makes the address invalid.
    const std::string trimmed = ns::trimWhitespace(text);
    return !check_email_format(trimmed.c_str());
}

bool isValidPhoneNumber(std::string_view text) {
    // [^4,\D] excludes 4, the comma and non-digits, which leaves the digits other than 4: 153
    // passes, 154 does not.
    return matches(text, R"(^((13[0-9])|(14[5-7])|(15[^4,\D])|(18[0-9]))\d{8}$)");
}

bool isValidPassword(std::string_view text) {
    return matches(text, "^[A-Za-z0-9]{6,16}$");
}

bool isValidUserName(std::string_view text) {
    return isValidEmail(text) || isValidPhoneNumber(text);
}

std::optional<std::vector<std::string>> getFilterEmailDictionary(std::string_view typed) {
    const std::size_t at = typed.find('@');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view name = typed.substr(0, at);
    if (isBlankString(name)) {
        return std::nullopt;
    }
    const std::string_view domainTyped = typed.substr(at + 1);
    const bool offerAll = isBlankString(domainTyped);
    std::vector<std::string> offers;
    for (const std::string_view domain : kMailDomains) {
        if (offerAll || ns::hasPrefixCaseInsensitive(domain, domainTyped)) {
            offers.push_back(ns::format("%@@%@", name, domain));
        }
    }
    return offers;
}

std::optional<std::string> check_email_format(const char* email) {
    if (email == nullptr) {
        return "邮箱不能为空";
    }
    const int length = static_cast<int>(std::strlen(email));
    if (length == 0) {
        return "邮箱的格式错误";
    }
    int n = length;
    // Index 0 doubles as "not seen", so an address starting with "@" fails like one without it.
    int lastDot = 0;
    int lastAt = 0;
    int atCount = 0;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(email[i]);
        if (stopsScan(c)) {
            n = i;
            atCount = 0; // marks the stop: judged below as illegal characters once the form is right
            break;
        }
        if (c == '.') {
            lastDot = i;
        } else if (c == '@') {
            lastAt = i;
            ++atCount;
        }
    }
    if (n > kMaxEmailLength) {
        return "邮箱的总长度不能超过64位";
    }
    const int afterDot = n - lastDot;
    if (lastAt == 0 || lastDot < lastAt + 2 || afterDot < 3 || afterDot > 5 || atCount >= 2) {
        return "邮箱的格式错误";
    }
    if (atCount == 0) {
        return "邮箱中存在非法的或不可控制的字符";
    }
    return std::nullopt;
}
