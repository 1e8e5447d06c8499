/*
 * Shows a channel's index page from a single answer of the service, kept in channelIndexData_:
 * focus pictures go into a carousel used as the table's header, and each block becomes a table
 * section with one row holding a grid of posters. The block number travels with the views, first
 * as the section, then in the grid's tag and at last in the poster image's index, so callbacks
 * find their block again through blockAt. Taps on posters and pictures meet in dealSelect, while
 * block titles go to the delegate through enterChannel. didMake has to run before the table can
 * ask for anything.
 */
#include "Player/code/Catalogue/NQMainChannelView.h"

#include "Player/code/Catalogue/CataloguePages.h"
#include "Player/code/Catalogue/ScrollFocusImageView.h"
#include "Player/code/Membership/NQVipVideoListView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "service/ImageCacheManager.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQSimpleView.h"
#include "ui/Palette.h"

#include <cmath>
#include <numbers>

namespace {

// Row counts, cell widths and the index formula row + 5 × section all rest on this number, so they
// have to change together.
constexpr int kColumns = 5;
constexpr double kGridX = -6;
constexpr double kGridWidth = 997;
constexpr double kFirstHeaderHeight = 35;
constexpr double kHeaderHeight = 25;
constexpr double kRefreshDelay = 0.2;
constexpr int kPlayFromLive = 7;
constexpr int kPlayFromList = 1;

std::string text(const OptionalText& value) {
    return value.value_or(std::string());
}

// A missing value counts as blank, but "0" does not; dealSelect tests ids for "0" separately.
bool blank(const OptionalText& value) {
    return !value || isBlankString(*value);
}

// Rounds up, so a part-filled row counts: 11 items give (11 + 4) / 5 = 3 rows, 10 give 2 and none
// give 0.
int rowsOf(std::size_t items) {
    return static_cast<int>((items + kColumns - 1) / kColumns);
}

// Channels whose posters show a two-line title and no subtitle: entertainment, sports, fashion, finance, travel,
// NBA.
bool twoLineTitles(int channel) {
    return channel == 3 || channel == 4 || channel == 20 || channel == 22 || channel == 23 || channel == 1004;
}

// Channels whose posters and focus pictures play at once: NBA, music, sports.
bool playsAtOnce(int channel) {
    return channel == 1004 || channel == 9 || channel == 4;
}

} // namespace

NQMainChannelView::NQMainChannelView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clearColor());
    contentTableView_ =
        std::make_shared<ui::TableView>(ui::Rect{20, 0, kCarouselWidth, frame.size.height}, ui::TableViewStyle::Plain);
    contentTableView_->setBackgroundColor(ui::Color::clearColor());
    contentTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    contentTableView_->setAlwaysBounceVertical(false);
    contentTableView_->setShowsVerticalScrollIndicator(false);
    addSubview(contentTableView_);

    // Lies above the content, from -43 to -10, so it comes into sight only when the table is
    // pulled down past its top.
    refreshHeader_ = std::make_shared<ui::RefreshTableHeaderView>(ui::Rect{0, -43, frame.size.width, 33});
    contentTableView_->addSubview(refreshHeader_);

    // Not added to a parent here: it becomes the table's header once an answer brings pictures,
    // and stays hidden until the first answer.
    scrollFocusImage_ = ns::make<ScrollFocusImageView>(ui::Rect{0, 0, kCarouselWidth, kCarouselHeight});
    scrollFocusImage_->setHidden(true);
}

// Sets the delegates outside the constructor, because a weak reference to this view needs a shared
// owner, which does not exist while the constructor is still running.
void NQMainChannelView::didMake() {
    contentTableView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    contentTableView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    refreshHeader_->setDelegate(ns::weakSelf<ui::RefreshTableHeaderDelegate>(this));
    scrollFocusImage_->setDelegate(ns::weakSelf<ScrollFocusImageViewDelegate>(this));
}

// Stops the two things that could still fire later: the carousel's timer and a delayed refresh,
// which was queued under a key holding this view's pointer.
NQMainChannelView::~NQMainChannelView() {
    scrollFocusImage_->stopTimer();
    ns::RunLoop::main().cancelPerforms(this);
}

// The id is kept as text because requests and link comparisons use it in that form; the number
// serves the channel tests and the records.
int NQMainChannelView::channel() const {
    return ns::intValue(currentCid_);
}

void NQMainChannelView::record(int action, int position, const std::string& name, bool success) const {
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(action, position, name, channel(), "", success);
}

