// The mixed result page against the demo service: the first page and its cache file, paging by item count, the
// channel bar and its switches, the no-data footer and the recommendations when nothing is found.
#include "Player/code/Search/NQMixedSearchResultViewController.h"

#include "Player/code/Detail/Cells/NQPlayCell.h"
#include "Player/code/PageBase/NQWebViewController.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Player/code/Search/NQSearchAlbumHeaderView.h"
#include "Player/code/Search/NQSearchAlbumTableCell.h"
#include "Player/code/Search/NQSearchEposideView.h"
#include "Player/code/Search/NQSearchRecommdPromptView.h"
#include "Player/code/Search/NQSearchSourceView.h"
#include "Player/code/Search/NQSearchSpecialAlbumHeaderView.h"
#include "Player/code/Search/NQSearchVarietyCellView.h"
#include "Player/code/Search/NQStarInfoHeaderView.h"
#include "Utility/AlertTexts.h"
#include "Utility/DeviceManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Label.h"
#include "service/URLModule.h"
#include "tests/Player/code/Search/SearchPageTest.h"
#include "ui/NQCategoryCell.h"
#include "ui/NQDropDownRefreshTableView.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Holds the page under test and the ways to look into it. open() brings up a page and returns once
// its first search has been answered; the other helpers read the page's list, its cache file or a
// poster cell, and give an empty value or null when there is nothing to read, so a test fails on
// its comparison and doesn't crash.
class MixedResultPageTest : public searchtest::SearchPageTest {
protected:
    // The fixture lets go of the page before the base class tears down what the page was running
    // on.
    void TearDown() override {
        page.reset();
        SearchPageTest::TearDown();
    }
    // Replaces any earlier page. The keyword and channel are set before show(), because the search
    // starts with the page's opening and uses them.
    void open(const std::string& keyword) {
        page = ns::make<NQMixedSearchResultViewController>();
        page->setSearchWords(keyword);
        page->setSearchCID("-1");
        // Counted from before the page opens: a fast answer may be handled before its request is seen logged.
        const int before = answersOf[URLModule::kSearchMixed];
        show(page);
        waitForModuleAnswer(URLModule::kSearchMixed, before);
    }
    // Collects the category of each search result in list order. Items of another type, such as
    // recommendations, are left out, and a result without a category counts as an empty string,
    // which a comparison with a channel id then rejects.
    std::vector<std::string> categories() const {
        std::vector<std::string> out;
        for (const auto& item : page->dataArray()) {
            if (auto video = std::dynamic_pointer_cast<NQSearchVideoData>(item)) {
                out.push_back(video->category().value_or(""));
            }
        }
        return out;
    }
    std::string firstVid() const {
        auto video = page->dataArray().empty()
                         ? nullptr
                         : std::dynamic_pointer_cast<NQSearchVideoData>(page->dataArray().front());
        return video ? video->vid().value_or("") : "";
    }
    // Reads back the cache file for the page's current getCacheURL(), so after a channel switch it
    // looks at that channel's file and not at the one written before. A missing file, a null model
    // and an empty list all give "".
    std::string storedFirstVid() const {
        auto stored = NQDataModelEngine::getLocalData(page->getCacheURL());
        auto model = stored ? NQJSONModel::modelWithJSON<NQSearchDataModel>(*stored) : nullptr;
        return model && model->video_list() && !model->video_list()->empty()
                   ? model->video_list()->front()->vid().value_or("")
                   : "";
    }
    // The tile of poster k as the table shows it.
    std::shared_ptr<NQSimpleView> tile(int k) {
        const int row = k / NQMixedSearchResultViewController::kPostersPerRow;
        // The rows above the posters are found by subtraction, since their number varies with the
        // answer. With 60 items and 14 rows, (60 + 4) / 5 = 12 are poster rows, which leaves 2
        // headers; tile(31) is then in table row 6 + 2 = 8 under the tag base + 1.
        const int headers = page->tableViewNumberOfRowsInSection(page->tableView().get(), 0) -
                            (static_cast<int>(page->dataArray().size()) + 4) / 5;
        auto cell = page->tableViewCellForRowAtIndexPath(page->tableView().get(), {0, row + headers});
        return cell ? std::dynamic_pointer_cast<NQSimpleView>(
                          cell->viewWithTag(NQSearchVideoTableCell::kElemTagBase + k % 5))
                    : nullptr;
    }

    std::shared_ptr<NQMixedSearchResultViewController> page;
};

