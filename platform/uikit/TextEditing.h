#pragma once

// Editing steps shared by the text views that take typed text (TextField, TextView): the caret sits at the end,
// so deleting removes the last code point; ranges count UTF-16 units; a text responder that takes over from
// another one keeps the keyboard up.
// Thread: main thread only; no callbacks.

#include "platform/foundation/Strings.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Responder.h"

#include <cstddef>
#include <string>

namespace ui {

// Byte offset of the last code point of text (0 when empty).
std::size_t lastCodePointStart(const std::string& text);
// Removes the last code point; false when text was already empty.
bool eraseLastCodePoint(std::string& text);
// UTF-16 range of the last code point (a surrogate pair as one).
ns::Range lastCharacterRange(const std::string& text);
// Replaces the UTF-16 range of text.
void replaceUtf16Range(std::string& text, ns::Range range, const std::string& replacement);

// Runs become (the base class's becomeFirstResponder) telling the keyboard whether text input passes straight
// from one responder to another, so it stays up.
template <typename Become> bool becomeTextFirstResponder(Become become) {
    Keyboard::setHandingOver(dynamic_cast<KeyInput*>(Responder::currentFirstResponder()) != nullptr);
    bool became = become();
    Keyboard::setHandingOver(false);
    return became;
}

// For a text responder's destructor: drops first responder without asking it and lowers the keyboard.
void endTextEditingOnDestruction(const Responder& responder);

} // namespace ui
