/*
 * Push messages are checked here at three levels: the static payload and token helpers, the
 * prompts of a launched app, and the local socket that carries a message in from the demo service.
 * The fixture launches the app, puts recorders in place of the jump targets and clears the
 * first-run card; a test then hands in a payload, advances the harness clock and compares the
 * visible alerts and the recorded jumps. The channel tests do without the fixture: they talk to
 * the socket in real time and run the main loop themselves, so they decide when the app takes a
 * message.
 */
#include "Player/code/AppShell/NQPushManager.h"

#include "Player/code/AppShell/NQFirstPagePopView.h"
#include "Player/code/AppShell/NQPushChannel.h"
#include "Player/code/Live/NQLiveViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/DeviceManager.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "demo/src/PushSender.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/RemoteNotificationSource.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "ui/NQAlertView.h"
#include "ui/NQToastView.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using appshelltest::AppShellHarness;

// Answers through the main queue, so registration completes when the loop runs and not inside the
// call. The nine bytes make two full groups of four and a last group of one in the token text.
class FixedTokenSource : public ui::RemoteNotificationSource {
public:
    void registerDevice(Answer answer) override {
        ns::dispatchAsyncMain([answer] { answer({0x0a, 0x0b, 0x0c, 0x0d, 0xe0, 0xf1, 0x10, 0x11, 0x12}, ""); });
    }
};

// Builds a payload whose msgid follows from its target: two messages for resid "100" without a
// code both carry "m-100", whatever their alert says. With type "1" and the default `at` of 2, the
// tests expect a jump with play-from 8.
ns::Value message(const std::string& alert, const std::string& type, const std::string& resid,
                  const std::string& code = "", int at = 2) {
    auto payload = ns::Value::dictionaryOf({{"msgid", "m-" + resid + code},
                                            {"aps", ns::Value::dictionaryOf({{"alert", alert}})},
                                            {"type", type},
                                            {"resid", resid},
                                            {"at", at}});
    // Without a code the key is left out altogether instead of being sent as an empty text.
    if (!code.empty()) {
        payload.set("code", code);
    }
    return payload;
}

class PushTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Targets are shared by the whole process, so they are reset before this test's recorders
        // go in.
        ViewControllerNavManager::resetTargets();
        auto& targets = ViewControllerNavManager::targets();
        // Records type, album and play-from, as in "play 1/200/8"; the other three arguments are
        // ignored.
        targets.playMovie = [this](int type, const std::string& albumId, const std::string&, int, const std::string&,
                                   int playFrom) {
            opened.push_back("play " + std::to_string(type) + "/" + albumId + "/" + std::to_string(playFrom));
        };
        delegate = harness.launch();
        // The root tab bar installs its own live entry at launch; record it instead.
        targets.gotoLiveController = [this](const std::string& code) { opened.push_back("live " + code); };
        harness.clock.runUntilIdle();
        // The first run's recommendation card comes with the home page's answers, in real time; left to come
        // during a test, it would lie over the prompts and take their taps.
        ASSERT_TRUE(harness.waitFor([] {
            // Existing is not enough: the card must be in a window before it is closed, or it
            // could still appear later.
            auto card = NQFirstPagePopView::shardedFirstPageViewIfExisted();
            return card && card->window();
        }));
        NQFirstPagePopView::shardedFirstPageViewIfExisted()->close(false);
        harness.clock.runUntilIdle();
        // Whatever the launch itself opened is dropped, so that tests can compare the whole
        // vector.
        opened.clear();
    }
    void TearDown() override {
        // Visible alerts are shared state as well. Dismissing with the cancel index keeps a prompt
        // that a test left open from counting as accepted.
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        // The recorders capture this fixture, so they must be gone before it is destroyed.
        ViewControllerNavManager::resetTargets();
    }

    static std::shared_ptr<ui::AlertView> topAlert() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // Goes through the application, which picks the delegate method; receiveOlder calls the older
    // method directly. The spacing and plain-notice tests use the older entry, the repeat tests
    // this one.
    void receiveNewer(const ns::Value& payload) { ui::Application::shared()->receiveRemoteNotification(payload); }
    void receiveOlder(const ns::Value& payload) {
        delegate->applicationDidReceiveRemoteNotification(*ui::Application::shared(), payload);
    }

    AppShellHarness harness;
    std::shared_ptr<QiroZazeClientAppDelegate> delegate;
    // Jumps in the order they were made, written as "play type/album/play-from" or "live code".
    std::vector<std::string> opened;
};

