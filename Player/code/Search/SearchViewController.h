#pragma once

// The search page, opened from the search button of the tab pages: a search bar (field, voice button, search
// button) over the service's hot words. While the field is edited a panel lies over the page with the history
// (newest first, a last row that clears it) for a blank field, or the service's suggestions for the typed text
// (no list while there are none).
// A keyword typed, tapped among the hot words, the history or the suggestions, or spoken and then sent, goes into
// the history and opens the mixed result page for all channels.
//
// Every keystroke asks for its suggestions (the stored answer for that text comes at once, the fresh one when it
// differs); an answer whose text is no longer the field's is dropped, so an older keystroke never replaces the
// list of a newer one. Voice input goes through the platform's recogniser; where none is configured its panel says
// so and the page stays as it was.
//
// Made with ns::make; its requests, observers, lists, alerts and the recogniser reach it through guards and weak
// references and stop with it. Main thread only.

#include "Player/code/PageBase/CommonViewController.h"
#include "Player/code/Search/SearchHistoryCommand.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Object.h"
#include "platform/sdk/SpeechRecognizer.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "ui/NQDoubleTapViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
class View;
} // namespace ui
class NQDoubleTapView;
class NQTextField;
class NQUIButton;
class SearchHotWordsModel;
class SearchSuggestModel;

class SearchViewController : public CommonViewController,
                             public ns::Object,
                             public ui::TextFieldDelegate,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::AlertViewDelegate,
                             public NQDoubleTapViewDelegate,
                             public sdk::SpeechRecognizerDelegate {
public:
    static constexpr int kSearchButtonTag = 999;
    static constexpr int kPanelSearchButtonTag = 888;
    static constexpr int kBarCoverTag = 777;
    static constexpr int kCancelButtonTag = 666;
    static constexpr int kHotWordTagBase = 1000;
    static constexpr int kClearHistoryAlertTag = 101;
    static constexpr int kNoNetworkAlertTag = 102;
    static constexpr int kNoNetworkAlertId = 28;
    static constexpr int kClearHistoryAlertId = 66;
    static constexpr int kSuggestionCount = 10;
    static constexpr double kRowHeight = 44;
    static constexpr const char* kAllChannels = "-1";
    static constexpr const char* kPlaceholder = "输入片名、主演或导演";
    static constexpr const char* kClearHistoryText = "清空历史记录";
    static constexpr int kSearchAdType = 11;
    // The speech service's application id (a deployment's value; the stand-in reads none).
    static constexpr const char* kSpeechAppId = "00000000";

    std::string className() const override { return "SearchViewController"; }

    const std::string& entry() const { return entry_; }
    void setEntry(std::string entry) { entry_ = std::move(entry); }

    const std::shared_ptr<NQTextField>& searchTextField() const { return searchTextField_; }
    const std::shared_ptr<NQUIButton>& searchBtn() const { return searchBtn_; }
    const std::shared_ptr<ui::Button>& voiceBtn() const { return voiceBtn_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<ui::View>& hotwordsView() const { return hotwordsView_; }
    const std::shared_ptr<NQDoubleTapView>& tapView() const { return tapView_; }
    const std::shared_ptr<ui::TableView>& relatedTableView() const { return relatedTableView_; }
    const std::shared_ptr<ui::TableView>& recordTableView() const { return recordTableView_; }
    const std::optional<std::vector<SearchHistoryCommand>>& searchRecordArray() const { return searchRecordArray_; }
    const std::shared_ptr<SearchHotWordsModel>& searchData() const { return searchData_; }
    const std::shared_ptr<SearchSuggestModel>& searchSuggestModel() const { return searchSuggestModel_; }
    const std::shared_ptr<sdk::SpeechRecognizer>& recognizeControl() const { return recognizeControl_; }
    const std::shared_ptr<ui::Control>& recognizeBackground() const { return recognizeBackground_; }
    bool recommendTextHasShown() const { return recommendTextHasShown_; }
    const std::shared_ptr<ui::View>& adViewSearch() const { return adViewSearch_; }
    bool isPanelOpen() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void addLoading() override;

    // Stores the keyword and opens the results; a blank keyword does nothing.
    void searchByKeywordsAndCID(const std::string& word, const std::string& cid);
    void search(ui::Control* sender);
    void back();
    void clearBtnAction();
    void startSpeech();
    void onVoiceResult(const std::vector<ns::Value>& results);
    void doAfterGetHotWordData();
    void downloadErrorHandler();
    static std::string getRequestUrl();
    void hidePanel();
    void keyboardDisappear();
    void textFieldChange();

    // --- Text field ---
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    // --- The two lists ---
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) override;

    void singleTap(NQDoubleTapView* view) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void onSpeechResults(sdk::SpeechRecognizer& recognizer, const std::vector<ns::Value>& results) override;
    void onSpeechEnd(sdk::SpeechRecognizer& recognizer, const std::optional<std::string>& error) override;

    // The search ad's slot under the top bar: asks the ad manager for the search ad (when ads are configured) and
    // shows its view once loaded, until its showing ends or the page goes. Nothing in the app asks for it yet.
    void requestAD();
    void adDidLoadNotification(const ns::Notification& notification);
    void adDidFinishNotification(const ns::Notification& notification);

    // Makes this page the search page of the tab pages' search button (ViewControllerNavTargets::makeSearchPage).
    static void installNavigationEntry();

protected:
    void didMake() override;

private:
    void takeHotWords(const ns::Value& body);
    void requestSuggestions(const std::string& text);
    // The suggestion list is shown only while it has rows.
    void showSuggestionsWhenAny();
    void showNoNetworkAlert();
    std::string fieldText() const;
    void closeAd();

    std::string entry_;
    std::shared_ptr<NQTextField> searchTextField_;
    std::shared_ptr<ui::View> imgSearchBarBg_;
    std::shared_ptr<NQUIButton> searchBtn_;
    std::shared_ptr<ui::Button> voiceBtn_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::shared_ptr<ui::Button> btnBack_;
    std::shared_ptr<ui::View> hotwordsView_;
    std::shared_ptr<NQDoubleTapView> tapView_;
    std::shared_ptr<ui::TableView> relatedTableView_;
    std::shared_ptr<ui::TableView> recordTableView_;
    std::optional<std::vector<SearchHistoryCommand>> searchRecordArray_;
    std::shared_ptr<SearchHotWordsModel> searchData_;
    std::shared_ptr<SearchSuggestModel> searchSuggestModel_;
    bool recommendTextHasShown_ = false;
    std::shared_ptr<sdk::SpeechRecognizer> recognizeControl_;
    std::shared_ptr<ui::Control> recognizeBackground_;
    std::shared_ptr<ui::AlertView> alert_;
    std::shared_ptr<ui::View> adViewSearch_;
};
