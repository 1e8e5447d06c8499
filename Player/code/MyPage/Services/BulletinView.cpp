/*
 * Shows the about page and its upgrade button from the service's answer. refreshData sends the
 * request, handleAnswer copies the answer into the text members, and reloadView rebuilds the rows
 * from them; a failed request ends in showNothing, which empties the page. The settings and the
 * upgrade address are shared by all instances: handleAnswer stores the address through the
 * installed setter, and update reads it back through the getter when the button is tapped.
 */
#include "Player/code/MyPage/Services/BulletinView.h"

#include "Player/code/MyPage/Services/NQAboutModel.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/ViewAdditions/SubView.h"
#include "mediaplayer/NQDecoderLibraries.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextView.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQBrowserOpener.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <utility>

namespace {

// Built on first use and kept for the run, so a change through setSettings reaches every view.
BulletinView::Settings& storedSettings() {
    static BulletinView::Settings settings{
        .userGroup = "100000000",
        .decoderSourcesAddress = "https://app.qiro.test/player/ffmpeg_modified_v1.zip",
        .serviceIntroduction = "悦映视频是一家提供电影、电视剧、综艺、动漫和直播的视频网站。",
    };
    return settings;
}

// Its get and set stay unset until installUpgradeAddress is called, which is why both are tested
// before use.
BulletinView::UpgradeAddress& upgradeAddress() {
    static BulletinView::UpgradeAddress address;
    return address;
}

// A missing field becomes an empty text, so later blank tests treat missing and empty alike.
std::string textOf(const OptionalText& text) {
    return text.value_or("");
}

const ui::Color& darkGrey() {
    static const ui::Color color = palette::darkText();
    return color;
}

// An empty answer as the service's empty test sees it: nothing, null, or an empty text, list or object.
bool emptyBody(const ns::Value& body) {
    return body.isAbsentOrNull() || ((body.isText() || body.isArray() || body.isDictionary()) && body.count() == 0);
}

} // namespace

const BulletinView::Settings& BulletinView::settings() {
    return storedSettings();
}

void BulletinView::setSettings(Settings settings) {
    // Replaces the whole set, so fields left out by the caller do not keep their earlier values. A
    // page already built shows the change only when its rows are built again.
    storedSettings() = std::move(settings);
}

void BulletinView::installUpgradeAddress(UpgradeAddress address) {
    upgradeAddress() = std::move(address);
}

BulletinView::BulletinView(const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.size.width;
    const double h = frame.size.height;
    setBackgroundColor(ui::Color::clearColor());
    contentScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, h));
    contentScrollView_->setBackgroundColor(ui::Color::clearColor());
    contentScrollView_->setScrollEnabled(true);
    contentScrollView_->setAlwaysBounceVertical(true);
    contentScrollView_->setContentSize(ui::Size{w, h});
    addSubview(contentScrollView_);
    // Inset by 40 at the sides and 35 at top and bottom: a 900 by 700 frame gives 820 by 630.
    aboutView_ = std::make_shared<ui::View>(ui::Rect(40, 35, w - 80, h - 70));
    aboutView_->setBackgroundColor(ui::Color::clearColor());
    contentScrollView_->addSubview(aboutView_);
    updateBtn_ = std::make_shared<NQUIButton>(ui::Rect(180, 40, 96, 48));
    updateBtn_->setBackgroundColor(ui::Color::clearColor());
    updateBtn_->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
    updateBtn_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    updateBtn_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    updateBtn_->setBGColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
    updateBtn_->setTitleForState(std::string("升级"), ui::ControlStateNormal);
    updateBtn_->setHidden(true);
    // The button is a sibling of aboutView_, not a child, so clearing the rows leaves it in place
    // and it has to be hidden separately.
    contentScrollView_->addSubview(updateBtn_);
}

BulletinView::~BulletinView() {
    // Cancels by module rather than by view, so another request running under kAbout is cancelled
    // as well.
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kAbout);
}

void BulletinView::didMake() {
    updateBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { update(); }, ui::ControlEventTouchUpInside);
}

void BulletinView::refreshData() {
    // Offline, the method returns before anything is cancelled or cleared, so the rows already
    // shown remain.
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    // Drops an earlier about request, so its answer cannot arrive after the new one and overwrite
    // it.
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kAbout);
    // Asked before the request: a stored answer arrives from within it and removes the indicator.
    if (auto owner = delegate()) {
        owner->addLoading(0);
    }
    auto removeLoading = [this] {
        // The delegate is looked up when the answer arrives, since it may be gone by then.
        if (auto owner = delegate()) {
            owner->removeLoading();
        }
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kAbout, {}, true, "GET", ns::Value(),
        ns::guard(this, [this](const ns::Value& body, const OptionalText&) { handleAnswer(body); }),
        // No change: the stored answer shown stands.
        ns::guard(this, removeLoading), ns::guard(this, [this] { showNothing(); }),
        // Token expired: nothing to show, but the indicator must not stay.
        ns::guard(this, removeLoading), ns::guard(this, [this](const std::optional<net::Error>&) { showNothing(); }));
}