TEST(PushPayload, OnlyPlainIdentifiersAndSmallJumpCodesPass) {
    const auto alert = ns::Value::dictionaryOf({{"alert", "新片上线"}});
    struct Case {
        ns::Value payload;
        bool valid;
    };
    // Number fields may come as numbers or as digit texts (`at` 2 and "6", msgid 17), and no field
    // beyond aps is required. The refused rows show that a text must be numeric as a whole ("2;
    // rm" fails), that -1 and 100 lie outside the range of `at`, that aps must be a dictionary,
    // and that a 65-character resid or a 2,000-character alert is too long.
    const std::vector<Case> cases = {
        {ns::Value::dictionaryOf({{"aps", alert}, {"type", "1"}, {"resid", "9001"}, {"at", 2}}), true},
        {ns::Value::dictionaryOf({{"aps", alert}, {"code", "cctv-5"}, {"at", "6"}, {"msgid", 17}}), true},
        {ns::Value::dictionaryOf({{"aps", alert}}), true},
        {ns::Value("not a dictionary"), false},
        {ns::Value::dictionaryOf({{"resid", "../../etc/passwd"}}), false},
        {ns::Value::dictionaryOf({{"code", "a b"}}), false},
        {ns::Value::dictionaryOf({{"type", ns::Value::dictionaryOf({})}}), false},
        {ns::Value::dictionaryOf({{"at", 100}}), false},
        {ns::Value::dictionaryOf({{"at", -1}}), false},
        {ns::Value::dictionaryOf({{"at", "2; rm"}}), false},
        {ns::Value::dictionaryOf({{"aps", "text"}}), false},
        {ns::Value::dictionaryOf({{"aps", ns::Value::dictionaryOf({{"alert", std::string(2000, 'x')}})}}), false},
        {ns::Value::dictionaryOf({{"resid", std::string(65, '1')}}), false},
    };
    for (const auto& c : cases) {
        // The printed payload tells which row failed.
        EXPECT_EQ(NQPushManager::isValidPayload(c.payload), c.valid) << c.payload.description();
    }
}

TEST(PushToken, TextIsLowerHexInGroupsOfFourBytes) {
    EXPECT_EQ(NQPushManager::tokenText(ns::Value::data({0x0a, 0x0b, 0x0c, 0x0d, 0xe0, 0xf1, 0x10, 0x11, 0x12})),
              "<0a0b0c0d e0f11011 12>");
}

TEST_F(PushTest, RegistrationReportsTheTokenAndStoresIt) {
    // SetUp has already launched the app with the platform's source, so the override affects the
    // next registration, which the notification below sets off.
    ns::ScopedOverride<ui::RemoteNotificationSource> source(std::make_shared<FixedTokenSource>());
    SettingManager::setStatusOfPush(true);
    ns::NotificationCenter::shared()->post(kOpenPushNotification);
    harness.clock.runUntilIdle();
    ASSERT_TRUE(harness.waitFor([&] {
        for (const auto& r : harness.service.requestLog()) {
            if (r.params.count("dev_token")) {
                return true;
            }
        }
        return false;
    }));
    // The launch registered with the platform's own token first; the report of the fixed token follows.
    const std::string token = "<0a0b0c0d e0f11011 12>";
    // The wait above is satisfied by any reported token, even the launch's own; this one insists
    // on the fixed token.
    auto reported = [&] {
        for (const auto& r : harness.service.requestLog()) {
            auto it = r.params.find("dev_token");
            if (it != r.params.end() && it->second == token) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(harness.waitFor(reported));
    // Reports of the launch's token are skipped, so the checks apply to the fixed token's
    // requests.
    for (const auto& r : harness.service.requestLog()) {
        auto t = r.params.find("dev_token");
        if (t == r.params.end() || t->second != token) {
            continue;
        }
        // A missing parameter becomes "<absent>", which fails the comparison with readable text
        // instead of dereferencing the end iterator.
        auto param = [&](const char* key) {
            auto it = r.params.find(key);
            return it == r.params.end() ? std::string("<absent>") : it->second;
        };
        EXPECT_EQ(param("ctl"), "iosdevice");
        EXPECT_EQ(param("dev_token"), "<0a0b0c0d e0f11011 12>");
        EXPECT_EQ(param("app_type"), "zAze");
        EXPECT_EQ(param("devid"), DeviceManager::getDeviceUUID());
        // Just the leading "V" is compared, so a new version number does not break the test.
        EXPECT_EQ(param("app_version").substr(0, 1), "V");
    }
    EXPECT_EQ(SettingManager::getStringValueFromUserDefaults(SettingManager::kDeviceTokenKey).text(),
              "<0a0b0c0d e0f11011 12>");
}

TEST_F(PushTest, PromptsAreSpacedByTwentySecondsAndCloseThemselvesAfterTen) {
    receiveOlder(message("第一条", "1", "100"));
    auto first = topAlert();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag(), NQPushManager::kPushAlertTag);
    EXPECT_EQ(first->title(), "推送通知");
    EXPECT_EQ(first->message(), "第一条");
    EXPECT_EQ(first->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(first->buttonTitleAtIndex(1), "去观看");

    // Counted from the first message, the clock stops at 5, 9.9, 10.1, 24.8 and 25.0 s. The first
    // prompt goes between 9.9 and 10.1 s; the second comes between 24.8 and 25.0 s, which is 20 s
    // after its own message arrived at 5 s.
    harness.clock.advance(5);
    receiveOlder(message("第二条", "1", "200"));
    harness.clock.advance(4.9);
    EXPECT_EQ(topAlert(), first); // still the first one, no second prompt
    harness.clock.advance(0.2);   // 10 s after the first: it closes by itself and opens nothing
    EXPECT_FALSE(topAlert());
    // The manager lets go of its prompt when it closes by itself, not just when a button is
    // tapped.
    EXPECT_FALSE(delegate->pushManager()->pushAlert());
    harness.clock.advance(14.7); // 24.9 s after the second message
    EXPECT_FALSE(topAlert());
    harness.clock.advance(0.2);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), "第二条");
    EXPECT_TRUE(opened.empty());

    // "去观看" opens the last message's item through the jump dispatcher.
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    harness.clock.runUntilIdle();
    EXPECT_EQ(opened, std::vector<std::string>{"play 1/200/8"});
    EXPECT_FALSE(delegate->pushManager()->pushAlert());
}

