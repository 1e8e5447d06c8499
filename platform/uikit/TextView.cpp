/*
 * Shows and edits text at its end, keeping committed text (text_) apart from text still being
 * composed (marked_). Measuring, drawing and the caret all work on the two joined. Edits to
 * committed text from the keyboard go through replace, which asks the delegate first and reports
 * afterwards. Changes to the text update the content size before followCaret scrolls, so the
 * scroll works with the new height. The first responder methods switch editing_, the caret and the
 * keyboard together.
 */
#include "platform/uikit/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/TextEditing.h"
#include "platform/uikit/Touch.h"

namespace ui {

TextView::TextView() : TextView(Rect{}) {}

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    setBackgroundColor(Color::whiteColor());
}

TextView::~TextView() {
    // Has to run in this body, while the members and the TextView overrides still exist; from a
    // base destructor, virtual calls would no longer reach them.
    endTextEditingOnDestruction(*this);
}

void TextView::setText(const std::string& text) {
    // Marked text is left alone and stays displayed after the new text.
    text_ = text;
    updateContentSize();
    noteVisualChange();
    followCaret();
}

void TextView::setFont(const Font& font) {
    font_ = font;
    updateContentSize();
    noteVisualChange();
}

void TextView::setTextColor(const Color& color) {
    textColor_ = color;
    noteVisualChange();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    noteVisualChange();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // The delegate may refuse to end editing, and the result is not checked. The view then stays
    // first responder, but insertText stops at its own editable_ test.
    if (!editable && isFirstResponder()) {
        resignFirstResponder();
    }
}

void TextView::setTextViewDelegate(const std::shared_ptr<TextViewDelegate>& delegate) {
    // Kept in its own type beside the scroll view's delegate; set both together so they name the
    // same object.
    textDelegate_ = delegate;
    setDelegate(delegate);
}

void TextView::setMarkedText(const std::string& marked) {
    marked_ = marked;
    updateContentSize();
    noteVisualChange();
    followCaret();
}

bool TextView::replace(ns::Range range, const std::string& replacement) {
    // Holding the strong pointer for the whole call makes the delegate that approved the change
    // the one told about it, even if it is replaced meanwhile.
    auto d = textViewDelegate();
    if (d && !d->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement)) {
        return false;
    }
    // The text, size and scroll position are brought up to date before anyone is told, so
    // observers read the new state.
    replaceUtf16Range(text_, range, replacement);
    updateContentSize();
    noteVisualChange();
    followCaret();
    if (d) {
        d->textViewDidChange(*this);
    }
    ns::NotificationCenter::shared()->post(TextViewTextDidChangeNotification, this);
    return true;
}

void TextView::insertText(const std::string& text) {
    // Committed text takes the place of the composition; left in place, the marked text would show
    // after it.
    marked_.clear();
    if (!editable_ || text.empty()) {
        return;
    }
    // An empty range at the end means append. The position counts UTF-16 units: "a" plus one emoji
    // outside the basic plane gives 3.
    replace({ns::utf16Length(text_), 0}, text);
}

void TextView::deleteBackward() {
    // A composition shrinks before committed text is touched. This path bypasses replace, so the
    // delegate is not asked and no notification is posted.
    if (eraseLastCodePoint(marked_)) {
        updateContentSize();
        noteVisualChange();
        followCaret();
        return;
    }
    if (!editable_ || text_.empty()) {
        return;
    }
    replace(lastCharacterRange(text_), "");
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) {
        return false;
    }
    // The lambda names ScrollView's version explicitly; a plain call would come back into this
    // override.
    if (!becomeTextFirstResponder([this] { return ScrollView::becomeFirstResponder(); })) {
        return false;
    }
    // Must be set before followCaret, which does nothing while editing_ is false.
    editing_ = true;
    caret_.show();
    followCaret();
    Keyboard::textResponderDidBecomeFirst();
    if (auto d = textViewDelegate()) {
        d->textViewDidBeginEditing(*this);
    }
    ns::NotificationCenter::shared()->post(TextViewTextDidBeginEditingNotification, this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) {
        return ScrollView::resignFirstResponder();
    }
    // Both chances to refuse come before any state changes, so a refusal leaves editing as it was.
    if (auto d = textViewDelegate(); d && !d->textViewShouldEndEditing(*this)) {
        return false;
    }
    if (!ScrollView::resignFirstResponder()) {
        return false;
    }
    editing_ = false;
    // Unfinished composition is dropped, not added to text_.
    marked_.clear();
    caret_.hide();
    Keyboard::textResponderDidResign();
    if (auto d = textViewDelegate()) {
        d->textViewDidEndEditing(*this);
    }
    ns::NotificationCenter::shared()->post(TextViewTextDidEndEditingNotification, this);
    return true;
}

void TextView::touchesEnded(const TouchSet& touches, const Event* event) {
    ScrollView::touchesEnded(touches, event);
    if (editable_ && !touches.empty()) {
        // Returns at once when already editing, so further taps do not repeat the begin callbacks.
        becomeFirstResponder();
    }
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // The wrap width follows the bounds, so a resize can change the text's height.
    updateContentSize();
}

void TextView::updateContentSize() {
    double width = std::max(0.0, bounds().size.width - 2 * kInset);
    // The huge height stands for no limit. In a view 320 wide the text gets 304; two lines of 20.4
    // make a content height of 40.8 + 16 = 56.8.
    Size s = TextMeasurer::shared()->sizeOfText(text_ + marked_, font_, {width, 1e7}, LineBreakMode::WordWrap);
    setContentSize({bounds().size.width, s.height + 2 * kInset});
}

void TextView::drawContent(GraphicsContext& ctx, const Rect& b) {
    Size content = contentSize();
    // Uses the same inset and wrap mode as updateContentSize and caretRect; they must change
    // together or the caret leaves the text.
    Rect r{kInset, kInset, std::max(0.0, b.size.width - 2 * kInset), std::max(content.height, b.size.height)};
    ctx.drawText(text_ + marked_, r, font_, textColor_, alignment_, LineBreakMode::WordWrap, 0);
    caret_.draw(ctx, caretRect(), textColor_);
}

Rect TextView::caretRect() const {
    auto measurer = TextMeasurer::shared();
    const double width = std::max(0.0, bounds().size.width - 2 * kInset);
    Point end = measurer->endOfText(text_ + marked_, font_, width, LineBreakMode::WordWrap);
    // Keeps the caret inside the text area when the last line is full; the inner max covers views
    // narrower than the caret.
    return Caret::rectAt({kInset + std::min(end.x, std::max(0.0, width - Caret::kWidth)), kInset + end.y},
                         measurer->lineHeight(font_));
}

void TextView::followCaret() {
    if (!editing_) {
        return;
    }
    caret_.show();
    scrollRectToVisible(caretRect(), false);
}

std::vector<std::string> TextView::displayedTexts() const {
    if (text_.empty() && marked_.empty()) {
        return {};
    }
    return {text_ + marked_};
}

} // namespace ui
