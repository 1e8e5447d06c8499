/*
 * Orders version texts by number and packs one into a fixed width.
 */
#include "Utility/ExtensionNSString/Version.h"

#include "platform/foundation/Strings.h"

int versionCompareWith(std::string_view version, std::string_view other) {
    return ns::compareNumeric(version, other);
}

std::string formatAdVersion(std::string_view version, int maxLen) {
    std::string joined = ns::join(ns::split(version, "."), "");
    // A zero or negative maxLen becomes 0 and gives "".
    const std::size_t n = maxLen > 0 ? static_cast<std::size_t>(maxLen) : 0;
    while (ns::utf16Length(joined) < n) {
        joined += '0';
    }
    return ns::utf16Substring(joined, 0, n);
}
