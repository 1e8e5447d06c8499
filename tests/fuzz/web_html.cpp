// A page the web view shows: any bytes as HTML give a title, text and links (absolute or none), never a crash.
#include "platform/uikit/HTMLDocument.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string html(reinterpret_cast<const char*>(data), size);
    auto document = ui::HTMLDocument::parse(html, "http://example.invalid/page/index.html?x=1");
    for (const auto& link : document.links) {
        (void)ui::HTMLDocument::resolveURL(link.href, "http://example.invalid/");
    }
    return 0;
}
