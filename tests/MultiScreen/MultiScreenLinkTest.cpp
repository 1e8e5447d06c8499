// The multi-screen link: its frames and messages, and the request object against the demo television peer and
// against peers that misbehave (split, blank, huge, silent, dropping), all on loopback.

#include "MultiScreen/MultiScreenData.h"
#include "MultiScreen/MultiScreenFrame.h"
#include "Utility/DeviceManager.h"
#include "Utility/SettingManager.h"
#include "demo/src/DemoService.h"
#include "demo/src/TvPeer.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using multiscreen::FrameReader;

constexpr double kIoCap = 20.0; // real-time cap of loopback waits

// A loopback peer that answers each frame it reads with the next of its scripted byte strings, sent in two pieces.
// Past its script it stays silent until the client closes, or hangs up when the next frame comes (`hangUp`).
class RawPeer {
public:
    // Binding and listening finish before the thread starts, so `port()` is valid when the
    // constructor returns, and a client may connect before `serve` reaches `accept`: the kernel
    // queues the connection.
    explicit RawPeer(std::vector<std::string> replies, bool hangUp = false)
        : replies_(std::move(replies)), hangUp_(hangUp) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        // `a` was zeroed, so the bind asked for port 0 and the kernel chose a free one; reading
        // the address back is the only way to learn which.
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The thread is joined before the listening socket closes, so `serve` never polls a descriptor
    // that is gone. Setting `done_` ends a wait within one 50 ms slice, even when no client ever
    // came.
    ~RawPeer() {
        done_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    std::vector<std::string> received() const { return received_; } // after the client closed

private:
    // Waits in 50 ms slices so that `done_` is noticed soon: at most 400 polls, about 20 seconds.
    // False means the peer is being destroyed or the time is used up, and both end `serve`.
    bool waitReadable(int fd) {
        for (int waited = 0; waited < 20000 && !done_; waited += 50) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                return true;
            }
        }
        return false;
    }
    // Takes a single connection in the peer's life. A test that needs a second link makes a second
    // `RawPeer`.
    void serve() {
        if (!waitReadable(fd_)) {
            return;
        }
        const int c = ::accept(fd_, nullptr, nullptr);
        std::string pending;
        char buffer[4096];
        // Index of the next scripted reply. It lives outside the receive loop because the script
        // runs over the whole connection, not over one `recv`.
        std::size_t next = 0;
        while (waitReadable(c)) {
            const ssize_t got = ::recv(c, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            // A new reader is given everything still pending on each receive, so `pending` must
            // hold only bytes of frames not yet answered. That is why each complete frame is
            // erased below with its 4-byte length: a body of `{}` takes away 6 bytes.
            FrameReader reader;
            reader.append(pending);
            std::string body;
            while (reader.next(body) == FrameReader::Status::Frame) {
                received_.push_back(body);
                pending.erase(0, 4 + body.size());
                if (next < replies_.size()) {
                    const std::string& r = replies_[next++];
                    // Three bytes end inside the 4-byte length, so the client first sees a frame
                    // whose size it cannot know yet. The `min` keeps the cut inside a shorter
                    // scripted string.
                    const std::size_t cut = std::min<std::size_t>(3, r.size());
                    ::send(c, r.data(), cut, MSG_NOSIGNAL);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let the first piece go alone
                    ::send(c, r.data() + cut, r.size() - cut, MSG_NOSIGNAL);
                } else if (hangUp_) {
                    ::close(c);
                    // Returns rather than breaking out of the loop, since `c` is already closed
                    // and the close at the end would hit the descriptor a second time.
                    return;
                }
            }
        }
        ::close(c);
    }

    std::vector<std::string> replies_;
    bool hangUp_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while `serve` reads it on its
    // own.
    std::atomic<bool> done_{false};
    std::vector<std::string> received_;
    std::thread thread_;
};

