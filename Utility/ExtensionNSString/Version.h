#pragma once

// Version texts. Comparison results are -1 (ascending: a before b), 0 (same) or 1 (descending). Pure: any thread.

#include <string>
#include <string_view>

// Runs of digits compare as numbers: "5.10" is later than "5.9".
int versionCompareWith(std::string_view version, std::string_view other);
// The pieces between the dots joined, padded with "0" to maxLen and cut to maxLen: ("5.2.2", 5) → "52200".
std::string formatAdVersion(std::string_view version, int maxLen);