// Gives null before the first answer and for an index outside the blocks. Callers pass on values
// worked out from tags and sections without checking them, so they rely on this test.
std::shared_ptr<ChannelListBlockModel> NQMainChannelView::blockAt(int index) const {
    if (!channelIndexData_ || index < 0 || index >= static_cast<int>(channelIndexData_->block().size())) {
        return nullptr;
    }
    return channelIndexData_->block()[static_cast<std::size_t>(index)];
}

// Uses the same rounding as the grid's own section count. The grid cannot scroll, so a smaller
// height would leave its last rows out of reach. Seven items give two rows, thus 2 × kCellHeight;
// an unknown block gives 0.
double NQMainChannelView::rowHeightOfBlock(int block) const {
    auto model = blockAt(block);
    return model ? rowsOf(model->blockContent().size()) * kCellHeight : 0;
}

// --- Loading ---

void NQMainChannelView::requestChannelDataCompletionHandler(const std::string& cid, Completion completion) {
    // Set before the request goes out: a pull refresh asks for this id again, and channel()
    // answers with it even while the previous channel's data is still shown.
    currentCid_ = cid;
    // The completion may be empty, as it is for a pull refresh. Its argument is true when there
    // are no blocks to show or the request failed.
    auto report = [completion](bool empty) {
        if (completion) {
            completion(empty);
        }
    };
    // The guards tie the callbacks to the view's life, so an answer that comes after it is gone
    // touches nothing and the completion is not called. The failure paths only report; the data
    // and views already shown stay as they are.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kChannelIndex, {cid},
        ns::guard(this,
                  [this, report](const ns::Value& body, const OptionalText&) {
                      // The new data has to be in place before either reload, since the carousel
                      // and the table read their counts and items from it.
                      channelIndexData_ = NQJSONModel::modelWithJSON<NQChannelIndexModel>(body);
                      scrollFocusImage_->setHidden(false);
                      scrollFocusImage_->reloadData();
                      // Without pictures the header is removed, so the first block moves up
                      // instead of leaving a gap of the carousel's height.
                      const bool hasPictures = channelIndexData_ && !channelIndexData_->focuspic().empty();
                      contentTableView_->setTableHeaderView(hasPictures ? scrollFocusImage_ : nullptr);
                      contentTableView_->reloadData();
                      // Only blocks count here: an answer with focus pictures but no blocks is
                      // still reported as empty.
                      report(!channelIndexData_ || channelIndexData_->block().empty());
                  }),
        [] {}, ns::guard(this, [report] { report(true); }),
        ns::guard(this, [report](const std::optional<net::Error>&) { report(true); }));
}

// --- Opening ---

// The focus strip speaks the same item kinds as the membership page's lists.
int NQMainChannelView::convertNewAtToOldAt(int at) {
    return NQVipVideoListView::convertNewAtToOldAt(at);
}

// Opens an item in one of three ways: kind 6 by its stream address, a video or an item of a
// channel that plays at once in the player, and the rest through the general entry with its web
// address. The ids are adjusted first, because the choice between the last two depends on them.
void NQMainChannelView::dealSelect(const std::shared_ptr<FocusPicModel>& item) {
    if (!item) {
        return;
    }
    std::string pid = text(item->pid());
    std::string vid = text(item->vid());
    const std::string givenType = text(item->type());
    // The tests below and the general entry use the converted kind, not the item's own.
    const int at = convertNewAtToOldAt(item->at());
    if (at == 6) {
        // Covers a missing address too, so the value read in the call below exists.
        if (blank(item->streamUrl())) {
            return;
        }
        ViewControllerNavManager::
            enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlStreamCodeTmAlbumScoreAndPlayFrom(
                6, item->jump(), "", "", text(item->nameCn()), *item->streamUrl(), text(item->streamCode()),
                text(item->tm()), "", kPlayFromLive);
        return;
    }
    // A video (type 3) that names its album opens as that album (type 1); one without an album plays its video.
    const bool videoOfAlbum = givenType == "3" && !isBlankString(pid) && pid != "0";
    // Example: type 3 with album "0" and video "55" gets "55" as its pid and keeps type 3.
    if (givenType == "3" && !videoOfAlbum && !isBlankString(vid) && vid != "0") {
        pid = vid;
    }
    // An album's video without an id of its own takes the album's: pid "12" with no vid gives vid
    // "12" and type 1. Without this, an item of kind 2 would fail the vid test below and miss the
    // player.
    if (videoOfAlbum && isBlankString(vid)) {
        vid = pid;
    }
    const std::string type = videoOfAlbum ? std::string("1") : givenType;
    // In the channels that play at once the kind and vid no longer matter: whatever was not opened
    // as kind 6 goes to the player, even with a blank vid.
    if ((at == 2 && !isBlankString(vid)) || playsAtOnce(channel())) {
        ViewControllerNavManager::enterMoviePlayWithPidWithVid(pid, vid);
        return;
    }
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        at, item->jump(), pid, type, text(item->nameCn()), text(item->webUrl()), "", kPlayFromList);
}

