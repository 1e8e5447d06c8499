// The page of all of a star's works against the demo service: the hot albums, a category's pages, the tabs, the
// no-data view and where a poster leads.
#include "Player/code/Search/SearchResultViewController.h"

#include "Player/code/PageBase/NQWebViewController.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/RunLoop.h"
#include "service/URLModule.h"
#include "tests/Player/code/Search/SearchPageTest.h"
#include "ui/NQDynamicDataSource.h"
#include "ui/NQFlickTabView.h"
#include "ui/NQGridView.h"
#include "ui/NQStaticDataSource.h"
#include "ui/NextPageFooterView.h"

#include <gtest/gtest.h>

namespace {

class StarWorksPageTest : public searchtest::SearchPageTest {
protected:
    void TearDown() override {
        // Drops the fixture's own hold on the page before the base class takes down the navigator
        // and the window, so the page does not outlive them through this pointer.
        page.reset();
        SearchPageTest::TearDown();
    }
    // The star as the mixed answer of its name gives it, or a bare record of that name.
    std::shared_ptr<NQSearchStarInfoData> star(const std::string& name) {
        auto body = ns::JSONSerialization::parse(demo::SearchRoutes::mixedBody(service.baseURL(), name, "", 1, 30, 8));
        const ns::Value found = body ? body->value("star_list").at(0) : ns::Value();
        return NQJSONModel::modelWithJSON<NQSearchStarInfoData>(
            found.exists() ? found : ns::Value::dictionaryOf({{"name", name}}));
    }
    void open(const std::string& name) {
        page = ns::make<SearchResultViewController>(star(name));
        // Read before the page is shown, because show() runs the loop and the answer may already
        // arrive there. Reading it afterwards could leave the wait below looking for a second
        // answer that never comes.
        const int before = answersOf[URLModule::kSearchStarWorks];
        show(page);
        waitForModuleAnswer(URLModule::kSearchStarWorks, before);
    }
    // The index of the first tab whose category lists albums (1) or videos (2).
    int tab(const char* dataType) const {
        const auto& list = page->starWorksDataModel()->category_count_list();
        for (std::size_t i = 0; list && i < list->size(); ++i) {
            if ((*list)[i]->dataType() == dataType) {
                // Tab 0 holds the hot albums, so category i sits at tab i + 1.
                return static_cast<int>(i) + 1;
            }
        }
        // Callers assert a result above 0, which rules out both this value and the hot albums'
        // tab.
        return -1;
    }
    // Compares the views themselves: the no-data view counts as shown while it is the grid's
    // footer.
    bool showsNoData() const { return page->dataView()->tableFooterView() == page->noDataView(); }

