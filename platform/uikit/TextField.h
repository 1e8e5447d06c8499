#pragma once

// ui::TextField: a one-line editable text. Typed text arrives through ui::KeyInput (the hosts and
// TestDriver send it to the first responder); the caret (blinking while editing) stays at the end, so insertions append
// and deleteBackward removes the last character (a surrogate pair as one). Ranges given to the delegate count UTF-16
// units. Marked (IME composition) text is shown after the text and replaced by the committed insert. Holds its delegate
// weakly. A tap makes the field first responder (which shows the keyboard). Thread: main thread only; delegate calls,
// control actions and notifications (shared centre, sender = the field) happen inside the call that caused them.

#include "platform/foundation/Strings.h"
#include "platform/uikit/Caret.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/TextMeasurer.h"

#include <memory>
#include <string>

namespace ui {

class Image;
class TextField;

inline constexpr const char* TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

// Numbered as the platform numbers them.
enum class TextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class TextFieldViewMode : int { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
enum class KeyboardType : int {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8
};
enum class ReturnKeyType : int {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10
};
enum class TextAutocapitalizationType : int { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, ns::Range, const std::string&) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public KeyInput {
public:
    static constexpr double kClearButtonWidth = 29;

    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return text_; }
    // Programmatic: no delegate call, no notification.
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    std::shared_ptr<Image> background() const { return background_; }
    void setBackground(std::shared_ptr<Image> image);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBegin_ = clears; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKeyAutomatically_ = enables; }
    bool isEditing() const { return editing_; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // The clear button's action (also a tap on it): asks should-clear, empties the text.
    void clearText();
    bool isClearButtonShown() const;

    // IME composition: shown, not yet part of text(); insertText commits. Empty ends the composition.
    const std::string& markedText() const { return marked_; }
    void setMarkedText(const std::string& marked);

    // Rects subclasses may move (bounds space).
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
    // Draws the placeholder; subclasses override to restyle it.
    virtual void drawPlaceholderInRect(GraphicsContext& ctx, const Rect& rect);

    // KeyInput
    bool hasText() const override { return !text_.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    // Responder
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;
    std::vector<std::string> displayedTexts() const override;
    void setEnabled(bool enabled) override;

    // The caret, blinking while the field edits, after the shown text (in bounds coordinates).
    const Caret& caret() const { return caret_; }
    Rect caretRect() const;

private:
    // Asks the delegate, replaces, sends editing-changed and the notification. Answers whether it changed.
    bool replace(ns::Range range, const std::string& replacement);
    void textChanged();
    std::string shownText() const;

    std::string text_;
    std::string marked_;
    std::string placeholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    std::shared_ptr<Image> background_;
    bool secure_ = false;
    bool clearsOnBegin_ = false;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    bool enablesReturnKeyAutomatically_ = false;
    bool editing_ = false;
    std::weak_ptr<TextFieldDelegate> delegate_;
    Caret caret_{[this] { noteVisualChange(); }};
};

} // namespace ui
