/*
 * Runs the search result page: a table with stars on top, the channel bar as section header, then
 * header rows and rows of posters. Search answers go through takeMixedAnswer, which rebuilds the
 * header views and fills dataArray_; an answer without specials, albums and videos leads to
 * recommendations in the same array. The page asked for and the row count follow from the size of
 * dataArray_, so it must be cleared before another channel is searched. selectChannel does that
 * and raises generation_, which voids late search answers of the previous channel. Source choices
 * edit the shared album models in place.
 */
#include "Player/code/Search/NQMixedSearchResultViewController.h"

#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Player/code/Search/NQSearchRecommdPromptView.h"
#include "Player/code/Search/NQSearchSpecialAlbumHeaderView.h"
#include "Player/code/Search/NQStarInfoHeaderView.h"
#include "Player/code/Search/SearchResultViewController.h"
#include "Utility/AlertTexts.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextMeasurer.h"
#include "platform/uikit/Toolbar.h"
#include "service/ImageCacheManager.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQCategoryCell.h"
#include "ui/NQDropDownRefreshTableView.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

namespace {

// The layout is fixed to a landscape page 1024 points wide. Positions written as plain numbers
// rely on it: the title label at x 452, 120 wide, has its centre at 512, half the width.
constexpr double kPageWidth = 1024;
constexpr double kScreenHeight = 768;
// Stamp type for a recommended poster whose pay field is "1"; the other posters get 0.
constexpr int kPaidStamp = 10;

// From system 7 on a controller's view reaches under the status bar, so what loadView puts below
// the top bar moves down by 20 points; older systems need no shift.
double statusBarShift() {
    return ns::DeviceFacts::shared()->systemVersionAtLeast("7.0") ? 20 : 0;
}

using modelfields::countOf;

// Measures with the system font only, so the size passed must be the one the label or button is
// drawn with if the result is to fit its text.
double lineWidth(const std::string& text, double size) {
    return ui::TextMeasurer::shared()->sizeOfLine(text, ui::Font::systemFont(size)).width;
}

} // namespace

// --- Building ---

void NQMixedSearchResultViewController::loadView() {
    CommonViewController::loadView();
    isFirstLoadData_ = true;
    dataArray_.clear();
    const auto bar = topBar();
    btnBack_ = std::make_shared<ui::Button>(ui::Rect{5, 0, 44, 44});
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back.png"), ui::ControlStateNormal);
    btnBack_->setBackgroundImageForState(ui::Image::imageNamed("md_title_back_click.png"), ui::ControlStateHighlighted);
    btnBack_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    btnBack_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { back(); }, ui::ControlEventTouchUpInside);
    bar->addSubview(btnBack_);
    auto title = std::make_shared<ui::Label>(ui::Rect{452, 2, 120, 40});
    title->setBackgroundColor(ui::Color::clearColor());
    title->setTextColor(palette::darkText());
    title->setFont(ui::Font::fontWithName("Helvetica-Bold", 20));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText("搜索结果");
    bar->addSubview(title);
    imageLogo()->setHidden(true);

    const double s = statusBarShift();
    auto line = std::make_shared<ui::View>(ui::Rect{0, kTopBarHeight + s, kPageWidth, 1});
    line->setBackgroundColor(palette::brandRed());
    view()->addSubview(line);
    const double top = kTopBarHeight + s + 1;
    // The shift s cancels out of the height: 768 + s - (kTopBarHeight + s + 1) - 64 is 703 -
    // kTopBarHeight on either system version. Just the table's top edge moves.
    tableView_ =
        std::make_shared<NQDropDownRefreshTableView>(ui::Rect{0, top, kPageWidth, kScreenHeight + s - top - 64});
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(ui::Color::clearColor());
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setShowsHorizontalScrollIndicator(false);
    tableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    tableView_->setRefreshDelegate(ns::weakSelf<NQDropDownRefreshViewDelegate>(this));
    view()->addSubview(tableView_);

    // Must be set before requestInitData, whose callbacks read it to decide who starts the first
    // search. With a stored copy the search starts here at once and the callbacks merely refresh
    // the channels; without one the callbacks start it. Asking later could give a different reply,
    // once the request has stored its answer.
    isInitDataCached_ = NQDataModelEngine::isDataCachedAndDynamicValues(URLModule::kSearchInitData, {});
    requestInitData();
    if (isInitDataCached_) {
        addLoading();
        requestMixedSearchData();
    }
}

// Runs the base class's rotation step for the current orientation with a duration of 0. The
// qualified call goes straight to the base version, past an override in a derived class.
void NQMixedSearchResultViewController::viewWillAppear(bool animated) {
    CommonViewController::viewWillAppear(animated);
    CommonViewController::willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
}

void NQMixedSearchResultViewController::back() {
    if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

// --- Requests ---

void NQMixedSearchResultViewController::requestInitData() {
    // Without a stored copy the first search waits for the init data; it also starts when that fails, so the
    // page still searches "全部".
    auto failed = ns::guard(this, [this] {
        if (!isInitDataCached_) {
            requestMixedSearchData();
        }
    });
    // Success has its own callback, while the other outcomes share one handler. The last callback
    // receives an error argument the handler doesn't take, hence the small lambda around it.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSearchInitData, {}, true, "GET", ns::Value(),
        ns::guard(this,
                  [this](const ns::Value& body, const OptionalText&) {
                      searchInitDataModel_ = NQJSONModel::modelWithJSON<NQSearchInitDataModel>(body);
                      // The channel bar is built when the table first asks for its section header,
                      // so this answer can arrive before the bar exists. In that case the bar
                      // reads the new model while it is being built.
                      if (categoryMatrixView_) {
                          categoryMatrixView_->reloadData();
                      }
                      tableView_->reloadData();
                      if (!isInitDataCached_) {
                          requestMixedSearchData();
                      }
                  }),
        {}, failed, failed, [failed](const std::optional<net::Error>&) mutable { failed(); });
}

