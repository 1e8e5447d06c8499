/*
 * Checks the records that search answers map to, first as whole bodies and then by the values they
 * derive. A long table settles which missing or wrongly typed keys make a body fail to map. The
 * other tests cover absent against empty lists, the choice of picture, the release year in a time
 * zone, and the state of an album that only the client may set. All of them go from JSON text
 * through the same parse and build helpers.
 */
#include "Player/code/Search/SearchPageRecords.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Reports bad JSON as a failure of the test but still returns a Value, so a typing error in a case
// is not mistaken for a body that was refused.
ns::Value parse(const std::string& text) {
    auto v = ns::JSONSerialization::parse(text, true);
    EXPECT_TRUE(v) << text;
    return v ? *v : ns::Value();
}

template <class M> std::shared_ptr<M> build(const std::string& json) {
    return NQJSONModel::modelWithJSON<M>(parse(json));
}

// Every instantiation has the same signature whatever the record type, so one table can hold the
// checks of different records as std::function.
template <class M> bool maps(const std::string& json) {
    return build<M>(json) != nullptr;
}

// Missing keys, nulls and values of the wrong type, answer by answer: whether the whole body maps.
TEST(SearchRecords, MissingAndWrongTypedKeys) {
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> map;
        std::string json;
        bool maps;
    };
    const auto hot = maps<SearchHotWordsModel>;
    const auto suggest = maps<SearchSuggestModel>;
    const auto init = maps<NQSearchInitDataModel>;
    const auto mixed = maps<NQSearchDataModel>;
    const auto albums = maps<NQSearchAlbumDataModel>;
    const auto videos = maps<NQSearchVideoDataModel>;
    const auto sources = maps<NQSearchVideoSourceDataModel>;
    const auto outer = maps<NQSearchOuterNetVideoListDataModel>;
    const auto recommend = maps<NQSearchRecommendModel>;
    // Albums, videos, stars and works must have an images object. This smallest valid one lets a
    // case fail for the key it is about instead.
    const std::string img = R"("images":{})";
    // A refusal deep inside refuses the whole body: a star with images but one work without them
    // gives null. A null reads as absent, which is fine for an optional list but not for images, a
    // required key. Numbers and booleans are accepted where text is expected, while objects and
    // lists are not.
    const std::vector<Case> cases = {
        {"hot words: empty body", hot, "{}", true},
        {"hot words: a number as keyword", hot, R"({"hotwords":[{"keyword":7}],"searchwords":"x"})", true},
        {"hot words: list is text", hot, R"({"hotwords":"a"})", false},
        {"hot words: keyword is an object", hot, R"({"hotwords":[{"keyword":{}}]})", false},
        {"hot words: searchwords is a list", hot, R"({"searchwords":[]})", false},
        {"suggest: null list", suggest, R"({"suggest":null})", true},
        {"suggest: an object among texts", suggest, R"({"suggest":["a",{}]})", false},
        {"init: channel without name", init, R"({"channel":[{"id":"1"}],"srclist":[]})", false},
        {"init: channel without id", init, R"({"channel":[{"name":"电影"}]})", false},
        {"init: site without icon", init, R"({"srclist":[{"id":"3","name":"站"}]})", false},
        {"init: no source list", init, R"({"channel":[{"id":1,"name":"电影"}]})", true},
        {"mixed: empty body", mixed, "{}", true},
        {"mixed: album without images", mixed, R"({"album_list":[{"aid":"1"}]})", false},
        {"mixed: album with null images", mixed, R"({"album_list":[{"aid":"1","images":null}]})", false},
        {"mixed: images as text", mixed, R"({"video_list":[{"vid":"1","images":"x"}]})", false},
        {"mixed: star without images", mixed, R"({"star_list":[{"name":"a"}]})", false},
        {"mixed: a star's work without images", mixed, R"({"star_list":[{)" + img + R"(,"works":[{}]}]})", false},
        {"mixed: special without images", mixed, R"({"special":[{"name":"a"}]})", false},
        {"mixed: counts as numbers", mixed, R"({"album_count":12,"video_count":3.5,"star_count":true})", true},
        {"mixed: album list is an object", mixed, R"({"album_list":{}})", false},
        {"mixed: an album's episodes are text", mixed, R"({"album_list":[{)" + img + R"(,"vidEpisode":"1"}]})", false},
        {"mixed: an episode's vid is a list", mixed,
         R"({"album_list":[{)" + img + R"(,"videoPlayUrls":[{"order":"1","url":[]}]}]})", false},
        {"mixed: a picture is an object", mixed, R"({"video_list":[{"images":{"150*200":{}}}]})", false},
        {"albums: album without images", albums, R"({"album_list":[{}],"album_count":"1"})", false},
        {"videos: a page of one", videos, R"({"video_list":[{)" + img + R"(}],"video_count":"1"})", true},
        {"sources: nulls read as absent", sources, R"({"src_list":[{"src":"1","vrsAid":null}]})", true},
        {"sources: site is an object", sources, R"({"src_list":[{"site":{}}]})", false},
        {"outer: null list", outer, R"({"video_list":null})", true},
        {"outer: element is text", outer, R"({"video_list":["1"]})", false},
        {"recommend: empty item", recommend, R"({"r":[{}]})", true},
        {"recommend: id is a list", recommend, R"({"r":[{"id":[]}]})", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.map(c.json), c.maps) << c.what;
    }
}

