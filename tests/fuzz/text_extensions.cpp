// The text helpers that read the service's texts: trimming, markers, address parameters, numbers, time
// lengths and channel ids.
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/ExtensionNSString/StringExtensions.h"

#include <string>
#include <string_view>

// One input supplies both the markers and the text they are searched in. The results are dropped,
// since the helpers are only run here, not compared with expected values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first two lines are markers, the rest the text.
    auto first = input.find('\n');
    // With no first newline the npos is carried over, which leaves both markers empty.
    auto second = first == std::string_view::npos ? first : input.find('\n', first + 1);
    std::string_view begin = first == std::string_view::npos ? std::string_view{} : input.substr(0, first);
    // For "ab\ncd\nef" the newlines are at 2 and 5, so this takes 5 - 2 - 1 = 2 characters from 3:
    // "cd". With one newline only, begin is set and end stays empty.
    std::string_view end =
        second == std::string_view::npos ? std::string_view{} : input.substr(first + 1, second - first - 1);
    // Copies the whole input, marker lines included, so a begin marker that is not empty is found
    // at the very start of the text.
    std::string text(input);
    ns::Value value(text);

    (void)trim(text);
    (void)subStringBeginEnd(text, begin, end);
    (void)subStringTrimEnd(text, begin);
    (void)substringFromString(text, begin);
    (void)substringToString(text, end);
    (void)stringByTrimmingLeadingAndTrailingWhitespaceAndNewlineCharacters(text);
    (void)isBlankString(text);
    (void)isNumber(text);
    (void)isHTTPContentType(text, "application/json");
    (void)URLEncodedStringWithCFStringEncoding(text);
    (void)URLEncodedString(text);
    (void)prp_URLEncodedFormStringUsingEncoding(text);
    (void)subStringByRemoveMutableParams(text);
    (void)replaceTmStringTmValue(text, "123");
    (void)formateTimeLength(value);
    (void)getLengthFromFormateTime(value);
    (void)formateVideoAtValue(value);
    (void)formate5VideoAtValue(value);
    (void)formatVideoStampType(value);
    (void)getChannelIDByNewCid(value);
    (void)convertCidToString(value);
    (void)convertOldCidToNewCid(text);
    return 0;
}
