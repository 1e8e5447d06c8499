/*
 * Runs the search page: a text bar with hot words under it, a panel of history and suggestions
 * that opens while the field is edited, voice input, and a slot for an ad. Typing, hot words, list
 * rows and the return key end in searchByKeywordsAndCID, which records the word and pushes the
 * result page. Views are built once in loadView, but most frames come from the rotation method, so
 * it must run again after views are rebuilt. The panel, the speech cover and the field's delegate
 * calls depend on each other, which makes the order of steps matter in several methods.
 */
#include "Player/code/Search/SearchViewController.h"

#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/Search/NQMixedSearchResultViewController.h"
#include "Player/code/Search/SearchPageRecords.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "Utility/ViewAdditions/SubView.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/Toolbar.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQDoubleTapView.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

namespace {

// Sizes in points shared by the layout and the hot word builder. A hot word row step of 35 with
// buttons 31 high leaves a gap of 4 between rows.
constexpr double kBarHeight = 39;
constexpr double kSearchButtonWidth = 98;
constexpr double kListWidth = 420;
constexpr double kHotWordHeight = 31;
constexpr double kHotWordRowStep = 35;
constexpr std::size_t kHotWordsPerRow = 5;

// Used for the red line under the top bar, which moves down by 20 from system 7 on.
bool fromSystem7() {
    return ns::DeviceFacts::shared()->systemVersionAtLeast("7.0");
}

// Makes a transparent button with no frame. The rotation method later finds it in tapView_ by its
// tag and places it, so a new panel button needs its own tag and an entry in the table there.
std::shared_ptr<ui::Button> panelButton(int tag) {
    auto button = std::make_shared<ui::Button>(ui::Rect{});
    button->setBackgroundColor(ui::Color::clearColor());
    button->setTag(tag);
    return button;
}

} // namespace

// This observer is not removed in viewWillDisappear, unlike the one for text changes. It can fire
// before the views exist, which is why keyboardDisappear checks the field first.
void SearchViewController::didMake() {
    ns::NotificationCenter::shared()->addObserver(ns::weakSelf(this), ui::ApplicationWillResignActiveNotification,
                                                  nullptr, [this](const ns::Notification&) { keyboardDisappear(); });
}

// Gives the empty text before loadView has made the field, so callers need no check of their own.
std::string SearchViewController::fieldText() const {
    return searchTextField_ ? searchTextField_->text() : std::string();
}

// Openness is not stored in a flag: the panel is open exactly while tapView_ has a superview.
// Adding or removing the view is therefore the whole state change.
bool SearchViewController::isPanelOpen() const {
    return tapView_ && tapView_->superview() != nullptr;
}

// --- Building ---

