#pragma once

#include <string>
#include <string_view>

// Entity escaping shared by the writers of XML and HTML text. Any thread; pure.

namespace ns {

// Appends text to out with &, < and > (and " when quotes is set, for attribute values) as entities.
inline void appendEscapedMarkup(std::string_view text, std::string& out, bool quotes) {
    for (char c : text) {
        switch (c) {
        case '"':
            out += quotes ? "&quot;" : "\"";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace ns