// Serves both the block's title and its "more" button. A link to the current channel asks the
// delegate for a filtered view of it, and a link to another channel asks for a new page. With no
// link or no delegate nothing opens, and the tap is recorded as unsuccessful.
void NQMainChannelView::enterChannel(int tag) {
    auto block = blockAt(tag);
    if (!block) {
        return;
    }
    auto link = block->effectiveLink();
    const NQMainChannelViewDelegate::Filters filters = link ? link->filter() : NQMainChannelViewDelegate::Filters{};
    const std::string name = text(block->name());
    bool told = false;
    if (auto owner = delegate(); owner && link) {
        // Compared before the blank test, so a link into the same channel applies its filters
        // there and does not push a second page for it.
        if (text(link->cid()) == currentCid_) {
            owner->enterSubChannelWithFilterArrayWithFilterTitle(filters, name);
            told = true;
        } else if (!blank(link->cid())) {
            owner->pushToSubchannelViewControllerWithCidWithTitleWithFilterArray(*link->cid(), name, filters);
            told = true;
        }
    }
    record(10, 1, name, told);
}

// Reverses what the poster cell stored: the image's index is the block, and its path is the place
// in the grid.
void NQMainChannelView::NQImageViewTouchEnd(NQImageView* view) {
    auto block = blockAt(view->index());
    if (!block) {
        return;
    }
    // Section 2, row 3 gives 3 + 5 × 2 = 13, the fourteenth item of the block.
    const int item = view->indexPath().row + kColumns * view->indexPath().section;
    if (item < 0 || item >= static_cast<int>(block->blockContent().size())) {
        return;
    }
    dealSelect(block->blockContent()[static_cast<std::size_t>(item)]);
    // Positions start at 2 for posters because enterChannel records the block's title as 1; the
    // first poster is 0 + 2.
    record(10, item + 2, text(block->name()), true);
}

// Pictures are recorded under action 9, counted from 1, whereas blocks use 10. The range test also
// covers a tap that arrives when no data is held.
void NQMainChannelView::onFocusImageSelected(int page) {
    if (!channelIndexData_ || page < 0 || page >= static_cast<int>(channelIndexData_->focuspic().size())) {
        return;
    }
    record(9, page + 1, "", true);
    dealSelect(channelIndexData_->focuspic()[static_cast<std::size_t>(page)]);
}

// --- Table ---

int NQMainChannelView::numberOfSectionsInTableView(ui::TableView* /*tableView*/) {
    return channelIndexData_ ? static_cast<int>(channelIndexData_->block().size()) : 0;
}

// The whole block is one table row; its posters are laid out by the grid inside that row.
int NQMainChannelView::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return 1;
}

// Makes a new cell and grid on each call and does not reuse any, so a grid keeps the tag and
// height of one block for its whole life.
std::shared_ptr<ui::TableViewCell> NQMainChannelView::tableViewCellForRowAtIndexPath(ui::TableView* /*tableView*/,
                                                                                     ns::IndexPath path) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "contentCell");
    cell->setBackgroundColor(ui::Color::clearColor());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto grid = ns::make<NQMatrixViewEx>(ui::Rect{kGridX, 0, kGridWidth, rowHeightOfBlock(path.section)});
    // The tag has to be set before reloadData, because the grid's data source methods learn from
    // it which block they are asked about.
    grid->setTag(kGridTagBase + path.section);
    grid->setBackgroundColor(ui::Color::clearColor());
    // The outer table does the scrolling; the grid is already as tall as all its rows.
    grid->setScrollEnabled(false);
    grid->setShowsVerticalScrollIndicator(true);
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    grid->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    cell->contentView()->addSubview(grid);
    // Comes last, after the tag and data source it depends on.
    grid->reloadData();
    return cell;
}

double NQMainChannelView::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath path) {
    // Has to equal the height given to the grid in the cell, or posters would be cut off or
    // followed by a gap.
    return rowHeightOfBlock(path.section);
}

double NQMainChannelView::tableViewHeightForHeaderInSection(ui::TableView* /*tableView*/, int section) {
    return section == 0 ? kFirstHeaderHeight : kHeaderHeight;
}

