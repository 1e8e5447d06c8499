/*
 * Runs a modal alert from its stored texts and buttons to its dismissal. relayout turns the stored
 * data into views, show puts the alert in a shared list and on a dimming backdrop, and a button
 * press reports the click before dismissing. The visible flag guards this path, so a press or
 * dismissal of an alert that is no longer shown does nothing. The backdrop and window-tap helpers
 * are also meant for other modal views.
 */
#include "platform/uikit/AlertView.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Escape.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/ModalChoices.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace ui {

namespace {
// The list owns its alerts, which keeps a shown one alive when its creator has dropped it. New
// alerts go at the back, so the last is the top one.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::shared_ptr<AlertView>> alerts; // main thread only
    return alerts;
}
constexpr double kButtonHeight = 44;
constexpr double kPadding = 16;
} // namespace

namespace {

// The dimmed layer under an alert. Escape presses the alert's cancel button; an alert without one stays.
class AlertBackdrop : public View, public Escapable {
public:
    // Subviews that are not alerts are skipped. The cancel index is read once, so the click and
    // the dismissal report the same button even if the delegate changes it. The loop ends after
    // one alert. The answer is true even when nothing could be cancelled.
    bool accessibilityPerformEscape() override {
        for (const auto& view : subviews()) {
            auto alert = std::dynamic_pointer_cast<AlertView>(view);
            if (!alert || !alert->isVisible() || alert->cancelButtonIndex() < 0) {
                continue;
            }
            const int cancel = alert->cancelButtonIndex();
            if (auto d = alert->delegate()) {
                d->alertViewClickedButtonAtIndex(*alert, cancel);
            }
            alert->dismissWithClickedButtonIndexAnimated(cancel, true);
            break;
        }
        return true;
    }
};

} // namespace

std::shared_ptr<View> makeOverlayInKeyWindow() {
    auto window = Window::keyWindow();
    if (!window) {
        return nullptr;
    }
    auto overlay = std::make_shared<AlertBackdrop>();
    window->placeFullScreen(*overlay);
    overlay->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.4));
    // The colour is only 40 percent black, so the content below still has to be drawn.
    overlay->setOpaque(false);
    window->addSubview(overlay);
    return overlay;
}

// True means a tap was sent, not that this view received it; false means there is no window and
// nothing was sent.
bool tapViewThroughWindow(const View& view) {
    auto window = view.window();
    if (!window) {
        return false;
    }
    TestDriver driver(window);
    driver.tap(view);
    return true;
}

// Only titles are stored for the buttons. Their views are made by the first relayout, so
// buttonViewAtIndex answers null until a setter, addButtonWithTitle or show has run.
AlertView::AlertView(const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
                     const std::optional<std::string>& cancelButtonTitle,
                     const std::vector<std::string>& otherButtonTitles)
    : View(Rect{0, 0, kWidth, 120}), title_(title), message_(message), delegate_(std::move(delegate)) {
    setBackgroundColor(Color::colorWithWhiteAlpha(0.97, 1));
    layer()->setCornerRadius(8);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setFont(Font::systemFont(15));
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    for (auto& l : {titleLabel_, messageLabel_}) {
        l->setBackgroundColor(Color());
        addSubview(l);
    }
    if (cancelButtonTitle) {
        buttons_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (const auto& t : otherButtonTitles) {
        buttons_.push_back(t);
    }
}

AlertView::~AlertView() = default;

void AlertView::setTitle(const std::string& title) {
    title_ = title;
    relayout();
}

void AlertView::setMessage(const std::string& message) {
    message_ = message;
    relayout();
}

int AlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    relayout();
    return static_cast<int>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)] : std::string();
}

