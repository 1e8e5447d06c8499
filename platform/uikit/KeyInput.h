#pragma once

// ui::KeyInput: what a responder that takes typed text adopts (text fields and views). The hosts send typed
// text and keys to the first responder through sendText / sendKey: Return arrives as the text "\n" and Tab as
// "\t", as the platform delivered them; Backspace is deleteBackward; other keys go to pressKey.
// Main thread only.

#include <string>

namespace ui {

enum class Key { Return, Backspace, Tab, Escape, Left, Right, Up, Down, Home, End, Space };

class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool hasText() const = 0;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // Keys with no text; answers whether it used the key.
    virtual bool pressKey(Key) { return false; }
};

// To the current first responder when it takes text; false when nothing took it.
bool sendText(const std::string& text);
bool sendKey(Key key);
// Whether the first responder takes text (an editor): it owns the keyboard then, typed spaces included.
bool textInputActive();
// "return", "enter", "backspace", "delete", "tab", "escape", "left", "right", "up", "down", "home", "end",
// "space".
bool keyFromName(const std::string& name, Key* key);

} // namespace ui