std::shared_ptr<ui::View> NQMainChannelView::tableViewViewForHeaderInSection(ui::TableView* /*tableView*/,
                                                                             int section) {
    auto block = blockAt(section);
    const double height = section == 0 ? kFirstHeaderHeight : kHeaderHeight;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, kCarouselWidth, height});
    header->setBackgroundColor(ui::Color::clearColor());
    // An unknown block still gets a view of the announced height, just without title or buttons.
    if (!block) {
        return header;
    }
    // One handler for both buttons. It captures the section itself, so it does not depend on the
    // buttons' tags.
    auto open = ns::guard(this, [this, section](ui::Control*, const ui::Event*) { enterChannel(section); });

    auto titleButton = std::make_shared<ui::Button>(ui::Rect{0, -2, 320, 35});
    titleButton->setTag(section);
    // Within the button, which starts at -2, both offsets leave 2 points below the title: it spans
    // 16 to 33 of the 35-point first header and 6 to 23 of the 25-point others.
    auto title = std::make_shared<ui::Label>(ui::Rect{0, section == 0 ? 18.0 : 8.0, 300, 17});
    title->setBackgroundColor(ui::Color::clearColor());
    title->setFont(ui::Font::boldSystemFont(17));
    title->setTextColor(palette::brandBlue());
    title->setTextAlignment(ui::TextAlignment::Left);
    title->setNumberOfLines(1);
    title->setText(text(block->name()));
    titleButton->addSubview(title);
    titleButton->addTarget(ns::weakSelf(this), open, ui::ControlEventTouchUpInside);
    header->addSubview(titleButton);

    auto link = block->effectiveLink();
    const int id = channel();
    // Only a link with filters gets the extra button, and channels 1004 and 1005 do without it.
    // The title stays tappable in each of these cases.
    if (link && !link->filter().empty() && id != 1004 && id != 1005) {
        // Sits on the header's bottom edge: 35 - 16 = 19 in the first header, 25 - 16 = 9 in the
        // others.
        auto more = std::make_shared<ui::Button>(ui::Rect{939, height - 16, 50, 16});
        more->setTag(section);
        more->setTitleForState(std::string("更多"), ui::ControlStateNormal);
        more->setTitleColorForState(palette::greyText(), ui::ControlStateNormal);
        more->titleLabel()->setFont(ui::Font::systemFont(16));
        more->addTarget(ns::weakSelf(this), open, ui::ControlEventTouchUpInside);
        header->addSubview(more);
    }
    return header;
}

// Splits on the sign of the offset: a pull below the top drives the refresh header, and normal
// scrolling adjusts the inset. Other scroll views are ignored.
void NQMainChannelView::scrollViewDidScroll(ui::ScrollView* scrollView) {
    if (scrollView != contentTableView_.get()) {
        return;
    }
    const double y = scrollView->contentOffset().y;
    if (y < 0) {
        refreshHeader_->refreshScrollViewDidScroll(scrollView);
    } else {
        // Block headers scroll away instead of sticking.
        ui::EdgeInsets insets = scrollView->contentInset();
        // A plain table pins its headers at the top inset, so a negative inset moves that line out
        // of sight. At offset 20 it is -20; from 35 on it stays at -35, the height of the tallest
        // header.
        insets.top = y <= kFirstHeaderHeight ? -y : -kFirstHeaderHeight;
        scrollView->setContentInset(insets);
    }
}

void NQMainChannelView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool /*decelerate*/) {
    if (scrollView != contentTableView_.get()) {
        return;
    }
    const double y = scrollView->contentOffset().y;
    if (y < 0) {
        refreshHeader_->refreshScrollViewDidEndDragging(scrollView);
    } else if (y <= kFirstHeaderHeight) {
        // A negative top inset also moves the table's resting place: with -20 it would stop at
        // offset 20 and hide the first 20 points. Near the top the inset is therefore cleared when
        // the finger lifts; further down it stays.
        scrollView->setContentInset({});
    }
}

// --- Poster grids ---

int NQMainChannelView::numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) {
    // A grid section is one line of up to five posters, so the count of sections is the block's
    // count of rows.
    auto block = blockAt(matrixView->tag() - kGridTagBase);
    return block ? rowsOf(block->blockContent().size()) : 0;
}