class MultiScreenLinkTest : public ::testing::Test {
protected:
    // The stored username `demo` is what the messages later carry as `userId`. The observer
    // records the protocol type and dictionary each time readiness turns true, so `replies` holds
    // outcomes in order, failures included.
    void SetUp() override {
        SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "7"}, {"username", "demo"}}));
        data = ns::make<MultiScreenData>();
        observation = data->dataIsReady().observe([this](bool, bool now) {
            if (now) {
                // Recorded before `onReply` runs, because that callback may send the next message,
                // which changes the type held by `data`.
                replies.push_back({data->protocalType(), data->dataDictionary()});
                if (onReply) {
                    onReply();
                }
            }
        });
    }
    // Messages meant for the link already open are sent with port 0 in these tests. For `kInit`,
    // which opens a connection, port 0 is an invalid port and ends in a failed reply.
    void send(int type, int port, const std::string& message) {
        data->setProtocalType(type);
        data->refreshDataWithHostPortParams("127.0.0.1", static_cast<unsigned>(port), message);
    }
    // `n` is the total recorded since `replies` was last cleared, not the number of new ones. The
    // main run loop is driven here, so replies are delivered while this waits.
    bool waitForReplies(std::size_t n) {
        return ns::RunLoop::main().runUntil([&] { return replies.size() >= n; }, kIoCap);
    }

    // The sandbox, the clock and the reachability override are declared before `data` and so are
    // destroyed after it.
    ns::testing::TempSandbox sandbox;
    // Reply deadlines follow this manual clock and pass only when a test advances it, while
    // `kIoCap` limits the real time spent on loopback traffic.
    ns::ManualClockScope clock;
    ns::ScopedOverride<net::ReachabilitySource> reachability{std::make_shared<net::FakeReachability>()};
    std::shared_ptr<MultiScreenData> data;
    ns::Subscription observation;
    // An empty second value is a failed reply: no connection, no usable body, or no answer in
    // time.
    std::vector<std::pair<int, std::optional<ns::Value>>> replies;
    std::function<void()> onReply;
};