TEST_F(MixedResultPageTest, PagesFollowTheItemCountAndOnlyTheFirstPageIsKeptInTheCacheFile) {
    open(demo::SearchRoutes::kCommonKeyword);
    ASSERT_EQ(page->dataArray().size(), 30u);
    // A total above 60 means that results remain even after the second page, so the paging below
    // isn't cut short by the end of the list.
    EXPECT_GT(page->totalCount(), 60);
    EXPECT_TRUE(page->isNeedRefresh());
    // The last entry is the page to ask for next: it is already "2" once page 1 has been handled.
    // The second entry is the keyword and the third the channel, empty while all channels are
    // searched.
    EXPECT_EQ(page->requestParameter(), (std::vector<std::string>{"custom", "星河", "", "2"}));
    const std::string pageOne = firstVid();
    EXPECT_EQ(storedFirstVid(), pageOne);
    EXPECT_EQ(param(logged("searchmix").back(), "pn"), "1");
    EXPECT_EQ(page->tableViewNumberOfRowsInSection(page->tableView().get(), 0), 8)
        << "the special albums' row, the albums' row and 30 posters, 5 a row";
    EXPECT_FALSE(page->tableView()->tableFooterView());

    page->DropDownRefreshViewLoadData();
    waitForAnswers();
    ASSERT_EQ(page->dataArray().size(), 60u);
    EXPECT_EQ(param(logged("searchmix").back(), "pn"), "2");
    // The first video is unchanged while the list has grown to 60, so the second page was appended
    // and didn't replace the first.
    EXPECT_EQ(firstVid(), pageOne);
    EXPECT_EQ(storedFirstVid(), pageOne) << "later pages never write the cache file";
    EXPECT_EQ(page->requestParameter()[3], "3");

    // A poster plays its video.
    auto poster = tile(31);
    ASSERT_TRUE(poster && !poster->isHidden());
    auto video = std::dynamic_pointer_cast<NQSearchVideoData>(page->dataArray()[31]);
    EXPECT_EQ(poster->mainTitleLabel()->text(), video->name());
    // The page is handed just the touched image view and must find the item from it. Index 31 is
    // the second poster of the seventh poster row and belongs to page 2, so this also covers items
    // that were appended later.
    page->NQImageViewTouchEnd(poster->imageView().get());
    ASSERT_EQ(played().size(), 1u);
    EXPECT_EQ(played()[0].albumId, video->aid());
    EXPECT_EQ(played()[0].vid, video->vid());
}

TEST_F(MixedResultPageTest, TheMatchedStarsLieAboveTheRowsAndTheirWorksOpenTheirDetailOrWebPage) {
    open(demo::SearchRoutes::kStarKeyword);
    const auto& stars = page->searchDataModel()->star_list();
    ASSERT_TRUE(stars && !stars->empty());
    auto header = page->starInfoHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(page->tableView()->tableHeaderView(), header);
    // Each star takes 245 points, with or without neighbours: two stars make a header of 490.
    EXPECT_EQ(header->frame().size.height, 245.0 * static_cast<double>(stars->size()));
    ASSERT_EQ(header->subviews().size(), stars->size());
    auto panel = std::dynamic_pointer_cast<NQStarInfoAndWorksView>(header->subviews().front());
    ASSERT_TRUE(panel) << "a star with works shows the strip";
    EXPECT_EQ(panel->starInfoData(), stars->front());

    const auto& works = *stars->front()->works();
    // A work with src "1" belongs to the service's own site and opens the detail page; one with
    // another src opens a web page. The own work is required below, while the other is tested only
    // if the answer has one.
    const auto own = std::find_if(works.begin(), works.end(), [](const auto& w) { return w->src() == "1"; });
    const auto other = std::find_if(works.begin(), works.end(), [](const auto& w) { return w->src() != "1"; });
    ASSERT_NE(own, works.end());
    auto* strip = panel->worksMatrixView().get();
    panel->matrixViewDidSelectCellAtIndexPath(strip, {0, static_cast<int>(own - works.begin())});
    // The request to open the detail is looked for only after the run loop has worked off what the
    // selection queued.
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].what, "detail");
    EXPECT_EQ(opened[0].albumId, (*own)->aid());
    if (other != works.end()) {
        panel->matrixViewDidSelectCellAtIndexPath(strip, {0, static_cast<int>(other - works.begin())});
        auto web = std::dynamic_pointer_cast<NQWebViewController>(nav->topViewController());
        ASSERT_TRUE(web) << "another site's work opens its page";
        EXPECT_EQ(web->requestUrl(), (*other)->url());
        // Still one entry: the web page was pushed on the navigation stack and wasn't recorded as
        // another opened detail.
        EXPECT_EQ(opened.size(), 1u);
    }

    // The header stays through a channel switch; a keyword without stars gets an empty one.
    page->selectChannel(1);
    waitForAnswers();
    EXPECT_EQ(page->starInfoHeaderView(), header);
    // This second page is built by hand, not by open(), because the wait is for the header. A new
    // page starts without one, so a non-null header shows that the answer has been handled even
    // though no star was found.
    page = ns::make<NQMixedSearchResultViewController>();
    page->setSearchWords(demo::SearchRoutes::kCommonKeyword);
    show(page);
    ASSERT_TRUE(waitFor([&] { return page->starInfoHeaderView() != nullptr; }));
    EXPECT_EQ(page->starInfoHeaderView()->frame().size.height, 0);
    EXPECT_TRUE(page->starInfoHeaderView()->subviews().empty());
}