// Builds the values for the search address in a fixed order: "custom" or an empty text, the words,
// the channel id, the page. "custom" stands in the first place just when there is no channel id.
// getCacheURL overwrites the page by its index 3, so a change of order has to be made there as
// well.
std::vector<std::string> NQMixedSearchResultViewController::requestParameter() const {
    // The next page follows from what is already held: no posters ask for page 1, exactly
    // kPageSize posters for page 2. The division drops a remainder, so a list shorter than one
    // page asks for page 1 again; takeMixedAnswer recognises that repeat.
    const int page = static_cast<int>(dataArray_.size()) / kPageSize + 1;
    const std::string cid = currentChannelInfo_ ? currentChannelInfo_->id().value_or("") : "";
    return {cid.empty() ? "custom" : "", searchWords_, cid, std::to_string(page)};
}

// Key of the stored first page for the current words and channel. The page is forced to "1", so
// the key stays the same however many pages have been loaded since. takeMixedAnswer writes under
// it and getSourceDataSourceIndex reads it back.
std::string NQMixedSearchResultViewController::getCacheURL() const {
    auto values = requestParameter();
    values[3] = "1";
    return NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kSearchMixed, values);
}

void NQMixedSearchResultViewController::requestMixedSearchData() {
    // The callbacks keep the generation in which the request was sent. If it leaves at 3 and the
    // user picks another channel, generation_ becomes 4 and the answer is dropped, success or
    // failure alike. The loading sign then stays up for the newer request, which is still on its
    // way.
    const unsigned generation = generation_;
    auto failed = ns::guard(this, [this, generation] {
        if (generation == generation_) {
            failedMixedAnswer();
        }
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSearchMixed, requestParameter(), false, "GET", ns::Value(),
        ns::guard(this,
                  [this, generation](const ns::Value& body, const OptionalText&) {
                      if (generation == generation_) {
                          takeMixedAnswer(body);
                      }
                  }),
        {}, failed, failed, [failed](const std::optional<net::Error>&) mutable { failed(); });
}

// Ends the waiting state and leaves dataArray_ as it is, so a failed later page keeps the posters
// already shown. The no-data footer then appears if there is nothing else to show. Also used for
// an answer that can't be turned into a model.
void NQMixedSearchResultViewController::failedMixedAnswer() {
    removeLoading();
    tableView_->refreshTableViewDidEndDecelerating(tableView_.get());
    tableView_->reloadData();
    addNoDataPromptLabel();
}

// Takes one page of results. The order matters: the first page is stored while dataArray_ is still
// empty, album choices are carried over before the album header is built from them, and the table
// reloads once both the headers and dataArray_ are in place.
void NQMixedSearchResultViewController::takeMixedAnswer(const ns::Value& body) {
    searchDataModel_ = NQJSONModel::modelWithJSON<NQSearchDataModel>(body);
    // An empty dataArray_ means that page 1 was asked for, and that page alone is stored, since
    // getCacheURL always names page 1. The comparison avoids writing a file that already holds the
    // same answer.
    if (dataArray_.empty()) {
        const std::string url = getCacheURL();
        const auto stored = NQDataModelEngine::getLocalData(url);
        if (!stored || !(*stored == body)) {
            NQDataModelEngine::writeToFileAndUrlPath(body, url);
        }
    }
    if (!searchDataModel_) {
        failedMixedAnswer();
        return;
    }
    // The star header is built from the first answer and kept through channel switches.
    if (isFirstLoadData_) {
        makeStarHeader();
        isFirstLoadData_ = false;
    }
    const auto& answer = *searchDataModel_;
    // Stars don't count here: a search that finds nothing but stars still goes on to
    // recommendations, shown under the star header that was built just above.
    if (countOf(answer.special()) == 0 && countOf(answer.album_list()) == 0 && countOf(answer.video_list()) == 0) {
        enterRecommendMode();
        return;
    }
    isNeedShowSearchRecommend_ = false;
    removeLoading();
    makeSpecialAlbumHeader();
    if (countOf(answer.album_list()) > 0) {
        for (std::size_t i = 0; i < answer.album_list()->size(); ++i) {
            auto& album = (*answer.album_list())[i];
            if (!album) {
                continue;
            }
            // Each page brings new album models, so without this step the unfolded sources and the
            // chosen entry would be lost when more posters load. The match is by position in the
            // list, not by album id. Past the end of the old list, or where it holds a null, the
            // album gets the starting values below.
            if (oldAlubmDataArray_ && i < oldAlubmDataArray_->size() && (*oldAlubmDataArray_)[i]) {
                const auto& old = *(*oldAlubmDataArray_)[i];
                album->setSelectedIndex(old.selectedIndex());
                album->setIsSourceUnfold(old.isSourceUnfold());
                album->setSourceList(old.sourceList());
                album->setSourceSelectedIndex(old.sourceSelectedIndex());
            } else {
                album->setSelectedIndex(std::string("-1"));
                album->setIsSourceUnfold(std::string("0"));
                album->setSourceList(std::nullopt);
                album->setSourceSelectedIndex(std::string("0"));
            }
        }
        // The copied list shares its album objects with searchDataModel_, so choices the user
        // makes afterwards through albumAt are seen here too and can be handed on to the next
        // answer.
        oldAlubmDataArray_ = answer.album_list();
    }
    // Has to follow the loop above, because the header takes its height and its content from the
    // albums' state at this moment.
    makeAlbumHeader();
    tableView_->refreshTableViewDidEndDecelerating(tableView_.get());
    const auto& videos = answer.video_list();
    // A zero total marks the first answer of a channel, since selectChannel resets it. The posters
    // are then assigned rather than appended, which also replaces recommendations that may still
    // be in dataArray_.
    if (totalCount_ == 0) {
        totalCount_ = ns::intValue(answer.video_count().value_or(""));
        if (countOf(videos) > 0) {
            dataArray_.assign(videos->begin(), videos->end());
        }
    } else {
        // Catches the case where a list of at most one page asked for page 1 again. If the answer
        // starts with the same aid and vid as the list, the old posters are cleared and the insert
        // below puts the fresh ones in their place; otherwise they would appear twice.
        // Recommendations fail the cast and are never taken for a repeat.
        if (!dataArray_.empty() && dataArray_.size() <= static_cast<std::size_t>(kPageSize) && countOf(videos) > 0) {
            const auto first = std::dynamic_pointer_cast<NQSearchVideoData>(dataArray_.front());
            const auto& fresh = videos->front();
            if (first && fresh && first->aid() == fresh->aid() && first->vid() == fresh->vid()) {
                dataArray_.clear(); // the answer repeats page 1
            }
        }
        if (videos) {
            dataArray_.insert(dataArray_.end(), videos->begin(), videos->end());
        }
    }
    tableView_->refreshTableViewDidEndDecelerating(tableView_.get());
    tableView_->reloadData();
    addNoDataPromptLabel();
}

// --- Recommendations ---

void NQMixedSearchResultViewController::enterRecommendMode() {
    isNeedShowSearchRecommend_ = true;
    if (searchRecommendModel_ && countOf(searchRecommendModel_->r()) > 0) {
        removeLoading();
        showRecommendations();
        tableView_->reloadData();
        return;
    }
    requestSearchRecommend();
}

// Needs a recommendation model with a list in it; both callers check the count first. dataArray_
// is replaced as a whole, so from here on it holds recommendations instead of search videos, and
// the poster methods tell the two apart by casting. While totalCount_ is 0, isNeedRefresh asks for
// no further pages.
void NQMixedSearchResultViewController::showRecommendations() {
    searchRecommdPromptView_ = std::make_shared<NQSearchRecommdPromptView>(
        ui::Rect{0, 0, kPageWidth, static_cast<double>(NQSearchRecommdPromptView::height(searchWords_))}, searchWords_);
    const auto& items = *searchRecommendModel_->r();
    dataArray_.assign(items.begin(), items.end());
}

// Joins the ids of the latest played videos with "-", in the order the rows come: 11, 22 and 33
// give "11-22-33". Without rows the text is empty, and the request goes out with an empty history.
std::string NQMixedSearchResultViewController::recentPlayHistory() {
    std::string history;
    const auto rows = NQPlayHistoryCommand::searchSpecialNumberRecord(kRecommendHistoryRows);
    if (!rows) {
        return history;
    }
    for (const auto& row : *rows) {
        const std::string vid = row && row->vid ? safeString(ns::Value(*row->vid)) : "";
        // "(null)" is the text Foundation prints for a missing object, so an id stored that way
        // counts as no id. Skipping it before the join also avoids a doubled separator.
        if (vid.empty() || vid == "(null)") {
            continue;
        }
        history = history.empty() ? vid : history + "-" + vid;
    }
    return history;
}

void NQMixedSearchResultViewController::requestSearchRecommend() {
    // A user who is not logged in is asked for with an empty uid; the device id sent along is then
    // what identifies the request.
    const std::string uid =
        SettingManager::isUserLogin() ? safeString(SettingManager::userCenterUserInfo().value("uid")) : "";
    requestSearchRecommendCommon(uid, recentPlayHistory());
}

void NQMixedSearchResultViewController::requestSearchRecommendCommon(const std::string& uid,
                                                                     const std::string& history) {
    auto failed = ns::guard(this, [this] {
        removeLoading();
        tableView_->refreshTableViewDidEndDecelerating(tableView_.get());
        tableView_->reloadData();
        isNeedShowSearchRecommend_ = false;
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSearchRecommend, {DeviceManager::getDeviceUUID(), uid, history}, false, "GET", ns::Value(),
        ns::guard(this,
                  [this](const ns::Value& body, const OptionalText&) {
                      searchRecommendModel_ = NQJSONModel::modelWithJSON<NQSearchRecommendModel>(body);
                      // With an empty list no prompt view is built here, and headerRows counts the
                      // prompt only when it exists. The table is then left with no rows of
                      // recommendations, and addNoDataPromptLabel can put up the footer.
                      if (searchRecommendModel_ && countOf(searchRecommendModel_->r()) > 0) {
                          showRecommendations();
                      }
                      removeLoading();
                      tableView_->reloadData();
                      addNoDataPromptLabel();
                  }),
        {}, failed, failed, [failed](const std::optional<net::Error>&) mutable { failed(); });
}

// --- No-data footer ---

void NQMixedSearchResultViewController::addNoDataPromptLabel() {
    // Posters, albums or specials each suffice to remove the footer. Stars don't, so the message
    // can stand below a star header.
    const bool albumsOrSpecials =
        searchDataModel_ && (countOf(searchDataModel_->album_list()) > 0 || countOf(searchDataModel_->special()) > 0);
    if (!dataArray_.empty() || albumsOrSpecials) {
        tableView_->setTableFooterView(nullptr);
        return;
    }
    // Starts from 768 - 157 = 611 points and gives up the height of the star header: a header of
    // 100 leaves 511. The star header must therefore be set before this method runs, or the
    // message sits too low.
    double h = kScreenHeight - (20 + 44 + 44 + 49);
    if (const auto& header = tableView_->tableHeaderView()) {
        h -= header->frame().size.height;
    }
    // The cast cuts off the fraction, so the footer has a height in whole points.
    h = static_cast<int>(h);
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, kPageWidth, h});
    footer->setBackgroundColor(ui::Color::clearColor());
    const auto image = ui::Image::imageNamed("common_nodata_tips.png");
    const ui::Size imageSize = image ? image->size() : ui::Size{0, 0};
    const double t = lineWidth(AlertTexts::kNoVideosInCategoryText, 24);
    // Centres the picture, a gap of 5 and the text as one group, then moves it 32 points left.
    // With a text of 300 and a picture of 95, (1024 - 300 - 95 - 5) / 2 - 32 is 280. A picture
    // that can't be loaded counts as size 0 and the text is still placed.
    const double x = (kPageWidth - t - imageSize.width - 5) / 2 - 32;
    const double y = (h - 44) / 2 - 50 - 11;
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{x, y, imageSize.width, imageSize.height});
    picture->setImage(image);
    footer->addSubview(picture);
    auto first = std::make_shared<ui::Label>();
    first->setFont(ui::Font::systemFont(24));
    first->setTextColor(palette::darkText());
    first->setTextAlignment(ui::TextAlignment::Left);
    first->setBackgroundColor(ui::Color::clearColor());
    first->setText(AlertTexts::kNoVideosInCategoryText);
    first->setFrame({x + imageSize.width + 5, y + 11, t, ui::TextMeasurer::shared()->lineHeight(first->font())});
    footer->addSubview(first);
    auto second = std::make_shared<ui::Label>();
    second->setFont(ui::Font::systemFont(20));
    second->setTextColor(palette::greyText());
    second->setTextAlignment(ui::TextAlignment::Center);
    second->setNumberOfLines(0);
    second->setBackgroundColor(ui::Color::clearColor());
    second->setText(AlertTexts::kSeeOtherVideosHint);
    const double w = lineWidth(AlertTexts::kSeeOtherVideosHint, 20);
    // Stands 40 points below the top of the first line and is centred by its own measured width,
    // with a smaller shift of 22 to the left.
    second->setFrame(
        {(kPageWidth - w) / 2 - 22, y + 11 + 40, w, ui::TextMeasurer::shared()->lineHeight(second->font())});
    footer->addSubview(second);
    tableView_->setTableFooterView(footer);
}

