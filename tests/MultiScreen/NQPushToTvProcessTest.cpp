// The push to a television as the player drives it, against the demo service and its television peer on
// loopback: the alerts and sheets a user meets, what the television is asked to do, the toasts and the marks.

#include "MultiScreen/NQPushToTvProcess.h"

#include "MultiScreen/MultiScreenFrame.h"
#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Utility/SettingManager.h"
#include "demo/src/DemoService.h"
#include "demo/src/TvPeer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/host/WindowInput.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "service/MovieDetailModel.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/LoopbackTest.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQCustomActionSheet.h"
#include "ui/NQCustomAlertView.h"
#include "ui/NQLoadingView.h"
#include "ui/NQToastView.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// Drives whole pushes from the start call to the toast, alert or cancelled sheet that ends them,
// and checks the television's log for what arrived. A test starts a push, runs the main loop until
// the expected sheet or alert is up, then makes the choice through the helpers or with a real tap
// or key. The toast label is shared and keeps its text, so it is cleared before a step whose toast
// matters. A second, scripted television with its own thread shows which side closed a link.
constexpr double kIoCap = 20.0;
constexpr int kPlay = NQPushToTvProcess::kPushPlay;
constexpr int kDownload = NQPushToTvProcess::kPushDownload;

// Stands in for the player page: requests the process passes on become words in commands, and
// nothing is acted on, so a push that waits for the player stays unfinished.
class Player : public NQPlayControlDelegate {
public:
    void NQPlayControlLogin() override { commands.emplace_back("login"); }
    void NQPlayControlPay(int kind) override { commands.push_back("pay " + std::to_string(kind)); }
    void NQPlayControlMegaTVInfo() override { commands.emplace_back("tv info"); }
    void NQPlayControlLoginToTv() override { commands.emplace_back("log a tv in"); }
    void NQPlayControlJumpToUserInfo() override { commands.emplace_back("user"); }
    std::vector<std::string> commands;
};

// Builds the logged-in user. Both kinds of account used here have isvip "1"; vipType decides, as 2
// gets to the televisions while 1 gets the upgrade alert.
ns::Value member(const std::string& name, int vipType) {
    return ns::Value::dictionaryOf({{"uid", "7"},
                                    {"username", name},
                                    {"nickname", "小" + name},
                                    {"isvip", "1"},
                                    {"vipinfo", ns::Value::dictionaryOf({{"vipType", vipType}})}});
}