TEST_F(MixedResultPageTest, TheSpecialAlbumsLieAboveThePostersAndOpenTheirOfficialSites) {
    open(demo::SearchRoutes::kCommonKeyword);
    const auto& specials = page->searchDataModel()->special();
    ASSERT_TRUE(specials && !specials->empty());
    auto header = page->searchSpecialAlbumHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->tag(), NQMixedSearchResultViewController::kSpecialAlbumHeaderTag);
    // The page puts the whole header into one table row, so its height must hold all the special
    // albums at 245 points each: two need a row of 490.
    EXPECT_EQ(header->height(), 245 * static_cast<int>(specials->size()));
    auto* table = page->tableView().get();
    EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(table, {0, 0}), header->height()) << "albums follow: no gap";
    // Asking for the row is what places the header in a cell, so the cell has to be fetched before
    // the header's superview is compared. The order of rows is special albums at 0, albums at 1
    // and posters from 2.
    auto row = page->tableViewCellForRowAtIndexPath(table, {0, 0});
    EXPECT_EQ(header->superview(), row->contentView());
    EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(table, {0, 1}), page->searchAlbumHeaderView()->height());
    EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(table, {0, 2}),
              NQMixedSearchResultViewController::kPosterRowHeight);

    auto card = std::dynamic_pointer_cast<NQSearchAlbumTableCell>(
        header->tableViewCellForRowAtIndexPath(header->tableView().get(), {0, 0}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->episodeNameLabel()->text(), specials->front()->name());
    EXPECT_EQ(card->oneLabel()->text(), specials->front()->subTitle());
    EXPECT_EQ(card->enterButton()->titleForState(ui::ControlStateNormal), "进入官网");
    // A special album has no choice of sources, so its card hides the site strip that an ordinary
    // album card shows.
    EXPECT_TRUE(card->sourceView()->isHidden());
    card->enterButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto web = std::dynamic_pointer_cast<NQWebViewController>(nav->topViewController());
    ASSERT_TRUE(web);
    // The site opens at the album's pad address with a fixed query added. The value_or keeps the
    // comparison defined when an album has no such address.
    EXPECT_EQ(web->requestUrl(), specials->front()->padUrl().value_or("") + "?ref=ipad");

    page->selectChannel(1);
    EXPECT_FALSE(page->searchSpecialAlbumHeaderView()) << "a channel switch drops it";
}