TEST(MultiScreenFrameTest, FramesCountUtf8BytesAndQuotedValuesCannotEndEarly) {
    // The length 9 is given explicitly because the literal contains zero bytes and would otherwise
    // end at the first: 4 bytes of big-endian length, then 5 of text.
    EXPECT_EQ(multiscreen::frame("hello"), std::string("\0\0\0\5hello", 9));
    EXPECT_EQ(multiscreen::frame("电视").substr(0, 4), std::string("\0\0\0\6", 4)) << "3 bytes a character";
    EXPECT_EQ(multiscreen::quotedObject({{"act", "push"}, {"title", "Tom's \\ 片"}}),
              "{'act':'push','title':'Tom\\'s \\\\ 片'}");
    // The title contains `','b':'`, which unescaped would close the value and start a field `b`.
    // Parsing back to two fields proves the escaping holds, and that the empty `x` is kept.
    const auto parsed = demo::parseQuotedObject(multiscreen::quotedObject({{"title", "a','b':'c\\"}, {"x", ""}}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->at("title"), "a','b':'c\\") << "one value, however it is quoted inside";
    EXPECT_EQ(parsed->size(), 2u);
}

TEST(MultiScreenFrameTest, RepliesAreJsonObjectsAndNothingElse) {
    struct Case {
        std::string body;
        bool reply;
    } cases[] = {
        {R"({"msg":"success"})", true},
        {"", false},
        {"  \n", false},
        {"(null)", false},
        {"[1,2]", false},
        {"\"text\"", false},
        {"{\"msg\":", false},
        {std::string("{\"a\":\"\xff\"}"), false},
    };
    // Valid JSON is not enough: an array and a bare string are rejected like cut-off text. The
    // last case is an object in form, but its byte 0xff is not valid UTF-8.
    for (const auto& c : cases) {
        EXPECT_EQ(multiscreen::replyFromBody(c.body).has_value(), c.reply) << c.body;
    }
}

TEST(MultiScreenFrameTest, ReaderGathersPiecesKeepsTheRestAndRefusesAHugeLengthAtOnce) {
    FrameReader reader;
    std::string body;
    // The frames take 11 and 6 bytes. The first piece of 3 ends inside the length, the next brings
    // the total to 9, which is the length and 5 of 7 body bytes, and the last completes both
    // frames.
    const std::string two = multiscreen::frame("{\"a\":1}") + multiscreen::frame("{}");
    reader.append(two.substr(0, 3));
    EXPECT_EQ(reader.next(body), FrameReader::Status::NeedMore);
    reader.append(two.substr(3, 6));
    EXPECT_EQ(reader.next(body), FrameReader::Status::NeedMore);
    reader.append(two.substr(9));
    ASSERT_EQ(reader.next(body), FrameReader::Status::Frame);
    EXPECT_EQ(body, "{\"a\":1}");
    // No bytes were added since the last call: the second frame was kept behind the first and
    // comes out on its own.
    ASSERT_EQ(reader.next(body), FrameReader::Status::Frame);
    EXPECT_EQ(body, "{}");
    EXPECT_EQ(reader.next(body), FrameReader::Status::NeedMore);

    FrameReader huge;
    // Only the length is supplied, so the refusal must come from the announced size alone, before
    // any body is gathered.
    huge.append(std::string("\x00\x10\x00\x01", 4)); // 1 MiB + 1
    EXPECT_EQ(huge.next(body), FrameReader::Status::TooLarge);
    EXPECT_EQ(huge.announcedLength(), FrameReader::kMaxFrame + 1);
    FrameReader limit;
    // The limit is inclusive: 0x00100000 is 1048576, so the reader accepts it and merely waits for
    // the body.
    limit.append(std::string("\x00\x10\x00\x00", 4));
    EXPECT_EQ(limit.next(body), FrameReader::Status::NeedMore) << "exactly 1 MiB is allowed";
}

TEST_F(MultiScreenLinkTest, TheDemoTelevisionAnswersEveryMessageInOrder) {
    demo::TvPeer tv(demo::DemoService::defaultFixturesDirectory(), nullptr);
    ASSERT_TRUE(tv.start());
    // The owner answers loadbalance with init at once, which keeps the new connection open.
    onReply = [&] {
        // The init reply also triggers this callback, but its type is no longer `kLoadBalance`, so
        // the exchange stops there.
        if (data->protocalType() == MultiScreenData::kLoadBalance) {
            const auto server = MultiScreenData::deviceServerOfReply(data->dataDictionary());
            // A failed assertion leaves only this lambda. The test itself then fails at
            // `waitForReplies(2)`, as no init was sent.
            ASSERT_TRUE(server);
            send(MultiScreenData::kInit, server->second, MultiScreenData::initMessage());
        }
    };
    send(MultiScreenData::kLoadBalance, tv.port(), MultiScreenData::loadBalanceMessage());
    EXPECT_FALSE(data->dataIsReady().get());
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_TRUE(data->socketManager()->isSocketConnect());
    // The init reply supplies the device id that the later messages have to carry.
    const std::string deviceId = replies[1].second->text("deviceId");
    EXPECT_FALSE(deviceId.empty());
    // Two messages without waiting: each reply is taken for its own message.
    onReply = nullptr;
    send(MultiScreenData::kQueryDeviceList, 0, MultiScreenData::queryDeviceListMessage(deviceId));
    send(MultiScreenData::kPush, 0, MultiScreenData::pushMessage("v1", "片'名", "83000", deviceId, "tv-living", "a1"));
    send(MultiScreenData::kHeart, 0, MultiScreenData::heartMessage(deviceId));
    // Two replies came from the handshake and three belong to the messages just sent. Their types
    // are checked by position, which shows that replies are matched in sending order.
    ASSERT_TRUE(waitForReplies(5));
    EXPECT_EQ(replies[2].first, MultiScreenData::kQueryDeviceList);
    EXPECT_EQ(replies[2].second->array("data").count(), 3u);
    EXPECT_EQ(replies[3].first, MultiScreenData::kPush);
    EXPECT_TRUE(MultiScreenData::isSuccess(replies[3].second));
    EXPECT_EQ(replies[4].first, MultiScreenData::kHeart);
    EXPECT_EQ(replies[4].second->text("act"), "heart success");
    ASSERT_EQ(tv.log().size(), 1u);
    // The apostrophe in the title has to survive quoting on this side and parsing on the
    // television's side.
    EXPECT_NE(tv.log()[0].find("vid v1 \"片'名\" from 83000 ms"), std::string::npos) << tv.log()[0];
    EXPECT_NE(tv.log()[0].find("客厅电视"), std::string::npos);
}

TEST_F(MultiScreenLinkTest, ALoadBalanceReplyNobodyAnswersClosesTheLink) {
    // Port 9 from this reply is never contacted: `onReply` is not set in this test, so nobody
    // follows up with an init.
    RawPeer peer({multiscreen::frame(R"({"msg":"success","serverIp":"127.0.0.1","serverPort":"9"})")});
    send(MultiScreenData::kLoadBalance, peer.port(), MultiScreenData::loadBalanceMessage());
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(replies[0].first, MultiScreenData::kLoadBalance);
    EXPECT_FALSE(data->socketManager()->isSocketConnect());
    // A message for the open link while none is open: nothing is sent, nothing comes back.
    send(MultiScreenData::kQueryDeviceList, 0, "{}");
    EXPECT_FALSE(data->dataIsReady().get());
    // Passing manual time shows that the unsent message left no deadline behind that would report
    // a failure later.
    clock.advance(60);
    EXPECT_EQ(replies.size(), 1u);
}

TEST_F(MultiScreenLinkTest, BadPeersEndInAFailedReplyAndNeverInAnEarlierOne) {
    // Each case starts with this success, so that a stale dictionary would be caught if it were
    // handed out again for the second message.
    const std::string ok = multiscreen::frame(R"({"msg":"success","deviceId":"d1"})");
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        bool hangUp;
        double silence; // manual seconds to let pass before the second reply is due
        bool secondIsNone;
    } cases[] = {
        {"a blank reply is none, not the earlier success", {ok, multiscreen::frame("  ")}, false, 0, true},
        {"a reply that is not JSON", {ok, multiscreen::frame("<html>")}, false, 0, true},
        {"a reply in pieces arrives whole", {ok, multiscreen::frame(R"({"msg":"success"})")}, false, 0, false},
        {"a huge length drops the link", {ok, std::string("\x7f\xff\xff\xff", 4) + "xxxx"}, false, 0, true},
        {"the peer hangs up", {ok}, true, 0, true},
        {"the peer never answers", {ok}, false, MultiScreenManager::kReplyTimeout, true},
    };
    for (const auto& c : cases) {
        // `waitForReplies` counts the total, so leftovers from the previous case would satisfy it
        // at once.
        replies.clear();
        RawPeer peer(c.replies, c.hangUp);
        send(MultiScreenData::kInit, peer.port(), MultiScreenData::initMessage());
        ASSERT_TRUE(waitForReplies(1)) << c.what;
        EXPECT_TRUE(MultiScreenData::isSuccess(replies[0].second)) << c.what;
        send(MultiScreenData::kPush, 0, MultiScreenData::pushMessage("v", "t", "0", "d1", "tv", "a"));
        if (c.silence > 0) {
            // Nothing arrives: only the deadline ends the wait.
            ns::RunLoop::main().runUntil([] { return false; }, 0.2);
            // Real time alone must not end the wait. Advancing the manual clock by exactly
            // `kReplyTimeout` is enough to do so.
            EXPECT_EQ(replies.size(), 1u) << c.what;
            clock.advance(c.silence);
        }
        ASSERT_TRUE(waitForReplies(2)) << c.what;
        EXPECT_EQ(replies[1].first, MultiScreenData::kPush) << c.what;
        EXPECT_EQ(!replies[1].second, c.secondIsNone) << c.what;
        // Closes the link while the peer still exists, so the next case starts without an open
        // connection and the peer's thread sees the end of its stream.
        data->socketManager()->socketClose();
    }
}