// A television of the test's own, as real ones are: it answers the link's loadbalance (naming itself), init and
// device list (two televisions), and drops the links left idle when told to (its idle timer, run by the test). It
// tells how each device link ended: "closed by the app" or "dropped idle".
class IdleDroppingTv {
public:
    // The port is taken from listener_, which is declared before it. The thread starts in the
    // body, when the members that serve() uses have been built.
    IdleDroppingTv() : port_(listener_.port()) {
        thread_ = std::thread([this] { serve(); });
    }
    ~IdleDroppingTv() {
        // serve() reads the flag once per pass, and a pass waits at most 20 ms in poll. The join
        // comes before the members are destroyed, so the thread does not outlive them.
        stop_ = true;
        thread_.join();
    }
    int port() const { return port_; }
    // Returns once the links open now are dropped: a drop still pending would end the next search's link.
    void dropIdleLinks() {
        std::unique_lock lock(mutex_);
        // Each request takes the next number and waits until serve() has done that many: the first
        // call asks for 1 and returns once dropsDone_ is 1. The wait has no time limit, so serve()
        // must be running.
        const std::uint64_t asked = ++dropsAsked_;
        dropped_.wait(lock, [&] { return dropsDone_ >= asked; });
    }
    // Returns a copy made under the lock, because serve() may append while the test reads.
    std::vector<std::string> deviceLinkEnds() const {
        std::lock_guard lock(mutex_);
        return ends_;
    }

private:
    struct Link {
        int fd;
        // Bytes received but not yet answered; a frame may arrive in several pieces.
        std::string pending;
        bool device = false; // init came on it
    };
    // Picks the reply by the message's "act". Text that does not parse, or has no act, gives an
    // empty act and so the "fail" reply. An init also changes the link, which is why it is passed
    // by reference.
    std::string answer(const std::string& text, Link& link) const {
        const auto message = demo::parseQuotedObject(text);
        const std::string act = message && message->contains("act") ? message->at("act") : std::string();
        if (act == "loadbalance") {
            // Names this same listener as the device server, so the app's next link comes back
            // here and one thread serves both kinds.
            return R"({"msg":"success","serverIp":"127.0.0.1","serverPort":")" + std::to_string(port_) + "\"}";
        }
        if (act == "init") {
            // From here on the end of this link is recorded; a link that only asked for the load
            // balance ends unrecorded.
            link.device = true;
            return R"({"msg":"success","deviceId":"pad-1"})";
        }
        if (act == "query_device_list") {
            return R"({"msg":"success","data":[{"type":"1","id":"tv-a","name":"客厅电视","hardDrives":"1"},)"
                   R"({"type":"1","id":"tv-b","name":"卧室电视","hardDrives":"1"}]})";
        }
        return R"({"msg":"fail"})";
    }
    // Closes the socket and, for a device link, notes how it ended. It takes the mutex itself, so
    // callers must not hold it.
    void end(Link& link, const char* how) {
        ::close(link.fd);
        if (link.device) {
            std::lock_guard lock(mutex_);
            ends_.emplace_back(how);
        }
        // Only marks the link as ended: the callers are still looping over the vector, and serve()
        // erases marked links at the end of the pass.
        link.fd = -1;
        ns::RunLoop::main().post([] {}); // the test's wait takes the end in
    }
    // One pass polls, accepts, reads and answers, carries out a requested drop, then erases ended
    // links. The links belong to this thread alone and need no lock.
    void serve() {
        std::vector<Link> links;
        while (!stop_) {
            // Slot 0 is the listener, so link i sits in slot i + 1. The array is rebuilt on each
            // pass because links come and go.
            std::vector<pollfd> polled{{listener_.fd(), POLLIN, 0}};
            for (const Link& link : links) {
                polled.push_back({link.fd, POLLIN, 0});
            }
            ::poll(polled.data(), polled.size(), 20);
            if (polled[0].revents & POLLIN) {
                links.push_back({::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC), {}});
            }
            // Bounded by the polled slots and not by links: with two links polled there are three
            // slots, and a link accepted just now, at index 2, has none and waits for the next
            // pass.
            for (std::size_t i = 0; i + 1 < polled.size(); ++i) {
                Link& link = links[i];
                // A hang-up is let through as well, so that the read below notices the close.
                if (!(polled[i + 1].revents & (POLLIN | POLLHUP))) {
                    continue;
                }
                char buffer[4096];
                const ssize_t got = ::recv(link.fd, buffer, sizeof buffer, 0);
                // Zero bytes is an orderly close by the app; a failed read is counted the same
                // way.
                if (got <= 0) {
                    end(link, "closed by the app");
                    continue;
                }
                link.pending.append(buffer, static_cast<std::size_t>(got));
                // The reader is new for each read and is given all the pending bytes, so an
                // answered frame has to be taken off pending or it would be answered again. A body
                // of 30 bytes removes 34; an incomplete frame stays for the next read.
                multiscreen::FrameReader reader;
                reader.append(link.pending);
                std::string body;
                while (reader.next(body) == multiscreen::FrameReader::Status::Frame) {
                    link.pending.erase(0, 4 + body.size());
                    const std::string reply = multiscreen::frame(answer(body, link));
                    ::send(link.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
            // Copied under the lock and used for the whole drop, so a request made meanwhile has a
            // higher number and is handled on the next pass.
            const std::uint64_t asked = [this] {
                std::lock_guard lock(mutex_);
                return dropsAsked_;
            }();
            // Read without the lock, which is enough because only this thread writes dropsDone_.
            if (asked != dropsDone_) {
                for (Link& link : links) {
                    // Links the app closed earlier in this pass are already marked, and must not
                    // be recorded a second time as dropped.
                    if (link.fd >= 0) {
                        end(link, "dropped idle");
                    }
                }
                // Announced only after the closes, so the ends are already recorded when
                // dropIdleLinks() returns.
                std::lock_guard lock(mutex_);
                dropsDone_ = asked;
                dropped_.notify_all();
            }
            std::erase_if(links, [](const Link& link) { return link.fd < 0; });
        }
        // Links still open at shutdown are closed without an entry in ends_.
        for (Link& link : links) {
            ::close(link.fd);
        }
    }

    testsupport::SilentPort listener_;
    int port_;
    std::atomic<bool> stop_{false};
    // Guards the two drop counters and ends_, which the test and the serving thread share. It is
    // mutable so that the const reader can lock it.
    mutable std::mutex mutex_;
    std::condition_variable dropped_;
    std::uint64_t dropsAsked_ = 0;
    std::uint64_t dropsDone_ = 0;
    std::vector<std::string> ends_;
    std::thread thread_;
};

class NQPushToTvProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        ASSERT_TRUE(tv.start());
        tv.installRoutes(service);
        auto config = ServiceConfiguration::forDemoService(service.baseURL());
        config->setMultiScreenLinkPort(tv.port());
        previousConfig = ServiceConfiguration::exchangeShared(config);
        SettingManager::setUserCenterUserInfo(member("demo", 2));
        detail->setId("a1");
        detail->setType(1);
        process->setPlayControlDelegate(player);
        // The toast view is shared by the tests in this process; text left by an earlier one would
        // satisfy waitForToast() at once.
        toast("");
    }
    void TearDown() override {
        ServiceConfiguration::exchangeShared(previousConfig);
        tv.stop();
        service.stop();
    }

    // Reads the toast text, first replacing it if an argument is given. An empty string is such an
    // argument and clears the label; no argument leaves it alone.
    static std::string toast(std::optional<std::string> reset = std::nullopt) {
        const auto& label = NQToastView::sharedView()->lblToast();
        if (reset) {
            label->setText(*reset);
        }
        return label->text();
    }
    // The time is in seconds here: the default 83 reaches the television as 83000 ms.
    void start(int type, int seconds = 83, const std::string& vid = "v100") {
        process->pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(type, seconds, vid, "长安归来 第1集", detail);
    }
    bool waitFor(const std::function<bool()>& pred) { return ns::RunLoop::main().runUntil(pred, kIoCap); }
    bool waitForAlert(int tag) {
        return waitFor([&] { return process->shownAlert() && process->shownAlert()->tag() == tag; });
    }
    bool waitForSheet(int tag) {
        return waitFor([&] { return process->shownSheet() && process->shownSheet()->tag() == tag; });
    }
    // Any text ends the wait, so the label must have been cleared before the step under test.
    bool waitForToast() {
        return waitFor([] { return !toast().empty(); });
    }
    // Calls the process's action method directly, without a tap on the alert. Index 0 is "取消" in
    // the alerts used here.
    void chooseInAlert(int index) {
        auto alert = process->shownAlert();
        ASSERT_TRUE(alert);
        process->customAlertViewActionAtIndex(alert.get(), index);
    }
    void chooseInSheet(int index) {
        auto sheet = process->shownSheet();
        ASSERT_TRUE(sheet);
        process->customActionSheetActionAtIndex(sheet.get(), index);
    }
    bool finished(int type) const {
        return type == kPlay ? process->pushToTvPlayProcessIsFinished() : process->pushToTvDownloadProcessIsFinished();
    }
    // A loading view that still exists but has been taken off its superview counts as hidden.
    bool loadingShown() const { return process->loadingView() && process->loadingView()->superview(); }

    PopUpHarness h;
    ns::testing::TempSandbox sandbox;
    // Kept as a member besides the override, so that a test can take the network down in the
    // middle of a push.
    std::shared_ptr<net::FakeReachability> network = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachability{network};
    demo::DemoService service;
    demo::TvPeer tv{demo::DemoService::defaultFixturesDirectory(), nullptr};
    std::shared_ptr<ServiceConfiguration> previousConfig;
    std::shared_ptr<MovieDetailModel> detail = std::make_shared<MovieDetailModel>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::shared_ptr<NQPushToTvProcess> process = ns::make<NQPushToTvProcess>();
};