// The albums' header: folded to one row of two cards with the "展开更多" bar, unfolded to at most four rows; a card
// of a series plays an episode and keeps it marked, a variety card lists its programmes, a poster opens the detail,
// and the site strip lists the album's sources (module 33) and switches to another site's episodes (module 34), or
// back to the service's own from the stored first page without a request.
TEST_F(MixedResultPageTest, TheAlbumCardsUnfoldPlayEpisodesAndSwitchSources) {
    open(demo::SearchRoutes::kCommonKeyword);
    const auto& albums = page->searchDataModel()->album_list();
    // More than four albums give at least three rows of two, so unfolding has a visible effect on
    // a header that shows one row when folded.
    ASSERT_TRUE(albums && albums->size() > 4);
    const int n = static_cast<int>(albums->size());
    auto header = page->searchAlbumHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->tag(), NQMixedSearchResultViewController::kAlbumHeaderTag);
    // One row of 245 plus 64 for the bar makes 309.
    EXPECT_EQ(header->height(), 309);
    auto* grid = header->albumMatrixView().get();
    EXPECT_EQ(header->numberOfSectionsInMatrixView(grid), 1);
    ASSERT_TRUE(header->moreButton());
    header->moreButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(header->isUnfold());
    EXPECT_EQ(header->moreButton()->titleForState(ui::ControlStateNormal), "收起");
    // Two cards share a row, an odd last card takes one of its own, and the grid stops at four
    // rows. Five albums give (5 + 1) / 2 = 3 rows and a height of 3 * 245 + 64 = 799, with the
    // button at 799 - 54 = 745.
    EXPECT_EQ(header->numberOfSectionsInMatrixView(grid), std::min((n + 1) / 2, 4));
    EXPECT_EQ(header->height(), std::min((n + 1) / 2, 4) * 245 + 64);
    EXPECT_EQ(header->frame().size.height, header->height());
    EXPECT_EQ(header->moreButton()->frame().origin.y, header->height() - 54);

    // The heights and row counts of the rule, and the fact lines' names.
    const NQSearchAlbumHeaderView::Albums one(1), three(3), eight(8);
    // These lists hold default elements, so the height can depend only on their number. One album
    // has no bar and gets 245 + 10 = 255; three unfolded fill two rows, 490 + 64 = 554; eight fill
    // four rows, 980 + 64 = 1044.
    EXPECT_EQ(NQSearchAlbumHeaderView::heightWithDataSourceIsUnfold(one, false), 255);
    EXPECT_EQ(NQSearchAlbumHeaderView::heightWithDataSourceIsUnfold(three, true), 554);
    EXPECT_EQ(NQSearchAlbumHeaderView::heightWithDataSourceIsUnfold(eight, true), 1044);
    const NQSearchAlbumHeaderView::Albums ten(10);
    EXPECT_EQ(NQSearchAlbumHeaderView::heightWithDataSourceIsUnfold(ten, true), 1044) << "four rows, as the grid shows";
    EXPECT_EQ(NQSearchAlbumHeaderView::heightWithDataSourceIsUnfold(ten, false), 309);
    // At most three names are kept and each is preceded by a space, the first one too; the fourth
    // is dropped without any mark.
    EXPECT_EQ(NQSearchAlbumHeaderView::joinedNames("甲 乙 丙 丁", ' '), " 甲 乙 丙");
    EXPECT_TRUE(NQSearchAlbumHeaderView::isEmptyOrNull(std::string(" \n ")));

    // Turns an album's index into its grid place, two to a row: index 5 becomes section 2, row 1.
    // Every call asks the header for the cell again, so the result reflects the album's present
    // state and not an earlier filling.
    const auto cardOf = [&](int index) {
        ui::TableView strip;
        return std::dynamic_pointer_cast<NQSearchAlbumTableCell>(
            header->matrixViewSectionTableViewMatrixCellForIndexPath(grid, &strip, {index / 2, index % 2}));
    };
    // Finds the first album of a category and site, or -1. Indexes from 8 on are refused because
    // the unfolded grid ends after four rows of two, so cardOf() would have no place for them.
    const auto find = [&](const std::string& category, const std::string& src) {
        for (int i = 0; i < n; ++i) {
            const auto& a = (*albums)[static_cast<std::size_t>(i)];
            if (a->category() == category && a->src() == src && i < 8) {
                return i;
            }
        }
        return -1;
    };

    // A series of the service's own site: its grid plays the episode and keeps it marked.
    const int series = find("2", "1");
    // This check must come before series is used as an index below, where -1 cast to size_t would
    // become a huge number.
    ASSERT_GE(series, 0);
    auto card = cardOf(series);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cellType(), 0);
    EXPECT_EQ(card->oneLabel()->text().rfind("年份： ", 0), 0u);
    auto episodes = std::dynamic_pointer_cast<NQSearchEposideView>(card->eposideView());
    ASSERT_TRUE(episodes);
    EXPECT_LE(episodes->totalCount(), 10);
    ui::TableView cells;
    // Row 1 is the second episode. Its button reads "2" because titles count from one, while the
    // vidEpisode() entry played and the album's selectedIndex() use 1, counted from zero.
    auto second = std::dynamic_pointer_cast<NQPlayCell>(
        episodes->matrixViewSectionTableViewMatrixCellForIndexPath(episodes->playMatrixView().get(), &cells, {0, 1}));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->detailButton()->titleForState(ui::ControlStateNormal), "2");
    second->detailButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(played().size(), 1u);
    const auto& album = (*albums)[static_cast<std::size_t>(series)];
    EXPECT_EQ(played()[0].albumId, album->aid());
    EXPECT_EQ(played()[0].vid, (*album->vidEpisode())[1]->vid());
    EXPECT_EQ(album->selectedIndex(), "1");
    // The mark survives a refill of the card.
    auto refilled = std::dynamic_pointer_cast<NQSearchEposideView>(cardOf(series)->eposideView());
    ASSERT_TRUE(refilled);
    auto marked = std::dynamic_pointer_cast<NQPlayCell>(
        refilled->matrixViewSectionTableViewMatrixCellForIndexPath(refilled->playMatrixView().get(), &cells, {0, 1}));
    ASSERT_TRUE(marked);
    // This background is how a marked episode looks. The mark is kept in the album's
    // selectedIndex(), not in the cell, which is why a freshly filled card can show it again.
    EXPECT_EQ(marked->detailButton()->backgroundColor(), ui::Color::rgb255(0, 160, 233));

    // A poster opens the album's detail.
    page->posterImageViewClicked({series / 2, series % 2});
    ns::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().what, "detail");
    EXPECT_EQ(opened.back().albumId, album->aid());

    // A variety card lists its first two programmes.
    if (const int show = find("11", "1"); show >= 0) {
        auto list = std::dynamic_pointer_cast<NQSearchVarietyCellView>(cardOf(show)->variteycellView());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->tableViewNumberOfRowsInSection(list.get(), 0), 2);
        EXPECT_FALSE(cardOf(show)->eposideView()) << "a reused card drops the other kind";
    }

    // Sources: the list, then another site's episodes, then back to the service's own.
    page->showSearchVideoSource(series);
    // The log shows that the request went out, but the list exists only after the answer has been
    // parsed into the album, so both are waited for.
    ASSERT_TRUE(waitFor([&] { return !logged("searchsrc").empty() && album->sourceList().has_value(); }));
    EXPECT_EQ(param(logged("searchsrc").back(), "act"), "srclist");
    EXPECT_EQ(album->isSourceUnfold(), "1");
    const auto& sources = *album->sourceList();
    const auto other = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s->src() != "1"; });
    ASSERT_NE(other, sources.end());
    const int otherIndex = static_cast<int>(other - sources.begin());
    // The second argument is a place in the album's source list, not a site's src value, hence the
    // search for a matching entry first.
    page->getSourceDataSourceIndex(series, otherIndex);
    // The album's src changes only when the other site's episodes have arrived, which makes it the
    // sign that the fields checked next are filled.
    ASSERT_TRUE(waitFor([&] { return album->src() == "2"; }));
    EXPECT_EQ(album->subSrc(), (*other)->site());
    EXPECT_EQ(album->sourceSelectedIndex(), std::to_string(otherIndex));
    ASSERT_TRUE(album->videoPlayUrls() && !album->videoPlayUrls()->empty());
    EXPECT_EQ(album->url(), album->videoPlayUrls()->front()->url());
    const auto outsideRequests = logged("searchsrc").size();
    page->getSourceDataSourceIndex(series, otherIndex);
    EXPECT_EQ(logged("searchsrc").size(), outsideRequests) << "the site it shows is not asked again";
    // Another site's episode opens its page.
    cardOf(series);
    // The card is fetched again because the episode view obtained earlier was filled with the
    // service's own episodes. The new one plays from videoPlayUrls(), whose entries are web
    // addresses.
    episodes = std::dynamic_pointer_cast<NQSearchEposideView>(cardOf(series)->eposideView());
    ASSERT_TRUE(episodes);
    episodes->playWithIndex(0);
    auto web = std::dynamic_pointer_cast<NQWebViewController>(nav->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->requestUrl(), album->videoPlayUrls()->front()->url());
    // Takes the web page off the stack so that the search page is on top again for the last
    // switch.
    nav->popViewControllerAnimated(false);

    const auto own = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s->src() == "1"; });
    ASSERT_NE(own, sources.end());
    page->getSourceDataSourceIndex(series, static_cast<int>(own - sources.begin()));
    // There is no wait here on purpose: the own episodes come from the stored first page, so the
    // album must be changed back when the call returns. The unchanged request count below confirms
    // that nothing was asked.
    EXPECT_EQ(album->src(), "1");
    EXPECT_EQ(album->sourceSelectedIndex(), "0");
    EXPECT_TRUE(album->vidEpisode() && !album->vidEpisode()->empty());
    EXPECT_EQ(logged("searchsrc").size(), outsideRequests);
}

