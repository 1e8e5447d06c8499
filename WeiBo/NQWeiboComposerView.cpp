/*
 * Builds and drives an editor for a share's text. Construction creates and places the subviews,
 * didMake connects their callbacks, and show hands the view to the share-login area. Edits pass
 * through a limit check that either cuts the typed text or refreshes the count label. Sending puts
 * up the loading view and gives the delegate only the share type; the text stays here, to be read
 * with getShareContentText. Keyboard notifications slide the whole view up and back.
 */
#include "WeiBo/NQWeiboComposerView.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/Share.h"
#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/ShareLoginHost.h"
#include "WeiBo/WeiBoComposerViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQDoubleTapView.h"

namespace {

// Thirty rows of 20 points give 600 points of lines, while the table itself is 123 points high, so
// there are lines left to scroll through as the text grows.
constexpr int kRuledRows = 30;
constexpr double kRuledRowHeight = 20;
// The x is counted from the panel's left edge, but the y is already in this view's coordinates:
// layoutPanel adds the panel offset to x alone. The 45 points on the left and the 450 of width
// leave another 45 on the right of the 540-point panel.
const ui::Rect kTextBoxInPanel{45, 130, 450, 130};

// The ruled lines behind the text: thirty rows, each a 1-point line across the row.
class RuledLines : public ui::TableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) override { return kRuledRows; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath /*path*/) override {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "line");
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->contentView()->setBackgroundColor(ui::Color::clearColor());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // The line sits at y 19 of a 20-point row, on its bottom edge. Its width is taken from the
        // table once, when the cell is made, so a change of table width needs a reload.
        auto line = std::make_shared<ui::ImageView>(ui::Rect(0, kRuledRowHeight - 1, tableView->frame().width(), 1));
        line->setImage(ui::Image::imageNamed("share_line.png"));
        cell->contentView()->addSubview(line);
        return cell;
    }
};

std::string countText(int remaining) {
    return ns::format("剩余%d字", remaining);
}

} // namespace

NQWeiboComposerView::NQWeiboComposerView(const ui::Rect& frame) : ui::View(frame) {
    // Must come before layoutPanel, which uses the subviews without checking them for null.
    buildSubviews();
    layoutPanel();
}

// Starts with an empty frame, so the panel sits at x = (0 - 540) / 2 = -270 until setFrame gives
// the view its real size.
NQWeiboComposerView::NQWeiboComposerView(int shareType) : NQWeiboComposerView(ui::Rect(0, 0, 0, 0)) {
    setShareType(shareType);
}

NQWeiboComposerView::~NQWeiboComposerView() {
    // The keyboard observers end with the view (owned by its weak self).
    if (loadingView_) {
        // The loading view is put up by its own show call and is not added here as a subview, so
        // it has to be closed explicitly.
        loadingView_->close(false);
    }
}