TEST_F(PushTest, APlainNoticeBlocksPromptsUntilItIsAnswered) {
    auto notice = message("系统维护", "1", "100");
    // This msgtype turns the message into a notice with tag 0 and a single button, instead of the
    // tagged prompt with two.
    notice.set("msgtype", 2);
    receiveOlder(notice);
    auto shown = topAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->tag(), 0);
    EXPECT_EQ(shown->numberOfButtons(), 1);
    EXPECT_EQ(shown->buttonTitleAtIndex(0), "确定");
    receiveOlder(message("新片", "1", "300"));
    // A minute is longer than both the 10 s after which a prompt closes itself and the 20 s
    // spacing: the notice stays and the later message does not join it.
    harness.clock.advance(60);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(0));
    // Answering the notice neither brings up the held-back message at once nor opens the notice's
    // own item, although it carries a type and resid.
    EXPECT_FALSE(delegate->pushManager()->pushAlert());
    EXPECT_TRUE(opened.empty());
}

TEST_F(PushTest, ARepeatedMessagePromptsAgainOnlyAfterAnHour) {
    // Makes sure that receiveNewer has the fetch variant to deliver to; the repeat rule is tested
    // through it.
    ASSERT_TRUE(delegate->implements(ui::ApplicationDelegate::Method::DidReceiveRemoteNotificationFetch));
    const auto live = message("直播开始", "", "", "cctv5");
    receiveNewer(live);
    ASSERT_TRUE(topAlert());
    harness.clock.advance(11); // closed by itself
    ASSERT_FALSE(topAlert());

    // Same code (other texts differ): a repeat.
    receiveNewer(message("直播开始啦", "9", "9", "cctv5"));
    // The clock goes from 11 to 3,011, then 3,599 and 3,600 s after the first prompt. The repeats
    // at 11 and 3,599 s are dropped without restarting the hour, or the message at 3,600 s would
    // be dropped too.
    harness.clock.advance(3000);
    EXPECT_FALSE(topAlert());
    harness.clock.advance(588); // 3,599 s after the prompt
    receiveNewer(live);
    EXPECT_FALSE(topAlert());
    harness.clock.advance(1);
    receiveNewer(live);
    ASSERT_TRUE(topAlert());

    // A message with a live code opens that channel.
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    harness.clock.runUntilIdle();
    EXPECT_EQ(opened, std::vector<std::string>{"live cctv5"});
}