TEST_F(MixedResultPageTest, AChannelSwitchStartsAFreshSearchAndDropsTheLateAnswerOfTheChannelLeft) {
    open(demo::SearchRoutes::kCommonKeyword);
    const auto& channels = page->searchInitDataModel()->channel();
    ASSERT_TRUE(channels && !channels->empty());
    auto* matrix = page->categoryMatrixView().get();
    ASSERT_TRUE(matrix) << "the channel bar is the table's section header";
    // The bar has one cell more than there are channels, because "全部" stands first at index 0. A
    // channel at place i of the list is therefore cell i + 1.
    EXPECT_EQ(page->matrixViewNumberOfCellsInSection(matrix, 0), static_cast<int>(channels->size()) + 1);
    ui::TableView strip;
    auto all = std::dynamic_pointer_cast<NQCategoryCell>(
        page->matrixViewSectionTableViewMatrixCellForIndexPath(matrix, &strip, {0, 0}));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->contentButton()->titleForState(ui::ControlStateNormal), "全部");
    EXPECT_TRUE(all->contentButton()->isSelected());

    // Zero can stand for "not found" since it is the index of the "全部" cell, which no channel from
    // the list can have.
    int drama = 0;
    for (std::size_t i = 0; i < channels->size(); ++i) {
        if ((*channels)[i]->id() == "2") {
            drama = static_cast<int>(i) + 1;
        }
    }
    ASSERT_GT(drama, 0);
    page->DropDownRefreshViewLoadData(); // page 2 of every channel, still on its way
    page->selectChannel(drama);
    // Checked before the run loop turns again: the switch itself empties the list and sets the
    // next page back to "1", without waiting for the new answer.
    EXPECT_TRUE(page->dataArray().empty());
    EXPECT_EQ(page->totalCount(), 0);
    EXPECT_EQ(page->requestParameter(), (std::vector<std::string>{"", "星河", "2", "1"}));
    // Waits for two answers, the late page 2 and the new channel's page 1. With one, the test
    // could end before the late answer had its chance to do harm.
    waitForAnswers(2);
    ASSERT_FALSE(page->dataArray().empty());
    // Had the late answer been added, it would show here as items of other categories, or below as
    // more than 30 items.
    for (const auto& category : categories()) {
        EXPECT_EQ(category, "2");
    }
    EXPECT_LE(page->dataArray().size(), 30u);
    const auto asked = logged("searchmix");
    ASSERT_EQ(asked.size(), 3u);
    // The two may reach the service in either order.
    std::vector<std::string> later = {param(asked[1], "cg") + "/" + param(asked[1], "pn"),
                                      param(asked[2], "cg") + "/" + param(asked[2], "pn")};
    std::sort(later.begin(), later.end());
    // Each entry is channel/page: "/2" is page 2 of all channels and "2/1" is page 1 of channel 2.
    // Sorting puts "/2" first, as the slash comes before the digits.
    EXPECT_EQ(later, (std::vector<std::string>{"/2", "2/1"}));
    EXPECT_EQ(storedFirstVid(), firstVid()) << "the channel's own first page has a cache file of its own";

    const std::size_t before = logged("searchmix").size();
    page->selectChannel(drama);
    EXPECT_EQ(logged("searchmix").size(), before) << "the chosen channel again does nothing";
}

