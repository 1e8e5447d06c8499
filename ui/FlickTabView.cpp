/*
 * Runs a horizontal strip of tab buttons beside a title label, with a marker image behind the
 * selected button and arrows that hint at tabs out of sight. The constructor makes the fixed
 * views; didMake then attaches the scroll delegate and calls awakeFromNib, which loads the buttons
 * and selects the first. Taps and selectTabAtIndex go through moveFocus and then tellDelegate,
 * while updateSelectedTabIndex moves the focus silently. The selection is stored only in the
 * buttons' selected flags. setupCaps reads the scroll view's sizes and offset, so it has to run
 * after they change.
 */
#include "ui/FlickTabView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/Palette.h"

namespace {

// Used both to measure titles and to draw them; a different font in one place would make the
// buttons too narrow or too wide.
ui::Font tabFont() {
    return ui::Font::boldSystemFont(16);
}

double titleWidth(const std::string& title) {
    return ui::TextMeasurer::shared()->sizeOfLine(title, tabFont()).width;
}

std::shared_ptr<ui::ImageView> capView(const std::string& name, bool left, double stripWidth, double stripHeight,
                                       double labelWidth) {
    auto image = ui::Image::imageNamed(name);
    const ui::Size size = image ? image->size() : ui::Size{};
    // Places the arrow just after the title label or 4 points from the right edge: in a strip 400
    // wide, a right arrow 12 wide starts at 384. A missing image gives a view of zero size.
    const double x = left ? labelWidth - 4 : stripWidth - size.width - 4;
    auto cap = std::make_shared<ui::ImageView>(ui::Rect(x, (stripHeight - size.height) / 2, size.width, size.height));
    cap->setImage(image);
    cap->setUserInteractionEnabled(true);
    // Hidden until setupCaps finds tabs beyond that side.
    cap->setHidden(true);
    // The left arrow keeps its distance from the left edge and the right arrow from the right edge
    // when the strip changes width.
    cap->setAutoresizingMask((left ? ui::ViewAutoresizingFlexibleRightMargin : ui::ViewAutoresizingFlexibleLeftMargin) |
                             ui::ViewAutoresizingFlexibleTopMargin);
    return cap;
}

} // namespace

FlickTabView::FlickTabView(const ui::Rect& frame, const std::shared_ptr<FlickTabViewDataSource>& delegate, int tagValue,
                           const std::string& leftLabelTitle, bool bShowArrow, bool isNeedAverageWidth)
    : ui::View(frame), isNeedAverageWidth_(isNeedAverageWidth) {
    const double Wv = frame.size.width;
    const double Hv = frame.size.height;
    buttons_.reserve(10);
    bgView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, Wv, Hv));
    bgView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(bgView_);

    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleBottomMargin);
    dataSource_ = delegate;
    // One object may play both roles. If it is only a data source, the cast gives null and
    // tellDelegate has no one to call.
    delegate_ = std::dynamic_pointer_cast<FlickTabViewDelegate>(delegate);
    bShowScrollArrow_ = bShowArrow;

    const double labelWidth = titleWidth(leftLabelTitle) + 20;
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 2, labelWidth, Hv - 4));
    label->setFont(tabFont());
    label->setTextColor(palette::brandBlue());
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(leftLabelTitle);
    addSubview(label);

    const double a = bShowArrow ? kArrowAllowance : 0;
    // Equal-width tabs take the whole screen width. Otherwise the strip starts after the label:
    // with a label 80 wide, no arrows and a view 400 wide, it starts at 72 and is 320 wide. With
    // arrows, room is set aside on both sides.
    const ui::Rect scrollFrame = isNeedAverageWidth_ ? ui::Rect(0, 0, ui::Screen::mainScreen()->bounds().size.width, 44)
                                                     : ui::Rect(labelWidth + a - 8, 2, Wv - 2 * a - labelWidth, Hv - 4);
    scrollView_ = std::make_shared<ui::ScrollView>(scrollFrame);
    scrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    scrollView_->setDirectionalLockEnabled(true);
    scrollView_->setAlwaysBounceVertical(false);
    scrollView_->setAlwaysBounceHorizontal(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBounces(true);

    leftCap_ = capView("common_left_arrow", true, Wv, Hv, labelWidth);
    rightCap_ = capView("common_right_arrow", false, Wv, Hv, labelWidth);

    selView_ = std::make_shared<ui::ImageView>();
    scrollView_->addSubview(selView_);
    tagValue_ = tagValue;

    addSubview(scrollView_);
    addSubview(leftCap_);
    addSubview(rightCap_);
    bringSubviewToFront(leftCap_.get());
}

// A weak pointer to this view can't be had inside the constructor, because no shared_ptr owns it
// yet, so this second step must follow construction.
void FlickTabView::didMake() {
    scrollView_->setDelegate(ns::weakSelf<ui::ScrollViewDelegate>(this));
    awakeFromNib();
}

