// The demo service's search answers over loopback, through the request engine, into the search records: answers
// of realistic size (hundreds of albums, episodes, videos and works) map whole and hold what the result pages read.
#include "Player/code/Search/SearchPageRecords.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/SearchRoutes.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "service/NQApiClient.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/LoopbackTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace {

// Sends search requests by module number through NQDataModelEngine to a demo service on loopback
// and maps the answers onto the search models. request() waits for one of the engine's callbacks
// and reports it as a status with a body; record() expects completion and maps that body. SetUp
// has to install the routes and point the configuration at the service before the first request.
// Several tests chain answers, using ids and counts from one as values for the next.
class SearchAnswersTest : public testsupport::LoopbackTest {
protected:
    void SetUp() override {
        // The base class goes first, as the routes and the configuration below need its service.
        // The shared clients are reset last, so that clients made from here on see the new
        // configuration.
        LoopbackTest::SetUp();
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        demo::SearchRoutes::install(service);
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        NQApiClient::resetSharedClients();
    }
    void TearDown() override {
        // Drops the clients before the base class tears down, so none set up for this test's
        // service is left for the next test.
        NQApiClient::resetSharedClients();
        LoopbackTest::TearDown();
    }

    // Besides those, the status can be "nochange", "expired", or "none" when no callback came
    // before the wait gave up. Only "1" brings a body.
    struct Answer {
        std::string status; // "1" completion, "2" empty, "error"
        ns::Value body;
    };
    // Turns the engine's callbacks into a plain return value by waiting until one of them has
    // filled the answer. The values are positional, and their order differs from module to module.
    Answer request(int module, const std::vector<std::string>& values) {
        std::optional<Answer> answer;
        NQDataModelEngine::refreshTaskWithUrlModule(
            module, values, false, "GET", ns::Value(),
            [&](const ns::Value& body, const OptionalText&) {
                answer = Answer{"1", body};
            },
            [&] {
                answer = Answer{"nochange", {}};
            },
            [&] {
                answer = Answer{"2", {}};
            },
            [&] {
                answer = Answer{"expired", {}};
            },
            [&](const auto&) {
                answer = Answer{"error", {}};
            });
        // An EXPECT because a fatal assertion cannot be used in a function that returns a value.
        // After a timeout the caller therefore still gets an answer, with status "none".
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); })) << module;
        return answer.value_or(Answer{"none", {}});
    }
    // A wrong status is recorded but does not stop the test, and the model may be null. That is
    // why callers assert on the pointer before reading from it. Use request() directly where an
    // empty answer is the expected one.
    template <class M> std::shared_ptr<M> record(int module, const std::vector<std::string>& values) {
        Answer answer = request(module, values);
        EXPECT_EQ(answer.status, "1") << module;
        auto model = NQJSONModel::modelWithJSON<M>(answer.body);
        EXPECT_TRUE(model) << module;
        return model;
    }

    ns::testing::TempSandbox sandbox;
    // Replaces the reachability source for the length of a test, so the state of the machine's own
    // network does not decide the outcome.
    ns::ScopedOverride<net::ReachabilitySource> network{std::make_shared<net::FakeReachability>()};
    // Optional because the override needs the service's base URL, which is first used in SetUp
    // once the base class has run.
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
};

// Counts an absent list as zero, the same as an empty one. Where the difference matters, the tests
// check the list itself first.
template <class M> std::size_t sizeOf(const modelfields::OptionalModels<M>& list) {
    return list ? list->size() : 0;
}

TEST_F(SearchAnswersTest, SearchPageAnswers) {
    auto hot = record<SearchHotWordsModel>(26, {});
    ASSERT_TRUE(hot);
    ASSERT_EQ(sizeOf(hot->hotwords()), 10u);
    EXPECT_EQ(hot->hotwords()->at(3)->keyword(), demo::SearchRoutes::kCommonKeyword);
    EXPECT_FALSE(hot->searchwords().value_or("").empty());

    // The page sends the typed text escaped, and asks for ten.
    auto suggest = record<SearchSuggestModel>(27, {encodedURLString("星"), "10"});
    ASSERT_TRUE(suggest && suggest->suggest());
    ASSERT_EQ(suggest->suggest()->size(), 10u);
    for (const auto& word : *suggest->suggest()) {
        // Finding the character in every suggestion also shows that the escaped text was decoded
        // correctly on the way.
        EXPECT_NE(word.find("星"), std::string::npos) << word;
    }
    // An unknown text is still a completed answer with a list that is present but empty, not the
    // empty status "2".
    auto none = record<SearchSuggestModel>(27, {encodedURLString("无此片名"), "10"});
    ASSERT_TRUE(none && none->suggest());
    EXPECT_TRUE(none->suggest()->empty());

    auto init = record<NQSearchInitDataModel>(28, {});
    ASSERT_TRUE(init);
    ASSERT_EQ(sizeOf(init->channel()), 6u);
    EXPECT_EQ(init->channel()->at(1)->name(), "电视剧");
    ASSERT_EQ(sizeOf(init->srclist()), 4u);
    for (const auto& site : *init->srclist()) {
        EXPECT_NE(site->icon()->find(service.baseURL()), std::string::npos);
    }
}