// --- Table ---

int NQMixedSearchResultViewController::headerRows() const {
    if (isNeedShowSearchRecommend_) {
        return searchRecommdPromptView_ ? 1 : 0;
    }
    return (searchSpecialAlbumHeaderView_ ? 1 : 0) + (searchAlbumHeaderView_ ? 1 : 0);
}

int NQMixedSearchResultViewController::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    // Rounds up so that a last, partly filled row counts. Were kPostersPerRow 4, 9 posters would
    // give (9 + 3) / 4 = 3 rows, and 8 would give 11 / 4 = 2.
    const int posters = (static_cast<int>(dataArray_.size()) + kPostersPerRow - 1) / kPostersPerRow;
    return posters + headerRows();
}

double NQMixedSearchResultViewController::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/,
                                                                           ns::IndexPath path) {
    if (path.row < headerRows()) {
        if (isNeedShowSearchRecommend_) {
            return NQSearchRecommdPromptView::height(searchWords_);
        }
        // Specials come before albums. Row 1 is a header row only when both exist, so it is the
        // albums; row 0 is the albums only if there are no specials. Since the row is below
        // headerRows, the view chosen here can't be null.
        if (!searchSpecialAlbumHeaderView_ || path.row == 1) {
            return searchAlbumHeaderView_->height();
        }
        // The special albums stand 5 points apart from the posters when no albums come between.
        const bool albums = searchDataModel_ && countOf(searchDataModel_->album_list()) > 0;
        return searchSpecialAlbumHeaderView_->height() + (albums ? 0 : 5);
    }
    return kPosterRowHeight;
}

