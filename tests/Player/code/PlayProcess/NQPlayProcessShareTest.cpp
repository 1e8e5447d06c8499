// Sharing from the player through the play process and the sharing engine: whatever the platform answers, a
// share that started ends with NQPlayProcessShareProcessFinished (at once, or when its alert is dismissed),
// unless it went on to the composer.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Utility/AlertTexts.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ReachabilitySource.h"
#include "platform/uikit/AlertView.h"
#include "service/MovieDetailModel.h"
#include "service/NQJSONModel.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

struct ShareRecorder : NQPlayProcessDelegate {
    std::vector<int> sharedTo;
    int finished = 0;
    void NQPlayProcessShareToWithVideoModel(int type, const std::shared_ptr<VideoModel>&) override {
        sharedTo.push_back(type);
    }
    void NQPlayProcessShareProcessFinished() override { ++finished; }
};

// An engine whose platforms answer as the test says; logins report to the delegate only when the test asks.
class TestEngine : public WeiboSharedEngine {
public:
    int status = 0;
    std::vector<int> logins;
    int getStatusByShareType(int) override { return status; }
    void enterNqContentSharePlatformByShareTypeResultDelegate(int type,
                                                              std::weak_ptr<WeiBoSharedDelegate> delegate) override {
        setResultDelegate(std::move(delegate));
        logins.push_back(type);
    }
};

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        process->setDelegate(recorder);
        auto detail = NQJSONModel::modelWithJSON<MovieDetailModel>(ns::Value::dictionaryOf(
            {{"id", "100001"},
             {"nameCn", "春潮往事"},
             {"cid", "2"},
             {"type", "1"},
             {"at", "1"},
             {"play", "1"},
             {"jump", "0"},
             {"pay", "0"},
             {"picCollections", ns::Value::dictionaryOf({{"400*300", "http://pic.example/a.jpg"}})}}));
        ASSERT_TRUE(detail);
        process->setMovieDetail(detail);
        auto video = std::make_shared<VideoModel>();
        video->setId("200001");
        process->playingInfo()->setVideo(video);
    }
    void TearDown() override {
        for (auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
        AlertTexts::install({}, {});
    }
    // The one alert on screen, dismissed with its button; its message.
    static std::string dismissAlert() {
        auto alerts = ui::AlertView::visibleAlerts();
        EXPECT_EQ(alerts.size(), 1u);
        if (alerts.empty()) {
            return "<none>";
        }
        const std::string message = alerts.back()->title() + "|" + alerts.back()->message();
        EXPECT_TRUE(alerts.back()->tapButtonAtIndex(0));
        return message;
    }

    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::shared_ptr<TestEngine> engine = std::make_shared<TestEngine>();
    ns::ScopedOverride<WeiboSharedEngine> engineScope{engine};
    std::shared_ptr<NQPlayProcess> process = std::make_shared<NQPlayProcess>();
    std::shared_ptr<ShareRecorder> recorder = std::make_shared<ShareRecorder>();
};

// Offline nothing reaches the engine: the no-network alert, and the share ends with it; without a text for the
// alert the share ends at once.
TEST_F(ShareTest, OfflineTheNoNetworkAlertEndsTheShare) {
    reachability->setFlags(net::FakeReachability::kNone);
    process->share(0);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(recorder->finished, 1);

    AlertTexts::install([](int id) { return id == 28 ? std::string("网络连接异常,请检查您的网络") : std::string(); },
                        [](int) { return std::nullopt; });
    process->share(0);
    EXPECT_TRUE(engine->logins.empty());
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(dismissAlert(), "|网络连接异常,请检查您的网络");
    EXPECT_EQ(recorder->finished, 2);
}

// A logged-in platform goes to the composer at once and is selected; without the album detail there is nothing
// to compose and the share ends.
TEST_F(ShareTest, ALoggedInPlatformGoesOnToTheComposer) {
    engine->status = 1;
    process->share(2);
    EXPECT_EQ(recorder->sharedTo, std::vector<int>{2});
    EXPECT_TRUE(engine->getSelStatusByShareType(2));
    EXPECT_TRUE(engine->logins.empty());
    EXPECT_EQ(recorder->finished, 0);

    process->setMovieDetail(nullptr);
    process->share(2);
    EXPECT_EQ(recorder->sharedTo, std::vector<int>{2});
    EXPECT_EQ(recorder->finished, 1);
}

// The engine's answers to a login: success goes on (and selects the platform), a cancel ends at once, the
// other failures and a logout end when their alert is dismissed. The logout alert fills the server's text with
// the platform's title and leaves any further placeholder as written.
TEST_F(ShareTest, EveryLoginOutcomeEndsOrGoesOn) {
    process->share(0);
    ASSERT_EQ(engine->logins, std::vector<int>{0});
    ASSERT_EQ(engine->resultDelegate().get(), process.get());
    process->weiBoSharePlatformLoginSuccShareContent(0, "");
    EXPECT_EQ(recorder->sharedTo, std::vector<int>{0});

    process->weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(3, WeiBoSharedDelegate::kLoginCancelled, "");
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    process->weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(3, WeiBoSharedDelegate::kLoginFailed, "ignored");
    EXPECT_EQ(dismissAlert(), "|登录失败！");
    EXPECT_EQ(recorder->finished, 2);

    process->weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(3, WeiBoSharedDelegate::kLoginExpired, "授权已过期");
    EXPECT_EQ(dismissAlert(), "|授权已过期");
    EXPECT_EQ(recorder->finished, 3);

    AlertTexts::install([](int id) { return id == 23 ? std::string("%@已解除绑定 %d%@") : std::string(); },
                        [](int id) { return id == 23 ? std::optional<std::string>("提示") : std::nullopt; });
    process->weiBoSharePlatformLogOut(0);
    EXPECT_EQ(dismissAlert(), "提示|新浪微博已解除绑定 %d%@");
    EXPECT_EQ(recorder->finished, 4);
}

// WeChat shares the album's picture alone; without WeChat on the desktop the engine says so and the share ends
// with that alert.
TEST_F(ShareTest, WeChatSharesTheAlbumPictureAndEndsWhenItIsMissing) {
    ns::ScopedOverride<WeiboSharedEngine> plain{std::make_shared<WeiboSharedEngine>()};
    process->share(1);
    auto shared = WeiboSharedEngine::sharedWeiboSharedEngine();
    EXPECT_EQ(shared->shareImageURL(), std::optional<std::string>("http://pic.example/a.jpg"));
    EXPECT_FALSE(shared->shareContent());
    EXPECT_FALSE(shared->sharePlayingURL());
    EXPECT_EQ(dismissAlert(), std::string("|") + WeiboSharedEngine::kWeiXinNotInstalled);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_TRUE(recorder->sharedTo.empty());
}

} // namespace