// The order of the addSubview calls is the stacking order. The tap view goes in first and lies at
// the back, where it gets the touches that no control above it takes. The ruled lines lie over the
// background picture and under the text view, whose clear background lets them show through.
void NQWeiboComposerView::buildSubviews() {
    setBackgroundColor(ui::Color::clearColor());
    tapView_ = std::make_shared<NQDoubleTapView>(ui::Rect(0, 0, 0, 0));
    tapView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(tapView_);

    bgShareView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 0, 0));
    bgShareView_->setImage(ui::Image::imageNamed("share_bg1.png"));
    addSubview(bgShareView_);

    dummyTbl_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 0, 0));
    dummyTbl_->setRowHeight(kRuledRowHeight);
    dummyTbl_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    dummyTbl_->setAllowsSelection(false);
    dummyTbl_->setBackgroundColor(ui::Color::clearColor());
    // The table must not scroll by itself; scrollViewDidScroll moves it along with the text.
    dummyTbl_->setUserInteractionEnabled(false);
    // Held in a member so that the data source lives as long as the view does.
    ruledLines_ = std::make_shared<RuledLines>();
    dummyTbl_->setDataSource(ruledLines_);
    addSubview(dummyTbl_);

    contentTextView_ = std::make_shared<ui::TextView>(ui::Rect(0, 0, 0, 0));
    contentTextView_->setFont(ui::Font::systemFont(16));
    contentTextView_->setTextColor(ui::Color::blackColor());
    contentTextView_->setBackgroundColor(ui::Color::clearColor());
    contentTextView_->setTextAlignment(ui::TextAlignment::Left);
    contentTextView_->setScrollEnabled(true);
    addSubview(contentTextView_);

    contentLabel_ = std::make_shared<ui::Label>(ui::Rect(7, 8, 100, 20));
    contentLabel_->setText("说点什么吧...");
    contentLabel_->setTextColor(ui::Color::grayColor());
    contentLabel_->setFont(ui::Font::systemFont(16));
    contentLabel_->setBackgroundColor(ui::Color::clearColor());
    // A child of the text view, so the placeholder's position of (7, 8) is counted from the text
    // box and needs no layout of its own.
    contentTextView_->addSubview(contentLabel_);

    txtCountLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, 0, 0));
    txtCountLabel_->setFont(ui::Font::systemFont(13));
    txtCountLabel_->setTextColor(ui::Color::colorWithWhiteAlpha(0.69, 1));
    txtCountLabel_->setTextAlignment(ui::TextAlignment::Right);
    txtCountLabel_->setBackgroundColor(ui::Color::clearColor());
    addSubview(txtCountLabel_);

    // Gives both buttons the same font and size; their place at (0, 0) is temporary until
    // layoutPanel sets it.
    auto textButton = [this](const char* title, const ui::Color& color) {
        auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, 56, 40));
        button->titleLabel()->setFont(ui::Font::systemFont(18));
        button->setTitleForState(std::string(title), ui::ControlStateNormal);
        button->setTitleColorForState(color, ui::ControlStateNormal);
        addSubview(button);
        return button;
    };
    cancelBtn_ = textButton("取消", ui::Color::rgb255(93, 125, 160));
    sendBtn_ = textButton("发布", ui::Color::rgb255(197, 100, 100));

    shareLogoView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 0, 0));
    shareLogoView_->setImage(ui::Image::imageNamed("share_font.png"));
    addSubview(shareLogoView_);

    shareIcon_ = std::make_shared<ui::ImageView>(ui::Rect(105, 40, 72, 72));
    addSubview(shareIcon_);
    // Comes last because it reads the text view and writes the count label, which must both exist.
    updateCount();
}

// The callbacks are connected here and not in the constructor, because a weak reference to the
// view can be had only once a shared_ptr owns it.
void NQWeiboComposerView::didMake() {
    tapView_->setDelegateTapView(ns::weakSelf<NQDoubleTapViewDelegate>(this));
    contentTextView_->setTextViewDelegate(ns::weakSelf<ui::TextViewDelegate>(this).lock());
    sendBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { sendMsg(); }, ui::ControlEventTouchUpInside);
    cancelBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { cancelSendMsg(); }, ui::ControlEventTouchUpInside);
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), ui::KeyboardWillShowNotification, nullptr,
                        [this](const ns::Notification& n) { keyboardWillShow(n); });
    center->addObserver(ns::weakSelf(this), ui::KeyboardWillHideNotification, nullptr,
                        [this](const ns::Notification& n) { keyboardWillHide(n); });
}

void NQWeiboComposerView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    // Tests one subview for all of them, since buildSubviews makes them together. The keyboard
    // animations also come through here, so they lay the panel out again.
    if (tapView_) {
        layoutPanel();
    }
}

// Centres the panel across the width and places its parts from its left edge x0. With a width of
// 1024, x0 is (1024 - 540) / 2 = 242, the text box starts at 287, cancel spans 640 to 696 and send
// 696 to 752. Heights are fixed, except that the logo hangs 120 points above the bottom edge.
void NQWeiboComposerView::layoutPanel() {
    const double w = frame().width();
    const double h = frame().height();
    const double x0 = (w - kPanelWidth) / 2;
    tapView_->setFrame(ui::Rect(0, 0, w, h));
    bgShareView_->setFrame(ui::Rect(x0, 55, kPanelWidth, 295));
    const ui::Rect box(x0 + kTextBoxInPanel.origin.x, kTextBoxInPanel.origin.y, kTextBoxInPanel.size.width,
                       kTextBoxInPanel.size.height);
    contentTextView_->setFrame(box);
    // The table starts 7 points lower than the text box and is 7 points shorter, so both end at y
    // 260 while the lines are shifted against the text.
    dummyTbl_->setFrame(ui::Rect(box.origin.x, box.origin.y + 7, box.size.width, box.size.height - 7));
    txtCountLabel_->setFrame(ui::Rect(box.origin.x, box.origin.y - 20, box.size.width, 20));
    cancelBtn_->setFrame(ui::Rect(x0 + kPanelWidth - 142, 283, 56, 40));
    sendBtn_->setFrame(ui::Rect(x0 + kPanelWidth - 86, 283, 56, 40));
    shareLogoView_->setFrame(ui::Rect((w - 526) / 2, h - 120, 526, 38));
    shareIcon_->setFrame(ui::Rect(105, 40, 72, 72));
    // Makes the cells again, so that their line images take the table's new width.
    dummyTbl_->reloadData();
}