std::shared_ptr<ui::TableViewCell>
NQMixedSearchResultViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath path) {
    if (path.row < headerRows()) {
        const bool prompt = isNeedShowSearchRecommend_;
        const bool albums = !prompt && (!searchSpecialAlbumHeaderView_ || path.row == 1);
        // Each kind of header has its own reuse identifier, distinct from that of the poster
        // cells. A reused cell therefore comes back with the same kind of content, which the
        // search by tag below depends on.
        const std::string identifier =
            std::string("NQSearchVideoTableCell_") + (prompt   ? "NQSearchRecommdPromptView"
                                                      : albums ? "SearchAlbumHeaderView"
                                                               : "SearchSpecialAlbumHeaderView");
        auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, identifier);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            cell->setBackgroundColor(palette::paleBackground());
        }
        const std::shared_ptr<ui::View> header =
            prompt   ? std::static_pointer_cast<ui::View>(searchRecommdPromptView_)
            : albums ? std::static_pointer_cast<ui::View>(searchAlbumHeaderView_)
                     : std::static_pointer_cast<ui::View>(searchSpecialAlbumHeaderView_);
        if (!prompt) {
            // The header of an earlier answer may still lie in a reused cell.
            if (auto old = cell->contentView()->viewWithTag(albums ? kAlbumHeaderTag : kSpecialAlbumHeaderTag)) {
                old->removeFromSuperview();
            }
        }
        // The header view outlives the cells: after a reload it may still sit in another cell. It
        // is taken out there before it is added here.
        header->removeFromSuperview();
        cell->contentView()->addSubview(header);
        return cell;
    }
    const std::string identifier = "NQSearchVideoTableCell";
    // From here on the row is counted without the header rows. The poster methods compute
    // positions in dataArray_ from it, so passing path.row instead would skip posters whenever a
    // header is shown.
    const int row = path.row - headerRows();
    auto cell =
        std::dynamic_pointer_cast<NQSearchVideoTableCell>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = std::make_shared<NQSearchVideoTableCell>(ui::TableViewCellStyle::Subtitle, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setDelegate(ns::weakSelf<NQSearchVideoTableCellDelegate>(this));
        cell->setBackgroundColor(palette::paleBackground());
        cell->makeSlots(row);
    }
    // Runs for new and reused cells alike, while the slots are made once per cell. Whatever
    // depends on the row must therefore be set again while filling, not just when the slots are
    // made.
    cell->fill(row);
    return cell;
}

// The bar is built once and then handed out again, so its scroll position and selection survive
// the table's reloads.
std::shared_ptr<ui::View> NQMixedSearchResultViewController::tableViewViewForHeaderInSection(ui::TableView*, int) {
    if (!categroyScrollView_) {
        makeChannelBar();
    }
    return categroyScrollView_;
}

void NQMixedSearchResultViewController::scrollViewDidScroll(ui::ScrollView* scrollView) {
    if (tableView_ && scrollView == tableView_.get()) {
        tableView_->refreshTableViewDidScroll(scrollView);
    }
}

// More pages are wanted as long as fewer posters are held than the total reported by the channel's
// first answer. Both are 0 right after a channel switch, so nothing further is asked for until
// that answer is in.
bool NQMixedSearchResultViewController::isNeedRefresh() {
    return static_cast<int>(dataArray_.size()) < totalCount_;
}

