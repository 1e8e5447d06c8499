/*
 * Builds the recommendation card and takes it through the steps of the base pop-up.
 * showWithPopinfo stores the model, initView builds a new card from it, and show blurs the root
 * view before handing over to the base class; the finished step then slides the card in. On an
 * animated close the card slides out before the base class closes, and closeFinishedAction drops
 * the views and the model and removes the blur. Buttons and picture touches lead into close or
 * gotoPlayMovie and record which one was used. The showing_ count keeps the end of an old slide
 * from closing a newer showing.
 */
#include "Player/code/AppShell/NQFirstPagePopView.h"

#include "Player/code/Catalogue/PopinfoModel.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ViewAdditions/ImageExtensions.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQImageView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <algorithm>
#include <mutex>

namespace {

// Covers only the creation and reading of gInstance, not the state of the view. The pointer is
// never reset here, so the instance lives until the process ends.
std::mutex gInstanceMutex;
std::shared_ptr<NQFirstPagePopView> gInstance;

// Each link of the chain may be null, for example before the window has a root controller. show
// then does nothing, and closeFinishedAction skips the unblurring.
std::shared_ptr<ui::View> appRootView() {
    auto app = ui::Application::shared();
    auto delegate = app ? app->delegate() : nullptr;
    auto window = delegate ? delegate->window() : nullptr;
    auto root = window ? window->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

// The positions in use are 1 for cancel, 2 for the action button and 3 for the picture.
void record(int position) {
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(NQFirstPagePopView::kActionCategory, position, "", -1, "",
                                                              true);
}

std::string textOf(const OptionalText& text) {
    return text.value_or("");
}

void styleButton(NQUIButton& button, const ui::Color& border, const ui::Color& normal, const ui::Color& highlighted,
                 const ui::Color& titleNormal, const ui::Color& titleHighlighted, const std::string& title) {
    // The background images are made at the button's present size, so its frame must be set before
    // this call and a later resize would need new images.
    const ui::Size size = button.frame().size;
    button.layer()->setCornerRadius(5);
    button.layer()->setBorderWidth(1);
    button.layer()->setBorderColor(border);
    button.setBackgroundImageForState(imageWithColorSize(normal, size), ui::ControlStateNormal);
    button.setBackgroundImageForState(imageWithColorSize(highlighted, size), ui::ControlStateHighlighted);
    button.setTitleColorForState(titleNormal, ui::ControlStateNormal);
    button.setTitleColorForState(titleHighlighted, ui::ControlStateHighlighted);
    button.setTitleForState(title, ui::ControlStateNormal);
    button.titleLabel()->setFont(ui::Font::systemFont(18));
    button.titleLabel()->setTextAlignment(ui::TextAlignment::Center);
}

} // namespace

// initView and the slides set the card's frame themselves, so the base class is not left to centre
// it.
NQFirstPagePopView::NQFirstPagePopView(const ui::Rect& frame) : NQCustomPopView(frame) {
    bShowAtCenter = 0;
    bCloseWhenClickBack = 0;
}

std::shared_ptr<NQFirstPagePopView> NQFirstPagePopView::shardedFirstPageView() {
    std::lock_guard lock(gInstanceMutex);
    if (!gInstance) {
        gInstance = std::make_shared<NQFirstPagePopView>(ui::Rect(0, 0, kCardWidth, kCardHeight));
    }
    return gInstance;
}

std::shared_ptr<NQFirstPagePopView> NQFirstPagePopView::shardedFirstPageViewIfExisted() {
    std::lock_guard lock(gInstanceMutex);
    return gInstance;
}

// Worked widths: 279 gives r = 1 and one line, 300 gives about 1.08 and two, 558 gives exactly 2
// and three. Three is the limit however long the text. The label is 290 wide, so measuring against
// 279 leaves 11 points of slack for uneven line breaks.
int NQFirstPagePopView::descriptionLines(const std::string& text) {
    const double width = ui::TextMeasurer::shared()->sizeOfLine(text, ui::Font::systemFont(15)).width;
    const double r = width / kDescriptionLineWidth;
    return r >= 2 ? 3 : (r > 1 ? 2 : 1);
}

// The order matters: initView reads the model, and show hides the card that initView has just put
// in place. A null model still shows a card, without picture address, title or description.
void NQFirstPagePopView::showWithPopinfo(std::shared_ptr<PopinfoModel> popinfo) {
    popinfoModel_ = std::move(popinfo);
    initView();
    show(true);
}

void NQFirstPagePopView::initView() {
    // The screen reports its portrait bounds whatever the orientation; the card is centred across the landscape
    // interface it is shown in.
    const ui::Size screen = ui::Screen::mainScreen()->bounds().size;
    // On a 768 x 1024 screen the width taken is 1024, which puts the card at x = (1024 - 564) / 2
    // = 230.
    const double screenWidth = std::max(screen.width, screen.height);
    auto card = std::make_shared<ui::View>(ui::Rect((screenWidth - kCardWidth) / 2, 0, kCardWidth, kCardHeight));
    // The instance is reused, so a card left from an earlier showing is taken out before the new
    // one replaces it.
    if (viewContent()) {
        viewContent()->removeFromSuperview();
    }
    setViewContent(card);

    auto background = std::make_shared<ui::ImageView>(ui::Image::imageNamed("firstPage_pop"));
    background->setFrame(ui::Rect(0, 0, kCardWidth, kCardHeight));
    card->addSubview(background);

    iconView_ = std::make_shared<NQImageView>(ui::Rect(20, 301, 200, 150));
    // The delegate is passed weakly because this object owns the picture view; a strong reference
    // back would form a cycle.
    iconView_->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
    card->addSubview(iconView_);
    const std::string picture =
        popinfoModel_ && popinfoModel_->picCollections() ? textOf(popinfoModel_->picCollections()->pic400_300()) : "";
    // Without an address no load is started and the placeholder isn't set either.
    if (!isBlankString(picture)) {
        iconView_->setImageWithURL(picture, ui::Image::imageNamed("default_load"));
    }

    auto play = ui::Image::imageNamed("firstPage_play");
    playIconView_ = std::make_shared<ui::ImageView>(play);
    const ui::Size playSize = play ? play->size() : ui::Size{0, 0};
    // The icon is a child of the picture view, so it is centred in that view's 200 x 150: a 50 x
    // 50 image lands at (75, 50). A missing image gives an empty frame.
    playIconView_->setFrame(
        ui::Rect((200 - playSize.width) / 2, (150 - playSize.height) / 2, playSize.width, playSize.height));
    iconView_->addSubview(playIconView_);

    // Cleared first because the block below runs only with a title; otherwise the labels of an
    // earlier card would stay reachable. The description depends on the title too: with a blank
    // title neither label is made.
    title_.reset();
    subTitle_.reset();
    const std::string titleText = popinfoModel_ ? textOf(popinfoModel_->title()) : "";
    if (!isBlankString(titleText)) {
        const ui::Font titleFont = ui::Font::systemFont(20);
        // Gives 20 + 200 + 34 = 254, so a label 290 wide ends at 544, 20 short of the card's right
        // edge.
        const double left = iconView_->frame().maxX() + 34;
        title_ = std::make_shared<ui::Label>(ui::Rect(left, 311, 290, titleFont.lineHeight()));
        title_->setFont(titleFont);
        title_->setBackgroundColor(ui::Color::clearColor());
        title_->setTextColor(palette::darkText());
        title_->setTextAlignment(ui::TextAlignment::Left);
        title_->setText(titleText);
        card->addSubview(title_);

        const std::string description = textOf(popinfoModel_->subTitle());
        const ui::Font subFont = ui::Font::systemFont(15);
        // The same count sets the label's height and its line limit, so the two agree.
        const int lines = descriptionLines(description);
        subTitle_ =
            std::make_shared<ui::Label>(ui::Rect(left, title_->frame().maxY() + 18, 290, lines * subFont.lineHeight()));
        subTitle_->setFont(subFont);
        subTitle_->setNumberOfLines(lines);
        subTitle_->setBackgroundColor(ui::Color::clearColor());
        subTitle_->setTextColor(palette::greyText());
        subTitle_->setTextAlignment(ui::TextAlignment::Left);
        subTitle_->setText(description);
        card->addSubview(subTitle_);
    }

    // One handler serves both buttons and tells them apart by tag, so each button needs its tag.
    auto action = [this](ui::Control* sender, const ui::Event*) { buttonClick(sender->tag()); };
    cancelButton_ = std::make_shared<NQUIButton>(ui::Rect(68, 482, 185, 34));
    cancelButton_->setTag(kCancelTag);
    const ui::Color grey = ui::Color::rgb255(103, 103, 103);
    styleButton(*cancelButton_, grey, ui::Color::rgb255(255, 255, 255), grey, grey, ui::Color::rgb255(255, 255, 255),
                "先看别的");
    cancelButton_->addTarget(ns::weakSelf(this), action, ui::ControlEventTouchUpInside);
    card->addSubview(cancelButton_);

    // Starts at 68 + 185 + 57 = 310 and ends at 495, leaving 69 on the right against 68 on the
    // left.
    actionButton_ = std::make_shared<NQUIButton>(ui::Rect(cancelButton_->frame().maxX() + 57, 482, 185, 34));
    actionButton_->setTag(kActionTag);
    const ui::Color blue = palette::brandBlue();
    const ui::Color white = ui::Color::rgb255(255, 255, 255);
    styleButton(*actionButton_, blue, blue, ui::Color::rgb255(0, 140, 210), white, white, "立即观看");
    actionButton_->addTarget(ns::weakSelf(this), action, ui::ControlEventTouchUpInside);
    card->addSubview(actionButton_);
}

void NQFirstPagePopView::show(bool animated) {
    auto root = appRootView();
    if (!root) {
        return;
    }
    // Raised before anything else changes, so a slide-out still running from an earlier close
    // finds a different count and leaves this showing alone.
    ++showing_;
    // A repeated show must not blur again, since closeFinishedAction calls unBlur just once.
    if (!superview()) {
        blur(*root); // a still made once per showing
    }
    // Hidden so that the card isn't seen in its resting place before it slides in;
    // showSelfFinishedAction reveals it.
    if (viewContent()) {
        viewContent()->setHidden(true);
    }
    NQCustomPopView::show(animated);
    // Without animation the card is revealed here and doesn't wait for the slide.
    if (!animated && viewContent()) {
        viewContent()->setHidden(false);
    }
}

void NQFirstPagePopView::showFinishedAction() {
    showSelfFinishedAction();
}

// Puts the card at y = -560, just above the top edge, then moves it to 0 in half a second. Without
// a card there is nothing to slide.
void NQFirstPagePopView::showSelfFinishedAction() {
    auto card = viewContent();
    if (!card) {
        return;
    }
    card->setHidden(false);
    ui::Rect frame = card->frame();
    frame.origin.y = -kCardHeight;
    card->setFrame(frame);
    frame.origin.y = 0;
    ui::View::animate(0.5, 0, ui::ViewAnimationOptionCurveEaseIn, [card, frame] { card->setFrame(frame); });
}

void NQFirstPagePopView::close(bool animated) {
    // Example: this close makes the count 2 and a show during the slide makes it 3; the completion
    // compares 3 with 2 and doesn't close.
    const unsigned closing = ++showing_;
    auto card = viewContent();
    // With nothing to slide, the clean-up runs at once, so the views, the model and the blur go
    // even if the pop-up isn't on screen.
    if (!animated || !card || !superview()) {
        closeFinishedAction();
        return;
    }
    ui::Rect frame = card->frame();
    // Sets the resting position first, so the slide-out has a fixed start even when the slide-in
    // was cut short.
    frame.origin.y = 0;
    card->setFrame(frame);
    // The portrait height is the longer side, so in landscape this is past the bottom edge: 1024
    // on an interface 768 high.
    frame.origin.y = ui::Screen::mainScreen()->bounds().size.height;
    ui::View::animate(
        0.5, 0, ui::ViewAnimationOptionCurveEaseIn, [card, frame] { card->setFrame(frame); },
        ns::guard(this, [this, closing](bool) {
            if (showing_ == closing) {
                closeSelfAction();
            }
        }));
}

// Names the base version on purpose; the override would start the slide-out again.
void NQFirstPagePopView::closeSelfAction() {
    NQCustomPopView::close(true);
}

// The delegate is cleared before the picture view is released, so a view kept alive elsewhere no
// longer reports here. Resetting the model and the views leaves the reused instance empty until
// the next initView.
void NQFirstPagePopView::closeFinishedAction() {
    NQCustomPopView::closeFinishedAction();
    if (iconView_) {
        iconView_->setDelegate({});
    }
    iconView_.reset();
    playIconView_.reset();
    title_.reset();
    subTitle_.reset();
    cancelButton_.reset();
    actionButton_.reset();
    popinfoModel_.reset();
    if (auto root = appRootView()) {
        unBlur(*root);
    }
}

// Tags other than these two are ignored and record nothing.
void NQFirstPagePopView::buttonClick(int tag) {
    if (tag == kCancelTag) {
        close(true);
        record(1);
    } else if (tag == kActionTag) {
        gotoPlayMovie();
        record(2);
    }
}

void NQFirstPagePopView::gotoPlayMovie() {
    // The local pointer keeps the model alive through the navigation call, even if a close resets
    // popinfoModel_ meanwhile.
    if (auto model = popinfoModel_) {
        const std::string vid = textOf(model->vid());
        const std::string pid = textOf(model->pid());
        // The pid is preferred: pid "12" with vid "7" opens movie 12 at vid 7, while a blank pid
        // makes "7" serve as both.
        const std::string movieId = isBlankString(pid) ? vid : pid;
        ViewControllerNavManager::enterMoviePlayWithMovieIdAndMovieTypeAndVidAndOffsetAndTitleAndPlayFrom(
            movieId, textOf(model->type()), vid, 0, textOf(model->title()), 0);
    }
    // Closes without the slide, also when there is no model, so the pop-up doesn't linger over the
    // player.
    close(false);
}

void NQFirstPagePopView::removePressMask() {
    if (!viewContent()) {
        return;
    }
    // viewWithTag returns one view at a time, so the loop repeats until no mask is left.
    while (auto mask = viewContent()->viewWithTag(kPressMaskTag)) {
        mask->removeFromSuperview();
    }
}

// A mask already present ends the call, so repeated touches don't stack and darken further. The
// mask is added to the card, not to the picture, which is why the picture's frame fits it
// unchanged.
void NQFirstPagePopView::NQImageViewTouchBegin(NQImageView* view) {
    if (!iconView_ || view != iconView_.get() || !viewContent() || viewContent()->viewWithTag(kPressMaskTag)) {
        return;
    }
    auto mask = std::make_shared<ui::View>(iconView_->frame());
    mask->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.4));
    mask->setTag(kPressMaskTag);
    mask->setClipsToBounds(true);
    viewContent()->addSubview(mask);
}

void NQFirstPagePopView::NQImageViewTouchCancel(NQImageView* view) {
    if (iconView_ && view == iconView_.get()) {
        removePressMask();
    }
}

void NQFirstPagePopView::NQImageViewTouchEnd(NQImageView* view) {
    if (!iconView_ || view != iconView_.get()) {
        return; // the dimmed background does nothing
    }
    // The mask goes first because gotoPlayMovie closes the pop-up and drops its views; the
    // recording needs none of them and can come last.
    removePressMask();
    gotoPlayMovie();
    record(3);
}