void SearchViewController::loadView() {
    CommonViewController::loadView();
    const auto bar = topBar();
    const double screenWidth = kTopBarWidth;

    btnBack_ = std::make_shared<ui::Button>(ui::Rect{});
    const auto backImage = ui::Image::imageNamed("md_title_back.png");
    // Without the image the button falls back to 44 by 44, so there is still something to tap.
    btnBack_->setFrame({5, 0, backImage ? backImage->size().width : 44, backImage ? backImage->size().height : 44});
    btnBack_->setBackgroundImageForState(backImage, ui::ControlStateNormal);
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back_click.png"), ui::ControlStateHighlighted);
    btnBack_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    btnBack_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { back(); }, ui::ControlEventTouchUpInside);
    bar->addSubview(btnBack_);
    auto title = std::make_shared<ui::Label>(ui::Rect{(screenWidth - 200) / 2, 0, 200, kTopBarHeight});
    title->setBackgroundColor(ui::Color::clearColor());
    title->setTextColor(palette::darkText());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText("搜索");
    title->setFont(ui::Font::fontWithName("Helvetica-Bold", 20));
    bar->addSubview(title);
    imageLogo()->setHidden(true);

    imgSearchBarBg_ = std::make_shared<ui::View>();
    imgSearchBarBg_->setBackgroundColor(ui::Color::whiteColor());
    imgSearchBarBg_->layer()->setCornerRadius(8);
    imgSearchBarBg_->setClipsToBounds(true);
    imgSearchBarBg_->layer()->setBorderColor(ui::Color::whiteColor());
    imgSearchBarBg_->layer()->setBorderWidth(2);
    searchTextField_ = std::make_shared<NQTextField>();
    searchTextField_->setBorderStyle(ui::TextBorderStyle::None);
    searchTextField_->setBackgroundColor(ui::Color::clearColor());
    searchTextField_->setTextColor(palette::darkText());
    searchTextField_->setFont(ui::Font::systemFont(18));
    searchTextField_->setTextAlignment(ui::TextAlignment::Left);
    searchTextField_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    searchTextField_->setReturnKeyType(ui::ReturnKeyType::Search);
    searchTextField_->setPlaceholder(kPlaceholder);
    // The field accepts no input until viewDidAppear enables it.
    searchTextField_->setEnabled(false);
    searchTextField_->setDelegate(ns::weakSelf<ui::TextFieldDelegate>(this));
    view()->addSubview(imgSearchBarBg_);
    view()->addSubview(searchTextField_);

    voiceBtn_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    voiceBtn_->setImageForState(ui::Image::imageNamed("search_voice_btn.png"), ui::ControlStateNormal);
    voiceBtn_->setImageForState(ui::Image::imageNamed("search_voice_btn_highlighted"), ui::ControlStateHighlighted);
    voiceBtn_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    // Voice input stays off until doAfterGetHotWordData has filled the page. Later startSpeech
    // turns it off for the length of a recording and onSpeechEnd turns it on again.
    voiceBtn_->setEnabled(false);
    voiceBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { startSpeech(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(voiceBtn_);

    searchBtn_ = std::make_shared<NQUIButton>();
    searchBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { search(sender); },
        ui::ControlEventTouchUpInside);
    searchBtn_->setTitleForState(std::string("搜索"), ui::ControlStateNormal);
    searchBtn_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    searchBtn_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    searchBtn_->setBackgroundImageForState(ui::Image::imageWithColor(palette::brandBlue()),
                                           ui::ControlStateHighlighted);
    searchBtn_->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
    searchBtn_->setTag(kSearchButtonTag);
    view()->addSubview(searchBtn_);

    hotwordsView_ = std::make_shared<ui::View>();
    hotwordsView_->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(hotwordsView_);

    // The panel layer is built here but not added to the page; textFieldDidBeginEditing or
    // textFieldChange adds it, and hidePanel takes it off again. A tap on it arrives in singleTap,
    // which closes it.
    tapView_ = std::make_shared<NQDoubleTapView>(view()->frame());
    tapView_->setBackgroundColor(ui::Color::clearColor());
    tapView_->setDelegateTapView(ns::weakSelf<NQDoubleTapViewDelegate>(this));
    // Both lists share this page as data source and delegate. The table methods tell them apart by
    // comparing the pointer with relatedTableView_, and treat any other table as the history.
    for (auto* list : {&relatedTableView_, &recordTableView_}) {
        *list = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        (*list)->setBackgroundColor(ui::Color::whiteColor());
        (*list)->layer()->setCornerRadius(10);
        (*list)->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        (*list)->setSeparatorColor(palette::lineGrey());
        (*list)->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
        (*list)->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
        tapView_->addSubview(*list);
    }
    recordTableView_->setHidden(true);
    // The open panel covers the real search button, so this transparent twin lies at the same
    // place and runs the same search. Its tag has to stay below kHotWordTagBase, or search() would
    // take it for a hot word.
    auto panelSearch = panelButton(kPanelSearchButtonTag);
    panelSearch->addTarget(
        ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { search(sender); },
        ui::ControlEventTouchUpInside);
    tapView_->addSubview(panelSearch);
    // Has no target: it just lies over the text bar while the panel is open. The clear button
    // falls inside its area and is added after it, so that it ends up on top.
    tapView_->addSubview(panelButton(kBarCoverTag));
    cancelBtn_ = panelButton(kCancelButtonTag);
    cancelBtn_->setImageForState(ui::Image::imageNamed("search_delete.png"), ui::ControlStateNormal);
    cancelBtn_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { clearBtnAction(); },
        ui::ControlEventTouchUpInside);
    tapView_->addSubview(cancelBtn_);

    // Held back like the panel: startSpeech puts this cover under the recognizer, and onSpeechEnd
    // removes it. Whether it has a superview also tells textFieldDidEndEditing that a recording is
    // running.
    recognizeBackground_ = std::make_shared<ui::Control>(view()->frame());
    recognizeBackground_->setBackgroundColor(ui::Color::clearColor());
    // What is heard comes back through onSpeechResults, and the end of a recording through
    // onSpeechEnd. The control stays on the page between recordings; startSpeech brings it to the
    // front.
    recognizeControl_ = ns::make<sdk::SpeechRecognizer>(ui::Point{375, 185}, std::string("appid=") + kSpeechAppId);
    recognizeControl_->setDelegate(ns::weakSelf<sdk::SpeechRecognizerDelegate>(this));
    recognizeControl_->setEngine("video", "asr_ptt=0,asr_sch=1", std::nullopt);
    recognizeControl_->setSampleRate(16000);
    view()->addSubview(recognizeControl_);

    auto line = std::make_shared<ui::View>(ui::Rect{0, kTopBarHeight + (fromSystem7() ? 20.0 : 0.0), screenWidth, 1});
    line->setBackgroundColor(palette::brandRed());
    view()->addSubview(line);
}

