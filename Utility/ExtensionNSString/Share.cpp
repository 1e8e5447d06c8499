#include "Utility/ExtensionNSString/Share.h"

#include "platform/foundation/Strings.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex baseMutex;
std::string& shareSiteBase() {
    static std::string base; // baseMutex
    return base;
}

} // namespace

int charNumber(std::string_view text) {
    int count = 0;
    for (std::uint8_t b : ns::utf16LEBytes(text)) {
        count += b != 0 ? 1 : 0;
    }
    return count;
}

// The longest prefix, cut between whole characters, whose measure (charNumber) stays within the limit. A zero
// byte of a character counts nothing, so "一" (U+4E00) measures 1 and "一中" with limit 1 keeps "一".
std::string subStringToCharNumNum(std::string_view text, int limit) {
    if (limit <= 0 || limit >= charNumber(text)) {
        return std::string(text);
    }
    std::size_t at = 0;
    int measured = 0;
    while (at < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[at]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xe  ? 3
                             : (lead >> 3) == 0x1e ? 4
                                                   : 1;
        length = std::min(length, text.size() - at);
        measured += charNumber(text.substr(at, length));
        if (measured > limit) {
            break;
        }
        at += length;
    }
    return std::string(text.substr(0, at));
}

std::string getShareUrlShareid(std::string_view type, std::string_view shareId) {
    std::lock_guard lock(baseMutex);
    return shareSiteBase() + "/share.php?id=" + std::string(shareId) + "&type=" + std::string(type);
}

void setShareSiteBase(std::string base) {
    std::lock_guard lock(baseMutex);
    shareSiteBase() = std::move(base);
}