TEST_F(PushTest, SameItemIsARepeatButAnotherJumpCodeIsNew) {
    receiveNewer(message("a", "1", "100", "", 2));
    // By now the first prompt has closed itself and the 20 s spacing is over, so the missing
    // prompt for "b" can be put down to the repeat rule.
    harness.clock.advance(30);
    receiveNewer(message("b", "1", "100", "", 2));
    EXPECT_FALSE(topAlert());
    // Type and resid are the same as before; `at` 1 instead of 2 is enough to make it a new
    // message.
    receiveNewer(message("c", "1", "100", "", 1));
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), "c");
}

TEST_F(PushTest, DirectActionOpensTheTappedMessageWithoutAPrompt) {
    // With this setting on, entering the foreground marks the next message as the one the user
    // tapped. The mark is used up by that message, so the following one gets a prompt, and without
    // waiting 20 s.
    SettingManager::setJpushOn(true);
    delegate->applicationWillEnterForeground(*ui::Application::shared());
    receiveNewer(message("新片", "1", "555"));
    harness.clock.runUntilIdle();
    EXPECT_FALSE(topAlert());
    EXPECT_EQ(opened, std::vector<std::string>{"play 1/555/8"});
    EXPECT_FALSE(delegate->isPushFromBackground());
    // The next message is prompted as usual.
    receiveNewer(message("又一部", "1", "556"));
    EXPECT_TRUE(topAlert());
}

TEST_F(PushTest, OnTheLivePageAToastReplacesThePrompt) {
    // The live page has to go on the selected tab's navigator to be the page in front when the
    // message arrives.
    auto navigator =
        std::dynamic_pointer_cast<ui::NavigationController>(delegate->rootViewController()->selectedViewController());
    ASSERT_TRUE(navigator);
    navigator->pushViewController(ns::make<NQLiveViewController>(), false);
    harness.clock.runUntilIdle();
    receiveNewer(message("直播提醒", "1", "100"));
    EXPECT_FALSE(topAlert());
    EXPECT_FALSE(delegate->pushManager()->pushAlert());
    // The toast itself is not inspected; the stored notice date shows that the message was handled
    // and not dropped.
    EXPECT_TRUE(SettingManager::getStringValueFromUserDefaults(NQPushManager::kLastNoticeDateKey).isNumber());
}

TEST_F(PushTest, MalformedPayloadsShowAndOpenNothing) {
    // A refused payload must also leave the remembered push dictionary as it was, by either entry
    // point.
    const auto before = delegate->pushDictionary();
    receiveNewer(ns::Value::dictionaryOf({{"resid", "1/../x"}, {"type", "1"}, {"at", 2}}));
    receiveOlder(ns::Value::dictionaryOf({{"at", "999"}}));
    // Longer than the 20 s spacing, so a prompt that was merely delayed would show up here.
    harness.clock.advance(30);
    EXPECT_FALSE(topAlert());
    EXPECT_EQ(delegate->pushDictionary(), before);
    EXPECT_TRUE(opened.empty());
}