// Only a cancel button at index 0 is stepped over. With cancel alone, first is 1, which is not
// below the count of 1, so the answer is -1.
int AlertView::firstOtherButtonIndex() const {
    int first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

// The old fields are dropped even when the style stays the same, so typed text is lost and
// pointers from textFieldAtIndex no longer refer to the alert's fields.
void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    for (auto& f : fields_) {
        f->removeFromSuperview();
    }
    fields_.clear();
    auto make = [&](bool secure) {
        auto f = std::make_shared<TextField>(Rect{0, 0, kWidth - 2 * kPadding, 30});
        f->setBorderStyle(TextBorderStyle::Line);
        f->setSecureTextEntry(secure);
        f->setBackgroundColor(Color::whiteColor());
        addSubview(f);
        fields_.push_back(f);
    };
    switch (style) {
    case AlertViewStyle::SecureTextInput:
        make(true);
        break;
    case AlertViewStyle::PlainTextInput:
        make(false);
        break;
    case AlertViewStyle::LoginAndPasswordInput:
        make(false);
        make(true);
        break;
    default:
        break;
    }
    relayout();
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
    return index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[static_cast<std::size_t>(index)] : nullptr;
}

std::shared_ptr<Button> AlertView::buttonViewAtIndex(int index) const {
    return index >= 0 && index < static_cast<int>(buttonViews_.size()) ? buttonViews_[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

// Views are only added, never removed or reordered. This matches buttons_, which only grows, and
// keeps the index captured by each view's action valid. Titles are written again on every call.
void AlertView::relayout() {
    // Button views follow the titles.
    while (buttonViews_.size() < buttons_.size()) {
        int index = static_cast<int>(buttonViews_.size());
        auto b = std::make_shared<Button>(Rect{0, 0, 10, kButtonHeight}, ButtonType::Custom);
        b->setTitleColorForState(Color(0, 0.48, 1), ControlStateNormal);
        // The action is tied to a weak self: an owning reference would form a cycle from alert to
        // button and back.
        b->addTarget(
            ns::weakSelf(this), [this, index](Control*, const Event*) { clicked(index); }, ControlEventTouchUpInside);
        addSubview(b);
        buttonViews_.push_back(b);
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttonViews_[i]->setTitleForState(buttons_[i], ControlStateNormal);
    }
    titleLabel_->setText(title_);
    messageLabel_->setText(message_);
    setNeedsLayout();
    layoutIfNeeded();
    noteVisualChange();
}

// Stacks everything downwards with y as the running edge, which finally becomes the alert's
// height. With no texts or fields and two buttons, y is 16 + 6 = 22 before the row and the alert
// is 66 high; three buttons give 22 + 132 = 154.
void AlertView::layoutSubviews() {
    auto measurer = TextMeasurer::shared();
    double w = kWidth - 2 * kPadding;
    double y = kPadding;
    // The height limit of 1e6 is in effect unlimited, so long text wraps and makes the alert
    // taller.
    Size ts = measurer->sizeOfText(title_, titleLabel_->font(), {w, 1e6}, LineBreakMode::WordWrap);
    titleLabel_->setFrame({kPadding, y, w, title_.empty() ? 0 : ts.height});
    y += title_.empty() ? 0 : ts.height + 6;
    Size ms = measurer->sizeOfText(message_, messageLabel_->font(), {w, 1e6}, LineBreakMode::WordWrap);
    messageLabel_->setFrame({kPadding, y, w, message_.empty() ? 0 : ms.height});
    y += message_.empty() ? 0 : ms.height + 6;
    for (auto& f : fields_) {
        f->setFrame({kPadding, y, w, 30});
        y += 36;
    }
    y += 6;
    // Two buttons side by side, otherwise one per row with cancel last.
    std::size_t n = buttonViews_.size();
    // The pair keeps index order whichever is cancel: button 0 at x 0 and button 1 at x 140.
    if (n == 2) {
        for (std::size_t i = 0; i < 2; ++i) {
            buttonViews_[i]->setFrame({kWidth / 2 * static_cast<double>(i), y, kWidth / 2, kButtonHeight});
        }
        y += kButtonHeight;
    } else {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<int>(i) != cancelIndex_) {
                order.push_back(i);
            }
        }
        // setCancelButtonIndex accepts any number, so the range is checked before use. With three
        // buttons and cancel at 0 the rows are 1, 2, 0.
        if (cancelIndex_ >= 0 && static_cast<std::size_t>(cancelIndex_) < n) {
            order.push_back(static_cast<std::size_t>(cancelIndex_));
        }
        for (auto i : order) {
            buttonViews_[i]->setFrame({0, y, kWidth, kButtonHeight});
            y += kButtonHeight;
        }
    }
    Size s{kWidth, y};
    if (bounds().size != s) {
        setBounds({{0, 0}, s});
    }
    // Before show there is no superview and the centre is left alone.
    if (auto sup = superview()) {
        Rect sb = sup->bounds();
        setCenter({sb.midX(), sb.midY()});
    }
}

