#pragma once

// ui::HTMLDocument (private to the web view): what the web view shows of a page, read with libxml2's forgiving
// HTML parser: the title, the visible text (scripts and styles left out, blocks on their own lines) and the
// links with their texts, resolved against the page's URL. Never throws; a body that does not parse gives an
// empty document. Thread: any (a value).

#include <string>
#include <vector>

namespace ui {

struct HTMLLink {
    std::string text;
    std::string href; // absolute
};

struct HTMLDocument {
    std::string title;
    std::string text;
    std::vector<HTMLLink> links;

    static HTMLDocument parse(const std::string& html, const std::string& baseURL);
    // reference resolved against base ("" when it cannot be).
    static std::string resolveURL(const std::string& reference, const std::string& base);
};

} // namespace ui