TEST_F(MultiScreenLinkTest, AConnectionThatCannotBeMadeFailsAndANewLoadBalanceDropsTheOldSilently) {
    std::uint16_t closed;
    {
        // The peer lives only for this block. Afterwards its port was recently valid but has no
        // listener, so connecting to it is refused.
        RawPeer gone({});
        closed = static_cast<std::uint16_t>(gone.port());
    }
    send(MultiScreenData::kLoadBalance, closed, MultiScreenData::loadBalanceMessage());
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_FALSE(replies[0].second);
    // A port outside 1-65535 never starts a connection, and says so the same way.
    send(MultiScreenData::kInit, 0, MultiScreenData::initMessage());
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(replies[1].first, MultiScreenData::kInit);
    EXPECT_FALSE(replies[1].second);

    RawPeer silent({});
    send(MultiScreenData::kInit, silent.port(), MultiScreenData::initMessage());
    // The link must really be open, with its init unanswered, before the next init replaces it;
    // otherwise there would be nothing to drop.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return data->socketManager()->isSocketConnect(); }, kIoCap));
    RawPeer next({multiscreen::frame(R"({"msg":"success","deviceId":"d2"})")});
    send(MultiScreenData::kInit, next.port(), MultiScreenData::initMessage());
    // A failure reported for the dropped link would take the third place, and the check of `d2`
    // would then find no dictionary.
    ASSERT_TRUE(waitForReplies(3));
    EXPECT_EQ(replies[2].second->text("deviceId"), "d2") << "no failure reported for the dropped link";
}

