/*
 * Turns an HTML string into a title, a list of links and plain text by one depth-first walk over
 * the tree that libxml2 builds. parse owns that tree and the text buffer; walk fills the document
 * and the buffer through references, and collapse and textOf tidy the whitespace of what goes in.
 * Line breaks come from walk, around block elements, and parse trims those left at the end. The
 * results are copied into std::string before the tree is freed.
 */
#include "platform/uikit/HTMLDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include <cstring>

namespace ui {

namespace {
bool isBlock(const char* name) {
    static const char* blocks[] = {"p",  "div", "br", "li",    "ul",      "ol",      "h1",     "h2",     "h3", "h4",
                                   "h5", "h6",  "tr", "table", "section", "article", "header", "footer", "pre"};
    for (const char* b : blocks) {
        if (std::strcmp(name, b) == 0) {
            return true;
        }
    }
    return false;
}

// A space is written only once a later character needs it, so inner runs shrink to one space and
// both ends are trimmed: "  a \n b " gives "a b".
std::string collapse(const std::string& s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = true;
            continue;
        }
        if (space && !out.empty() && out.back() != '\n') {
            out += ' ';
        }
        space = false;
        out += c;
    }
    return out;
}

std::string textOf(xmlNode* node) {
    // libxml2 returns a fresh copy of the text of the node and its descendants, which is released
    // here.
    xmlChar* content = xmlNodeGetContent(node);
    std::string s = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return collapse(s);
}

void walk(xmlNode* node, HTMLDocument& doc, std::string& text, const std::string& base, bool inBody) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            const char* name = reinterpret_cast<const char*>(n->name);
            if (std::strcmp(name, "script") == 0 || std::strcmp(name, "style") == 0) {
                continue;
            }
            if (std::strcmp(name, "title") == 0) {
                if (doc.title.empty()) {
                    doc.title = textOf(n);
                }
                continue;
            }
            // Once set, the flag is passed down to all descendants; text is collected only under
            // it, while titles and links are taken wherever they stand.
            bool body = inBody || std::strcmp(name, "body") == 0;
            if (std::strcmp(name, "a") == 0) {
                xmlChar* href = xmlGetProp(n, reinterpret_cast<const xmlChar*>("href"));
                if (href) {
                    std::string abs = HTMLDocument::resolveURL(reinterpret_cast<const char*>(href), base);
                    // A link that does not resolve is left out of the list, but the walk below
                    // still adds its text to the page.
                    if (!abs.empty()) {
                        doc.links.push_back({textOf(n), abs});
                    }
                    xmlFree(href);
                }
            }
            bool block = isBlock(name);
            // A break is added only where the text does not already end in one, so nested blocks
            // such as a p in a div give one line break, not two.
            if (block && !text.empty() && text.back() != '\n') {
                text += '\n';
            }
            walk(n->children, doc, text, base, body);
            if (block && !text.empty() && text.back() != '\n') {
                text += '\n';
            }
        } else if (n->type == XML_TEXT_NODE && inBody && n->content) {
            std::string piece = collapse(reinterpret_cast<const char*>(n->content));
            if (piece.empty()) {
                continue;
            }
            // collapse has trimmed the piece's ends, so the gap between two pieces on one line is
            // put back here.
            if (!text.empty() && text.back() != '\n' && text.back() != ' ') {
                text += ' ';
            }
            text += piece;
        }
    }
}
} // namespace

std::string HTMLDocument::resolveURL(const std::string& reference, const std::string& base) {
    xmlChar* built = xmlBuildURI(reinterpret_cast<const xmlChar*>(reference.c_str()),
                                 reinterpret_cast<const xmlChar*>(base.c_str()));
    if (!built) {
        return {};
    }
    std::string out = reinterpret_cast<const char*>(built);
    xmlFree(built);
    return out;
}

HTMLDocument HTMLDocument::parse(const std::string& html, const std::string& baseURL) {
    HTMLDocument doc;
    if (html.empty()) {
        return doc;
    }
    htmlDocPtr parsed = htmlReadMemory(html.data(), static_cast<int>(html.size()), baseURL.c_str(), "UTF-8",
                                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                           HTML_PARSE_NONET | HTML_PARSE_NOBLANKS);
    if (!parsed) {
        return doc;
    }
    std::string text;
    // A document without a root element passes null, which walk takes as nothing to do.
    walk(xmlDocGetRootElement(parsed), doc, text, baseURL, false);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    doc.text = text;
    xmlFreeDoc(parsed);
    return doc;
}

} // namespace ui