// A channel tapped in the bar drops the album cards of the channel left at once; when the channel's answer fails,
// none of them stays on the list (their taps would read the cleared answer).
TEST_F(MixedResultPageTest, AChannelSwitchDropsTheAlbumCardsOfTheChannelLeftAlsoWhenItFails) {
    // Added before the page opens, the route fails only the mixed search of channel 2. Everything
    // else is passed on to the demo service's ordinary routes, so the first page still arrives
    // with its album cards.
    service.addRoute("*", R"(/android/dynamic\.php)", [](const demo::Request& request, demo::Response& response) {
        if (request.param("ctl") != "searchmix" || request.param("cg") != "2") {
            response.passOn = true;
            return;
        }
        response.setJSON(R"({"header":{"status":"3","markid":""},"body":{}})");
    });
    open(demo::SearchRoutes::kCommonKeyword);
    ASSERT_TRUE(page->searchAlbumHeaderView());
    // Looks for the album header in the cells of the table itself. Asking the page as data source
    // would fill new cells and could hide an old one that is still standing in the list.
    const auto headerRow = [&] {
        for (int row = 0; row < page->tableViewNumberOfRowsInSection(page->tableView().get(), 0); ++row) {
            auto cell = page->tableView()->cellForRowAtIndexPath({0, row});
            if (cell && cell->viewWithTag(NQMixedSearchResultViewController::kAlbumHeaderTag)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(headerRow());
    std::shared_ptr<ui::Button> drama;
    // The button is found by its title among the cells on show, so that the tap goes through the
    // real control and not straight to selectChannel().
    for (const auto& cell : page->categoryMatrixView()->visibleMatrixCells()) {
        auto category = std::dynamic_pointer_cast<NQCategoryCell>(cell);
        if (category && category->contentButton()->titleForState(ui::ControlStateNormal) == "电视剧") {
            drama = category->contentButton();
        }
    }
    ASSERT_TRUE(drama);
    // Read before the tap, so that an answer handled quickly is still counted as a new one by the
    // wait below.
    const int before = answersOf[URLModule::kSearchMixed];
    h.driver.tap(*drama);
    EXPECT_GT(page->nCurSelectedIdx(), 0);
    EXPECT_FALSE(page->searchAlbumHeaderView()) << "dropped with the switch";
    // The row has to be gone already while the answer is on its way, and is looked for once more
    // after the failure, which must not bring it back.
    EXPECT_FALSE(headerRow());
    waitForModuleAnswer(URLModule::kSearchMixed, before);
    EXPECT_FALSE(page->searchDataModel());
    EXPECT_FALSE(page->searchAlbumHeaderView());
    EXPECT_FALSE(headerRow()) << "no dead album cards after the failed answer";
}

TEST_F(MixedResultPageTest, NothingFoundShowsTheRecommendationsOnceAndAgainFromTheKeptAnswer) {
    open("无此片名");
    // open() waits only for the search's own answer. The recommendations are a second request,
    // made after nothing was found, and the run loop is then emptied so that the table has taken
    // them in.
    ASSERT_TRUE(waitFor([&] { return page->searchRecommendModel() != nullptr; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(page->isNeedShowSearchRecommend());
    ASSERT_TRUE(page->searchRecommdPromptView());
    // Ten recommendations fill two rows of five; with the prompt's row that makes the three rows
    // expected next.
    ASSERT_EQ(page->dataArray().size(), 10u);
    EXPECT_EQ(page->tableViewNumberOfRowsInSection(page->tableView().get(), 0), 3) << "the prompt and two rows";
    EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(page->tableView().get(), {0, 0}),
              NQSearchRecommdPromptView::height("无此片名"));
    EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(page->tableView().get(), {0, 1}), 208);
    const auto recommend = logged("recommend");
    ASSERT_EQ(recommend.size(), 1u);
    EXPECT_NE(recommend[0].path.find("/devid/" + DeviceManager::getDeviceUUID()), std::string::npos)
        << recommend[0].path;

    // A recommended single video plays by its video id alone; a paid one shows the stamp.
    for (int k = 0; k < 10; ++k) {
        auto item = std::dynamic_pointer_cast<NQSearchRecommendData>(page->dataArray()[static_cast<std::size_t>(k)]);
        ASSERT_TRUE(item);
        auto poster = tile(k);
        ASSERT_TRUE(poster);
        // A hidden stamp and a missing label both count as "no stamp", and this must hold exactly
        // when pay isn't "1". A paid item thus needs a visible stamp with a label.
        EXPECT_EQ(poster->stampView()->isHidden() || !poster->stampLabel(), item->pay() != "1") << k;
        if (item->type() == "3") {
            page->NQImageViewTouchEnd(poster->imageView().get());
            ASSERT_FALSE(played().empty());
            EXPECT_EQ(played().back().albumId, item->id());
            EXPECT_EQ(played().back().vid, item->id());
            EXPECT_EQ(played().back().type, "3");
        }
    }
    // Guards the loop above: with no item of type "3" its playing checks would all be skipped and
    // the test would pass without them.
    EXPECT_FALSE(played().empty()) << "the demo recommends single videos too";

    // Another channel that finds nothing brings the kept recommendations back without asking again.
    page->selectChannel(1);
    // The prompt goes with the switch and returns only after the new channel's empty answer. The
    // count of one request at the end shows that the ten items came from the kept model.
    EXPECT_FALSE(page->searchRecommdPromptView());
    waitForAnswers();
    EXPECT_TRUE(page->isNeedShowSearchRecommend());
    EXPECT_TRUE(page->searchRecommdPromptView());
    EXPECT_EQ(page->dataArray().size(), 10u);
    EXPECT_EQ(logged("recommend").size(), 1u);
}

TEST_F(MixedResultPageTest, AFailedInitDataStillSearchesAllChannels) {
    // The route has to be in place before open(), because the page asks for its init data while
    // opening.
    service.addRoute("*", R"(/android/mod/mob/ctl/searchinit/act/index(/.*)?\.mindex\.html)",
                     [](const demo::Request&, demo::Response& response) {
                         response.setJSON(R"({"header":{"status":"3","markid":""},"body":{}})");
                     });
    open(demo::SearchRoutes::kCommonKeyword);
    EXPECT_FALSE(page->isInitDataCached());
    EXPECT_FALSE(page->searchInitDataModel());
    EXPECT_EQ(page->dataArray().size(), 30u);
    // Without init data there are no channels to list, so the "全部" cell is the only one left: 0 +
    // 1.
    EXPECT_EQ(page->matrixViewNumberOfCellsInSection(page->categoryMatrixView().get(), 0), 1);
}

TEST_F(MixedResultPageTest, AnEmptyAnswerWithNothingToRecommendShowsTheNoDataFooter) {
    service.addRoute("*", R"(/android/mod/minfo/ctl/recommend/act/index(/.*)?\.mindex\.html)",
                     [](const demo::Request&, demo::Response& response) {
                         // The answer succeeds but its list is empty. A model is therefore still
                         // made, which ends the wait below, and the page has to tell "nothing to
                         // recommend" from a failed request.
                         response.setJSON(R"({"header":{"status":"1","markid":""},"body":{"r":[]}})");
                     });
    open("无此片名");
    ASSERT_TRUE(waitFor([&] { return page->searchRecommendModel() != nullptr; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(page->searchRecommdPromptView());
    EXPECT_TRUE(page->dataArray().empty());
    auto footer = page->tableView()->tableFooterView();
    ASSERT_TRUE(footer);
    std::vector<std::string> texts;
    // Only labels are collected, so other subviews of the footer don't matter, but the two texts
    // must appear in this order.
    for (const auto& sub : footer->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) {
            texts.push_back(label->text());
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{AlertTexts::kNoVideosInCategoryText, AlertTexts::kSeeOtherVideosHint}));
}

TEST_F(MixedResultPageTest, ThePlayHistorySentForRecommendationsSkipsBlankVids) {
    struct Case {
        std::vector<std::string> vidsOldestFirst;
        std::string history;
    };
    // The expected text runs from newest to oldest. For 103, blank, 101 the newest is 101, the
    // blank is skipped with its dash, and 103 follows: "101-103". In the last case the newest is
    // blank and must leave no dash at the front.
    const Case cases[] = {
        {{}, ""},
        {{"103", "", "101"}, "101-103"},
        {{"102", ""}, "102"},
    };
    for (const Case& c : cases) {
        // The history outlives a single round, so rows of the case before would otherwise appear
        // in the next one's result.
        NQPlayHistoryCommand::clean();
        int n = 0;
        for (const auto& vid : c.vidsOldestFirst) {
            NQPlayHistoryCommand row;
            // Every row gets a movie id of its own and a time 1000 seconds after the previous one,
            // so the order is fixed by updateTime with no ties.
            row.movie_id = "m" + std::to_string(++n);
            row.vid = vid;
            row.updateTime = ns::Date::fromSecondsSince1970(1000.0 * n);
            ASSERT_TRUE(row.updateDB());
        }
        EXPECT_EQ(NQMixedSearchResultViewController::recentPlayHistory(), c.history);
    }
}

TEST(NQSearchRecommdPromptView, TheKeywordIsRedWhereItFirstStandsAndALongOneWrapsTheView) {
    const std::string shortWord = "长河";
    NQSearchRecommdPromptView view({0, 0, 1024, static_cast<double>(NQSearchRecommdPromptView::height(shortWord))},
                                   shortWord);
    const auto& text = view.promptLabel()->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "亲， 找不到 长河 的相关视频");
    // Positions count characters, not bytes: the keyword begins at 7, after the greeting, the
    // comma, a space, three characters and another space. Position 0 is outside the keyword and
    // keeps the grey of the sentence.
    EXPECT_EQ(text->colorAt(7), ui::Color::rgb255(230, 0, 18));
    EXPECT_EQ(text->colorAt(0), ui::Color::rgb255(57, 57, 57));
    EXPECT_EQ(view.secondLabel()->text(), "换个词试试？");
    // The caption is placed from the bottom edge, so the view must be given the height that
    // height() returns for the same keyword, as is done above.
    EXPECT_EQ(view.captionLabel()->frame().origin.y, view.frame().size.height - 15);

    // Eighty wide characters don't fit on one line of a view 1024 points across, which forces the
    // prompt to wrap.
    std::string chinese;
    for (int i = 0; i < 80; ++i) {
        chinese += "长";
    }
    EXPECT_GT(NQSearchRecommdPromptView::height(chinese), NQSearchRecommdPromptView::height(shortWord));
    NQSearchRecommdPromptView wrapped({0, 0, 1024, 300}, chinese);
    EXPECT_GT(wrapped.promptLabel()->frame().size.height, view.promptLabel()->frame().size.height);
    // The second line follows the prompt's real height and isn't at a fixed place: a prompt 40
    // points high would put it at 22 + 40 + 10 = 72.
    EXPECT_EQ(wrapped.secondLabel()->frame().origin.y, 22 + wrapped.promptLabel()->frame().size.height + 10);
}

} // namespace