// Count and placeholder are refreshed by hand, so this does not depend on the text view reporting
// a change made in code. A blank start text is not empty once it is set, so the placeholder stays
// hidden for it.
void NQWeiboComposerView::setAppendText(const std::string& text) {
    appendText_ = isBlankString(text) ? std::string(" ") : text;
    contentTextView_->setText(appendText_);
    updateCount();
    refreshContentPlaceHolderStatus();
}

void NQWeiboComposerView::setshareIconImage(const std::string& name) {
    shareIcon_->setImage(ui::Image::imageNamed(name));
}

// Read from the configuration at each call, so the room left for typed text depends on the length
// of the configured page address.
std::string NQWeiboComposerView::getDownloadUrlAppendText() {
    return " (下载软件:" + ShareConfiguration::shared()->appStorePage + "）";
}

std::string NQWeiboComposerView::getShareContentText() const {
    if (shareType_ == kQQZoneShareType) {
        return contentTextView_->text();
    }
    return contentTextView_->text() + getDownloadUrlAppendText();
}

void NQWeiboComposerView::setMovieIds(const std::string& cid, const std::string& pid, const std::string& vid) {
    movieCid_ = cid;
    moviePid_ = pid;
    movieVid_ = vid;
}

// A blank id is replaced by a dash. With no channel id and album id "345" the result is "-" and
// "345_-"; with channel "12" and no album it is "12" and "-_-".
std::vector<std::string> NQWeiboComposerView::getShareMovieInfo() const {
    const std::string cid = isBlankString(movieCid_) ? "-" : movieCid_;
    const std::string pid = isBlankString(moviePid_) ? "-" : moviePid_;
    return {cid, pid + "_-"};
}

// Two units make one displayed character, and an odd unit is dropped: a share text of 61 units
// leaves 219, shown as 109. A start text over the limit is not cut, so the number can go below
// zero: 300 units show -10.
void NQWeiboComposerView::updateCount() {
    txtCountLabel_->setText(countText((kMaxUnits - charNumber(getShareContentText())) / 2));
}

// The test uses the whole share text, but the cut applies to the typed text only, so the link is
// never shortened. If the link takes 40 units, 240 remain: 250 typed units make 290 in all and are
// cut to 240.
bool NQWeiboComposerView::cutWhenOverLimit() {
    if (charNumber(getShareContentText()) <= kMaxUnits) {
        return false;
    }
    const int room = kMaxUnits - charNumber(getDownloadUrlAppendText());
    contentTextView_->setText(subStringToCharNumNum(contentTextView_->text(), room));
    txtCountLabel_->setText(countText(0));
    return true;
}

// Called before the replacement is in the text, so it judges the text as it stands. This matters
// for a start text over the limit: the first keystroke cuts it, and the keystroke itself is
// refused.
bool NQWeiboComposerView::textViewShouldChangeTextInRangeReplacementText(ui::TextView& /*view*/, ns::Range /*range*/,
                                                                         const std::string& /*text*/) {
    if (cutWhenOverLimit()) {
        return false;
    }
    updateCount();
    return true;
}

// Sees the text after the edit, so this is the check that catches a long paste or the character
// that passes the limit.
void NQWeiboComposerView::textViewDidChange(ui::TextView& /*view*/) {
    if (!cutWhenOverLimit()) {
        updateCount();
    }
}