int NQMainChannelView::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) {
    auto block = blockAt(matrixView->tag() - kGridTagBase);
    if (!block) {
        return 0;
    }
    const int n = static_cast<int>(block->blockContent().size());
    const int rows = rowsOf(block->blockContent().size());
    // Only the last line can be short: 12 items give 5, 5 and 12 % 5 = 2. With 10 items the
    // remainder is 0, and the last line keeps its full five.
    if (section == rows - 1 && n % kColumns != 0) {
        return n % kColumns;
    }
    return kColumns;
}

std::shared_ptr<ui::TableViewCell>
NQMainChannelView::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                    ui::TableView* sectionTable, ns::IndexPath path) {
    auto cell = catalogue::emptyPosterCell(sectionTable, kCellIdentifier);
    const int b = matrixView->tag() - kGridTagBase;
    auto block = blockAt(b);
    const int index = path.row + kColumns * path.section;
    // A position past the block's items, or a grid whose block no longer exists, gets a cell
    // without a poster tile.
    if (!block || index >= static_cast<int>(block->blockContent().size())) {
        return cell;
    }
    const FocusPicModel& item = *block->blockContent()[static_cast<std::size_t>(index)];

    // A fifth of the grid's width, 997 / 5 = 199.4, the same value the grid receives as cell
    // width.
    auto tile = catalogue::makePosterTile(matrixView->frame().size.width / kColumns, text(item.nameCn()), kTileTag);
    const auto& image = tile->imageView();
    image->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
    // Path and block number together are what NQImageViewTouchEnd needs to find the item again;
    // the path alone would be the same in each block's grid.
    image->setIndexPath(path);
    image->setIndex(b);

    const int id = channel();
    if (!twoLineTitles(id) && (id == 2 || id == 5 || id == 11)) {
        tile->setNumberOfPeriods(item.getUpdateInfo());
    }
    catalogue::layPosterTitles(*tile, twoLineTitles(id), text(item.subTitle()));
    catalogue::finishPosterTile(*tile, item.getIcon(), item.pay());
    cell->contentView()->addSubview(tile);
    return cell;
}

double NQMainChannelView::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    // Five such cells fill a line exactly, which leaves nothing to scroll sideways.
    return matrixView->frame().size.width / kColumns;
}

double NQMainChannelView::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) {
    return kCellHeight;
}

std::optional<bool> NQMainChannelView::matrixViewAllowSectionScrolled(NQMatrixViewEx* /*matrixView*/) {
    return false;
}

bool NQMainChannelView::matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx* /*matrixView*/) {
    return false;
}

// --- Carousel and pull header ---

int NQMainChannelView::numberOfFocusPages() {
    return channelIndexData_ ? static_cast<int>(channelIndexData_->focuspic().size()) : 0;
}

std::shared_ptr<NQImageView> NQMainChannelView::viewForFocusPage(int page) {
    // Takes its height from the carousel as it stands, so the picture follows a changed frame.
    auto view = std::make_shared<NQImageView>(ui::Rect{0, 0, kCarouselWidth, scrollFocusImage_->frame().size.height});
    view->setBackgroundColor(ui::Color::clearColor());
    // The count is 0 while there is no data, so this test also covers the read of
    // channelIndexData_ below.
    if (page < 0 || page >= numberOfFocusPages()) {
        return view;
    }
    const FocusPicModel& picture = *channelIndexData_->focuspic()[static_cast<std::size_t>(page)];
    view->addTitleLabel();
    view->mainLabel()->setText(text(picture.nameCn()));
    view->subLabel()->setText(text(picture.subTitle()));
    ImageCacheManager::setImageViewWithUrlString(view, picture.getIcon());
    return view;
}

// Asks for the current channel again after a short delay. The key names this view so that the
// destructor can cancel the wait. The pull header is closed as soon as the request has been sent;
// the new blocks appear later, when the answer reloads the table.
void NQMainChannelView::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView* /*view*/) {
    ns::RunLoop::main().performAfter(kRefreshDelay, ns::PerformKey{this, "refresh", ""}, ns::guard(this, [this]() {
                                         requestChannelDataCompletionHandler(currentCid_, {});
                                         refreshHeader_->refreshScrollViewDataSourceDidFinishLoading(
                                             contentTableView_.get());
                                     }));
}

bool NQMainChannelView::refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView* /*view*/) {
    // No loading state is kept, in line with the header being closed right after the request is
    // sent.
    return false;
}

std::optional<ns::Date> NQMainChannelView::refreshTableHeaderDataSourceLastUpdated(ui::RefreshTableHeaderView*) {
    // The time of the last load is not stored, so the header is given the moment at which it asks.
    return ns::Date::now();
}
