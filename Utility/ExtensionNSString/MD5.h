#pragma once

// MD5 of a text as 32 lower-case hex digits. Pure: any thread.

#include <string>
#include <string_view>

// Of the text's UTF-8 bytes up to the first zero byte.
std::string md5(std::string_view text);