// Callers can tell a key that was not sent, an absent optional, from a list that was sent empty.
TEST(SearchRecords, AbsentListsStayNilAndEmptyOnesStayEmpty) {
    auto hot = build<SearchHotWordsModel>("{}");
    ASSERT_TRUE(hot);
    EXPECT_FALSE(hot->hotwords());
    EXPECT_FALSE(hot->searchwords());
    auto suggest = build<SearchSuggestModel>(R"({"suggest":[]})");
    ASSERT_TRUE(suggest && suggest->suggest());
    EXPECT_TRUE(suggest->suggest()->empty());
    // The numeric id 2 is read as the text "2", and the missing srclist does not stop the channels
    // from mapping.
    auto init = build<NQSearchInitDataModel>(R"({"channel":[{"id":2,"name":"电视剧"}]})");
    ASSERT_TRUE(init && init->channel());
    EXPECT_EQ(init->channel()->at(0)->id(), "2");
    EXPECT_FALSE(init->srclist());
}

TEST(SearchRecords, PicturesForLandscapeAndPosterSlots) {
    // Empty texts are skipped like missing keys. The cases fix this much of the order: 400*300
    // wins over 200*150 and 300*400, 200*150 wins over 300*400, and 150*200 wins over 120*160.
    // With nothing usable the result is empty text, not an absent value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{}", ""},
        {R"({"150*200":"","300*400":"","400*300":"","200*150":"","120*160":""})", ""},
        {R"({"120*160":"s"})", "s"},
        {R"({"300*400":"p","200*150":"l"})", "l"},
        {R"({"400*300":"","150*200":"q","120*160":"s"})", "q"},
        {R"({"400*300":"w","200*150":"l","300*400":"p"})", "w"},
    };
    for (const auto& [json, expected] : cases) {
        auto images = build<NQSearchImagesData>(json);
        ASSERT_TRUE(images) << json;
        // Both getters must give the same picture, so a single expected value serves the two
        // slots.
        EXPECT_EQ(images->getWidthImg(), expected) << json;
        EXPECT_EQ(images->getHeightImg(), expected) << json;
    }
}

TEST(SearchRecords, ReleaseYearInTheDevicesTimeZone) {
    struct Case {
        const char* zone;
        const char* releaseDate; // nullptr: absent
        const char* year;
    };
    // The date is in milliseconds since 1970, and 1262304000000 is midnight UTC on 1 January 2010.
    // In New York, five hours behind, it is still 31 December 2009. A missing date or text that is
    // no number reads as 0, which is 1970 in UTC and Shanghai but 1969 in New York.
    const std::vector<Case> cases = {
        {"Asia/Shanghai", "1262304000000", "2010"},    {"UTC", "1262304000000", "2010"},
        {"America/New_York", "1262304000000", "2009"}, {"UTC", nullptr, "1970"},
        {"America/New_York", nullptr, "1969"},         {"Asia/Shanghai", "abc", "1970"},
    };
    for (const Case& c : cases) {
        // Must stay in scope until getReleaseDate has run, since the year is worked out in the
        // default zone.
        ns::TimeZone::ScopedDefault zone(*ns::TimeZone::named(c.zone));
        // A null pointer leaves the key out altogether instead of sending a null or an empty date.
        std::string json = c.releaseDate ? std::string(R"({"images":{},"releaseDate":")") + c.releaseDate + "\"}"
                                         : std::string(R"({"images":{}})");
        auto album = build<NQSearchAlbumData>(json);
        ASSERT_TRUE(album);
        EXPECT_EQ(album->getReleaseDate(), c.year) << c.zone << " " << (c.releaseDate ? c.releaseDate : "-");
    }
}

TEST(SearchRecords, AlbumClientStateIsTheClientsOwn) {
    // The answer cannot set the page's state of an album.
    auto album = build<NQSearchAlbumData>(
        R"({"images":{},"videoType":"0001","isUnfold":"1","selectedIndex":"4","sourceSelectedIndex":"2"})");
    ASSERT_TRUE(album);
    // videoType does come from the answer, and "0001" marks a main video. The three state keys
    // sent beside it are ignored, so the getters below give the starting values "-1" and "0", not
    // 4 or 2.
    EXPECT_TRUE(album->isMainVideo());
    EXPECT_FALSE(album->getIsUnfold());
    EXPECT_EQ(album->selectedIndex(), "-1");
    EXPECT_EQ(album->isSourceUnfold(), "0");
    EXPECT_EQ(album->sourceSelectedIndex(), "0");
    EXPECT_FALSE(album->sourceList());

    // Only the exact text "1" means unfolded: " 1" is not trimmed and "11" is not matched by its
    // first character.
    for (const char* text : {"0", "", "yes", "11", " 1"}) {
        album->setIsUnfold(std::string(text));
        EXPECT_FALSE(album->getIsUnfold()) << text;
    }
    // setUnfold writes the same text that setIsUnfold takes, so both ways of setting it share one
    // state.
    album->setUnfold(true);
    EXPECT_EQ(album->isUnfold(), "1");
    EXPECT_TRUE(album->getIsUnfold());
    album->setUnfold(false);
    EXPECT_EQ(album->isUnfold(), "0");
    album->setVideoType(std::string("0002"));
    EXPECT_FALSE(album->isMainVideo());
}

} // namespace
