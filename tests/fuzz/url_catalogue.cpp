// Addresses from outside (answers, jumps, pushes): URL parsing and resolving, the escapes and queries, and the
// URL catalogue's reverse lookup of a request's module.
#include "platform/foundation/URL.h"
#include "service/NQRequestURLManager.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (auto url = ns::URL::parse(text)) {
        (void)ns::URL::resolve("../a/b?c=d#e", *url);
        (void)ns::URL::resolve(text, *url);
    }
    (void)ns::URL::resolve(text, "http://example.invalid/api/v1/list?x=1");
    (void)ns::parseQuery(text);
    (void)ns::buildQuery(ns::parseQuery(text));
    (void)ns::unescape(text, true);
    (void)ns::unescape(ns::percentEscape(text));
    (void)ns::escapeURL(text);
    (void)ns::formEncodedString(text);
    (void)NQRequestURLManager::getUrlModuleByPairs(text);
    (void)NQRequestURLManager::getUrlModuleByUrl(text);
    return 0;
}