// Places the bar, buttons, lists and hot words for an orientation. Besides real rotations it is
// called with duration 0 from viewWillAppear and after the hot words are rebuilt, so it must give
// the same result when repeated.
void SearchViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                     double duration) {
    CommonViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // A rotation can arrive before the views exist; the frames are then set by the call in
    // viewWillAppear.
    if (!isViewLoaded()) {
        return;
    }
    const bool landscape = orientation == ui::InterfaceOrientation::LandscapeLeft ||
                           orientation == ui::InterfaceOrientation::LandscapeRight;
    // c is the page width, e the width of the text bar, f its top and d the height of the lists.
    const double c = landscape ? 1024 : 768;
    const double e = landscape ? 419 : 402;
    const double f = landscape ? 102 : 285;
    const double d = landscape ? 230 : 362;
    // Centres the bar, a gap of 20 and the search button as one group, cut to a whole point.
    // Landscape: (1024 - 419 - 20 - 98) / 2 = 243.5, so 243; portrait: (768 - 402 - 20 - 98) / 2 =
    // 124.
    const double o = static_cast<int>((c - e - 20 - kSearchButtonWidth) * 0.5);
    const ui::Rect layer = landscape ? ui::Rect{0, 44, c, 675} : ui::Rect{0, 44, 768, 931};
    // The panel starts 44 below the top of the page. Its children are placed in its own
    // coordinates, hence the 44 taken off their tops further down.
    tapView_->setFrame(layer);
    recognizeBackground_->setFrame(layer);
    imgSearchBarBg_->setFrame({o, f, e, kBarHeight});
    searchTextField_->setFrame({o + 10, f, e - 50, kBarHeight});
    searchBtn_->setFrame({o + e + 20, f + 3, kSearchButtonWidth, 34});
    voiceBtn_->setFrame({o + e - 44, f, 44, 44});
    hotwordsView_->setFrame({o, f + 65, c - o, 180});
    const ui::Rect field = searchTextField_->frame();
    for (const auto& list : {relatedTableView_, recordTableView_}) {
        // The list begins right at the lower edge of the bar. In landscape that is 102 + 39 - 44 =
        // 97 inside the panel, or 141 on the page.
        list->setFrame({o, field.origin.y + field.size.height - 44, kListWidth, d});
    }
    // The panel's buttons, matched to what lies beneath them. The search twin starts one point
    // above the real button and ends one below it: page top f + 2 and height 36 against f + 3 and
    // 34.
    const std::pair<int, ui::Rect> buttons[] = {
        {kPanelSearchButtonTag, {o + e + 20, f + 2 - 44, kSearchButtonWidth, 36}},
        {kBarCoverTag, {o, f - 44, e, 40}},
        {kCancelButtonTag, {o + e - 65, f - 44, 25, 40}}};
    for (const auto& [tag, frame] : buttons) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(tapView_->viewWithTag(tag))) {
            button->setFrame(frame);
        }
    }
    // Hot words that run past the right edge are hidden, not wrapped. This is decided anew at each
    // layout: a button ending at 700 shows in landscape, where the area is 1024 - 243 = 781 wide,
    // and hides in portrait with 768 - 124 = 644.
    const double width = hotwordsView_->frame().size.width;
    for (const auto& sub : hotwordsView_->subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
            button->setBackgroundColor(ui::Color::clearColor());
            button->setTitleColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
            const ui::Rect r = button->frame();
            button->setHidden(r.origin.x + r.size.width > width);
        }
    }
}

// --- Hot words ---

std::string SearchViewController::getRequestUrl() {
    // The address doubles as the key of the stored answer, so the stored copy must be looked up
    // with this same text.
    return NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kSearchHotWords, {});
}

