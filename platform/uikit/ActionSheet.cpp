/*
 * Shows a list of buttons over a dimmed full-screen backdrop and reports the choice to a delegate.
 * Titles collect in buttons_, and present() turns them into button views whose positions match, so
 * one index serves for titles, views and delegate calls. Button touches and taps on the backdrop
 * meet in clicked(), which tells the delegate and then dismisses the sheet. visible_ guards that
 * path, so a sheet that is not shown ignores clicks and dismissals. The list behind shownSheets()
 * holds a reference to each sheet on show.
 */
#include "platform/uikit/ActionSheet.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Escape.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ModalChoices.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace ui {

namespace {
std::vector<std::shared_ptr<ActionSheet>>& shownSheets() {
    static std::vector<std::shared_ptr<ActionSheet>> sheets; // main thread only
    return sheets;
}

// The backdrop: a tap on it (outside the sheet) cancels.
class SheetBackdrop : public View, public Escapable {
public:
    std::function<void()> onTap;
    void touchesEnded(const TouchSet& touches, const Event*) override {
        // Only taps on the backdrop itself; the sheet's own touches pass up through it.
        auto t = touches.anyObject();
        // A touch that began on a button or on the sheet has another view, so it does not cancel.
        if (t && t->view().get() != this) {
            return;
        }
        if (onTap) {
            onTap();
        }
    }
    // Escape is a tap outside the sheet.
    bool accessibilityPerformEscape() override {
        if (onTap) {
            onTap();
        }
        return true;
    }
};
} // namespace

// The order fixes the indexes: destructive first, then the others, cancel last. With "Delete", the
// others "Copy" and "Move", and "Cancel", destructiveIndex_ is 0 and cancelIndex_ is 3.
ActionSheet::ActionSheet(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                         const std::optional<std::string>& cancelButtonTitle,
                         const std::optional<std::string>& destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : View(Rect{0, 0, kWidth, 44}), title_(title), delegate_(std::move(delegate)) {
    setBackgroundColor(Color::colorWithWhiteAlpha(0.97, 1));
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        buttons_.push_back(*destructiveButtonTitle);
    }
    for (const auto& t : otherButtonTitles) {
        buttons_.push_back(t);
    }
    if (cancelButtonTitle) {
        cancelIndex_ = static_cast<int>(buttons_.size());
        buttons_.push_back(*cancelButtonTitle);
    }
}

void ActionSheet::setTitle(const std::string& title) {
    title_ = title;
    noteVisualChange();
}

// The new button goes after those already there, a cancel button included, and the stored indexes
// stay valid. Views are made in present(), so a title added while the sheet is visible gets no
// button until the next showing.
int ActionSheet::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<int>(buttons_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)] : std::string();
}

// With a destructive button at 0 and cancel at 3 this gives 1; with no other buttons it gives -1.
int ActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_ && i != destructiveIndex_) {
            return i;
        }
    }
    return -1;
}

// Null for an index out of range, and for any index before the first showing, when no views exist
// yet.
std::shared_ptr<Button> ActionSheet::buttonViewAtIndex(int index) const {
    return index >= 0 && index < static_cast<int>(buttonViews_.size()) ? buttonViews_[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

void ActionSheet::showInView(const std::shared_ptr<View>& /*view*/) {
    present(std::nullopt);
}

// The rectangle is converted to window coordinates here because present() does not know the view.
// Without a view the sheet is shown unanchored.
void ActionSheet::showFromRectInViewAnimated(const Rect& rect, const std::shared_ptr<View>& view, bool /*animated*/) {
    present(view ? std::optional<Rect>(view->convertRectToView(rect, nullptr)) : std::nullopt);
}

void ActionSheet::present(std::optional<Rect> anchorInWindow) {
    if (visible_) {
        return;
    }
    // Views from an earlier showing are dropped and rebuilt, so titles added since then appear.
    for (auto& b : buttonViews_) {
        b->removeFromSuperview();
    }
    buttonViews_.clear();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto b = std::make_shared<Button>(Rect{0, 0, kWidth, kButtonHeight}, ButtonType::Custom);
        b->setTitleForState(buttons_[i], ControlStateNormal);
        b->setTitleColorForState(static_cast<int>(i) == destructiveIndex_ ? Color::redColor() : Color(0, 0.48, 1),
                                 ControlStateNormal);
        // Copied for each button, so its handler reports its own position and not the loop's final
        // value.
        int index = static_cast<int>(i);
        b->addTarget(
            ns::weakSelf(this), [this, index](Control*, const Event*) { clicked(index); }, ControlEventTouchUpInside);
        addSubview(b);
        buttonViews_.push_back(b);
    }
    visible_ = true;
    // shared_from_this() needs the sheet to be owned by a shared_ptr already; it throws otherwise.
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    shownSheets().push_back(self);
    // Without a key window the sheet still counts as visible and is listed, but has no new
    // backdrop; tapOutside() then calls clicked() directly.
    if (auto window = Window::keyWindow()) {
        auto backdrop = std::make_shared<SheetBackdrop>();
        window->placeFullScreen(*backdrop);
        backdrop->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.2));
        backdrop->onTap = ns::guard(this, [this] { clicked(cancelIndex_); });
        window->addSubview(backdrop);
        backdrop_ = backdrop;
        backdrop_->addSubview(self);
        // Layout has to run before anchoring, because the sheet's height is only known once
        // layoutSubviews() has added up its rows.
        setNeedsLayout();
        layoutIfNeeded();
        if (anchorInWindow) {
            Rect a = backdrop_->convertRectFromView(*anchorInWindow, nullptr);
            Rect f = frame();
            // Centred on the anchor, then kept inside the backdrop: for a sheet 300 wide on a
            // backdrop 1000 wide, an anchor centred at 50 gives -100, moved to 0, and one at 900
            // gives 750, moved to 700.
            double x = std::clamp(a.midX() - f.size.width / 2, 0.0, backdrop_->bounds().size.width - f.size.width);
            // Below the anchor if it fits, otherwise above, but not past the top. With a backdrop
            // 700 high and a sheet 200 high, an anchor at 600 that is 40 high would end at 840, so
            // the sheet goes to 400.
            double y = a.origin.y + a.size.height;
            if (y + f.size.height > backdrop_->bounds().size.height) {
                y = std::max(0.0, a.origin.y - f.size.height);
            }
            setFrame({x, y, f.size.width, f.size.height});
        }
    }
}

