#pragma once

// Data operations. Pure: any thread.

#include <cstdint>
#include <span>
#include <string>

// MD5 of all the bytes, 32 lower-case hex digits.
std::string md5Hash(std::span<const std::uint8_t> data);
