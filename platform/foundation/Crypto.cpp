/*
 * Produces hex text, MD5 digests, base64 in both directions and random UUIDs, using OpenSSL for
 * the digest, the base64 blocks and the random bytes. The text overloads of md5Hex and
 * base64Encode view their characters as bytes and forward to the span overloads. Base64 is handled
 * in pieces of whole groups, so the results can simply be joined. A failed digest gives an empty
 * string and a failed decode gives nullopt.
 */
#include "platform/foundation/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <random>

namespace ns {

std::string hexString(std::span<const std::uint8_t> bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High half first: 0x4F gives "4f".
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string md5Hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    static const unsigned char empty = 0;
    // An empty span may have a null data pointer; the dummy byte gives OpenSSL a valid address,
    // and the length of 0 means it is not read.
    const void* data = bytes.empty() ? &empty : bytes.data();
    if (EVP_Digest(data, bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return std::string();
    }
    return hexString(std::span<const std::uint8_t>(digest, length));
}

std::string md5Hex(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    return md5Hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {

bool isBase64Symbol(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    // EVP_EncodeBlock takes an int length: whole groups of three bytes per call keep the pieces joinable.
    constexpr std::size_t kPiece = 3 * (1 << 20);
    std::string out;
    // Every started group of three bytes costs four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t done = 0; done < bytes.size();) {
        // Just the last piece can have a length that is not a multiple of three, so '=' appears
        // only at the very end.
        const std::size_t n = std::min(kPiece, bytes.size() - done);
        std::string piece((n + 2) / 3 * 4 + 1, '\0'); // EVP_EncodeBlock writes a closing NUL
        const int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(piece.data()), bytes.data() + done, static_cast<int>(n));
        out.append(piece, 0, static_cast<std::size_t>(written));
        done += n;
    }
    return out;
}

std::string base64Encode(std::string_view text) {
    return base64Encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    // EVP_DecodeBlock wants whole padded groups, trims some characters at the ends on its own ('-' among
    // them) and counts padding as zero bytes: the text is checked and padded here, the length corrected after.
    std::string symbols;
    symbols.reserve(text.size() + 2);
    std::size_t padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        }
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0 || !isBase64Symbol(c)) {
            return std::nullopt; // data after padding, or a character outside the alphabet
        }
        symbols += c;
    }
    const std::size_t tail = symbols.size() % 4;
    // One leftover symbol carries 6 bits, too few for a byte. Padding may be left out, but if
    // present it must complete the group: "QQ" and "QQ==" pass, "QQ=" fails because 2 + 1 is not a
    // multiple of four.
    if (tail == 1 || padding > 2 || (padding > 0 && (symbols.size() + padding) % 4 != 0)) {
        return std::nullopt;
    }
    // Two leftover symbols need two '=', three need one. Empty input needs none and decodes to an
    // empty vector, not nullopt.
    const std::size_t pad = tail == 0 ? 0 : 4 - tail;
    symbols.append(pad, '=');
    std::vector<std::uint8_t> out;
    for (std::size_t done = 0; done < symbols.size();) {
        // Whole groups of four per call, within EVP_DecodeBlock's int length.
        const std::size_t n = std::min<std::size_t>(4 * (1 << 20), symbols.size() - done);
        const std::size_t at = out.size();
        out.resize(at + n / 4 * 3);
        const int written = EVP_DecodeBlock(
            out.data() + at, reinterpret_cast<const unsigned char*>(symbols.data() + done), static_cast<int>(n));
        if (written < 0 || static_cast<std::size_t>(written) != n / 4 * 3) {
            return std::nullopt;
        }
        done += n;
    }
    // Drops the zero bytes that stand for padding: "QQ==" decodes to three bytes, pad is 2, and
    // the single byte 0x41 remains.
    out.resize(out.size() - pad);
    return out;
}

std::string newUUIDString() {
    std::array<std::uint8_t, 16> b{};
    // RAND_bytes returns 1 on success; otherwise every byte is drawn again from the standard
    // library's random device.
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        std::random_device rd;
        for (auto& x : b) {
            x = static_cast<std::uint8_t>(rd());
        }
    }
    // Sets the version digit to 4 and keeps the low half: 0xA7 becomes 0x47.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    // Sets the top two bits to binary 10, the standard variant, so this digit is 8, 9, A or B:
    // 0xFF becomes 0xBF.
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
    }
    return out;
}

} // namespace ns
