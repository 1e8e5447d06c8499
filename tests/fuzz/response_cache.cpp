// The response cache: an answer (JSON after the first line) stored under an address (the first line) must read
// back as it was written; a stored file of any bytes reads as an answer or as none, never a crash.
#include "platform/foundation/JSONSerialization.h"
#include "service/NQResponseCache.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::preferMemoryFolders();
    fuzzsupport::sandboxFolder();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto newline = input.find('\n');
    if (newline == std::string_view::npos) {
        return 0;
    }
    std::string url(input.substr(0, newline));
    auto rest = input.substr(newline + 1);

    if (auto answer = ns::JSONSerialization::parse(rest, true)) {
        if (NQResponseCache::writeAnswer(*answer, url)) {
            auto stored = NQResponseCache::answer(url);
            bool emptyDictionary = answer->isDictionary() && answer->empty();
            if (!emptyDictionary && (!stored || !(*stored == *answer))) {
                std::abort(); // the cache did not give back what was written
            }
            (void)NQResponseCache::body(url);
        }
    }
    // The same bytes as a damaged stored file.
    std::string path = NQResponseCache::filePathForUrl("http://fuzz.invalid/damaged");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(rest.data(), std::streamsize(rest.size()));
    (void)NQResponseCache::answer("http://fuzz.invalid/damaged");
    (void)NQResponseCache::body("http://fuzz.invalid/damaged");
    return 0;
}