TEST_F(SearchAnswersTest, MixedResultPagesWithAlbumsEpisodesAndSources) {
    // The third value is the channel, empty for all of them, and the fourth is the page, counted
    // from 1.
    auto first = record<NQSearchDataModel>(29, {"custom", demo::SearchRoutes::kCommonKeyword, "", "1"});
    ASSERT_TRUE(first);
    // This is the total over all pages, while the list holds only the eight albums of this one.
    EXPECT_EQ(first->album_count(), "24");
    ASSERT_EQ(sizeOf(first->album_list()), 8u) << "the module asks for eight albums";
    ASSERT_EQ(sizeOf(first->video_list()), 30u);
    // Counts arrive as text. A missing one is read as 0, so it fails the comparison below instead
    // of throwing.
    const int videoCount = std::stoi(first->video_count().value_or("0"));
    EXPECT_GT(videoCount, 200);
    ASSERT_EQ(sizeOf(first->special()), 1u);
    EXPECT_EQ(first->special()->at(0)->name(), "星河剧场");
    EXPECT_FALSE(first->special()->at(0)->padUrl().value_or("").empty());
    EXPECT_EQ(sizeOf(first->star_list()), 0u);

    std::size_t episodes = 0;
    std::set<std::string> channels;
    std::set<std::string> lists; // where the albums keep their episodes
    for (const auto& album : *first->album_list()) {
        SCOPED_TRACE(album->name().value_or("?"));
        EXPECT_NE(album->name()->find(demo::SearchRoutes::kCommonKeyword), std::string::npos);
        EXPECT_FALSE(album->images()->getWidthImg().empty());
        EXPECT_EQ(album->getReleaseDate().size(), 4u);
        EXPECT_EQ(album->selectedIndex(), "-1");
        // Adds up all three places an album can keep its episodes. Together with the check against
        // the expected place below, this proves that the other two are empty.
        const std::size_t listed =
            sizeOf(album->vidEpisode()) + sizeOf(album->videoPlayUrls()) + sizeOf(album->videoList());
        EXPECT_EQ(std::to_string(listed), album->episodes());
        // Category 11 is decided first, whatever the source. Only then does source "1" select
        // vidEpisode, and anything else videoPlayUrls.
        const std::size_t where = album->category() == "11" ? sizeOf(album->videoList())
                                  : album->src() == "1"     ? sizeOf(album->vidEpisode())
                                                            : sizeOf(album->videoPlayUrls());
        EXPECT_EQ(listed, where);
        lists.insert(album->category() == "11" ? "programmes" : album->src() == "1" ? "own" : "outside");
        episodes += listed;
        channels.insert(album->category().value_or(""));
    }
    EXPECT_GT(episodes, 60u);
    EXPECT_GT(channels.size(), 3u);
    // Makes sure the page held all three kinds; otherwise the loop could pass with a branch never
    // tried.
    EXPECT_EQ(lists, (std::set<std::string>{"own", "outside", "programmes"}));

    // Page 2 goes on where page 1 ended; the last page is short, past it the answer is empty of videos.
    auto second = record<NQSearchDataModel>(29, {"custom", demo::SearchRoutes::kCommonKeyword, "", "2"});
    ASSERT_TRUE(second && second->video_list());
    EXPECT_NE(second->video_list()->front()->vid(), first->video_list()->front()->vid());
    // Rounds up: 205 videos give 234 / 30 = 7 pages, with 205 - 180 = 25 on the last. An exact 240
    // gives 8 pages, and the formula below then expects a full 30.
    const int lastPage = (videoCount + 29) / 30;
    auto last =
        record<NQSearchDataModel>(29, {"custom", demo::SearchRoutes::kCommonKeyword, "", std::to_string(lastPage)});
    ASSERT_TRUE(last);
    EXPECT_EQ(static_cast<int>(sizeOf(last->video_list())), videoCount - (lastPage - 1) * 30);

    // One channel: only its albums, no stars or special albums.
    auto series = record<NQSearchDataModel>(29, {"", demo::SearchRoutes::kCommonKeyword, "2", "1"});
    ASSERT_TRUE(series && series->album_list());
    for (const auto& album : *series->album_list()) {
        EXPECT_EQ(album->category(), "2");
    }
    EXPECT_EQ(sizeOf(series->special()), 0u);

    // The sources of an album and its episodes on an outside site.
    const auto& album = first->album_list()->at(0);
    auto sources = record<NQSearchVideoSourceDataModel>(33, {album->src().value_or(""), album->aid().value_or("")});
    ASSERT_TRUE(sources && sources->src_list());
    ASSERT_GE(sources->src_list()->size(), 2u);
    // The last source is taken as the outside one, which the next check confirms before its site
    // and aid are used.
    const auto& outside = sources->src_list()->back();
    EXPECT_EQ(outside->src(), "2");
    // Asks with the source's own aid, not the album's, since the two need not be the same.
    auto outer =
        record<NQSearchOuterNetVideoListDataModel>(34, {outside->site().value_or(""), outside->aid().value_or("")});
    ASSERT_TRUE(outer);
    ASSERT_EQ(std::to_string(sizeOf(outer->video_list())), album->episodes());
    // The order number of the last episode equals the episode count, so a list that is cut short
    // or reversed would show here.
    EXPECT_EQ(outer->video_list()->back()->aorder(), album->episodes());
    // A result of 0 from rfind with position 0 means the URL starts with the base, which is
    // stricter than containing it.
    EXPECT_EQ(outer->video_list()->front()->url()->rfind(service.baseURL(), 0), 0u);
    EXPECT_EQ(request(33, {"1", "999999"}).status, "2") << "an album the demo does not know";
}