// Shows the stored hot words first, if there are some, and then asks for fresh ones, so a page
// opened before fills without waiting for the network.
void SearchViewController::viewDidLoad() {
    CommonViewController::viewDidLoad();
    searchTextField_->becomeFirstResponder();
    addLoading();
    // Without a network the method ends here, before the stored copy is read. The alert's button
    // then leaves the page through back().
    if (!NetworkReachability::connectedToNetwork()) {
        removeLoading();
        showNoNetworkAlert();
        return;
    }
    const std::string url = getRequestUrl();
    if (NQDataModelEngine::isLocalDataExisted(url)) {
        if (auto body = NQDataModelEngine::getLocalDataBody(url); body && !isEmpty(*body)) {
            takeHotWords(*body);
        }
    }
    // A failed refresh is silent when a stored copy exists, since its words were already offered.
    // The same handler serves both failure callbacks of the request.
    auto failed = ns::guard(this, [this] {
        if (!NQDataModelEngine::isLocalDataExisted(getRequestUrl())) {
            downloadErrorHandler();
        }
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSearchHotWords, {},
        ns::guard(this,
                  [this](const ns::Value& body, const OptionalText&) {
                      // An answer equal to the stored one changes nothing. Taking it would rebuild
                      // the buttons and overwrite the field with the recommended word, perhaps
                      // while the user is typing.
                      const auto stored = NQDataModelEngine::getLocalDataBody(getRequestUrl());
                      if (stored && *stored == body) {
                          return;
                      }
                      takeHotWords(body);
                  }),
        {}, failed, [failed](const std::optional<net::Error>&) mutable { failed(); });
}

// A body that cannot be read becomes an empty model, so the page still finishes loading, just with
// no hot words and no recommended word.
void SearchViewController::takeHotWords(const ns::Value& body) {
    searchData_ = NQJSONModel::modelWithJSON<SearchHotWordsModel>(body);
    if (!searchData_) {
        searchData_ = std::make_shared<SearchHotWordsModel>();
    }
    doAfterGetHotWordData();
}

// Fills the field with the recommended word and rebuilds the hot word buttons from searchData_. It
// replaces whatever the field holds and is reached for a stored answer as well as for a fresh one.
void SearchViewController::doAfterGetHotWordData() {
    removeLoading();
    searchTextField_->setText(searchData_ ? searchData_->searchwords().value_or("") : "");
    // Loops over a copy, because removing a view changes the very list being walked.
    for (const auto& sub : std::vector(hotwordsView_->subviews())) {
        sub->removeFromSuperview();
    }
    // The conditional yields a copy of the words, or an empty list, and the reference keeps that
    // copy alive to the end of the method. Later changes to searchData_ do not reach it.
    const auto& words = searchData_ && searchData_->hotwords() ? *searchData_->hotwords()
                                                               : std::vector<std::shared_ptr<HotWordsModel>>{};
    const auto font = ui::Font::systemFont(18);
    double x = 2;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Five words go in a row whatever their width. With seven words, indexes 0 to 4 fill row
        // 0, and indexes 5 and 6 start again at x = 2 in row 1, 35 lower.
        const std::size_t row = i / kHotWordsPerRow;
        if (i % kHotWordsPerRow == 0) {
            x = 2;
        }
        const std::string keyword = words[i] ? words[i]->keyword().value_or("") : "";
        // The button is 30 wider than its text, and the next one follows after a gap of 2. A first
        // word measuring 36 gives a button 66 wide, and the second starts at 2 + 66 + 2 = 70.
        const double w = ui::TextMeasurer::shared()->sizeOfLine(keyword, font).width;
        auto button = std::make_shared<ui::Button>(
            ui::Rect{x, kHotWordRowStep * static_cast<double>(row), w + 30, kHotWordHeight});
        button->titleLabel()->setFont(font);
        button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
        button->setTitleColorForState(palette::greyText(), ui::ControlStateNormal);
        // The tag carries the word's index; search() subtracts the base again to find the word in
        // searchData_. Buttons and model must therefore be replaced together.
        button->setTag(kHotWordTagBase + static_cast<int>(i));
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { search(sender); },
            ui::ControlEventTouchUpInside);
        button->setTitleForState(keyword, ui::ControlStateNormal);
        hotwordsView_->addSubview(button);
        x += w + 30 + 2;
    }
    // The new buttons still lack their highlight colour and the check against the right edge, both
    // of which the layout method applies.
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
    removeLoading();
    voiceBtn_->setEnabled(true);
}