TEST_F(NQPushToTvProcessTest, APlayPushReachesTheChosenTelevisionAtThePosition) {
    start(kPlay);
    EXPECT_FALSE(finished(kPlay));
    ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kDeviceSheetTag));
    auto sheet = process->shownSheet();
    EXPECT_EQ(sheet->lblTiltle()->text(), "推送到哪个设备");
    EXPECT_EQ(sheet->arrayActionTitles(), (std::vector<std::string>{"客厅电视", "卧室电视", "取消"}))
        << "televisions only, in list order";
    EXPECT_FALSE(loadingShown());
    // Rows follow the title list, so 1 is "卧室电视" and the log must name tv-bedroom.
    chooseInSheet(1);
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "推送成功");
    EXPECT_TRUE(finished(kPlay));
    ASSERT_EQ(tv.log().size(), 1u);
    EXPECT_NE(tv.log()[0].find("卧室电视 (tv-bedroom): vid v100 \"长安归来 第1集\" from 83000 ms, album a1"),
              std::string::npos)
        << tv.log()[0];

    // Again with the kept values; a cancelled sheet ends without a toast.
    toast("");
    process->retryPushToTv();
    ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kDeviceSheetTag));
    chooseInSheet(2);
    EXPECT_TRUE(finished(kPlay));
    EXPECT_EQ(toast(), "");
    // The kept position is already in milliseconds; the retry must not multiply it by 1000 again.
    EXPECT_EQ(process->playBackTime(), 83000);
}

