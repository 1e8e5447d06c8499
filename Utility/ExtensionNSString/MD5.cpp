/*
 * Passes the text to ns::md5Hex, which does all the hashing.
 */
#include "Utility/ExtensionNSString/MD5.h"

#include "platform/foundation/Crypto.h"

std::string md5(std::string_view text) {
    return ns::md5Hex(text);
}