TEST_F(SearchAnswersTest, StarsWithWorksAndCategoryPages) {
    auto mixed = record<NQSearchDataModel>(29, {"custom", demo::SearchRoutes::kStarKeyword, "", "1"});
    ASSERT_TRUE(mixed && mixed->star_list());
    ASSERT_EQ(mixed->star_list()->size(), 1u);
    const auto& star = mixed->star_list()->front();
    EXPECT_EQ(star->name(), demo::SearchRoutes::kStarKeyword);
    EXPECT_FALSE(star->images()->getHeightImg().empty());
    // The mixed page carries only twelve of the star's works; the full list comes from module 31
    // below.
    ASSERT_EQ(sizeOf(star->works()), 12u);
    for (const auto& work : *star->works()) {
        EXPECT_FALSE(work->name().value_or("").empty());
    }

    // All of the star's works, 30 to a page.
    auto page1 = record<NQSearchAlbumDataModel>(31, {demo::SearchRoutes::kStarKeyword, "", "1"});
    ASSERT_TRUE(page1 && page1->album_list());
    const int works = std::stoi(page1->album_count().value_or("0"));
    EXPECT_GT(works, 30);
    EXPECT_EQ(page1->album_list()->size(), 30u);
    EXPECT_EQ(mixed->album_count(), page1->album_count()) << "the star's albums are found by the star's name";
    // Dividing and adding two lands past the end for any count: 45 works fill two pages and page 3
    // is asked for, 60 also fill two and page 4 is asked for. Here the end is reported as "2", not
    // as an empty list.
    EXPECT_EQ(request(31, {demo::SearchRoutes::kStarKeyword, "", std::to_string(works / 30 + 2)}).status, "2");

    // Module 32 takes keyword, channel and page, without the leading value that module 29 has. A
    // full second page and a total above 60 mean that a third page follows.
    auto videos = record<NQSearchVideoDataModel>(32, {demo::SearchRoutes::kCommonKeyword, "2", "2"});
    ASSERT_TRUE(videos && videos->video_list());
    EXPECT_EQ(videos->video_list()->size(), 30u);
    EXPECT_GT(std::stoi(videos->video_count().value_or("0")), 60);
}

TEST_F(SearchAnswersTest, NothingFoundAndTheRecommendations) {
    auto mixed = record<NQSearchDataModel>(29, {"custom", "无此片名", "", "1"});
    ASSERT_TRUE(mixed);
    // The sizes are unsigned, so a sum of zero means that each list is empty or absent.
    EXPECT_EQ(sizeOf(mixed->album_list()) + sizeOf(mixed->video_list()) + sizeOf(mixed->special()) +
                  sizeOf(mixed->star_list()),
              0u);
    EXPECT_EQ(mixed->video_count(), "0");

    auto recommend = record<NQSearchRecommendModel>(35, {"device", "", ""});
    ASSERT_TRUE(recommend && recommend->r());
    ASSERT_EQ(recommend->r()->size(), 10u);
    int singles = 0;
    for (const auto& item : *recommend->r()) {
        EXPECT_FALSE(item->picHT().value_or("").empty());
        // Adds the comparison's result as 0 or 1; an item without a type simply does not count.
        singles += item->type() == "3";
    }
    EXPECT_GT(singles, 0);
}

} // namespace