void NQMixedSearchResultViewController::DropDownRefreshViewLoadData() {
    requestMixedSearchData();
}

// --- Poster rows ---

int NQMixedSearchResultViewController::searchVideoTableCellElemCount(int row) {
    const int n = static_cast<int>(dataArray_.size());
    return n >= kPostersPerRow * row + kPostersPerRow ? kPostersPerRow : n % kPostersPerRow;
}

std::shared_ptr<ui::View>
NQMixedSearchResultViewController::searchVideoTableCellElemViewIndexFrame(int row, int index, const ui::Rect& frame) {
    auto tile = std::make_shared<NQSimpleView>(ui::Point{frame.origin.x + 8, frame.origin.y + 10}, "", true);
    // The image view reports touches back here and carries its row and index, from which
    // NQImageViewTouchEnd works out the poster. They are set again whenever the tile is filled.
    tile->imageView()->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
    tile->imageView()->setRow(row);
    tile->imageView()->setIndex(index);
    return tile;
}

void NQMixedSearchResultViewController::updateSearchVideoTableCellElemDataContentViewRowIndex(
    NQSearchVideoTableCell* /*cell*/, ui::View* view, int row, int index) {
    auto* tile = dynamic_cast<NQSimpleView*>(view);
    const auto k = static_cast<std::size_t>(kPostersPerRow * row + index);
    if (!tile || k >= dataArray_.size()) {
        return;
    }
    std::string picture;
    std::string title;
    int stamp = 0;
    // dataArray_ holds search videos or recommendations, and the cast finds out which. The search
    // video branch leaves the stamp at 0.
    if (auto video = std::dynamic_pointer_cast<NQSearchVideoData>(dataArray_[k])) {
        picture = video->images() ? video->images()->getWidthImg() : "";
        title = video->name().value_or("");
    } else if (auto recommended = std::dynamic_pointer_cast<NQSearchRecommendData>(dataArray_[k])) {
        picture = recommended->picHT().value_or("");
        title = recommended->title().value_or("");
        stamp = recommended->pay() == std::optional<std::string>("1") ? kPaidStamp : 0;
    }
    const auto& image = tile->imageView();
    // A reused tile still carries the position of its former row. Without these two lines a tap
    // would open the poster that used to be there.
    image->setRow(row);
    image->setIndex(index);
    image->setIsNeedClickedShadowEffect(true);
    ImageCacheManager::setImageViewWithUrlStringWithDefaultString(image, picture, "default_load.png");
    tile->mainTitleLabel()->setText(title);
    // Set even when it is 0, so that a reused tile loses the stamp of the poster it showed before.
    tile->setStampType(stamp);
}

void NQMixedSearchResultViewController::NQImageViewTouchEnd(NQImageView* view) {
    const auto k = static_cast<std::size_t>(view->index() + kPostersPerRow * view->row());
    // The position is checked again at the touch, because the list may have been cleared or
    // replaced since the tile was filled. A negative index or row is turned away before k is used
    // to read the array.
    if (view->index() < 0 || view->row() < 0 || k >= dataArray_.size()) {
        return;
    }
    // A search video fills both ids. A recommendation has a single id and fills one of them: type
    // 3 makes it the video's, other types the album's, and the other stays empty.
    std::string albumId;
    std::string vid;
    if (auto video = std::dynamic_pointer_cast<NQSearchVideoData>(dataArray_[k])) {
        albumId = video->aid().value_or("");
        vid = video->vid().value_or("");
    } else if (auto recommended = std::dynamic_pointer_cast<NQSearchRecommendData>(dataArray_[k])) {
        (ns::intValue(recommended->type().value_or("")) == 3 ? vid : albumId) = recommended->id().value_or("");
    }
    ViewControllerNavManager::enterMoviePlayWithPidWithVid(albumId, vid);
}

// --- The special albums ---

void NQMixedSearchResultViewController::makeSpecialAlbumHeader() {
    const auto& specials = searchDataModel_->special();
    if (!specials || specials->empty()) {
        searchSpecialAlbumHeaderView_.reset();
        return;
    }
    NQSearchSpecialAlbumHeaderView::Specials list(specials->begin(), specials->end());
    searchSpecialAlbumHeaderView_ = ns::make<NQSearchSpecialAlbumHeaderView>(
        ui::Rect{0, 0, kPageWidth, static_cast<double>(NQSearchSpecialAlbumHeaderView::heightWithDataSource(list))},
        list);
    searchSpecialAlbumHeaderView_->setDelegate(ns::weakSelf<NQSearchSpecialAlbumHeaderViewDelegate>(this));
    searchSpecialAlbumHeaderView_->setTag(kSpecialAlbumHeaderTag);
}

void NQMixedSearchResultViewController::enterButtonClicked(int index) {
    const auto& specials = searchDataModel_ ? searchDataModel_->special() : std::nullopt;
    if (!specials || index < 0 || static_cast<std::size_t>(index) >= specials->size() ||
        !(*specials)[static_cast<std::size_t>(index)]) {
        return;
    }
    const auto& special = *(*specials)[static_cast<std::size_t>(index)];
    // The same address, with its marker, goes to the web page and into the statistics, so the two
    // agree.
    const std::string url = special.padUrl().value_or("") + "?ref=ipad";
    search_pages::pushWebPage(*this, url, special.name().value_or(""));
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kSpecialSiteActionCategory, 1, "", -1, url, true);
}

// --- The albums ---

void NQMixedSearchResultViewController::makeAlbumHeader() {
    const auto& albums = searchDataModel_->album_list();
    if (!albums || albums->empty()) {
        searchAlbumHeaderView_.reset();
        return;
    }
    NQSearchAlbumHeaderView::Albums list(albums->begin(), albums->end());
    // The starting height is that of the folded list. When the list is unfolded or folded later,
    // showMoreAlbum brings the frame in line with the view's current height.
    searchAlbumHeaderView_ = ns::make<NQSearchAlbumHeaderView>(
        ui::Rect{0, 0, kPageWidth,
                 static_cast<double>(NQSearchAlbumHeaderView::heightWithDataSourceIsUnfold(list, false))},
        list);
    searchAlbumHeaderView_->setDelegate(ns::weakSelf<NQSearchAlbumHeaderViewDelegate>(this));
    // The init data is handed over before the reload below, so that the first build of the content
    // can already use it.
    searchAlbumHeaderView_->setSearchInitDataModel(searchInitDataModel_);
    searchAlbumHeaderView_->setTag(kAlbumHeaderTag);
    searchAlbumHeaderView_->reloadData();
}