// An account with 400 televisions: the sheet stays on the screen with its title and "取消", the televisions
// scroll between them, and a tap on "取消" ends the push.
TEST_F(NQPushToTvProcessTest, ASheetOfFourHundredTelevisionsKeepsItsTitleAndCancelOnScreen) {
    testsupport::TempFolder fixtures;
    {
        std::ofstream file(fixtures / "multiscreen_devices.json");
        file << R"({"default": [], "users": {"crowd": [)";
        for (int i = 0; i < 400; ++i) {
            // The comma goes before each entry but the first, which keeps the list valid JSON.
            file << (i ? "," : "") << R"({"type": "1", "id": "tv-)" << i << R"(", "name": "电视)" << i
                 << R"(", "hardDrives": "1", "brandCode": "qiro", "seriesCode": "demo"})";
        }
        file << "]}}";
    }
    demo::TvPeer crowd{fixtures.path(), nullptr};
    ASSERT_TRUE(crowd.start());
    auto config = ServiceConfiguration::forDemoService(service.baseURL());
    config->setMultiScreenLinkPort(crowd.port());
    // The returned configuration can be dropped: SetUp has kept the one that TearDown restores.
    ServiceConfiguration::exchangeShared(config);
    SettingManager::setUserCenterUserInfo(member("crowd", 2));

    start(kPlay);
    ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kDeviceSheetTag));
    h.clock.advance(1); // shown
    auto sheet = process->shownSheet();
    // The 400 televisions and "取消".
    ASSERT_EQ(sheet->arrayActionTitles().size(), 401u);
    const auto onScreen = [&](const ui::View& view) {
        const ui::Rect b = view.bounds();
        // Two opposite corners are enough for an upright rectangle. They are taken in window
        // coordinates as presented, and the small margin absorbs rounding at the edges of 1024 by
        // 768.
        for (const ui::Point corner : {ui::Point{b.minX(), b.minY()}, ui::Point{b.maxX(), b.maxY()}}) {
            const ui::Point p = h.window->pointToPresentation(view.convertPointToView(corner, h.window.get()));
            if (p.x < -1e-6 || p.y < -1e-6 || p.x > 1024 + 1e-6 || p.y > 768 + 1e-6) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(onScreen(*sheet->viewContent()));
    EXPECT_TRUE(onScreen(*sheet->lblTiltle()));
    const auto cancel = sheet->pinnedLastAction();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->currentTitle(), "取消");
    EXPECT_TRUE(onScreen(*cancel));
    EXPECT_TRUE(sheet->tblAction()->isScrollEnabled());
    // One less than the titles, since "取消" is pinned outside the table and does not scroll away
    // with the rows.
    EXPECT_EQ(sheet->tableViewNumberOfRowsInSection(sheet->tblAction().get(), 0), 400);

    h.driver.tap(*cancel);
    EXPECT_TRUE(finished(kPlay));
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(crowd.log().empty());
}

