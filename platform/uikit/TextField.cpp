/*
 * Holds one line of text and carries user edits to it. Typing and deletion pass through replace,
 * which asks the delegate; clearing asks its own question, and all of them end in textChanged,
 * which redraws and tells listeners. Becoming and resigning first responder follow one pattern:
 * ask the delegate, let the base class switch, update the editing state and keyboard, then
 * announce it. Drawing, caret placement and displayedTexts share shownText, so they agree on what
 * is visible.
 */
#include "platform/uikit/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/TextEditing.h"
#include "platform/uikit/Touch.h"

namespace ui {

namespace {
std::string bullets(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += "\u2022";
    }
    return out;
}
} // namespace

TextField::TextField() : TextField(Rect{}) {}

TextField::TextField(const Rect& frame) : Control(frame) {
    setBackgroundColor(Color());
    setOpaque(false);
}

TextField::~TextField() {
    // Goes round resignFirstResponder, so a field being destroyed asks its delegate nothing and
    // sends no did-end call, action or notification.
    endTextEditingOnDestruction(*this);
}

void TextField::setText(const std::string& text) {
    text_ = text;
    noteVisualChange();
    // Only a caret already on show is shown again, so setting text on a field that is not being
    // edited does not bring one up.
    if (caret_.isShown()) {
        caret_.show();
    }
}

void TextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    noteVisualChange();
}

void TextField::setFont(const Font& font) {
    font_ = font;
    noteVisualChange();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    noteVisualChange();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    noteVisualChange();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    noteVisualChange();
}

void TextField::setBackground(std::shared_ptr<Image> image) {
    background_ = std::move(image);
    noteVisualChange();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    noteVisualChange();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    noteVisualChange();
}

void TextField::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    // Disabling ends editing through the normal path, so the delegate is asked and hears of the
    // end.
    if (!enabled && isFirstResponder()) {
        resignFirstResponder();
    }
}

bool TextField::isClearButtonShown() const {
    // Looks at committed text only; a composition alone does not bring up the button. The answer
    // also narrows textRectForBounds, so text and caret shift with it.
    if (text_.empty()) {
        return false;
    }
    switch (clearButtonMode_) {
    case TextFieldViewMode::Always:
        return true;
    case TextFieldViewMode::WhileEditing:
        return editing_;
    case TextFieldViewMode::UnlessEditing:
        return !editing_;
    default:
        return false;
    }
}

void TextField::clearText() {
    // The delegate is asked even when the field is empty; in that case nothing is announced
    // afterwards.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) {
        return;
    }
    if (text_.empty()) {
        return;
    }
    text_.clear();
    textChanged();
}

void TextField::setMarkedText(const std::string& marked) {
    marked_ = marked;
    noteVisualChange();
    if (caret_.isShown()) {
        caret_.show();
    }
}

bool TextField::replace(ns::Range range, const std::string& replacement) {
    // Asked while text_ still holds the old value, which is what the range refers to. A refusal
    // leaves the text untouched and sends nothing.
    if (auto d = delegate();
        d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement)) {
        return false;
    }
    replaceUtf16Range(text_, range, replacement);
    textChanged();
    return true;
}

// Call it after text_ has its new value, because action handlers and observers run inside this
// call and may read text().
void TextField::textChanged() {
    noteVisualChange();
    if (caret_.isShown()) {
        caret_.show(); // solid while typing
    }
    sendActionsForControlEvents(ControlEventEditingChanged);
    ns::NotificationCenter::shared()->post(TextFieldTextDidChangeNotification, this);
}

void TextField::insertText(const std::string& text) {
    // The composition ends here whether or not the insert is then accepted, since the incoming
    // text takes its place.
    marked_.clear();
    // A lone newline is the return key and is never added to the text.
    if (text == "\n") {
        if (enablesReturnKeyAutomatically_ && text_.empty()) {
            return;
        }
        if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) {
            return;
        }
        // Read before the actions go out, because a handler may add or remove targets. The second
        // first-responder test covers a handler that has already moved focus elsewhere.
        bool resigns = (allControlEvents() & ControlEventEditingDidEndOnExit) != 0;
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        if (resigns && isFirstResponder()) {
            resignFirstResponder();
        }
        return;
    }
    if (text.empty()) {
        return;
    }
    // An empty range at the end makes this an append. For "a😀" the UTF-16 length is 3, so the
    // delegate sees {3, 0}.
    replace({ns::utf16Length(text_), 0}, text);
}