std::shared_ptr<NQSearchAlbumData> NQMixedSearchResultViewController::albumAt(int index) const {
    // The conditional yields a copy of the list, which the reference keeps alive until the method
    // returns. The copy shares the album objects, so changes made through the returned pointer
    // reach searchDataModel_.
    const auto& albums = searchDataModel_ ? searchDataModel_->album_list() : std::nullopt;
    if (!albums || index < 0 || static_cast<std::size_t>(index) >= albums->size()) {
        return nullptr;
    }
    return (*albums)[static_cast<std::size_t>(index)];
}

void NQMixedSearchResultViewController::showMoreAlbum(bool unfold) {
    if (!searchAlbumHeaderView_) {
        return;
    }
    // The frame takes the new height before the table reloads, so that the view and the row
    // height, which also comes from height(), match.
    ui::Rect frame = searchAlbumHeaderView_->frame();
    frame.size.height = searchAlbumHeaderView_->height();
    searchAlbumHeaderView_->setFrame(frame);
    searchAlbumHeaderView_->reloadData();
    tableView_->reloadData();
    // Folding makes the first rows shorter, which could leave the user far down among the posters;
    // the list goes back to its first row without animation.
    if (!unfold && !dataArray_.empty()) {
        tableView_->scrollToRowAtIndexPath(ns::IndexPath{0, 0}, ui::TableViewScrollPosition::Top, false);
    }
}

void NQMixedSearchResultViewController::posterImageViewClicked(const ns::IndexPath& indexPath) {
    // The album header counts two albums to a section: section 1, row 1 is album 1 + 2 * 1 = 3.
    goToDetail(indexPath.row + 2 * indexPath.section);
}

void NQMixedSearchResultViewController::viewMoreButtonClicked(int albumIndex) {
    goToDetail(albumIndex);
}

void NQMixedSearchResultViewController::goToDetail(int albumIndex) {
    const auto album = albumAt(albumIndex);
    if (!album) {
        return;
    }
    // Source "1" opens the album's own detail page. Any other source, or none, opens the album's
    // address as a web page. takeOuterNetVideos sets the source to "2", so choosing an outer
    // source changes where this leads.
    if (album->src() == "1") {
        search_pages::openAlbumDetail(album->aid().value_or(""), album->name().value_or(""));
        return;
    }
    pushToWebViewWithUrlTitle(album->url().value_or(""), album->name().value_or(""));
}

void NQMixedSearchResultViewController::pushToWebViewWithUrlTitle(const std::string& url, const std::string& title) {
    search_pages::pushWebPage(*this, url, title);
}

void NQMixedSearchResultViewController::showSearchVideoSource(int albumIndex) {
    addLoading();
    if (const auto album = albumAt(albumIndex)) {
        // The answer's handler finds its album through this field and not through a captured
        // index, so it has to be set before the request.
        currentSourceSelectedRow_ = albumIndex;
        requestVideoSourceData(album);
    }
}

void NQMixedSearchResultViewController::requestVideoSourceData(const std::shared_ptr<NQSearchAlbumData>& album) {
    auto done = ns::guard(this, [this] { removeLoading(); });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSearchSources, {album->src().value_or(""), album->aid().value_or("")}, false, "GET", ns::Value(),
        ns::guard(this,
                  [this](const ns::Value& body, const OptionalText&) {
                      removeLoading();
                      const auto sources = NQJSONModel::modelWithJSON<NQSearchVideoSourceDataModel>(body);
                      // The answer belongs to the album chosen last.
                      if (const auto target = albumAt(currentSourceSelectedRow_); target && sources) {
                          target->setIsSourceUnfold(std::string("1"));
                          target->setSourceList(sources->src_list());
                      }
                      if (searchAlbumHeaderView_) {
                          searchAlbumHeaderView_->reloadData();
                      }
                  }),
        {}, done, done, [done](const std::optional<net::Error>&) mutable { done(); });
}

// Switches an album to another source. Source "1" is restored from the stored first page; other
// sources are requested and arrive in takeOuterNetVideos. The album is remembered first, since
// that method looks it up by currentSourceSelectedRow_.
void NQMixedSearchResultViewController::getSourceDataSourceIndex(int albumIndex, int sourceIndex) {
    currentSourceSelectedRow_ = albumIndex;
    const auto album = albumAt(albumIndex);
    if (!album || sourceIndex < 0 || static_cast<std::size_t>(sourceIndex) >= countOf(album->sourceList())) {
        return;
    }
    const auto& source = (*album->sourceList())[static_cast<std::size_t>(sourceIndex)];
    if (!source) {
        return;
    }
    if (source->src() == "1") {
        // The service's own episodes come back from the first page's stored answer; nothing is asked.
        const auto stored = NQDataModelEngine::getLocalData(getCacheURL());
        // Each step can come up empty: no stored answer, one that can't be read, or a shorter
        // album list. The album then keeps the source it has.
        const auto cached = stored ? NQJSONModel::modelWithJSON<NQSearchDataModel>(*stored) : nullptr;
        if (!cached || albumIndex >= static_cast<int>(countOf(cached->album_list()))) {
            return;
        }
        const auto& original = (*cached->album_list())[static_cast<std::size_t>(albumIndex)];
        if (!original) {
            return;
        }
        // Puts back the fields that takeOuterNetVideos overwrites. A field newly changed there
        // must be restored here too, or the album would mix the service's own data with that of an
        // outer source.
        album->setSrc(std::string("1"));
        album->setSubSrc(original->subSrc());
        album->setUrl(original->url());
        album->setAid(original->aid());
        album->setVideoList(original->videoList());
        album->setVideoPlayUrls(original->videoPlayUrls());
        album->setVidEpisode(original->vidEpisode());
        album->setSourceSelectedIndex(std::string("0"));
        if (searchAlbumHeaderView_) {
            searchAlbumHeaderView_->reloadData();
        }
        return;
    }
    // subSrc holds the site shown at present, so choosing the same site again sends no request.
    if (album->subSrc() != source->site()) {
        addLoading();
        requestOuterNetVideoListVideoIDSourceIndex(source->site().value_or(""), source->aid().value_or(""),
                                                   sourceIndex);
    }
}

