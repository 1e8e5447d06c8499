/*
 * Sorts a scanned text into a kind and makes the one network request a login code leads to. A
 * caller first asks kindOfText and, depending on the kind, shows refusalText, asks openableAddress
 * for something to open, or calls send. The answer to send goes through outcomeOfAnswer and
 * reaches the caller as a success flag and an error code. No state is kept between calls.
 */
#include "Player/code/MyPage/Services/NQScanLogin.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Value.h"
#include "service/NQDataModelEngine.h"
#include "service/NQJSONModel.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"

#include <algorithm>

namespace {

// The host part needs at least one dot in both patterns: "a.b" fits, "localhost" does not.
constexpr const char* kHttpAddress = R"(http://([\w-]+\.)+[\w-]+(/[\w- ./?%&=]*)?)";
constexpr const char* kHttpsAddress = R"(https://([\w-]+\.)+[\w-]+(/[\w- ./?%&=]*)?)";
// A URI scheme at the start: "javascript:", "file:", "ftp://"...
constexpr const char* kSchemePrefix = R"(^[A-Za-z][A-Za-z0-9+.\-]*:)";

bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // char may be signed: without the cast the bytes of Chinese UTF-8 text would be negative
        // and count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

bool beginsWithHttpScheme(const std::string& text) {
    const std::string head = lowerAscii(text.substr(0, 8));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

int intOfAnswer(const ns::Value& value) {
    if (value.isNumber()) {
        return value.intValue();
    }
    return value.isText() ? static_cast<int>(NQJSONModel::integerOfText(value.text())) : 0;
}

std::string textOfAnswer(const ns::Value& value) {
    if (value.isText()) {
        return value.text();
    }
    return value.isNumber() ? value.description() : std::string();
}

} // namespace

NQScanLogin::Kind NQScanLogin::kindOfText(const std::string& text) {
    if (text.size() > kMaxTextBytes) {
        return Kind::TooLong;
    }
    const std::string trimmed = stringByTrimmingLeadingAndTrailingWhitespaceAndNewlineCharacters(text);
    // Checked after trimming, so a line break at the end of a text is dropped while one in its
    // middle is refused.
    if (hasControlCharacter(trimmed)) {
        return Kind::ControlCharacter;
    }
    if (isBlankString(trimmed)) {
        return Kind::Blank;
    }
    if (auto scheme = ns::RegularExpression::firstMatch(trimmed, kSchemePrefix)) {
        // The match includes the colon, so "FTP:" becomes "ftp". A text such as "abc:1" counts as
        // another scheme too; "12:34" does not, because a scheme starts with a letter.
        const std::string name = lowerAscii(scheme->substr(0, scheme->size() - 1));
        if (name != "http" && name != "https") {
            return Kind::OtherScheme;
        }
    }
    if (ns::RegularExpression::isMatchedBy(text, kHttpAddress) ||
        ns::RegularExpression::isMatchedBy(text, kHttpsAddress)) {
        return Kind::WebAddress;
    }
    return Kind::LoginCode;
}

std::string NQScanLogin::refusalText(Kind kind) {
    switch (kind) {
    case Kind::TooLong:
        return "二维码内容过长，无法识别";
    case Kind::ControlCharacter:
        return "二维码内容无效，无法识别";
    case Kind::OtherScheme:
        return "不支持此类二维码";
    default:
        return {};
    }
}

std::optional<std::string> NQScanLogin::openableAddress(const std::string& text) {
    std::string trimmed = stringByTrimmingLeadingAndTrailingWhitespaceAndNewlineCharacters(text);
    if (!beginsWithHttpScheme(trimmed) || hasControlCharacter(trimmed)) {
        return std::nullopt;
    }
    return trimmed;
}

// The signature covers the raw text, then the uid, then the salt, while the request carries the
// text encoded. Signing the encoded form would give a different key.
void NQScanLogin::send(const std::string& text, Outcome outcome) {
    const ns::Value uidValue = SettingManager::userCenterUserInfo().value("uid");
    const std::string uid = textOfAnswer(uidValue);
    // The service checks this signature with the word it shares with the client.
    const std::string key = md5(text + uid + ServiceConfiguration::shared()->salt(kSaltName));
    // Either callback may have to report, so both share the single Outcome that was moved in.
    auto shared = std::make_shared<Outcome>(std::move(outcome));
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kScanLogin, {encodedURLParameterString(text), SettingManager::userCenterTVToken(), key}, "GET", {},
        [shared](const ns::Value& answer) {
            const auto [succeeded, code] = outcomeOfAnswer(answer);
            (*shared)(succeeded, code);
        },
        [shared](const std::optional<net::Error>&) { (*shared)(false, kRequestFailedCode); });
}

std::pair<bool, std::string> NQScanLogin::outcomeOfAnswer(const ns::Value& answer) {
    const int status = intOfAnswer(answer.value("status"));
    std::string code = textOfAnswer(answer.value("errorCode"));
    // Both conditions must hold: status 1 with code "0" succeeds, status 1 with code "1002" gives
    // {false, "1002"}. The list is evaluated left to right, so code is read before it is moved
    // out.
    return {NQJSONModel::integerOfText(code) == 0 && status == 1, std::move(code)};
}