void ActionSheet::layoutSubviews() {
    double y = title_.empty() ? 0 : 44;
    for (auto& b : buttonViews_) {
        b->setFrame({0, y, kWidth, kButtonHeight});
        y += kButtonHeight;
    }
    if (bounds().size.height != y) {
        setBounds({{0, 0}, {kWidth, y}});
    }
    // An origin of exactly (0, 0) is taken as not yet placed; a sheet with another origin keeps
    // its position.
    if (auto sup = superview(); sup && frame().origin == Point{}) {
        setCenter({sup->bounds().midX(), sup->bounds().midY()});
    }
}

void ActionSheet::clicked(int index) {
    if (!visible_) {
        return;
    }
    // Keeps the sheet alive if the delegate drops its last reference during the callback. The
    // delegate may also dismiss the sheet itself; the call below then returns at once.
    const auto keep = weak_from_this().lock();
    if (auto d = delegate()) {
        d->actionSheetClickedButtonAtIndex(*this, index);
    }
    dismissWithClickedButtonIndexAnimated(index, true);
}

// Called directly, this skips the clicked message and sends just the will and did messages. The
// delegate is fetched anew for each, since a callback may have released it.
void ActionSheet::dismissWithClickedButtonIndexAnimated(int index, bool /*animated*/) {
    if (!visible_) {
        return;
    }
    auto keep = std::static_pointer_cast<ActionSheet>(shared_from_this());
    if (auto d = delegate()) {
        d->actionSheetWillDismissWithButtonIndex(*this, index);
    }
    // Cleared before the did message, so the delegate can show the sheet again from there.
    visible_ = false;
    takeDownModal(shownSheets(), keep, backdrop_);
    if (auto d = delegate()) {
        d->actionSheetDidDismissWithButtonIndex(*this, index);
    }
}

bool ActionSheet::tapButtonAtIndex(int index) {
    return tapChoiceButton(*this, visible_, buttonViewAtIndex(index), [&] { clicked(index); });
}

bool ActionSheet::tapOutside() {
    if (!visible_) {
        return false;
    }
    const auto keep = weak_from_this().lock();
    if (backdrop_ && backdrop_->window()) {
        TestDriver driver(backdrop_->window());
        Rect f = frame();
        // Picks a corner the sheet does not cover: a sheet starting at x 40 leaves (5, 5) free,
        // while for one at x 0 on a 1000 by 700 backdrop the tap goes to (995, 695).
        Point p = f.origin.x > 10 ? Point{5, 5}
                                  : Point{backdrop_->bounds().size.width - 5, backdrop_->bounds().size.height - 5};
        driver.tap(*backdrop_, p);
    } else {
        clicked(cancelIndex_);
    }
    return true;
}

// Returns a copy, so a caller can dismiss sheets while looping over it.
std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
    return shownSheets();
}

std::vector<std::string> ActionSheet::displayedTexts() const {
    return title_.empty() ? std::vector<std::string>{} : std::vector<std::string>{title_};
}

} // namespace ui