TEST_F(PushTest, AMessageSentByTheDemoServiceOpensItsTarget) {
    const std::string path = ns::Sandbox::shared()->root() + "/p.sock";
    std::string error;
    auto channel = NQPushChannel::listen(path, &error);
    ASSERT_TRUE(channel) << error;
    demo::installPushSender(harness.service, path, "run-token-1");

    httplib::Client client(harness.service.baseURL());
    // Without the run's token (another local user, a web page) nothing reaches the socket.
    for (const httplib::Headers& headers : {httplib::Headers{}, httplib::Headers{{"X-Push-Token", "run-token-2"}},
                                            httplib::Headers{{"X-Push-Token", ""}}}) {
        auto refused = client.Post("/demo/push", headers, R"({"aps":{"alert":"冒充"}})", "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403);
    }
    harness.clock.advance(1);
    EXPECT_FALSE(topAlert());
    client.set_default_headers({{"X-Push-Token", "run-token-1"}});
    auto bad = client.Post("/demo/push", "{not json", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 200); // the channel took the bytes and drops them
    auto good = client.Post("/demo/push", R"({"aps":{"alert":"新片上线"},"type":"1","resid":"4242","at":2})",
                            "application/json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    // The message crosses a real socket, so this waits in real time instead of advancing the
    // clock.
    ASSERT_TRUE(harness.waitFor([] { return topAlert() != nullptr; }));
    EXPECT_EQ(topAlert()->message(), "新片上线");
    ASSERT_TRUE(ui::AlertView::tapButtonOfTopAlert(1));
    harness.clock.runUntilIdle();
    EXPECT_EQ(opened, std::vector<std::string>{"play 1/4242/8"});

    // Dropping the channel ends the listening. A direct send then fails, and the route, still
    // given the right token, answers 502 for an unreachable socket rather than 403.
    channel.reset();
    EXPECT_FALSE(demo::sendPush(path, "{}", &error));
    auto refused = client.Post("/demo/push", "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 502);
}

// Connects to the channel's socket, writes `bytes` and ends the writing side; answers the descriptor.
int connectAndWrite(const std::string& path, const std::string& bytes, bool finish) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    // Empty `bytes` skip the write, and a partial write counts as a failure just like an error.
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        return -1;
    }
    // Closing the writing side marks the end of the message while the descriptor can still be
    // read, which closedByChannel needs. Without `finish` the message stays open.
    if (finish) {
        ::shutdown(fd, SHUT_WR);
    }
    return fd;
}

// Waits until the channel closed the connection (it has read the message through).
bool closedByChannel(int fd, double seconds) {
    pollfd p{fd, POLLIN, 0};
    char byte;
    // At end of stream poll reports the descriptor readable and read returns 0. A timeout,
    // received data or a read error all give false.
    return ::poll(&p, 1, static_cast<int>(seconds * 1000)) == 1 && ::read(fd, &byte, 1) == 0;
}

// Keeps one entry for each delivery, so the size of `alerts` is the number of notifications the
// app was given.
class CountingDelegate : public ui::ApplicationDelegate {
public:
    void applicationDidReceiveRemoteNotification(ui::Application&, const ns::Value& payload) override {
        alerts.push_back(payload.value("aps").text("alert"));
    }
    std::vector<std::string> alerts;
};

// A burst of pushes before the app takes the first one is one notification, the newest: one prompt, one write of
// the settings, not one each.
TEST(PushChannel, ABurstIsOneNotificationOfTheNewest) {
    ns::testing::TempSandbox sandbox;
    // A fresh application object lets the counting delegate be installed without touching the
    // shared one beyond this test.
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    auto delegate = std::make_shared<CountingDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    const std::string path = sandbox.path("p.sock");
    std::string error;
    auto channel = NQPushChannel::listen(path, &error);
    ASSERT_TRUE(channel) << error;

    // The main loop does not run between the sends, so the app cannot take any of the 30 messages
    // yet.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(demo::sendPush(path, R"({"aps":{"alert":"第)" + std::to_string(i) + R"(条"}})", &error)) << error;
    }
    // Written by hand to keep the descriptor: the channel's close shows that it has read this
    // message. Running the loop before that could deliver an older one.
    const int last = connectAndWrite(path, R"({"aps":{"alert":"最新"}})", true);
    ASSERT_GE(last, 0);
    ASSERT_TRUE(closedByChannel(last, 10));
    ::close(last);
    // 31 messages were sent, yet one entry is expected, the last.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->alerts, std::vector<std::string>{"最新"});

    // The next one after it is taken is delivered on its own.
    ASSERT_TRUE(demo::sendPush(path, R"({"aps":{"alert":"又一条"}})", &error));
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return delegate->alerts.size() == 2; }, 10));
    EXPECT_EQ(delegate->alerts.back(), "又一条");
}

// A sender that trickles its message a byte at a time cannot hold the channel past one deadline for the whole
// message.
TEST(PushChannel, ATricklingSenderIsCutOffAtOneDeadline) {
    ns::testing::TempSandbox sandbox;
    const std::string path = sandbox.path("p.sock");
    std::string error;
    auto channel = NQPushChannel::listen(path, &error);
    ASSERT_TRUE(channel) << error;
    // An opening brace without an end of message leaves the channel waiting for more.
    const int fd = connectAndWrite(path, "{", false);
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    // Three times the deadline, in seconds, leaves room for a slow machine and still bounds the
    // loop if the channel never closes.
    const double limit = NQPushChannel::kMessageDeadlineMs / 1000.0 * 3;
    // Each round sends one blank and then waits up to 0.3 s for the close. A limit that restarted
    // with every read would be renewed each round; one deadline for the whole message is not.
    // MSG_NOSIGNAL keeps a send after the close from ending the test process with SIGPIPE.
    while (!closed && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limit) {
        ::send(fd, " ", 1, MSG_NOSIGNAL); // well within any per-read limit
        closed = closedByChannel(fd, 0.3);
    }
    ::close(fd);
    EXPECT_TRUE(closed) << "the channel still read the message after " << limit << " s";
}

} // namespace