void FlickTabView::awakeFromNib() {
    scrollView_->setScrollsToTop(false);
    reloadData();
    if (!scrollView_->subviews().empty() && !buttons_.empty()) {
        // reloadData leaves no button selected, so the starting tab is chosen here, without
        // telling the delegate.
        buttons_.front()->setSelected(true);
    }
    orientationObserver_ = ns::NotificationCenter::shared()->addObserver(
        ui::DeviceOrientationDidChangeNotification, nullptr,
        ns::guard(this, [this](const ns::Notification&) { updateOrientation(); }));
}

void FlickTabView::reloadData() {
    // This takes the marker out as well; the member pointer keeps it alive until it is inserted
    // again below.
    while (!scrollView_->subviews().empty()) {
        scrollView_->subviews().back()->removeFromSuperview();
    }
    buttons_.clear();
    auto ds = dataSource();
    const int count = ds ? ds->numberOfTabsInScrollTabView(this) : 0;
    if (count < 1) {
        return;
    }
    const double gap = isNeedAverageWidth_ ? 0 : 20;
    const double y = (scrollView_->frame().size.height - kButtonHeight) / 2;
    // On a screen 1024 wide, four tabs get 256 each.
    const double equalWidth = ui::Screen::mainScreen()->bounds().size.width / count;
    const bool rightLines = ds->isNeedRightLine(this);
    double x = 0;
    double lastTitleWidth = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            const ui::Rect previous = buttons_.back()->frame();
            // Each button starts where the one before ends. Titles 40 and 60 wide give buttons 60
            // and 80 wide, the second at x = 60.
            x = previous.origin.x + previous.size.width;
        }
        const std::string title = ds->scrollTabViewTitleForTabAtIndex(this, i);
        lastTitleWidth = titleWidth(title);
        const double width = gap + (isNeedAverageWidth_ ? equalWidth : lastTitleWidth);
        auto button = std::make_shared<ui::Button>(ui::Rect(x, y, width, kButtonHeight));
        button->titleLabel()->setFont(tabFont());
        // The button belongs to this view, so the target is weak to avoid an ownership cycle. The
        // handler's plain this relies on that target still being alive.
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { buttonClicked(sender); },
            ui::ControlEventTouchUpInside);
        button->setTitleColorForState(ui::Color::rgb255(77, 57, 57), ui::ControlStateNormal);
        button->setTitleColorForState(palette::brandBlue(), ui::ControlStateSelected);
        buttons_.push_back(button);
        // Dividers stand between tabs, so the last one gets none.
        if (rightLines && i < count - 1) {
            auto divider = std::make_shared<ui::ImageView>(ui::Rect(width - 0.5, 3, 0.5, 18));
            divider->setBackgroundColor(palette::greyText());
            button->addSubview(divider);
        }
        button->setTitleForState(title, ui::ControlStateNormal);
        const std::string normal = ds->scrollTabViewImageNormalForTabAtIndex(this, i);
        button->setBackgroundImageForState(normal.empty() ? nullptr : ui::Image::imageNamed(normal),
                                           ui::ControlStateNormal);
        scrollView_->addSubview(button);
        button->setTag(i);
        // After a reload no tab is selected, and selectedTabIndex returns kNotFound until one is
        // chosen.
        button->setSelected(false);
    }
    // The last button's right-hand 10 points lie beyond the content.
    const double contentWidth = buttons_.back()->frame().origin.x + lastTitleWidth + 10;
    if (isNeedAverageWidth_) {
        // Equal-width tabs end here: the marker stays out of the strip, and the content size and
        // arrows are left alone.
        return;
    }
    // The data source's ready image wins; the image name it gives for tab 0 is only the fallback.
    auto image = ds->imageRoundSelected(this);
    if (!image) {
        const std::string name = ds->scrollTabViewImageSelectedForTabAtIndex(this, 0);
        image = name.empty() ? nullptr : ui::Image::imageNamed(name);
    }
    // The first button is the lowest of the buttons, so below it means behind them all, and the
    // marker never covers a title.
    scrollView_->insertSubviewBelowSubview(selView_, buttons_.front().get());
    selView_->setFrame(buttons_.front()->frame());
    selView_->setImage(image);
    // The height equals that of the strip made in the constructor, so there is nothing to scroll
    // vertically.
    scrollView_->setContentSize({contentWidth, frame().size.height - 4});
    setupCaps();
}

void FlickTabView::selectTabAtIndex(int index) {
    // Choosing the current tab again does nothing here, whereas the two-argument form would tell
    // the delegate once more.
    if (index != selectedTabIndex()) {
        selectTabAtIndex(index, false);
    }
}

void FlickTabView::selectTabAtIndex(int index, bool /*animated*/) {
    if (!getButtonByIndex(index)) {
        return;
    }
    updateSelectedTabIndex(index);
    tellDelegate(index);
}

void FlickTabView::updateSelectedTabIndex(int index) {
    moveFocus(index);
    setupCaps();
}

void FlickTabView::buttonClicked(ui::Control* button) {
    const int index = getButtonIndex(button);
    if (index < 0) {
        return;
    }
    // For the tab already selected this changes nothing, but the delegate still hears of the tap.
    moveFocus(index);
    tellDelegate(index);
}