// The page stays usable without hot words: the loading view goes and the field takes the focus for
// typing.
void SearchViewController::downloadErrorHandler() {
    removeLoading();
    searchTextField_->becomeFirstResponder();
}

// The message depends on whether the settings allow the operator's network. Both alerts carry the
// same tag, so alertViewClickedButtonAtIndex leaves the page for either.
void SearchViewController::showNoNetworkAlert() {
    if (SettingManager::operatorNetIsAllowed()) {
        alert_ = NQAlertView::alertWithIdentifier(kNoNetworkAlertId, ns::weakSelf<ui::AlertViewDelegate>(this),
                                                  std::nullopt, {"确定"});
    } else {
        alert_ = std::make_shared<ui::AlertView>("", "您在客户端设置中禁止使用运营商网络!",
                                                 ns::weakSelf<ui::AlertViewDelegate>(this), std::string("我知道了"),
                                                 std::vector<std::string>{});
    }
    if (alert_) {
        alert_->setTag(kNoNetworkAlertTag);
        alert_->show();
    }
}

// --- Appearing ---

void SearchViewController::viewWillAppear(bool animated) {
    CommonViewController::viewWillAppear(animated);
    // Added at each appearance and removed in viewWillDisappear, so text changes reach the page
    // just while it shows. The two calls have to stay paired, or a return from the result page
    // would add a second observer.
    ns::NotificationCenter::shared()->addObserver(ns::weakSelf(this), ui::TextFieldTextDidChangeNotification, nullptr,
                                                  [this](const ns::Notification&) { textFieldChange(); });
    // The device may have turned while another page was on top.
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
    // Read again at each appearance, because searching stores a word without updating this array.
    // A word just searched is thus in the list when the user comes back.
    searchRecordArray_ = SearchHistoryCommand::searchAll();
}

void SearchViewController::viewDidAppear(bool animated) {
    CommonViewController::viewDidAppear(animated);
    searchTextField_->setEnabled(true);
}

void SearchViewController::viewWillDisappear(bool animated) {
    CommonViewController::viewWillDisappear(animated);
    // Goes first: closing the panel ends the edit and may write the recommended word into the
    // field, and that change must not reopen the panel through textFieldChange.
    ns::NotificationCenter::shared()->removeObserver(this, ui::TextFieldTextDidChangeNotification);
    removeLoading();
    hidePanel();
    closeAd();
}

// --- The search ad's slot ---

namespace {

// Accepts the ad type as a number or as text, and requires an ad view in the notification.
// Notifications about ads of other types are ignored this way.
bool isSearchAd(const ns::Notification& notification) {
    const ns::Value type = notification.userInfo.value("adType");
    const bool eleven = (type.isNumber() && type.intValue() == SearchViewController::kSearchAdType) ||
                        (type.isText() && type.text() == "11");
    return eleven && !notification.userInfo.value("adView").isAbsentOrNull();
}

} // namespace

// Starts a new round for the ad slot. Closing the old one first removes its view and both
// observers, so repeated calls do not stack handlers; the observers are added before the request
// so that a quick answer is not missed.
void SearchViewController::requestAD() {
    if (!SettingManager::isAdvertiseConfiged()) {
        return;
    }
    closeAd();
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), kNQAdDidLoadNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification& n) { adDidLoadNotification(n); }));
    center->addObserver(ns::weakSelf(this), kNQAdDidFinishNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification& n) { adDidFinishNotification(n); }));
    NQAdvertiseManager::sharedManager()->requestADWithTypeAndParams(kSearchAdType, ns::Value());
}

// The view in the notification is just checked for presence; the one shown is asked from the
// manager. It keeps its own size and is moved to the left edge, right under the top bar.
void SearchViewController::adDidLoadNotification(const ns::Notification& notification) {
    if (!isSearchAd(notification)) {
        return;
    }
    auto manager = NQAdvertiseManager::sharedManager();
    auto adView = manager->getAdViewWithType(kSearchAdType);
    if (!adView) {
        return;
    }
    // The same view may be announced twice, so it is taken off the page only when a different one
    // replaces it.
    if (adViewSearch_ && adViewSearch_ != adView) {
        adViewSearch_->removeFromSuperview();
    }
    adViewSearch_ = adView;
    const ui::Rect frame = adView->frame();
    adView->setFrame(ui::Rect{0, kTopBarHeight, frame.size.width, frame.size.height});
    // Lowest on the page, where a full-screen background would lie, so the bar and the lists stay above it.
    view()->insertSubviewAtIndex(adView, 0);
    // Opened last, when the view already has its place on the page.
    manager->openAdWithType(kSearchAdType);
}

