/*
 * Adds overlays to the platform table as subviews that scroll with its content, so each is placed
 * in content coordinates. Setting a flag builds its overlay hidden; later events decide what
 * shows. setContentOffset reveals and moves the back-to-top button, and reloadData shows or hides
 * the no-data view from the row count, while the request-failed view is built and centred here but
 * never revealed. A button made during construction waits for didMake() to get its target, because
 * no shared_ptr owns the table before then.
 */
#include "ui/NQTableView.h"

#include "Utility/AlertTexts.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/TextView.h"
#include "ui/Palette.h"

#include <limits>

namespace {

ui::Color grey(int level) {
    return ui::Color::rgb255(level, level, level);
}

} // namespace

NQTableView::NQTableView(const ui::Rect& frame, ui::TableViewStyle style) : ui::TableView(frame, style) {
    setFlagNoDataTips(false);
    setFlagBackToTop(false);
    setIsHistoryView(false);
    setFlagRequestFailTips(false);
}

NQTableView::NQTableView(const ui::Rect& frame) : NQTableView(frame, ui::TableViewStyle::Plain) {
    // Made as the flag would make it, while the flag itself stays off.
    setFlagBackToTop(true);
    // With the flag off, setContentOffset returns before it touches the button, so scrolling does
    // not reveal it until setFlagBackToTop(true), which then finds the button already made.
    flagBackToTop_ = false;
}

NQTableView::~NQTableView() = default;

std::string NQTableView::historySignUpHint() {
    return std::string("注册悦映用户,播放记录可以在电脑、") + "\n\n" + "平板、手机、电视上观看悦映视频随" + "\n\n" +
           "时互通。";
}

// Uses the frame size alone, 20 points above the middle: a 320 by 480 table gives (160, 220). The
// scroll offset plays no part.
ui::Point NQTableView::tipCentre() const {
    const ui::Size size = frame().size;
    return {size.width / 2, size.height / 2 - 20};
}

// --- Back to top ---

void NQTableView::setFlagBackToTop(bool flag) {
    flagBackToTop_ = flag;
    if (!flag || btnBackToTop_) {
        return;
    }
    btnBackToTop_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 22, 22));
    btnBackToTop_->setBackgroundImageForState(ui::Image::imageNamed("md_to_top.png"), ui::ControlStateNormal);
    btnBackToTop_->setBackgroundImageForState(ui::Image::imageNamed("md_to_top_click.png"),
                                              ui::ControlStateHighlighted);
    btnBackToTop_->setHidden(true);
    addSubview(btnBackToTop_);
    if (!weak_from_this().expired()) { // one made in a constructor is wired in didMake()
        wireBackToTop();
    }
}

void NQTableView::didMake() {
    if (btnBackToTop_) {
        wireBackToTop();
    }
}

// Adds a target on each call, so it must run once per button: setFlagBackToTop calls it when the
// table already has an owner, didMake() for a button made in a constructor.
void NQTableView::wireBackToTop() {
    btnBackToTop_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { btnBackToTopAction(); },
        ui::ControlEventTouchDown);
}

void NQTableView::btnBackToTopAction() {
    if (numberOfSections() > 0 && numberOfRowsInSection(0) > 0) {
        scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, true);
    } else {
        // No first row to aim at: go to the top of the content instead.
        setContentOffsetAnimated({contentOffset().x, minimumContentOffset().y}, true);
    }
}

void NQTableView::setContentOffset(ui::Point offset) {
    ui::TableView::setContentOffset(offset);
    if (!flagBackToTop_ || !btnBackToTop_) {
        return;
    }
    const double y = contentOffset().y;
    btnBackToTop_->setHidden(y <= 0);
    if (y > 0) {
        const ui::Size size = frame().size;
        // The button moves with the content, so the offset is added to hold it still on screen: in
        // a 320 by 480 table at y = 100 the centre is (287, 558), 22 points above the visible
        // bottom edge at 580.
        btnBackToTop_->setCenter({size.width - 33, y + size.height - 22});
    }
}

// --- No-data tip ---

void NQTableView::setFlagNoDataTips(bool flag) {
    flagNoDataTips_ = flag;
    // Clearing the flag leaves a visible tip in place until the next reloadData hides it.
    if (!flag) {
        return;
    }
    if (!viewNoData_) {
        buildNoDataView();
    } else {
        viewNoData_->setCenter(tipCentre());
    }
    // The hint is found by its tag because no field keeps it; buildNoDataView adds one just for
    // the history layout. Logged-in users get an empty text.
    for (const auto& child : viewNoData_->subviews()) {
        if (child->tag() == kHistoryHintTag) {
            if (auto hint = std::dynamic_pointer_cast<ui::TextView>(child)) {
                hint->setText(SettingManager::isUserLogin() ? "" : historySignUpHint());
            }
        }
    }
}

