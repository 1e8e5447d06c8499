// The ad answer parser on real answer shapes and broken ones.

#include "advertising/VHMAdDataParser.h"

#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>

namespace {

// Runs hand-written ad answers through VHMAdDataParser and checks the items and errors that come
// back. Two builders wrap a creative's AdParameters in the nesting the parser walks, one for
// linear and one for non-linear ads, so a table row states only the fields it is about. Slot,
// client and screen are passed along with the answer because the choice of media depends on them.
// The last test also feeds an answer back in as stored text, to check what survives a second
// reading.
std::shared_ptr<VHMClientInfo> tablet() {
    auto client = std::make_shared<VHMClientInfo>();
    client->deviceType = 1;
    client->pv = "5.3";
    return client;
}

// The default client is made anew for each call, so changes to one do not reach the next parse.
// The zot id is fixed at "245", which the cue point test expects to find in the items.
VHMAdParseResult parse(const std::string& answer, int azType = VHMAdSlotPreRoll,
                       std::shared_ptr<VHMClientInfo> client = tablet(), VHMScreenPixels screen = {}) {
    return VHMAdDataParser(screen).parseAdData(answer, {azType, std::move(client)}, "245");
}

// One answer of a linear ad with the given fields in its "Linear" creative and AdParameters.
std::string linearAnswer(const std::string& linearFields, const std::string& params, const std::string& adFields = "") {
    // AdParameters is JSON held inside a JSON string, so params is written out as an escaped
    // string and may be any text, even one that is no object. adFields lands right before "InLine"
    // and must end with its own comma; linearFields must not begin with one, as it is added here.
    return R"({"vast":{"Ad":[{"id":12,)" + adFields +
           R"("InLine":{"Creatives":{"Creative":[{"Linear":{"AdParameters":)" +
           ns::JSONSerialization::write(ns::Value(params)).value() + (linearFields.empty() ? "" : ",") + linearFields +
           "}}]}}}]}}";
}

// Unlike linearAnswer, this adds no comma, so fields has to start with one.
std::string nonLinearAnswer(const std::string& params, const std::string& fields = "") {
    return R"({"vast":{"Ad":[{"InLine":{"Creatives":{"Creative":[{"NonLinearAds":{"NonLinear":[{"AdParameters":)" +
           ns::JSONSerialization::write(ns::Value(params)).value() + fields + "}]}}]}}}]}}";
}

TEST(VHMAdDataParser, BrokenAnswersFailClearly) {
    // Apart from texts that are no JSON object, each row puts a wrong type or an empty list at one
    // level of the nesting, going inwards from "vast" to the trackers and clicks.
    const char* broken[] = {
        "",
        "not json",
        "[1,2]",
        "12",
        R"({"vast":"x"})",
        R"({"vast":{"Ad":{"id":1}}})",
        R"({"vast":{"Ad":[3]}})",
        R"({"vast":{"Ad":[{"InLine":[]}]}})",
        R"({"vast":{"Ad":[{"InLine":{"Creatives":{"Creative":[]}}}]}})",
        R"({"vast":{"Ad":[{"InLine":{"Creatives":{"Creative":"x"}}}]}})",
        R"({"vast":{"Ad":[{"InLine":{"Creatives":{"Creative":[{"NonLinearAds":{"NonLinear":[]}}]}}}]}})",
        R"({"vast":{"Ad":[{"InLine":{"Impression":"http://a"}}]}})",
        R"({"vast":{"Ad":[{"InLine":{"Impression":["http://a"]}}]}})",
        R"({"vast":{"Ad":[{"InLine":{"Creatives":{"Creative":[{"Linear":{"TrackingEvents":{"Tracking":[1]}}}]}}}]}})",
        R"({"vast":{"Ad":[{"InLine":{"Creatives":{"Creative":[{"Linear":{"VideoClicks":"x"}}]}}}]}})",
    };
    for (const char* answer : broken) {
        const VHMAdParseResult result = parse(answer);
        EXPECT_FALSE(result.ok()) << answer;
        // A failure gives no partial result: a caller finds either all the items or none.
        EXPECT_TRUE(result.items.empty()) << answer;
    }
}

TEST(VHMAdDataParser, AnswersWithoutAdsOrFields) {
    // The counterpart of the broken rows: a key that is missing, null or an empty list means no
    // ads, and only a value of the wrong type is an error.
    for (const char* answer : {R"({"vast":{"Ad":[]}})", "{}", R"({"vast":null})", R"({"vast":{}})"}) {
        const VHMAdParseResult result = parse(answer);
        EXPECT_TRUE(result.ok()) << answer << ": " << result.error;
        EXPECT_TRUE(result.items.empty()) << answer;
    }
    // Missing keys leave fields empty: a wrapper (the only kind this client does not follow) has no media.
    const VHMAdParseResult wrapper =
        parse(R"({"vast":{"Ad":[{"id":"12","Wrapper":{"VASTAdTagURI":"http://zot/s?again"}}]}})");
    ASSERT_TRUE(wrapper.ok()) << wrapper.error;
    ASSERT_EQ(wrapper.items.size(), 1u);
    const auto& item = *wrapper.items[0];
    // The wrapper's id "12" is not carried over, whereas the InLine ad of the linear test, with
    // the number 12, comes out as "12".
    EXPECT_EQ(item.adId, "");
    EXPECT_EQ(item.mediaFileURL, "");
    EXPECT_EQ(item.mediaFileType, 0);
    EXPECT_EQ(item.duration, 0);
    EXPECT_TRUE(item.extraInfo->adData->trackingEvents.empty());
}

TEST(VHMAdDataParser, LinearTrackersAndDuration) {
    // Six trackers in mixed order with "start" in the middle, to show that offsets follow the
    // event and not the place in the list.
    const std::string trackers = R"("TrackingEvents":{"Tracking":[
        {"event":"firstQuartile","cdata":"http://t/1"},{"event":"midpoint","cdata":"http://t/2"},
        {"event":"thirdQuartile","cdata":"http://t/3"},{"event":"start","cdata":"http://t/0"},
        {"event":"pause","cdata":"http://t/p","offset":"4"},{"event":"complete","cdata":"http://t/c"}]})";
    struct Case {
        std::string params;
        // A duration in AdParameters, as number or as text, wins over the creative's 15 seconds.
        int duration;
        // Quarter, half and three quarters of the duration that won, as text with six decimals: 15
        // gives 3.75, 7.5 and 11.25, and 10 gives 2.5, 5 and 7.5.
        const char* offsets[3];
    } cases[] = {
        {R"({"url":"http://m/a.mp4"})", 15, {"3.750000", "7.500000", "11.250000"}},
        {R"({"url":"http://m/a.mp4","duration":10})", 10, {"2.500000", "5.000000", "7.500000"}},
        {R"({"url":"http://m/a.mp4","duration":"10"})", 10, {"2.500000", "5.000000", "7.500000"}},
    };
    for (const Case& c : cases) {
        const VHMAdParseResult result = parse(linearAnswer(R"("Duration":15,)" + trackers, c.params));
        ASSERT_TRUE(result.ok()) << result.error;
        const auto& item = *result.items.at(0);
        EXPECT_EQ(item.adId, "12");
        EXPECT_EQ(item.duration, c.duration);
        const auto& progress = item.extraInfo->adData->trackingEvents;
        // Five of the six: "complete" goes to a list of its own, checked below.
        ASSERT_EQ(progress.size(), 5u);
        for (int i = 0; i < 3; ++i) {
            // The quartile events lose their names and become plain progress events, told apart
            // only by their offset.
            EXPECT_EQ(progress[i].event, "progress");
            EXPECT_EQ(progress[i].offset, c.offsets[i]);
        }
        EXPECT_EQ(progress[3].offset, "0");
        EXPECT_EQ(progress[4].event, "pause");
        // An offset given in the answer is kept as it is and not derived from the duration.
        EXPECT_EQ(progress[4].offset, "4");
        ASSERT_EQ(item.extraInfo->adData->completeTrackingEvents.size(), 1u);
        EXPECT_EQ(item.extraInfo->adData->completeTrackingEvents[0].url, "http://t/c");
        EXPECT_EQ(item.mediaFileType, 1);
    }
}

TEST(VHMAdDataParser, ClickBehaviourAndIndex) {
    struct Case {
        std::string params;
        // Whether the ad has a click-through address. "openType" counts only with one, while vid
        // with pid, or a stream code, sets the click type without it. A vid alone gives no click
        // type even when the address is there.
        bool clickTarget;
        int type;
        // Accepted as a number or as text holding one; a list falls back to 0.
        int index;
    } cases[] = {
        {R"({"openType":"WebView"})", false, VHMClickNone, 0},
        {R"({"openType":"WebView"})", true, VHMClickWebView, 0},
        {R"({"openType":"Other","index":3})", true, VHMClickBrowser, 3},
        {R"({"vid":"1","index":"3"})", true, VHMClickNone, 3},
        {R"({"vid":"1","pid":"2"})", false, VHMClickPlayVideo, 0},
        {R"({"streamCode":"x"})", false, VHMClickPlayLive, 0},
        {R"({"index":[3]})", false, VHMClickNone, 0},
        {R"(not an object)", true, VHMClickNone, 0},
    };
    for (const Case& c : cases) {
        const std::string fields = c.clickTarget ? R"(,"NonLinearClickThrough":"http://c")" : "";
        const VHMAdParseResult result = parse(nonLinearAnswer(c.params, fields));
        // Odd parameters are no error: even text that is no object yields an item, with no click
        // type and index 0.
        ASSERT_TRUE(result.ok()) << c.params << ": " << result.error;
        EXPECT_EQ(result.items.at(0)->clickShowType, c.type) << c.params;
        EXPECT_EQ(result.items.at(0)->adIndex, c.index) << c.params;
    }
    const auto video = parse(nonLinearAnswer(R"({"vid":"1","pid":"2"})")).items.at(0);
    ASSERT_TRUE(video->specialInfo);
    EXPECT_EQ(video->specialInfo->vid, "1");
    EXPECT_EQ(video->specialInfo->pid, "2");
}

TEST(VHMAdDataParser, MediaChoice) {
    // Has to be set before the rows are parsed. The two rows whose media address begins with the
    // last entry are the ones expected to gain playback parameters, joined with "?" or, where a
    // query already exists, with "&".
    VHMDebugManager::setServers({"http://zot.test/", "", "", "", "http://cdn."});
    struct Case {
        int azType;
        // Matters for cue point 3, where it decides between two addresses: 5.2.2 and 6.0 take
        // "video_url", 4.9 and 5.10 take "url".
        std::string pv;
        int cuePoint;
        // Picks the splash picture, and the order of the two numbers counts: {768, 1024} takes the
        // small one, {1024, 768} the large one. The banner row has a sized picture too but ends up
        // without any address.
        VHMScreenPixels screen;
        std::string params;
        std::string url;
        int fileType;
    } cases[] = {
        {VHMAdSlotPause, "5.3", 0, {}, R"({"url":"http://m/a.JPG"})", "http://m/a.JPG", 1},
        {VHMAdSlotPause, "5.3", 0, {}, R"({"url":"http://m/a.png?x=1"})", "http://m/a.png?x=1", 0},
        {VHMAdSlotPause, "5.2.2", 3, {}, R"({"url":"u.jpg","video_url":"v.mp4"})", "v.mp4", 1},
        {VHMAdSlotPause, "6.0", 3, {}, R"({"url":"u.jpg","video_url":"v.mp4"})", "v.mp4", 1},
        {VHMAdSlotPause, "5.10", 3, {}, R"({"url":"u.jpg","video_url":"v.mp4"})", "u.jpg", 0},
        {VHMAdSlotPause, "4.9", 3, {}, R"({"url":"u.jpg","video_url":"v.mp4"})", "u.jpg", 0},
        {VHMAdSlotSplash, "5.3", 0, {768, 1024}, R"({"url_1024_768":"s.png","url_2048_1536":"l.png"})", "s.png", 0},
        {VHMAdSlotSplash, "5.3", 0, {1536, 2048}, R"({"url_1024_768":"s.png","url_2048_1536":"l.png"})", "l.png", 0},
        {VHMAdSlotSplash, "5.3", 0, {1024, 768}, R"({"url_1024_768":"s.png","url_2048_1536":"l.png"})", "l.png", 0},
        {VHMAdSlotBanner, "5.3", 0, {}, R"({"url_1024_768":"s.png"})", "", 0},
        {VHMAdSlotPause,
         "5.3",
         0,
         {},
         R"({"url":"http://cdn.v.test/a.mp4?k=1"})",
         "http://cdn.v.test/a.mp4?k=1&playid=0&platid=100&splatid=10000&termid=2&pay=0&ostype=macos&hwtype=zaze",
         1},
        {VHMAdSlotPause,
         "5.3",
         0,
         {},
         R"({"url":"http://cdn.v.test/a.mp4"})",
         "http://cdn.v.test/a.mp4?playid=0&platid=100&splatid=10000&termid=2&pay=0&ostype=macos&hwtype=zaze",
         1},
        {VHMAdSlotPause, "5.3", 0, {}, R"({"url":42})", "", 0},
    };
    for (const Case& c : cases) {
        auto client = tablet();
        client->pv = c.pv;
        // Ends with the comma that linearAnswer expects after the extra ad fields.
        const std::string cue = R"("cuepoint_type":)" + std::to_string(c.cuePoint) + ",";
        const VHMAdParseResult result = parse(linearAnswer("", c.params, cue), c.azType, client, c.screen);
        ASSERT_TRUE(result.ok()) << c.params << ": " << result.error;
        // An address that is no text, such as the number 42, leaves the item with an empty one and
        // the parse still succeeds.
        EXPECT_EQ(result.items.at(0)->mediaFileURL, c.url) << c.params << " pv " << c.pv;
        EXPECT_EQ(result.items.at(0)->mediaFileType, c.fileType) << c.params;
    }
}

TEST(VHMAdDataParser, CuePointsStampAndStoredAnswers) {
    // Three ads asked for as pre-roll; only cuepoint_type 3 moves its ad to the cue point slot,
    // while "1" and a missing type keep the requested one.
    const std::string answer = R"({"vast":{"stime":1781700000,"Ad":[{"id":1,"cuepoint_type":"1"},
        {"id":2,"cuepoint_type":3},{"id":3}]}})";
    const VHMAdParseResult result = parse(answer, VHMAdSlotPreRoll);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.items.size(), 3u);
    EXPECT_EQ(result.items[0]->azType, VHMAdSlotPreRoll);
    EXPECT_EQ(result.items[1]->azType, VHMAdSlotCuePoint);
    EXPECT_EQ(result.items[1]->extraInfo->azType, VHMAdSlotCuePoint);
    EXPECT_EQ(result.items[2]->azType, VHMAdSlotPreRoll);
    EXPECT_EQ(result.items[0]->extraInfo->zot, "245");
    EXPECT_EQ(result.items[0]->extraInfo->adData->vastData->stime, "1781700000");
    ASSERT_TRUE(result.items[0]->extraInfo->gotAdDataTime);

    // The answer text carries its receipt time, and a stored answer read again keeps it.
    ASSERT_TRUE(result.items[0]->adJSONStr);
    const std::string stored = *result.items[0]->adJSONStr;
    EXPECT_EQ(result.items[0]->adJSONStr, result.items[2]->adJSONStr); // one text for the whole answer
    const auto storedAnswer = ns::JSONSerialization::parse(stored);
    ASSERT_TRUE(storedAnswer);
    const std::string stamp = storedAnswer->text("gotAdDataTime");
    // The field can hold fractions of a second and the stamp is whole seconds, so the fraction is
    // cut off before comparing.
    EXPECT_EQ(std::to_string(static_cast<long long>(*result.items[0]->extraInfo->gotAdDataTime)), stamp);

    auto withStamp = storedAnswer->value("vast");
    // The same ads under a stamp of 1000, far from the current time, so that a stamp renewed on
    // reading would show.
    const std::string older =
        R"({"gotAdDataTime":"1000","vast":)" + ns::JSONSerialization::write(withStamp).value() + "}";
    // A pause record reads it again with its own slot and zot id.
    const VHMAdParseResult again = VHMAdDataParser().parseStoredAdData(older, tablet(), VHMAdSlotPause, "266");
    ASSERT_TRUE(again.ok()) << again.error;
    ASSERT_EQ(again.items.size(), 3u);
    // This is the ad with cuepoint_type 3, a cue point in the first reading; here the slot given
    // by the caller stands.
    EXPECT_EQ(again.items[1]->azType, VHMAdSlotPause);
    EXPECT_EQ(again.items[1]->extraInfo->zot, "266");
    EXPECT_EQ(again.items[1]->extraInfo->gotAdDataTime, 1000.0);
    // The stored text is handed on unchanged and gets no second stamp.
    EXPECT_EQ(*again.items[1]->adJSONStr, older);
    EXPECT_FALSE(VHMAdDataParser().parseStoredAdData("{", tablet(), VHMAdSlotPause, "266").ok());
}

} // namespace