// Empties the slot but leaves the observers in place, so a further ad of this round can still be
// shown. closeAd ends the round.
void SearchViewController::adDidFinishNotification(const ns::Notification& notification) {
    if (!isSearchAd(notification) || !adViewSearch_) {
        return;
    }
    adViewSearch_->removeFromSuperview();
    adViewSearch_.reset();
}

// May be called with no ad showing, as requestAD and viewWillDisappear do; the observers are
// removed in either case.
void SearchViewController::closeAd() {
    if (adViewSearch_) {
        adViewSearch_->removeFromSuperview();
        adViewSearch_.reset();
    }
    auto center = ns::NotificationCenter::shared();
    center->removeObserver(this, kNQAdDidLoadNotification);
    center->removeObserver(this, kNQAdDidFinishNotification);
}

void SearchViewController::addLoading() {
    // The base call comes first because the next two lines use the loading view directly.
    CommonViewController::addLoading();
    ltloadingView()->setFTopSpace(149);
    ltloadingView()->setFBottomSpace(50);
}

void SearchViewController::back() {
    if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

// --- Panel and suggestions ---

void SearchViewController::hidePanel() {
    // Resigning the field leads to textFieldDidEndEditing, which calls this method again. Taking
    // the panel off first means the nested call finds it closed and has nothing left to remove.
    if (isPanelOpen()) {
        tapView_->removeFromSuperview();
    }
    if (searchTextField_) {
        searchTextField_->resignFirstResponder();
    }
}

// Does not touch the panel itself; when an edit is running, its end closes the panel through
// textFieldDidEndEditing.
void SearchViewController::keyboardDisappear() {
    if (searchTextField_) {
        searchTextField_->resignFirstResponder();
    }
}

// Decides what the panel shows for the current text: history and the voice button for a blank
// field, suggestions and the clear button otherwise. Also reopens the panel if it was closed while
// the text changed.
void SearchViewController::textFieldChange() {
    if (!isViewLoaded()) {
        return;
    }
    if (!isPanelOpen()) {
        view()->addSubview(tapView_);
    }
    const std::string text = fieldText();
    if (isBlankString(text)) {
        recordTableView_->setHidden(!searchRecordArray_ || searchRecordArray_->empty());
        recordTableView_->reloadData();
        relatedTableView_->setHidden(true);
        cancelBtn_->setHidden(true);
        // Adding the panel puts it above the page's own buttons, so the voice button has to be
        // raised again to take taps.
        view()->bringSubviewToFront(voiceBtn_.get());
        return;
    }
    recordTableView_->setHidden(true);
    // Until the new answer arrives, the suggestions of the earlier text stay visible, which avoids
    // a flicker at each keystroke. Offline they simply remain.
    showSuggestionsWhenAny();
    cancelBtn_->setHidden(false);
    if (NetworkReachability::connectedToNetwork()) {
        requestSuggestions(text);
    }
}

void SearchViewController::requestSuggestions(const std::string& text) {
    // An answer counts only while its text is still the field's: a slow answer of an older keystroke must not
    // replace the list of a newer one. The stored answer of the current text still comes at once.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSearchSuggest, {encodedURLString(text), std::to_string(kSuggestionCount)},
        ns::guard(this,
                  [this, text](const ns::Value& body, const OptionalText&) {
                      if (fieldText() != text) {
                          return;
                      }
                      // An unreadable body leaves no model, which counts as zero rows, so the list
                      // hides. A failed request has no handler here and keeps the earlier list.
                      searchSuggestModel_ = NQJSONModel::modelWithJSON<SearchSuggestModel>(body);
                      removeLoading();
                      relatedTableView_->reloadData();
                      showSuggestionsWhenAny();
                  }),
        {}, {}, {});
}

void SearchViewController::showSuggestionsWhenAny() {
    // An empty list would be a blank white box over the hot words.
    relatedTableView_->setHidden(tableViewNumberOfRowsInSection(relatedTableView_.get(), 0) == 0);
}

void SearchViewController::textFieldDidBeginEditing(ui::TextField& /*field*/) {
    if (isPanelOpen()) {
        return;
    }
    view()->addSubview(tapView_);
    view()->bringSubviewToFront(voiceBtn_.get());
    // Before the first search or recording the field holds the recommended word, not the user's
    // own, so it is cleared for typing. Afterwards the text is kept and can be edited further.
    if (!recommendTextHasShown_) {
        searchTextField_->setText("");
    }
    cancelBtn_->setHidden(isBlankString(fieldText()));
    const bool hasHistory = searchRecordArray_ && !searchRecordArray_->empty();
    recordTableView_->setHidden(!hasHistory);
    if (hasHistory) {
        recordTableView_->reloadData();
    }
    relatedTableView_->setHidden(true);
}

