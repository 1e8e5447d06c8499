/*
 * Turns an address into a file name by replacing characters, and shortens a name that is too long
 * while keeping it distinct through a digest.
 */
#include "service/CacheFileNames.h"

#include "platform/foundation/RegularExpression.h"

#include <openssl/evp.h>

namespace {

// 255 bytes less what an atomic write adds for its temporary file ("." + name + ".tmp-XXXXXX").
constexpr std::size_t kMaxNameBytes = 255 - 12;
constexpr std::size_t kDigestHexBytes = 64;

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xf];
    }
    return out;
}

} // namespace

std::string cacheFileNameOfAddress(const std::string& address) {
    std::string name = ns::RegularExpression::replaceAll(address, "\\W", "_");
    if (name.size() <= kMaxNameBytes) {
        return name;
    }
    // Room is left for "_" and the digest: 243 - 64 - 1 = 178 bytes of prefix, so the result is at
    // most 178 + 1 + 64 = 243 bytes.
    std::size_t cut = kMaxNameBytes - kDigestHexBytes - 1;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a byte that starts
    // one.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut; // never split a UTF-8 sequence
    }
    return name.substr(0, cut) + "_" + sha256Hex(name);
}
