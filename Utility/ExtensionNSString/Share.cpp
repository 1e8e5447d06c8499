#include "Utility/ExtensionNSString/Share.h"

#include "platform/foundation/Strings.h"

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

std::string subStringToCharNumNum(std::string_view text, int limit) {
    const std::vector<std::uint8_t> bytes = ns::utf16LEBytes(text);
    if (limit <= 0 || limit >= charNumber(text)) {
        return std::string(text);
    }
    const auto len = static_cast<long>(bytes.size());
    long zeros = 0;
    long counted = 0;
    long stop = 0;
    for (long i = 0; i < len; ++i) {
        if (bytes[static_cast<std::size_t>(i)] == 0) {
            ++zeros;
        } else if (++counted == limit) {
            stop = i;
            break;
        }
    }
    // Half of a two-byte character does not fit.
    if (counted < len && stop + 1 < len && bytes[static_cast<std::size_t>(stop + 1)] != 0) {
        --counted;
    }
    const long d = counted - zeros;
    long units = zeros + d / 2 + (d % 2 != 0 ? 1 : 0);
    if (units < 0) {
        units = 0;
    }
    return ns::utf16Substring(text, 0, static_cast<std::size_t>(units));
}

std::string getShareUrlShareid(std::string_view type, std::string_view shareId) {
    std::lock_guard lock(baseMutex);
    return shareSiteBase() + "/share.php?id=" + std::string(shareId) + "&type=" + std::string(type);
}

void setShareSiteBase(std::string base) {
    std::lock_guard lock(baseMutex);
    shareSiteBase() = std::move(base);
}