void NQMixedSearchResultViewController::requestOuterNetVideoListVideoIDSourceIndex(const std::string& site,
                                                                                   const std::string& videoId,
                                                                                   int sourceIndex) {
    auto done = ns::guard(this, [this] { removeLoading(); });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kSearchOuterVideos, {site, videoId}, false, "GET", ns::Value(),
        ns::guard(this,
                  [this, site, videoId, sourceIndex](const ns::Value& body, const OptionalText&) {
                      removeLoading();
                      takeOuterNetVideos(body, site, videoId, sourceIndex);
                  }),
        {}, done, done, [done](const std::optional<net::Error>&) mutable { done(); });
}

// Fills the chosen album with the videos of an outer source. The category decides which list is
// filled: 2 and 5 get play addresses with their order, 11 gets entries with name, address and
// order. For other categories the two lists stay as they were, and only the source fields and the
// address change.
void NQMixedSearchResultViewController::takeOuterNetVideos(const ns::Value& body, const std::string& site,
                                                           const std::string& videoId, int sourceIndex) {
    const auto answer = NQJSONModel::modelWithJSON<NQSearchOuterNetVideoListDataModel>(body);
    const auto album = albumAt(currentSourceSelectedRow_);
    if (!album || !answer) {
        return;
    }
    album->setSrc(std::string("2"));
    album->setAid(videoId);
    album->setSubSrc(site);
    album->setSourceSelectedIndex(std::to_string(sourceIndex));
    const auto& videos = answer->video_list();
    const std::vector<std::shared_ptr<NQSearchOuterNetVideoData>> none;
    // Both sides are existing lists, so the reference binds without a copy; the empty list lets
    // the loops below run zero times when the answer has none.
    const auto& list = videos ? *videos : none;
    const std::string firstUrl = countOf(videos) > 0 && videos->front() ? videos->front()->url().value_or("") : "";
    switch (ns::intValue(album->category().value_or(""))) {
    case 2:
    case 5: {
        std::vector<std::shared_ptr<NQVideoPlayUrlsElemData>> urls;
        for (const auto& video : list) {
            // A null video still produces an entry, an empty one, so the positions in the new list
            // match those in the answer.
            auto entry = std::make_shared<NQVideoPlayUrlsElemData>();
            entry->setUrl(video ? video->url() : std::nullopt);
            entry->setOrder(video ? video->aorder() : std::nullopt);
            urls.push_back(std::move(entry));
        }
        album->setVideoPlayUrls(std::move(urls));
        break;
    }
    case 11: {
        std::vector<std::shared_ptr<NQSearchVideoListElemData>> programmes;
        for (const auto& video : list) {
            auto entry = std::make_shared<NQSearchVideoListElemData>();
            entry->setName(video ? video->name() : std::nullopt);
            entry->setUrl(video ? video->url() : std::nullopt);
            entry->setAorder(video ? video->aorder() : std::nullopt);
            programmes.push_back(std::move(entry));
        }
        album->setVideoList(std::move(programmes));
        break;
    }
    default:
        break;
    }
    // An answer without videos keeps the album's former address, so a tap on the album still has
    // somewhere to go.
    if (countOf(videos) > 0) {
        album->setUrl(firstUrl);
    }
    if (searchAlbumHeaderView_) {
        searchAlbumHeaderView_->reloadData();
    }
}

// --- The stars ---

void NQMixedSearchResultViewController::makeStarHeader() {
    NQStarInfoHeaderView::Stars stars;
    if (const auto& list = searchDataModel_->star_list()) {
        stars.assign(list->begin(), list->end());
    }
    starInfoHeaderView_ = std::make_shared<NQStarInfoHeaderView>(
        ui::Rect{0, 0, kPageWidth, static_cast<double>(NQStarInfoHeaderView::heightWithData(stars))}, stars,
        ns::weakSelf<NQStarInfoAndWorksViewDelegate>(this));
    tableView_->setTableHeaderView(starInfoHeaderView_);
}

void NQMixedSearchResultViewController::playVideoClicked(const std::shared_ptr<NQSearchStarWorksData>& work) {
    if (!work) {
        return;
    }
    // An own work opens the detail page and is counted in the statistics; a work from another
    // source goes to the web page and isn't counted here.
    if (work->src().value_or("") == "1") {
        search_pages::openAlbumDetail(work->aid().value_or(""), work->name().value_or(""));
        NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kStarWorkActionCategory, 1, "", -1, "", true);
        return;
    }
    search_pages::pushWebPage(*this, work->url().value_or(""), work->name().value_or(""));
}

void NQMixedSearchResultViewController::moreWorksButtonClicked(const std::shared_ptr<NQSearchStarInfoData>& star) {
    showStarWorks(star);
}

void NQMixedSearchResultViewController::moreWorkCellClicked(const std::shared_ptr<NQSearchStarInfoData>& star) {
    showStarWorks(star);
}

void NQMixedSearchResultViewController::showStarWorks(const std::shared_ptr<NQSearchStarInfoData>& star) {
    if (!star) {
        return;
    }
    if (auto nav = navigationController()) {
        nav->pushViewController(ns::make<SearchResultViewController>(star), true);
    }
}

// --- Channel bar ---