void SearchViewController::textFieldDidEndEditing(ui::TextField& /*field*/) {
    // A field left blank gets the recommended word back, except during a recording: onVoiceResult
    // appends to the field, and the spoken words would otherwise land behind the recommended one.
    if (isBlankString(fieldText()) && !recognizeBackground_->superview()) {
        searchTextField_->setText(searchData_ ? searchData_->searchwords().value_or("") : "");
    }
    hidePanel();
}

// A blank field keeps the keyboard open and searches nothing. Otherwise the panel is closed by
// viewWillDisappear once the result page is pushed.
bool SearchViewController::textFieldShouldReturn(ui::TextField& /*field*/) {
    const std::string text = fieldText();
    if (isBlankString(text)) {
        return false;
    }
    searchByKeywordsAndCID(text, kAllChannels);
    return true;
}

void SearchViewController::singleTap(NQDoubleTapView* /*view*/) {
    hidePanel();
}

void SearchViewController::clearBtnAction() {
    searchTextField_->setText("");
    // Called by hand, so the panel switches to the history at once without relying on a text
    // notification.
    textFieldChange();
}

// --- Lists ---

int SearchViewController::tableViewNumberOfRowsInSection(ui::TableView* tableView, int /*section*/) {
    if (tableView == relatedTableView_.get()) {
        return searchSuggestModel_ && searchSuggestModel_->suggest()
                   ? static_cast<int>(searchSuggestModel_->suggest()->size())
                   : 0;
    }
    // The history has one row more than it has words, the last one clearing it: three words give
    // four rows, and row 3 clears. An empty history has no rows, so the clearing row never stands
    // alone.
    if (!searchRecordArray_ || searchRecordArray_->empty()) {
        return 0;
    }
    return static_cast<int>(searchRecordArray_->size()) + 1;
}

std::shared_ptr<ui::TableViewCell> SearchViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                        ns::IndexPath path) {
    const bool suggestions = tableView == relatedTableView_.get();
    const std::string identifier = suggestions ? "suggest" : "record";
    auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    }
    // A reused cell still holds the label and line of its former row; without this they would pile
    // up. The loop walks a copy because removal changes the list.
    for (const auto& sub : std::vector(cell->contentView()->subviews())) {
        sub->removeFromSuperview();
    }
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 0, 400, kRowHeight});
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setTextColor(palette::greyText());
    const auto row = static_cast<std::size_t>(path.row);
    if (suggestions) {
        // A copy of the list, or none. The bounds check covers a row asked for after the model was
        // replaced by a shorter one, which then shows blank.
        const auto& list = searchSuggestModel_ ? searchSuggestModel_->suggest() : std::nullopt;
        label->setText(list && row < list->size() ? (*list)[row] : "");
    } else if (searchRecordArray_ && row < searchRecordArray_->size()) {
        label->setText((*searchRecordArray_)[row].searchWord());
    } else {
        label->setText(kClearHistoryText);
        label->setTextColor(ui::Color::rgb255(120, 200, 240));
    }
    cell->contentView()->addSubview(label);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 43, kListWidth, 1});
    line->setBackgroundColor(palette::lineGrey());
    cell->contentView()->addSubview(line);
    return cell;
}

void SearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    const auto row = static_cast<std::size_t>(path.row);
    std::string word;
    if (tableView == relatedTableView_.get()) {
        const auto& list = searchSuggestModel_ ? searchSuggestModel_->suggest() : std::nullopt;
        if (!list || row >= list->size()) {
            return;
        }
        word = (*list)[row];
    } else {
        if (!searchRecordArray_) {
            return;
        }
        // The row after the last word is the clearing one. It asks first; the history is deleted
        // in alertViewClickedButtonAtIndex.
        if (row >= searchRecordArray_->size()) {
            alert_ = NQAlertView::alertWithIdentifier(kClearHistoryAlertId, ns::weakSelf<ui::AlertViewDelegate>(this),
                                                      std::string("关闭"), {"确定"});
            if (alert_) {
                alert_->setTag(kClearHistoryAlertTag);
                alert_->show();
            }
            return;
        }
        word = (*searchRecordArray_)[row].searchWord();
    }
    // The word goes in before the panel closes, because ending the edit on a blank field would put
    // the recommended word there.
    searchTextField_->setText(word);
    hidePanel();
    searchByKeywordsAndCID(word, kAllChannels);
}

