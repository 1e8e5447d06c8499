/*
 * Routes typed text and keys to the first responder if it implements KeyInput, and reports whether
 * there was a taker. The responder is looked up on every call, so a change of focus applies to the
 * next key.
 */
#include "platform/uikit/KeyInput.h"

#include "platform/uikit/Responder.h"

#include <map>

namespace ui {

namespace {
KeyInput* target() {
    // A cast across to KeyInput, which Responder itself need not derive from; with no first
    // responder the result is null too.
    return dynamic_cast<KeyInput*>(Responder::currentFirstResponder());
}
} // namespace

bool sendText(const std::string& text) {
    auto* input = target();
    if (!input) {
        return false;
    }
    input->insertText(text);
    return true;
}

bool sendKey(Key key) {
    auto* input = target();
    if (!input) {
        return false;
    }
    switch (key) {
    case Key::Return:
        input->insertText("\n");
        return true;
    case Key::Tab:
        input->insertText("\t");
        return true;
    case Key::Backspace:
        input->deleteBackward();
        return true;
    // Space lands here as well, not as inserted text, so the result depends on the responder's
    // pressKey.
    default:
        return input->pressKey(key);
    }
}

bool textInputActive() {
    return target() != nullptr;
}

bool keyFromName(const std::string& name, Key* key) {
    static const std::map<std::string, Key> names = {
        {"return", Key::Return}, {"enter", Key::Return},  {"backspace", Key::Backspace}, {"delete", Key::Backspace},
        {"tab", Key::Tab},       {"escape", Key::Escape}, {"left", Key::Left},           {"right", Key::Right},
        {"up", Key::Up},         {"down", Key::Down},     {"home", Key::Home},           {"end", Key::End},
        {"space", Key::Space},
    };
    // Matching is exact and lower case; an unknown name leaves the output untouched.
    auto it = names.find(name);
    if (it == names.end()) {
        return false;
    }
    // A null key just tests whether the name is known.
    if (key) {
        *key = it->second;
    }
    return true;
}

} // namespace ui