// The television sheet cancelled, with a tap on "取消" or with Escape as the window routes it: the push ends quietly
// and closes its link, so when the television drops the links left idle (as it does some seconds later) no
// "没有匹配到悦映巨屏电视" follows.
TEST_F(NQPushToTvProcessTest, ACancelledSheetClosesItsLinkAndTheTelevisionsIdleDropSaysNothing) {
    IdleDroppingTv idle;
    // Changes the configuration SetUp installed, so the pushes below link to the scripted
    // television and not to tv.
    ServiceConfiguration::shared()->setMultiScreenLinkPort(idle.port());
    const std::function<void(NQCustomActionSheet&)> cancels[] = {
        [&](NQCustomActionSheet& sheet) { h.driver.tap(*sheet.tblAction()->visibleCells().at(2)); },
        [&](NQCustomActionSheet&) { EXPECT_TRUE(host::pressKey(h.window, ui::Key::Escape)); },
    };
    for (std::size_t i = 0; i < std::size(cancels); ++i) {
        SCOPED_TRACE(i == 0 ? "取消" : "Escape");
        toast("");
        start(kPlay);
        ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kDeviceSheetTag));
        const auto sheet = process->shownSheet();
        EXPECT_EQ(sheet->arrayActionTitles(), (std::vector<std::string>{"客厅电视", "卧室电视", "取消"}));
        h.driver.wait(1); // shown
        cancels[i](*sheet);
        EXPECT_TRUE(finished(kPlay));
        // The app's close reaches the television from the socket's own thread; the drop comes after it, as the
        // television's idle timer does (a link still open then is dropped, and told so).
        waitFor([&] { return idle.deviceLinkEnds().size() == i + 1; });
        idle.dropIdleLinks();
        ASSERT_EQ(idle.deviceLinkEnds().size(), i + 1);
        EXPECT_EQ(idle.deviceLinkEnds().back(), "closed by the app");
        const auto link = process->dataMultiScreen()->socketManager();
        // The app's side has to see the link as closed before the absence of an alert means
        // anything; the further second gives a late alert time to appear.
        ASSERT_TRUE(waitFor([&] { return !link->isSocketConnect(); }));
        h.driver.wait(1);
        EXPECT_FALSE(process->shownAlert()) << process->shownAlert()->lblTiltle()->text();
        EXPECT_EQ(toast(), "");
    }
}

TEST_F(NQPushToTvProcessTest, ADownloadPushSendsTheChosenStreamToATelevisionWithStorage) {
    start(kDownload);
    ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kDeviceSheetTag));
    EXPECT_EQ(process->shownSheet()->lblTiltle()->text(), "下载到哪个设备");
    // The process keeps the stream codes while the sheet shows labels: "720p" appears as "超清", and
    // choosing that row sends 720p.
    EXPECT_EQ(process->arrayHdCode(), (std::vector<std::string>{"720p", "1080p"}));
    chooseInSheet(0);
    ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kStreamSheetTag));
    EXPECT_EQ(process->shownSheet()->arrayActionTitles(), (std::vector<std::string>{"超清", "1080p", "取消"}));
    chooseInSheet(0);
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "速递成功");
    EXPECT_TRUE(finished(kDownload));
    ASSERT_EQ(tv.log().size(), 1u);
    EXPECT_NE(tv.log()[0].find("download on 客厅电视 (tv-living): vid v100 \"长安归来 第1集\" stream 720p"),
              std::string::npos)
        << tv.log()[0];

    // A television without storage: the alert, whose "取消" ends quietly.
    toast("");
    start(kDownload);
    ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kDeviceSheetTag));
    // The second television in the list is the one without storage, so the alert comes before a
    // stream is asked for.
    chooseInSheet(1);
    ASSERT_TRUE(waitForAlert(NQPushToTvProcess::kNoStorageAlertTag));
    chooseInAlert(0);
    EXPECT_TRUE(finished(kDownload));
    EXPECT_EQ(toast(), "");
}

