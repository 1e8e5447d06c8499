#pragma once

// The length measure of share texts: the non-zero bytes of the text's UTF-16 units in little-endian order (an
// ASCII character counts 1, a Chinese character 2). Pure functions: any thread, except the base address setter.

#include <string>
#include <string_view>

int charNumber(std::string_view text);
// The longest prefix whose measure stays within `limit`; the whole text when the limit is 0 or less or not
// reached.
std::string subStringToCharNumNum(std::string_view text, int limit);

// The share page of the mobile site: base + "/share.php?id=" + id + "&type=" + type. The base comes from the
// configuration (set once at start-up, before any other thread reads it).
std::string getShareUrlShareid(std::string_view type, std::string_view shareId);
void setShareSiteBase(std::string base);