void TextField::deleteBackward() {
    // Deleting eats the composition first. That text is not yet part of text_, so neither the
    // delegate nor the change listeners are told.
    if (eraseLastCodePoint(marked_)) {
        noteVisualChange();
        return;
    }
    if (text_.empty()) {
        return;
    }
    // For "a😀" the range is {1, 2}: both halves of the surrogate pair go in one deletion.
    replace(lastCharacterRange(text_), "");
}

bool TextField::canBecomeFirstResponder() const {
    return isEnabled();
}

bool TextField::becomeFirstResponder() {
    // Already editing counts as success without a second round of did-begin calls.
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) {
        return false;
    }
    // The wrapper tells the keyboard whether another text responder is handing over, so it need
    // not drop and rise again.
    if (!becomeTextFirstResponder([this] { return Control::becomeFirstResponder(); })) {
        return false;
    }
    // Set before anything is announced, so handlers called from textChanged or did-begin already
    // see an editing field.
    editing_ = true;
    caret_.show();
    // This clearing skips the delegate's should-clear and should-change questions, but still sends
    // the change action and notification, ahead of did-begin.
    if (clearsOnBegin_ && !text_.empty()) {
        text_.clear();
        textChanged();
    }
    noteVisualChange();
    Keyboard::textResponderDidBecomeFirst();
    if (auto d = delegate()) {
        d->textFieldDidBeginEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    ns::NotificationCenter::shared()->post(TextFieldTextDidBeginEditingNotification, this);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) {
        return Control::resignFirstResponder();
    }
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) {
        return false;
    }
    // The base class may refuse as well; the editing state below is touched only once it has
    // agreed, so a refusal leaves the field editing.
    if (!Control::resignFirstResponder()) {
        return false;
    }
    editing_ = false;
    // Uncommitted composition text is dropped here, not added to text_.
    marked_.clear();
    caret_.hide();
    noteVisualChange();
    Keyboard::textResponderDidResign();
    if (auto d = delegate()) {
        d->textFieldDidEndEditing(*this);
    }
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    ns::NotificationCenter::shared()->post(TextFieldTextDidEndEditingNotification, this);
    return true;
}

void TextField::touchesEnded(const TouchSet& touches, const Event* event) {
    auto touch = touches.anyObject();
    Control::touchesEnded(touches, event);
    // Tested after the base class has handled the touch, as a control handler may have disabled
    // the field by then.
    if (!touch || !isEnabled()) {
        return;
    }
    Point p = touch->locationInView(this);
    if (!bounds().contains(p)) {
        return;
    }
    // Checked before focus, so a tap on the button clears the text without starting to edit.
    if (isClearButtonShown() && clearButtonRectForBounds(bounds()).contains(p)) {
        clearText();
        return;
    }
    becomeFirstResponder();
}

Rect TextField::textRectForBounds(const Rect& b) const {
    double inset = borderStyle_ == TextBorderStyle::None ? 0 : 7;
    double right = isClearButtonShown() ? kClearButtonWidth : 0;
    // A bordered field 200 wide with the clear button shown leaves 200 - 14 - 29 = 157 for text,
    // starting 7 in. The lower limit of 0 keeps a very narrow field from getting a negative width.
    return {b.origin.x + inset, b.origin.y, std::max(0.0, b.size.width - 2 * inset - right), b.size.height};
}

Rect TextField::clearButtonRectForBounds(const Rect& b) const {
    return {b.origin.x + b.size.width - kClearButtonWidth, b.origin.y, kClearButtonWidth, b.size.height};
}

