#pragma once
// The file name a cache keeps an address under. Shared by the picture cache and the answer cache so both name
// their files the same way.
//
// Threads: any thread; a pure function.
#include <string>

// Every character that is not a word character becomes "_". A name longer than a file name may be (less what an
// atomic write adds) is cut, never inside a UTF-8 sequence, and ends in "_" and the SHA-256 of the whole name.
std::string cacheFileNameOfAddress(const std::string& address);