    std::shared_ptr<SearchResultViewController> page;
};

TEST_F(StarWorksPageTest, HotAlbumsFirstThenACategoryPageByPageWithLateAnswersOfATabLeftDropped) {
    open(demo::SearchRoutes::kStarKeyword);
    EXPECT_EQ(param(logged("searchstar").back(), "sr"), demo::SearchRoutes::kStarKeyword);
    ASSERT_TRUE(page->starWorksDataModel());
    const auto& categories = *page->starWorksDataModel()->category_count_list();
    EXPECT_EQ(page->categoryView()->tabCount(), static_cast<int>(categories.size()) + 1) << "热门影片 first";
    EXPECT_EQ(page->categoryView()->selectedIndex(), 0);
    EXPECT_FALSE(page->staticDataSource()->getData().empty());
    EXPECT_FALSE(showsNoData());
    EXPECT_EQ(page->dataView()->columnCount(), SearchResultViewController::kAlbumColumns);

    const int videos = tab("2");
    const int albums = tab("1");
    ASSERT_GT(videos, 0);
    ASSERT_GT(albums, 0);
    // The loop does not run between the two selections, so the videos' answer can only arrive once
    // the albums' tab is current.
    page->selectTab(videos);
    page->selectTab(albums); // before the videos' first page arrives
    // Waits for both answers. After only one, the videos' page might still be on its way and the
    // check below would prove nothing.
    waitForAnswers(2);
    ASSERT_FALSE(page->dynamicDataSource()->getData().empty());
    for (const auto& item : page->dynamicDataSource()->getData()) {
        EXPECT_TRUE(item.as<NQSearchAlbumData>()) << "the videos' late page is dropped";
    }
    const auto asked = logged("searchalbum");
    // Leaving the videos' tab must not make the albums ask twice: there is one request, for page 1
    // of the current category.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(param(asked[0], "sa"), demo::SearchRoutes::kStarKeyword);
    EXPECT_EQ(param(asked[0], "cg"), *page->currentCategory()->category());
    EXPECT_EQ(param(asked[0], "pn"), "1");

    const std::size_t before = logged("searchalbum").size();
    page->selectTab(albums);
    EXPECT_EQ(logged("searchalbum").size(), before) << "the tab shown again asks nothing";

    // The videos page through 30 at a time in five columns.
    page->selectTab(videos);
    waitForAnswers();
    EXPECT_EQ(page->dataView()->columnCount(), SearchResultViewController::kVideoColumns);
    ASSERT_EQ(page->dynamicDataSource()->getData().size(), 30u);
    // The second page is added to the first: the request carries pn 2, and the data grows beyond
    // the 30 items already there.
    page->dynamicDataSource()->beginGetNextPageData();
    waitForAnswers();
    EXPECT_EQ(param(logged("searchvideo").back(), "pn"), "2");
    EXPECT_GT(page->dynamicDataSource()->getData().size(), 30u);

    // Back to the hot albums from the stored answer.
    const std::size_t works = logged("searchstar").size();
    page->selectTab(0);
    EXPECT_FALSE(page->currentCategory());
    EXPECT_FALSE(page->staticDataSource()->getData().empty());
    EXPECT_TRUE(page->footerLoadingView()->isHidden());
    EXPECT_EQ(logged("searchstar").size(), works);
}

TEST_F(StarWorksPageTest, NothingToShowGivesTheNoDataViewAndAnEmptyCategoryIsStillAsked) {
    // A name the service has no works for leaves no model and no tabs at all, not even the one for
    // hot albums.
    open("无此人");
    EXPECT_FALSE(page->starWorksDataModel());
    EXPECT_EQ(page->categoryView()->tabCount(), 0);
    EXPECT_TRUE(showsNoData());

    page.reset();
    open(demo::SearchRoutes::kStarKeyword);
    auto empty = NQJSONModel::modelWithJSON<NQSearchStarWorksCategory>(
        ns::Value::dictionaryOf({{"category", "1"}, {"category_name", "电影"}, {"count", "0"}, {"dataType", "1"}}));
    // Sends the command directly, with the category as data and 1 as the tab index, because this
    // category with a count of 0 is not among the page's own tabs.
    page->senderCmdDataArg(page->categoryView().get(), 0, ns::Value::object(empty), ns::Value(1));
    // Checked before any answer is handled: the count of 0 in the category is enough to show the
    // no-data view. The request goes out all the same, and the view must still be there
    // afterwards.
    EXPECT_TRUE(showsNoData());
    waitForAnswers();
    EXPECT_EQ(param(logged("searchalbum").back(), "pn"), "1");
    EXPECT_TRUE(showsNoData()) << "an answer does not change the test";
}

// A category of a kind of list this client cannot ask for (a "dataType" it does not know), tapped: nothing is
// asked, the no-data view shows and the loading footer stays hidden.
TEST_F(StarWorksPageTest, ACategoryOfAnUnknownKindShowsTheNoDataViewWithoutTheLoadingFooter) {
    service.addRoute("*", R"(/android/dynamic\.php)", [this](const demo::Request& request, demo::Response& response) {
        // The same path serves other search controllers too, so requests that are not for the
        // star's works are passed on to the routes already installed.
        if (request.param("ctl") != "searchstar") {
            response.passOn = true;
            return;
        }
        // Starts from the demo's normal body and adds one category, so the rest of the page loads
        // as usual and the unknown kind gets a tab after the known ones.
        auto body =
            ns::JSONSerialization::parse(demo::SearchRoutes::starWorksBody(service.baseURL(), request.param("sr")))
                .value_or(ns::Value());
        ns::Value categories = body.value("category_count_list");
        categories.append(ns::Value::dictionaryOf(
            {{"category", "99"}, {"category_name", "直播"}, {"count", "5"}, {"dataType", "7"}}));
        body.set("category_count_list", categories);
        response.setJSON(R"({"header":{"status":"1","markid":""},"body":)" +
                         ns::JSONSerialization::write(body).value_or("{}") + "}");
    });
    open(demo::SearchRoutes::kStarKeyword);
    ASSERT_TRUE(page->starWorksDataModel());
    const int unknown = tab("7");
    ASSERT_GT(unknown, 0);
    // Clears away the requests made while opening, so the empty logs at the end speak only of the
    // tap.
    service.clearRequestLog();
    // Aims at the middle of the tab, taking tabs as 80 wide: for index 3 that is the inset plus
    // 240 plus 40. A real tap also covers the way from the tab view to the page.
    h.driver.tap(*page->categoryView(),
                 {NQFlickTabView::kListInset + 80.0 * unknown + 40, NQFlickTabView::kCellHeight / 2});
    // Lets pending work finish first; otherwise a request still waiting to be sent would be missed
    // by the checks below.
    ns::RunLoop::main().runUntilIdle();
    // The tapped category becomes the current one even though its list cannot be asked for.
    ASSERT_TRUE(page->currentCategory());
    EXPECT_EQ(page->currentCategory()->dataType(), "7");
    EXPECT_TRUE(showsNoData());
    EXPECT_TRUE(page->footerLoadingView()->isHidden());
    EXPECT_TRUE(logged("searchalbum").empty());
    EXPECT_TRUE(logged("searchvideo").empty());
}

TEST_F(StarWorksPageTest, APosterOpensItsDetailItsWebPageOrPlays) {
    open(demo::SearchRoutes::kStarKeyword);
    auto* grid = page->dataView().get();
    ns::Value own;
    ns::Value other;
    // Sorts the albums by src, where "1" takes the way to the detail page and other values lead to
    // a web page. The last album of each kind is kept, and the assertion below needs one of both.
    for (const auto& item : page->staticDataSource()->getData()) {
        (item.as<NQSearchAlbumData>()->src() == "1" ? own : other) = item;
    }
    ASSERT_TRUE(own.isObject() && other.isObject());
    page->senderCmdDataArg(grid, 0, own, ns::Value(0));
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].what, "detail");
    EXPECT_EQ(opened[0].albumId, own.as<NQSearchAlbumData>()->aid());

    page->senderCmdDataArg(grid, 0, other, ns::Value(0));
    // The web page is pushed on the navigator set up by show(), so it is the top controller
    // straight after the command.
    auto web = std::dynamic_pointer_cast<NQWebViewController>(nav->topViewController());
    ASSERT_TRUE(web) << "an album of another site opens its page";
    EXPECT_EQ(web->requestUrl(), other.as<NQSearchAlbumData>()->url());

    // The images dictionary may be empty but has to be there, since a video without it does not
    // map.
    auto video = NQJSONModel::modelWithJSON<NQSearchVideoData>(
        ns::Value::dictionaryOf({{"aid", ""}, {"vid", "777"}, {"images", ns::Value::emptyDictionary()}}));
    ASSERT_TRUE(video);
    page->senderCmdDataArg(grid, 0, ns::Value::object(video), ns::Value(0));
    // played() picks out only the "play" entries, so the detail page opened earlier in this test
    // does not count.
    ASSERT_EQ(played().size(), 1u);
    // The video's own vid, 777, is expected as the album id as well.
    EXPECT_EQ(played()[0].albumId, "777");
    EXPECT_EQ(played()[0].vid, "777");
}

} // namespace