TEST_F(NQPushToTvProcessTest, StartsThatCannotGoOnEndAtOnceOrAskTheUser) {
    struct Case {
        const char* what;
        int type, seconds;
        std::string vid;
        bool detail;
        std::string toast;
    } cases[] = {
        {"a negative time", kPlay, -1, "v1", true, "推送失败，请重试"},
        {"a blank video id", kDownload, 5, " ", true, "速递失败，请重试"},
        {"no detail", kPlay, 5, "v1", false, "推送失败，请重试"},
    };
    // Nothing is waited for: these pushes must have ended, with their toast, by the time the start
    // call returns.
    for (const auto& c : cases) {
        toast("");
        process->pushToTvWithTypeAndPlayBackTimeVidVideoTitleMovieDetail(c.type, c.seconds, c.vid, "t",
                                                                         c.detail ? detail : nullptr);
        EXPECT_EQ(toast(), c.toast) << c.what;
        EXPECT_TRUE(finished(c.type)) << c.what;
        EXPECT_FALSE(process->shownAlert()) << c.what;
    }

    // Logged out: the login alert; its actions reach the player, and only "取消" ends the push.
    SettingManager::setUserCenterUserInfo(ns::Value());
    struct Action {
        int index;
        const char* command;
        bool ends;
    } actions[] = {{1, "tv info", false}, {2, "login", false}, {0, nullptr, true}};
    // Each choice gets its own start. The first two hand over to the player and leave the push
    // open, so "取消" comes last and ends it.
    for (const auto& a : actions) {
        player->commands.clear();
        toast("");
        start(kPlay);
        ASSERT_TRUE(waitForAlert(NQPushToTvProcess::kLoginAlertTag));
        EXPECT_EQ(process->shownAlert()->lblTiltle()->text(), "推送视频到悦映巨屏电视");
        chooseInAlert(a.index);
        // An action without a command must leave the list empty, so "取消" is shown to ask nothing
        // of the player.
        EXPECT_EQ(player->commands, a.command ? std::vector<std::string>{a.command} : std::vector<std::string>{});
        EXPECT_EQ(finished(kPlay), a.ends) << a.index;
        EXPECT_EQ(toast(), "");
    }

    // Logged in but no senior member: the upgrade alert opens the membership purchase.
    SettingManager::setUserCenterUserInfo(member("demo", 1));
    player->commands.clear();
    start(kDownload);
    ASSERT_TRUE(waitForAlert(NQPushToTvProcess::kUpgradeAlertTag));
    chooseInAlert(1);
    EXPECT_EQ(player->commands, std::vector<std::string>{"pay 1"});
    EXPECT_FALSE(finished(kDownload)) << "the player starts it again when it is shown again";
}

TEST_F(NQPushToTvProcessTest, AnAccountWithoutTelevisionsGetsTheNoTelevisionAlert) {
    SettingManager::setUserCenterUserInfo(member("notv", 2));
    start(kPlay);
    ASSERT_TRUE(waitForAlert(NQPushToTvProcess::kNoDeviceAlertTag));
    EXPECT_FALSE(loadingShown());
    auto alert = process->shownAlert();
    EXPECT_EQ(alert->lblTiltle()->text(), "没有匹配到悦映巨屏电视，请确认：");
    EXPECT_EQ(alert->arrayActionTitles(), (std::vector<std::string>{"取消", "重匹配电视", "登录电视"}));
    chooseInAlert(2);
    EXPECT_EQ(player->commands, std::vector<std::string>{"log a tv in"});
    chooseInAlert(1); // the alert object is still at hand: "重匹配电视" starts over
    // The old alert carries the same tag, so waiting for the tag alone would succeed at once; a
    // different object proves that the search ran again.
    ASSERT_TRUE(waitFor([&] { return process->shownAlert() && process->shownAlert() != alert; }));
    EXPECT_EQ(process->shownAlert()->tag(), NQPushToTvProcess::kNoDeviceAlertTag);
}

