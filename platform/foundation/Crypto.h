#pragma once

// Digests, base64 and UUIDs. Pure functions: any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// MD5 (RFC 1321) as 32 lower-case hex digits.
std::string md5Hex(std::span<const std::uint8_t> bytes);
// Of a text: its UTF-8 bytes up to the first NUL.
std::string md5Hex(std::string_view text);

// Lower-case hex of bytes, no separators.
std::string hexString(std::span<const std::uint8_t> bytes);

// Standard alphabet, padded, no line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view text); // every byte (unlike md5Hex of a text)
// Accepts padded or unpadded input and ignores white space; nullopt on any other character or a bad length.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// A random (version 4) UUID, upper-case 8-4-4-4-12.
std::string newUUIDString();

} // namespace ns