std::shared_ptr<ui::View> NQMixedSearchResultViewController::makeChannelBar() {
    categroyScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, kPageWidth, kChannelBarHeight});
    categroyScrollView_->setBackgroundColor(palette::paleBackground());
    categroyScrollView_->setAlwaysBounceHorizontal(true);
    // Starts 20 points from the left and is 1004 wide, so it ends at the page's right edge.
    categoryMatrixView_ = ns::make<NQMatrixViewEx>(ui::Rect{20, 0, 1004, 41});
    categoryMatrixView_->setBackgroundColor(ui::Color::clearColor());
    categoryMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    categoryMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    categoryMatrixView_->setScrollEnabled(false);
    categoryMatrixView_->setAlwaysBounceVertical(false);
    categoryMatrixView_->setAlwaysBounceHorizontal(false);
    categoryMatrixView_->setShowsVerticalScrollIndicator(false);
    categoryMatrixView_->setShowsHorizontalScrollIndicator(false);
    auto indicator = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 55});
    indicator->setBackgroundColor(ui::Color::clearColor());
    indicator->setClipsToBounds(true);
    // The visible mark covers y 37 to 41 and so rests right on the blue line drawn at 41. The rest
    // of the indicator is clear.
    auto mark = std::make_shared<ui::View>(ui::Rect{0, 37, 100, 4});
    mark->setBackgroundColor(palette::brandBlue());
    indicator->addSubview(mark);
    categoryMatrixView_->setViewIndicator(indicator);
    categoryMatrixView_->setEdgeIndicator({0, 0, 0, 10});
    categroyScrollView_->addSubview(categoryMatrixView_);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 41, kPageWidth, 1});
    line->setBackgroundColor(palette::brandBlue());
    categroyScrollView_->addSubview(line);
    // The cells are loaded before the first one is selected and the indicator slides to it, since
    // the indicator needs a cell to go to.
    categoryMatrixView_->reloadData();
    categoryMatrixView_->setSelectedColumnNumber(0);
    categoryMatrixView_->setSelectedRowNumber(0);
    categoryMatrixView_->slipToCurrentSelectIndexPathWithAnimated(true);
    return categroyScrollView_;
}

std::string NQMixedSearchResultViewController::channelTitle(int index) const {
    if (index == 0) {
        return kAllChannelsTitle;
    }
    const auto& channels = searchInitDataModel_ ? searchInitDataModel_->channel() : std::nullopt;
    // Cell 0 is the entry for all channels and has no model, so cell 3 reads channel 2. A missing
    // model, an index past the end or a null channel gives an empty title.
    const auto i = static_cast<std::size_t>(index - 1);
    return channels && i < channels->size() && (*channels)[i] ? (*channels)[i]->name().value_or("") : "";
}

int NQMixedSearchResultViewController::matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int) {
    // The extra cell is the one for all channels; it is there even before the init data has
    // arrived.
    return static_cast<int>(searchInitDataModel_ ? countOf(searchInitDataModel_->channel()) : 0) + 1;
}

std::shared_ptr<ui::TableViewCell> NQMixedSearchResultViewController::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixViewEx*, ui::TableView* sectionTable, ns::IndexPath path) {
    auto cell =
        std::dynamic_pointer_cast<NQCategoryCell>(sectionTable->dequeueReusableCellWithIdentifier("categoryCell"));
    if (!cell) {
        cell = std::make_shared<NQCategoryCell>(ui::TableViewCellStyle::Default, "categoryCell");
        const auto& button = cell->contentButton();
        button->titleLabel()->setFont(ui::Font::systemFont(16));
        button->setTitleColorForState(palette::darkText(), ui::ControlStateNormal);
        button->setTitleColorForState(palette::brandBlue(), ui::ControlStateSelected);
        button->setBackgroundColor(ui::Color::clearColor());
        cell->setBackgroundView(nullptr);
    }
    const std::string title = channelTitle(path.row);
    const auto& button = cell->contentButton();
    button->setFrame({0, 0, lineWidth(title, 16) + 30, 40});
    button->setTitleForState(title, ui::ControlStateNormal);
    // The highlight follows nCurSelectedIdx_ and not the matrix's own selection, so the field must
    // be changed before the cells are reloaded.
    button->setSelected(path.row == nCurSelectedIdx_);
    return cell;
}

double NQMixedSearchResultViewController::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath path) {
    // Measured at size 20 while the button's text is drawn at 16, so a column comes out wider than
    // the button inside it.
    return lineWidth(channelTitle(path.row), 20) + 30;
}

void NQMixedSearchResultViewController::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath path) {
    selectChannel(path.row);
}

// Switches the list to another channel; picking the current one does nothing. The state is cleared
// before the new request is built, because requestParameter derives the page from dataArray_ and
// the id from currentChannelInfo_: an empty array gives page 1. The star header and the fetched
// recommendations are kept.
void NQMixedSearchResultViewController::selectChannel(int index) {
    if (index == nCurSelectedIdx_) {
        return;
    }
    ++generation_;
    totalCount_ = 0;
    dataArray_.clear();
    currentChannelInfo_.reset();
    searchDataModel_.reset();
    nCurSelectedIdx_ = index;
    if (categoryMatrixView_) {
        categoryMatrixView_->setSelectedRowNumber(index);
        categoryMatrixView_->reloadData();
    }
    // Albums are matched by position, so the first album of the new channel would otherwise take
    // over the choices made in the old one.
    oldAlubmDataArray_.reset();
    isNeedShowSearchRecommend_ = false;
    // Nothing of the channel left stays on the list: its headers' taps would read the cleared answer.
    searchSpecialAlbumHeaderView_.reset();
    searchAlbumHeaderView_.reset();
    searchRecommdPromptView_.reset();
    tableView_->reloadData();
    tableView_->setContentOffset({0, 0}); // the new channel's list starts at its top
    addLoading();
    const auto& channels = searchInitDataModel_ ? searchInitDataModel_->channel() : std::nullopt;
    // Index 0 leaves currentChannelInfo_ empty, which makes requestParameter send "custom" and no
    // channel id. Other indexes are shifted by one, as in channelTitle.
    if (index > 0 && channels && static_cast<std::size_t>(index - 1) < channels->size()) {
        currentChannelInfo_ = (*channels)[static_cast<std::size_t>(index - 1)];
    }
    requestMixedSearchData();
}