void AlertView::show() {
    if (visible_) {
        return;
    }
    // Needs an alert owned by a shared_ptr; shared_from_this throws otherwise.
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = delegate()) {
        // Called before the layout, so texts or buttons the delegate changes here are included.
        // isVisible is still false.
        d->willPresentAlertView(*this);
    }
    relayout();
    visible_ = true;
    shownAlerts().push_back(self);
    backdrop_ = makeOverlayInKeyWindow();
    // Without a key window the alert still counts as visible and stays listed, and the delegate
    // still hears that it was presented.
    if (backdrop_) {
        backdrop_->addSubview(self);
        // The earlier layout had no backdrop to centre in, so a second one is forced.
        setNeedsLayout();
        layoutIfNeeded();
    }
    if (auto d = delegate()) {
        d->didPresentAlertView(*this);
    }
}

void AlertView::clicked(int index) {
    if (!visible_) {
        return;
    }
    // Holds the alert while the delegate runs, since the delegate may dismiss it or drop the last
    // outside reference.
    const auto keep = weak_from_this().lock();
    if (auto d = delegate()) {
        d->alertViewClickedButtonAtIndex(*this, index);
    }
    // If the delegate has already dismissed the alert, this returns at once and the delegate's
    // index stands.
    dismissWithClickedButtonIndexAnimated(index, true);
}

void AlertView::dismissWithClickedButtonIndexAnimated(int index, bool /*animated*/) {
    if (!visible_) {
        return;
    }
    // The shown list may hold the last reference, so this one keeps the alert alive until
    // did-dismiss has returned.
    auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = delegate()) {
        d->alertViewWillDismissWithButtonIndex(*this, index);
    }
    // Cleared after will-dismiss and before the teardown, so the delegate sees the alert as
    // visible in the first call and as gone in the second.
    visible_ = false;
    for (auto& f : fields_) {
        // Focus is given up before the alert is taken down, so no field is left as first
        // responder.
        if (f->isFirstResponder()) {
            f->resignFirstResponder();
        }
    }
    takeDownModal(shownAlerts(), keep, backdrop_);
    if (auto d = delegate()) {
        d->alertViewDidDismissWithButtonIndex(*this, index);
    }
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    // Returns a copy, so a caller can dismiss alerts while walking through it.
    return shownAlerts();
}

bool AlertView::tapButtonOfTopAlert(int index) {
    // The copy also keeps the top alert alive for the length of the tap.
    auto alerts = shownAlerts();
    return !alerts.empty() && alerts.back()->tapButtonAtIndex(index);
}

bool AlertView::tapButtonAtIndex(int index) {
    return tapChoiceButton(*this, visible_, buttonViewAtIndex(index), [&] { clicked(index); });
}

// Button titles are not part of this list, and empty texts are left out.
std::vector<std::string> AlertView::displayedTexts() const {
    std::vector<std::string> out;
    if (!title_.empty()) {
        out.push_back(title_);
    }
    if (!message_.empty()) {
        out.push_back(message_);
    }
    return out;
}

} // namespace ui