// The placeholder goes as soon as editing starts, even with no text; the end of editing brings it
// back if the text is still empty.
void NQWeiboComposerView::textViewDidBeginEditing(ui::TextView& /*view*/) {
    contentLabel_->setHidden(true);
}

void NQWeiboComposerView::textViewDidEndEditing(ui::TextView& /*view*/) {
    refreshContentPlaceHolderStatus();
}

void NQWeiboComposerView::scrollViewDidScroll(ui::ScrollView* scrollView) {
    // Copies the offset so that the ruled lines move with the text written on them.
    if (scrollView == contentTextView_.get()) {
        dummyTbl_->setContentOffset(contentTextView_->contentOffset());
    }
}

void NQWeiboComposerView::refreshContentPlaceHolderStatus() {
    // Tests for empty, not for blank: a single space is enough to hide the placeholder.
    contentLabel_->setHidden(!contentTextView_->text().empty());
}

void NQWeiboComposerView::singleTap(NQDoubleTapView* /*view*/) {
    endEditing(true);
}

void NQWeiboComposerView::doubleTap(NQDoubleTapView* /*view*/) {
    endEditing(true);
}

void NQWeiboComposerView::sendMsg() {
    // Looks at the typed text alone; the appended link would make any share text look filled.
    if (isBlankString(contentTextView_->text())) {
        if (auto alert = NQAlertView::alertWithIdentifier(kBlankTextAlert, {}, std::string("确定"), {})) {
            alert->show();
        }
        return;
    }
    // Put up before the delegate is called, so that a delegate which finishes at once can still
    // take it down with removeLoading.
    addLoading();
    postNewStatus();
}

void NQWeiboComposerView::cancelSendMsg() {
    removeLoading();
    close();
}

void NQWeiboComposerView::postNewStatus() {
    // Keeps the view alive through the call, since the delegate may let go of the last reference
    // to it.
    const auto keep = weak_from_this().lock();
    if (auto receiver = delegate()) {
        receiver->sendMessage(shareType_);
    }
}

void NQWeiboComposerView::show() {
    ShareLoginHost::addContentToShareLoginView(weak_from_this().lock());
}

void NQWeiboComposerView::close() {
    // Leaving the superview may release the last reference, so the view holds itself until the
    // method ends.
    const auto keep = weak_from_this().lock();
    ShareLoginHost::transitionToBase();
    removeLoading();
    endEditing(true);
    // The transition just made may already have taken the view out.
    if (superview()) {
        removeFromSuperview();
    }
}

void NQWeiboComposerView::addLoading() {
    // Made on the first send and then reused, since removeLoading closes the view but keeps the
    // object.
    if (!loadingView_) {
        loadingView_ = std::make_shared<LoadingView>(ui::Rect(0, 0, 0, 0));
        loadingView_->bShowAtCenter = 1;
        loadingView_->setFTopSpace(127);
        loadingView_->setFBottomSpace(122);
        loadingView_->setFLeftSpace(163);
        loadingView_->setFRightSpace(163);
    }
    loadingView_->setLoadingType(kLoadingType);
    loadingView_->show(false);
}

void NQWeiboComposerView::removeLoading() {
    if (loadingView_) {
        loadingView_->close(false);
    }
}

void NQWeiboComposerView::showTip(const std::string& text) {
    NQAutocloseToastView::sharedView()->showWithText(true, text);
}

void NQWeiboComposerView::keyboardWillShow(const ns::Notification& /*notification*/) {
    // The notification can come again while the keyboard is up; only the first one starts the
    // slide.
    if (showingKeyboard_) {
        return;
    }
    showingKeyboard_ = true;
    ui::View::animate(0.3, [this] {
        ui::Rect moved = frame();
        // A fixed position, not a shift, so the view cannot creep upward. The way back sets y to
        // 0, which takes for granted that the view rests at the top of its parent.
        moved.origin.y = -90;
        setFrame(moved);
    });
}

void NQWeiboComposerView::keyboardWillHide(const ns::Notification& /*notification*/) {
    // Cleared without a check, so that the next keyboard can move the view again; a repeated hide
    // only sets y to 0 once more.
    showingKeyboard_ = false;
    ui::View::animate(0.3, [this] {
        ui::Rect moved = frame();
        moved.origin.y = 0;
        setFrame(moved);
    });
}