std::string TextField::shownText() const {
    // With secure_ on, text_ is replaced by one bullet per UTF-16 unit; the caret is measured on
    // that same string.
    return (secure_ ? bullets(ns::utf16Length(text_)) : text_) + marked_;
}

void TextField::drawPlaceholderInRect(GraphicsContext& ctx, const Rect& rect) {
    ctx.drawText(placeholder_, rect, font_, Color::colorWithWhiteAlpha(0.7, 1), alignment_,
                 LineBreakMode::TailTruncation, 1);
}

// Paints back to front: image, border, text or placeholder, clear button, then the caret on top.
void TextField::drawContent(GraphicsContext& ctx, const Rect& b) {
    if (background_) {
        ctx.drawImage(*background_, b);
    }
    switch (borderStyle_) {
    case TextBorderStyle::Line:
        ctx.strokeRect(b, Color::blackColor(), 1);
        break;
    case TextBorderStyle::Bezel:
        ctx.strokeRect(b, Color::grayColor(), 2);
        break;
    case TextBorderStyle::RoundedRect:
        ctx.fillRoundedRect(b, 6, Color::whiteColor());
        ctx.strokeRoundedRect(b, 6, Color::lightGrayColor(), 1);
        break;
    default:
        break;
    }
    double lineHeight = font_.pointSize() * 1.2;
    // Centres one line vertically: a 17 point font has a line height of 20.4, so in a rect 40 high
    // it moves down 9.8. A rect shorter than the line keeps its top.
    auto centred = [&](Rect r) {
        r.origin.y += std::max(0.0, (r.size.height - lineHeight) / 2);
        r.size.height = lineHeight;
        return r;
    };
    std::string shown = shownText();
    // Tests the shown string, so composition text hides the placeholder even while text_ is empty.
    if (shown.empty() && !placeholder_.empty()) {
        drawPlaceholderInRect(ctx, centred(placeholderRectForBounds(b)));
    } else {
        ctx.drawText(shown, centred(textRectForBounds(b)), font_, textColor_, alignment_, LineBreakMode::HeadTruncation,
                     1);
    }
    if (isClearButtonShown()) {
        Rect c = clearButtonRectForBounds(b);
        Rect dot{c.origin.x + c.size.width / 2 - 9, c.origin.y + c.size.height / 2 - 9, 18, 18};
        ctx.fillEllipse(dot, Color::lightGrayColor());
    }
    caret_.draw(ctx, caretRect(), textColor_);
}

Rect TextField::caretRect() const {
    Rect r = textRectForBounds(bounds());
    const double lineHeight = font_.pointSize() * 1.2;
    const std::string shown = shownText();
    // Head truncation keeps the end in view, so the caret never passes the text rect's right edge.
    const double width =
        shown.empty() ? 0 : std::min(TextMeasurer::shared()->sizeOfLine(shown, font_).width, r.width());
    double x = r.origin.x + width;
    if (alignment_ == TextAlignment::Center) {
        // Centred text ends half the free space plus its own width in: 50 wide in 186 ends at 68 +
        // 50 = 118, which is (186 + 50) / 2.
        x = r.origin.x + (r.width() + width) / 2;
    } else if (alignment_ == TextAlignment::Right) {
        x = r.origin.x + r.width();
    }
    // Leaves room for the caret's own width at the right edge. The left limit is applied last, so
    // it wins when the rect is narrower than the caret.
    x = std::max(r.origin.x, std::min(x, r.origin.x + r.width() - Caret::kWidth));
    return Caret::rectAt({x, r.origin.y + std::max(0.0, (r.height() - lineHeight) / 2)}, lineHeight);
}

std::vector<std::string> TextField::displayedTexts() const {
    std::string shown = shownText();
    // The placeholder counts as displayed only when it is what the field draws; with neither text
    // nor placeholder the list is empty.
    if (shown.empty()) {
        return placeholder_.empty() ? std::vector<std::string>{} : std::vector<std::string>{placeholder_};
    }
    return {shown};
}

} // namespace ui