void NQTableView::buildNoDataView() {
    viewNoData_ = std::make_shared<ui::View>(ui::Rect(0, 0, 250, 138));
    viewNoData_->setCenter(tipCentre());
    viewNoData_->setBackgroundColor(ui::Color::clearColor());
    viewNoData_->setHidden(true);
    addSubview(viewNoData_);

    auto icon = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    icon->setImage(ui::Image::imageNamed("common_nodata_tips.png"));
    viewNoData_->addSubview(icon);

    lblNoData_ = std::make_shared<ui::Label>(ui::Rect(55, 0, 200, 50));
    lblNoData_->setBackgroundColor(ui::Color::clearColor());
    lblNoData_->setFont(ui::Font::systemFont(24));
    lblNoData_->setText(kDefaultNoDataTip);
    lblNoData_->setTextAlignment(ui::TextAlignment::Left);
    lblNoData_->setTextColor(grey(57));
    viewNoData_->addSubview(lblNoData_);

    subLblNoData_ = std::make_shared<ui::Label>(ui::Rect(0, 60, 350, 38));
    subLblNoData_->setBackgroundColor(ui::Color::clearColor());
    subLblNoData_->setFont(ui::Font::systemFont(20));
    subLblNoData_->setTextAlignment(ui::TextAlignment::Left);
    subLblNoData_->setTextColor(grey(161));
    subLblNoData_->setNumberOfLines(0);
    viewNoData_->addSubview(subLblNoData_);

    // The history layout reworks the views built above. In a 320 by 480 table the view is centred
    // at (160, 200); the icon spans x 30 to 57 and the label starts 8 points after it.
    if (!isHistoryView_) {
        return;
    }
    const ui::Size size = frame().size;
    viewNoData_->setFrame(ui::Rect(0, 0, 200, 27));
    viewNoData_->setCenter({size.width / 2, size.height / 2 - 40});
    icon->setImage(ui::Image::imageNamed("common_nodata_tips.png"));
    icon->setFrame(ui::Rect(30, 0, 27, 27));
    lblNoData_->setTextColor(grey(109));
    lblNoData_->setFrame(ui::Rect(65, 0, 150, 27));
    lblNoData_->setFont(ui::Font::systemFont(16));

    auto hint = std::make_shared<ui::TextView>(ui::Rect(0, 40, 350, 100));
    hint->setBackgroundColor(ui::Color::clearColor());
    hint->setTag(kHistoryHintTag);
    hint->setTextColor(grey(166));
    hint->setFont(ui::Font::systemFont(12));
    viewNoData_->addSubview(hint);
}

void NQTableView::setTipsNoData(const std::string& tips) {
    tipsNoData_ = tips;
    if (lblNoData_) {
        lblNoData_->setText(tips);
    }
}

void NQTableView::setSubTipsNoData(const std::string& tips) {
    subTipsNoData_ = tips;
    if (!subLblNoData_) {
        return;
    }
    subLblNoData_->setText(tips);
    // The font must match the label's own, or the frame would not fit the text. Converting to
    // double before adding 1 avoids integer overflow and leaves the height practically unlimited.
    const ui::Size size = ui::TextMeasurer::shared()->sizeOfText(tips, ui::Font::systemFont(20),
                                                                 {350, double(std::numeric_limits<int>::max()) + 1},
                                                                 ui::LineBreakMode::WordWrap);
    subLblNoData_->setFrame(ui::Rect(0, 60, size.width, size.height));
    // Moves the label sideways only: a text measured 100 by 24 in the 250-wide view spans x 75 to
    // 175 and keeps its top at 60.
    subLblNoData_->setCenter({viewNoData_->frame().size.width / 2, subLblNoData_->center().y});
}

void NQTableView::reloadData() {
    ui::TableView::reloadData();
    if (!viewNoData_) {
        return;
    }
    // Counted after the base reload, so the numbers belong to the new data. The section test comes
    // first so that a missing section 0 is not queried; rows in later sections do not count.
    const bool empty = numberOfSections() < 1 || numberOfRowsInSection(0) <= 0;
    viewNoData_->setHidden(!(flagNoDataTips_ && empty));
}

// --- Request-failed tip ---

void NQTableView::setFlagRequestFailTips(bool flag) {
    flagRequestFailTips_ = flag;
    if (!flag) {
        return;
    }
    if (viewRequestFail_) {
        viewRequestFail_->setCenter(tipCentre());
        return;
    }
    buildRequestFailView();
}

void NQTableView::buildRequestFailView() {
    viewRequestFail_ = std::make_shared<ui::View>(ui::Rect(0, 0, 290, 50));
    viewRequestFail_->setCenter(tipCentre());
    viewRequestFail_->setBackgroundColor(ui::Color::clearColor());
    viewRequestFail_->setHidden(true);
    addSubview(viewRequestFail_);

    auto icon = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    icon->setImage(ui::Image::imageNamed("common_nodata_tips.png"));
    viewRequestFail_->addSubview(icon);

    auto label = std::make_shared<ui::Label>(ui::Rect(55, 0, 160, 50));
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(20));
    label->setText(AlertTexts::kLoadFailedText);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setTextColor(grey(166));
    viewRequestFail_->addSubview(label);

    // A button handed in earlier through setReloadBtn is placed as it is, with its own frame,
    // title and targets.
    if (!reloadBtn_) {
        // The red last words of the sentence.
        reloadBtn_ = std::make_shared<ui::Button>(ui::Rect(213, 0, 100, 50));
        reloadBtn_->setTitleForState(AlertTexts::kReloadText, ui::ControlStateNormal);
        reloadBtn_->setTitleColorForState(palette::brandRed(), ui::ControlStateNormal);
        reloadBtn_->titleLabel()->setFont(ui::Font::systemFont(24));
        reloadBtn_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { reloadData(); }, ui::ControlEventTouchDown);
    }
    viewRequestFail_->addSubview(reloadBtn_);
}
