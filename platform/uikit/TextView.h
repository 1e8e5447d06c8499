#pragma once

// ui::TextView: a scroll view showing wrapped text, editable by default. Typed text arrives through
// ui::KeyInput with the caret at the end (as TextField; it blinks while editing, and every edit scrolls it into
// view); "\n" is a line break. Ranges count UTF-16 units.
// The content size follows the wrapped text's height. Holds its delegate weakly; a tap on an editable view
// makes it first responder (shows the keyboard).
// Thread: main thread only; delegate calls and notifications (shared centre, sender = the view) happen inside
// the call that caused them.

#include "platform/foundation/Strings.h"
#include "platform/uikit/Caret.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextMeasurer.h"

#include <memory>
#include <string>

namespace ui {

class TextView;

inline constexpr const char* TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeTextInRangeReplacementText(TextView&, ns::Range, const std::string&) {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView, public KeyInput {
public:
    static constexpr double kInset = 8;

    TextView();
    explicit TextView(const Rect& frame);
    ~TextView() override;

    std::string className() const override { return "UITextView"; }

    const std::string& text() const { return text_; }
    // Programmatic: no delegate call, no notification.
    virtual void setText(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isEditing() const { return editing_; }

    std::shared_ptr<TextViewDelegate> textViewDelegate() const { return textDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setTextViewDelegate(const std::shared_ptr<TextViewDelegate>& delegate);

    const std::string& markedText() const { return marked_; }
    void setMarkedText(const std::string& marked);

    bool hasText() const override { return !text_.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void layoutSubviews() override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;
    std::vector<std::string> displayedTexts() const override;

    // The caret after the text (content coordinates), shown while editing.
    const Caret& caret() const { return caret_; }
    Rect caretRect() const;

private:
    bool replace(ns::Range range, const std::string& replacement);
    void updateContentSize();
    // While editing: the caret solid again and scrolled into view.
    void followCaret();

    std::string text_;
    std::string marked_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    bool editing_ = false;
    std::weak_ptr<TextViewDelegate> textDelegate_;
    Caret caret_{[this] { noteVisualChange(); }};
};

} // namespace ui
