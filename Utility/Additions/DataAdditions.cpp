/*
 * Hands the bytes to the platform's MD5 and returns its hex text.
 */
#include "Utility/Additions/DataAdditions.h"

#include "platform/foundation/Crypto.h"

std::string md5Hash(std::span<const std::uint8_t> data) {
    return ns::md5Hex(data);
}
