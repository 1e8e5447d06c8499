/*
 * Bridges UTF-8 storage and UTF-16 ranges for the text views, and ends editing when one of them is
 * destroyed.
 */
#include "platform/uikit/TextEditing.h"

namespace ui {

std::size_t lastCodePointStart(const std::string& text) {
    std::size_t i = text.size();
    while (i > 0) {
        --i;
        // UTF-8 continuation bytes have the top bits 10, so the backward scan stops at a lead
        // byte: "a€" is 4 bytes and gives 1.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            break;
        }
    }
    return i;
}

bool eraseLastCodePoint(std::string& text) {
    if (text.empty()) {
        return false;
    }
    text.erase(lastCodePointStart(text));
    return true;
}

ns::Range lastCharacterRange(const std::string& text) {
    std::size_t start = lastCodePointStart(text);
    return ns::utf16Range(text, start, text.size() - start);
}

void replaceUtf16Range(std::string& text, ns::Range range, const std::string& replacement) {
    // Both offsets are taken before the text changes, since replacing would shift them.
    std::size_t from = ns::utf8OffsetOfUtf16(text, range.location);
    std::size_t to = ns::utf8OffsetOfUtf16(text, range.end());
    text.replace(from, to - from, replacement);
}

void endTextEditingOnDestruction(const Responder& responder) {
    if (responder.isFirstResponder()) {
        Responder::clearFirstResponder();
        Keyboard::textResponderDidResign();
    }
}

} // namespace ui