void FlickTabView::tellDelegate(int index) {
    const auto keep = weak_from_this().lock(); // the delegate may let go of this view
    if (auto dg = delegate()) {
        dg->scrollTabViewDidSelectedTabAtIndex(this, index);
    }
}

void FlickTabView::moveFocus(int index) {
    auto next = getButtonByIndex(index);
    if (!next) {
        return;
    }
    auto previous = getCurrentSelButton();
    int previousIndex = previous ? getButtonIndex(previous.get()) : -1;
    if (!previous) {
        // With nothing selected, the marker is still where reloadData put it, on the first button,
        // so the move is measured from there. The list can't be empty, since next was found in it.
        previous = buttons_.front();
        const ui::Rect sel = selView_->frame();
        selView_->setFrame(ui::Rect(sel.origin.x, sel.origin.y, previous->frame().size.width, sel.size.height));
    }
    if (previousIndex == index) {
        return;
    }
    previous->setSelected(false);
    const double delta = next->frame().origin.x - previous->frame().origin.x;
    const ui::Rect sel = selView_->frame();
    // The width changes first with the left edge held, so that moving the centre by delta lands
    // exactly. From a button at 0, 60 wide, to one at 60, 80 wide: the centre becomes 40, then
    // 100, and the left edge is 60.
    selView_->setFrame(ui::Rect(sel.origin.x, sel.origin.y, next->frame().size.width, sel.size.height));
    // The block captures locals by reference, so it must run before this call returns.
    ui::View::animate(kFocusDuration, 0, ui::ViewAnimationOptionCurveEaseInOut, [&] {
        const ui::Point c = selView_->center();
        selView_->setCenter({c.x + delta, c.y});
    });
    // Not animated, so the offset is already final when a caller runs setupCaps next.
    scrollView_->scrollRectToVisible(next->frame(), false);
    next->setSelected(true);
}

void FlickTabView::setupCaps() {
    if (!bShowScrollArrow_) {
        leftCap_->setHidden(true);
        rightCap_->setHidden(true);
        scrollView_->setScrollEnabled(true);
        return;
    }
    const ui::EdgeInsets inset = scrollView_->contentInset();
    const double F = scrollView_->frame().size.width;
    const double C = scrollView_->contentSize().width;
    const double X = scrollView_->contentOffset().x;
    leftCap_->setHidden(true);
    rightCap_->setHidden(true);
    // All tabs fit between the insets, so neither scrolling nor arrows are needed.
    if (C <= F - inset.left - inset.right) {
        scrollView_->setScrollEnabled(false);
        return;
    }
    scrollView_->setScrollEnabled(true);
    // Ten points of slack keep an arrow from showing for a sliver. With no insets, a strip 300
    // wide and content 500 wide, offset 0 shows only the right arrow and offset 195 only the left,
    // as 500 is less than 300 + 195 + 10.
    leftCap_->setHidden(!(X > 10 - inset.left));
    rightCap_->setHidden(!(C > F + X + 10));
}

void FlickTabView::updateOrientation() {
    // The widths are read after the delay, not while the notification is being handled; the guard
    // is for a view released during the wait.
    ns::RunLoop::main().performAfter(kOrientationDelay, ns::guard(this, [this] { setupCaps(); }));
}

int FlickTabView::selectedTabIndex() const {
    auto selected = getCurrentSelButton();
    return selected ? getButtonIndex(selected.get()) : kNotFound;
}

std::shared_ptr<ui::Button> FlickTabView::getCurrentSelButton() const {
    for (const auto& button : buttons_) {
        if (button->isSelected()) {
            return button;
        }
    }
    return nullptr;
}

int FlickTabView::getButtonIndex(const ui::Control* button) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].get() == button) {
            return int(i);
        }
    }
    return -1;
}

std::shared_ptr<ui::Button> FlickTabView::getButtonByIndex(int index) const {
    if (index < 0 || index >= int(buttons_.size())) {
        return nullptr;
    }
    return buttons_[std::size_t(index)];
}

void FlickTabView::setButtonInsets(const ui::EdgeInsets& insets) {
    // Top and bottom are dropped, so callers can pad the strip only at its ends.
    buttonInsets_ = ui::EdgeInsets{0, insets.left, 0, insets.right};
    scrollView_->setContentInset(buttonInsets_);
}

void FlickTabView::setBackgroundImg(std::shared_ptr<ui::Image> image) {
    bgView_->setImage(std::move(image));
}

void FlickTabView::scrollViewDidEndDecelerating(ui::ScrollView* /*scrollView*/) {
    // The offset has now settled after a flick, so the arrows can be judged by it.
    setupCaps();
}

void FlickTabView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* /*scrollView*/, bool /*decelerate*/) {
    // A drag that stops dead has no deceleration to follow, so this is its only update; after a
    // flick the arrows are checked again when it comes to rest.
    setupCaps();
}