TEST_F(MultiScreenLinkTest, MessagesCarryTheCataloguesFieldsAndOfflineNothingIsSent) {
    const std::string seq = DeviceManager::getDeviceUUID();
    const auto init = demo::parseQuotedObject(MultiScreenData::initMessage());
    ASSERT_TRUE(init);
    // Comparing whole maps also catches an extra field, not just a missing one. The device UUID
    // serves as both `seq` and `mac`, and `userId` is the username, not the uid 7.
    EXPECT_EQ(*init, (std::map<std::string, std::string>{{"seq", seq},
                                                         {"act", "init"},
                                                         {"userId", "demo"},
                                                         {"deviceType", "2"},
                                                         {"deviceName", "demo2"},
                                                         {"mac", seq},
                                                         {"brandCode", "qiro"},
                                                         {"seriesCode", "msm8960"}}));
    EXPECT_EQ(MultiScreenData::loadBalanceMessage(), "{'seq':'" + seq + "','act':'loadbalance','userId':'demo'}");

    struct Server {
        ns::Value reply;
        bool usable;
    } servers[] = {
        {ns::Value::dictionaryOf({{"msg", "success"}, {"serverIp", "10.0.0.2"}, {"serverPort", "9000"}}), true},
        {ns::Value::dictionaryOf({{"msg", "success"}, {"serverIp", "tv.example.com"}, {"serverPort", 65535}}), true},
        {ns::Value::dictionaryOf({{"msg", "fail"}, {"serverIp", "10.0.0.2"}, {"serverPort", "9000"}}), false},
        {ns::Value::dictionaryOf({{"msg", "success"}, {"serverIp", " "}, {"serverPort", "9000"}}), false},
        {ns::Value::dictionaryOf({{"msg", "success"}, {"serverIp", "a/b?c"}, {"serverPort", "9000"}}), false},
        {ns::Value::dictionaryOf({{"msg", "success"}, {"serverIp", "10.0.0.2"}, {"serverPort", "0"}}), false},
        {ns::Value::dictionaryOf({{"msg", "success"}, {"serverIp", "10.0.0.2"}, {"serverPort", "70000"}}), false},
        {ns::Value::dictionaryOf({{"msg", "success"}, {"serverIp", "10.0.0.2"}, {"serverPort", "80x"}}), false},
    };
    // The port may be text or a number but must lie within 1 to 65535 with nothing after the
    // digits, so `80x` fails. A blank host, or one with characters such as `/` and `?`, makes the
    // reply unusable too.
    for (const auto& s : servers) {
        EXPECT_EQ(MultiScreenData::deviceServerOfReply(s.reply).has_value(), s.usable) << s.reply.description();
    }

    // Replaces the fixture's reachability until the end of the test.
    ns::ScopedOverride<net::ReachabilitySource> offline{std::make_shared<net::FakeReachability>(0)};
    // This peer is ready to answer, so silence can only mean that nothing was sent. Unlike a
    // refused connection, being offline does not produce even a failed reply.
    RawPeer peer({multiscreen::frame("{}")});
    send(MultiScreenData::kLoadBalance, peer.port(), MultiScreenData::loadBalanceMessage());
    EXPECT_FALSE(data->dataIsReady().get());
    ns::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(replies.empty());
}

} // namespace