// Tells the alerts apart by tag. The network alert leaves the page whichever button is tapped; the
// history is deleted only for index 1, the confirming button after the closing one at index 0.
void SearchViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (alert.tag() == kNoNetworkAlertTag) {
        back();
        return;
    }
    if (alert.tag() == kClearHistoryAlertTag && index == 1) {
        SearchHistoryCommand::deleteAll();
        // Drops the copy in memory along with the stored history, so the row count falls to zero
        // and the list stays hidden at the next edit.
        searchRecordArray_.reset();
        recordTableView_->setHidden(true);
    }
}

// --- Searching ---

void SearchViewController::search(ui::Control* sender) {
    // A tag from kHotWordTagBase up means a hot word: base + 3 is the fourth. Other senders search
    // the field's text, which may be the recommended word if nothing was typed. An index outside
    // the model leaves the word blank, and the search is then skipped.
    std::string word;
    if (sender && sender->tag() >= kHotWordTagBase) {
        const auto index = static_cast<std::size_t>(sender->tag() - kHotWordTagBase);
        if (searchData_ && searchData_->hotwords() && index < searchData_->hotwords()->size() &&
            (*searchData_->hotwords())[index]) {
            word = (*searchData_->hotwords())[index]->keyword().value_or("");
        }
    } else {
        word = fieldText();
    }
    searchByKeywordsAndCID(word, kAllChannels);
    hidePanel();
}

void SearchViewController::searchByKeywordsAndCID(const std::string& word, const std::string& cid) {
    if (isBlankString(word)) {
        return;
    }
    // From here on the field holds a word the user chose, so textFieldDidBeginEditing no longer
    // clears it.
    recommendTextHasShown_ = true;
    searchTextField_->setText(word);
    // Stored before the network check, so a word searched offline is remembered too.
    SearchHistoryCommand::insertWithSearchWord(word);
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    auto results = ns::make<NQMixedSearchResultViewController>();
    // Channel and words are set before the push, so the result page has them when it loads.
    results->setSearchCID(cid);
    results->setSearchWords(word);
    if (auto nav = navigationController()) {
        nav->pushViewController(results, true);
    }
}

// --- Voice ---

void SearchViewController::startSpeech() {
    // The recognizer goes on top with the cover right below it, over the rest of the page. The
    // cover must be in place before the field resigns, since textFieldDidEndEditing looks for it
    // to leave a blank field blank.
    view()->bringSubviewToFront(recognizeControl_.get());
    view()->insertSubviewBelowSubview(recognizeBackground_, recognizeControl_.get());
    recognizeControl_->start();
    voiceBtn_->setEnabled(false);
    searchTextField_->resignFirstResponder();
}

// Joins the recognized pieces in order and appends them to the field, so several batches of one
// recording add up: "ab" in the field and pieces "c" and "d" give "abcd".
void SearchViewController::onVoiceResult(const std::vector<ns::Value>& results) {
    std::string joined;
    for (const auto& item : results) {
        joined += item.text("NAME");
    }
    searchTextField_->setText(fieldText() + joined);
}

void SearchViewController::onSpeechResults(sdk::SpeechRecognizer& /*recognizer*/,
                                           const std::vector<ns::Value>& results) {
    onVoiceResult(results);
}

// Runs the same way with or without an error. The cover goes away and the button works again, so a
// new recording can start.
void SearchViewController::onSpeechEnd(sdk::SpeechRecognizer& /*recognizer*/,
                                       const std::optional<std::string>& /*error*/) {
    voiceBtn_->setEnabled(true);
    recognizeBackground_->removeFromSuperview();
    recognizeControl_->cancel();
    // Must be set before the field takes the focus: beginning an edit would otherwise clear the
    // words just spoken.
    recommendTextHasShown_ = true;
    searchTextField_->becomeFirstResponder();
    view()->bringSubviewToFront(voiceBtn_.get());
}

// Registers how the navigation manager makes this page, and so has to run before the manager is
// asked for it. Each request gets a new page with its entry already set.
void SearchViewController::installNavigationEntry() {
    ViewControllerNavManager::targets().makeSearchPage = [](const std::string& entry) {
        auto page = ns::make<SearchViewController>();
        page->setEntry(entry);
        return page;
    };
}