TEST_F(NQPushToTvProcessTest, StreamQueryAnswersDecideTheDownload) {
    struct Case {
        const char* what;
        std::string answer; // "" for a failed request
        int alertTag;       // 0: none
        std::string toast;
        std::string logged;
    } cases[] = {
        {"no 720p or 1080p", R"({"status":"0000","data":{"data":{"play_streams":"350,1000"}}})",
         NQPushToTvProcess::kNoStreamAlertTag, "", ""},
        {"1080p alone needs no sheet", R"({"status":"0000","data":{"data":{"play_streams":"1080p_3m"}}})", 0,
         "速递成功", "stream 1080p"},
        {"no stream", R"({"status":"0010"})", 0, "速递失败，请重试", ""},
        {"refused", R"({"status":"9999"})", 0, "速递失败，请重试", ""},
        {"empty data", R"({"status":"0000","data":{"data":{}}})", 0, "速递失败，请重试", ""},
        {"not JSON", "", 0, "速递失败，请重试", ""},
    };
    for (const auto& c : cases) {
        // The handler stays with the service after this pass, so it captures the case by value.
        // Requests other than the stream query are passed on, which leaves the rest of the push
        // working.
        service.addRoute("GET", "/", [c](const demo::Request& request, demo::Response& response) {
            if (request.param("act") != "download_query_video_list") {
                response.passOn = true;
            } else if (c.answer.empty()) {
                response.body = "<html>";
            } else {
                response.setJSON(c.answer);
            }
        });
        toast("");
        // The log grows over the whole loop, so each case is measured against its own start.
        const std::size_t before = tv.log().size();
        start(kDownload);
        // Three ways on: an alert to dismiss, a device sheet when a push is expected, or neither
        // when the query itself ends the push. With 1080p alone, no stream sheet follows the
        // device sheet.
        if (c.alertTag) {
            ASSERT_TRUE(waitForAlert(c.alertTag)) << c.what;
            chooseInAlert(0);
        } else if (!c.logged.empty()) {
            ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kDeviceSheetTag)) << c.what;
            chooseInSheet(0);
        }
        if (!c.toast.empty()) {
            ASSERT_TRUE(waitForToast()) << c.what;
        }
        // Also checks the alert case, where "取消" must leave the label empty.
        EXPECT_EQ(toast(), c.toast) << c.what;
        EXPECT_TRUE(finished(kDownload)) << c.what;
        const auto log = tv.log();
        EXPECT_EQ(log.size(), before + (c.logged.empty() ? 0 : 1)) << c.what;
        if (!c.logged.empty() && log.size() > before) {
            EXPECT_NE(log.back().find(c.logged), std::string::npos) << log.back();
        }
    }
}

TEST_F(NQPushToTvProcessTest, ADeadServiceEndsThePushAndLeavesNoMark) {
    // No load balancer: one toast, the mark cleared.
    tv.stop();
    start(kPlay);
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "推送失败，请重试");
    EXPECT_TRUE(finished(kPlay));
    EXPECT_FALSE(loadingShown());

    // A device server that cannot be reached says so, once.
    toast("");
    // Skips the load balancer and goes straight to the device server step, with a port that
    // refuses the link.
    process->initMultiScreenSocketPort("127.0.0.1", "1");
    ASSERT_TRUE(waitForToast());
    EXPECT_EQ(toast(), "连接服务器失败");

    // Offline when the download would be pushed.
    ASSERT_TRUE(tv.start());
    // The port is read again after the restart, as the peer may be listening on another one.
    ServiceConfiguration::shared()->setMultiScreenLinkPort(tv.port());
    toast("");
    start(kDownload);
    ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kDeviceSheetTag));
    chooseInSheet(0);
    ASSERT_TRUE(waitForSheet(NQPushToTvProcess::kStreamSheetTag));
    // The network goes down only after both sheets have been shown, so the failure comes from the
    // push itself and not from the search or the stream query.
    network->setFlags(net::FakeReachability::kNone);
    chooseInSheet(1);
    // No wait is needed: the offline check gives its toast within the choice.
    EXPECT_EQ(toast(), "速递失败，请重试");
    EXPECT_TRUE(finished(kDownload));
}

} // namespace