void BulletinView::showNothing() {
    if (auto owner = delegate()) {
        owner->removeLoading();
    }
    removeSubViews(*aboutView_);
    updateBtn_->setHidden(true); // no button on an empty page
}

void BulletinView::handleAnswer(const ns::Value& body) {
    aboutData_ = NQJSONModel::modelWithJSON<NQAboutModel>(body);
    if (auto owner = delegate()) {
        owner->removeLoading();
    }
    removeSubViews(*aboutView_);
    // Only the views are cleared here; the text members keep the values of the last good answer.
    if (emptyBody(body) || !aboutData_) {
        updateBtn_->setHidden(true);
        return;
    }
    const NQAboutModel& about = *aboutData_;
    const std::string installed = ns::Bundle::mainBundle()->version();
    // The versions are compared as texts for being different, not for order: with upgrade "1",
    // installed "5.0" and offered "5.1" the button shows, and with equal texts it stays hidden.
    updateBtn_->setHidden(!(textOf(about.upgrade()) == "1" && installed != textOf(about.newversion())));
    version_ = installed;
    siteUrl_ = textOf(about.siteurl());
    cmail_ = textOf(about.email());
    telphone_ = textOf(about.telphone());
    qiroTitle_ = textOf(about.qirotitle());
    appTitle_ = textOf(about.apptitle());
    // A blank introduction does not overwrite the one from an earlier answer; the defaults further
    // down apply only while the member is still blank.
    if (!isBlankString(textOf(about.qirointro()))) {
        qiroIntro_ = textOf(about.qirointro());
    }
    if (!isBlankString(textOf(about.appintro()))) {
        appIntro_ = textOf(about.appintro()) +
                    "\n本软件中包含的解码器修改了FFmpeg项目中的部分代码，修改的源代码可以在：" +
                    settings().decoderSourcesAddress + "中下载。\n" + decoderLibrariesNotice();
    }
    if (upgradeAddress().set) {
        const std::string url = textOf(about.url());
        // An answer without an address falls back to the store page, so an address from an earlier
        // answer does not linger.
        upgradeAddress().set(isBlankString(url) ? settings().storePage : url);
    }
    if (isBlankString(qiroIntro_)) {
        qiroIntro_ = settings().serviceIntroduction;
    }
    if (isBlankString(appIntro_)) {
        appIntro_ = "暂无简介";
    }
    reloadView();
}

void BulletinView::reloadView() {
    struct Row {
        double y, height, width;
        std::string text;
        bool isIntro;
    };
    // The numbers are y, height and width, in that order. Positions are fixed, so a new row means
    // moving those below: the contact rows follow each other directly, 45 + 33 = 78 and 78 + 33 =
    // 111.
    const Row rows[] = {
        {10, 20, 795, "当前版本:" + version_, false},
        {45, 33, 795, "联系我们", false},
        {78, 33, 795, "官方网站:" + siteUrl_, false},
        {111, 33, 795, "服务邮箱:" + cmail_, false},
        {144, 33, 790, "用户交流QQ群:" + settings().userGroup, false},
        {177, 33, 790, "客服热线:" + telphone_, false},
        {240, 33, 795, appTitle_, false},
        {273, 145, 795, appIntro_, true},
        {448, 33, 795, qiroTitle_, false},
        {481, 130, 795, qiroIntro_, true},
    };
    // Clearing first keeps a repeated call from stacking a second set of rows over the old one.
    removeSubViews(*aboutView_);
    bool first = true;
    for (const Row& row : rows) {
        if (row.isIntro) {
            auto text = std::make_shared<ui::TextView>(ui::Rect(-10, row.y, row.width, row.height));
            text->setBackgroundColor(ui::Color::clearColor());
            text->setFont(ui::Font::systemFont(18));
            text->setTextColor(darkGrey());
            text->setTextAlignment(ui::TextAlignment::Left);
            text->setEditable(false);
            text->setScrollEnabled(false);
            text->setText(row.text);
            aboutView_->addSubview(text);
            // Skips the label code below; first is already false here, because the introductions
            // come after the version row.
            continue;
        }
        auto label = std::make_shared<ui::Label>(ui::Rect(0, row.y, row.width, row.height));
        label->setBackgroundColor(ui::Color::clearColor());
        label->setFont(ui::Font::systemFont(18));
        label->setTextColor(first ? palette::brandBlue() : darkGrey());
        label->setText(row.text);
        // Only the version row is drawn in blue and carries tag 1.
        if (first) {
            label->setTag(1);
        }
        first = false;
        aboutView_->addSubview(label);
    }
}

void BulletinView::update() {
    // With no getter installed the address counts as empty, and the user gets the notice instead
    // of a browser.
    const std::string url = upgradeAddress().get ? upgradeAddress().get() : std::string();
    if (url.empty()) {
        NQAutocloseToastView::sharedView()->showWithText(true, kUpgradeUnavailable);
        return;
    }
    // The opener takes http and https only, as one argument: an answer cannot make it run anything else. Without a
    // browser the shared notice says so.
    nq_browser::open(url);
}
