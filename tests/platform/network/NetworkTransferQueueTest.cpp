/*
 * Runs ranged transfers through a queue over the curl transport and checks the limit on running
 * ones, the order of waiting ones, cancelling, failures and the rules for accepting a partial
 * answer. RangeWriter asks for one byte range, decides in its response hook whether the answer is
 * that range, and writes at the range's offset in its data hook, so several writers can fill one
 * file. Its hooks work on the network side and leave their results in atomics, while the queue's
 * finished callbacks come on the main thread. The three header tables call the range functions
 * directly, without a transfer.
 */
#include "platform/network/NetworkTransferQueue.h"

#include "platform/foundation/Dispatch.h"
#include "platform/network/CurlTransport.h"
#include "tests/platform/network/NetTestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

using namespace net;

namespace {

// Writes one byte range of a file at its offset, as the segment downloads do: refuses an answer that is not the
// asked range, clips at the range end, and never writes once cancelled.
class RangeWriter : public NetworkTransferOperation {
public:
    RangeWriter(std::string url, std::string path, std::int64_t first, std::int64_t length)
        : path_(std::move(path)), first_(first), length_(length) {
        URLRequest r(std::move(url), URLRequest::ReloadIgnoringLocalCacheData, 120);
        // Both ends of an HTTP range are inclusive: 1000 bytes from offset 1000 are asked for as
        // bytes=1000-1999. The length must be at least 1, or the end would lie before the start.
        r.setValueForHTTPHeaderField("bytes=" + std::to_string(first) + "-" + std::to_string(first + length - 1),
                                     "Range");
        setRequest(r);
    }

    void connectionDidReceiveResponse(const HTTPURLResponse& response) override {
        NetworkTransferOperation::connectionDidReceiveResponse(response);
        // Decided before any body data comes. A refusal does not stop the transfer; it makes the
        // data hook skip its writes, and the finish hook still runs.
        if (!checkRangeResponse(response.statusCode(), response.allHeaderFields(), first_, first_ + length_ - 1)) {
            refused = true;
        }
        if (order) {
            order->push_back(first_);
        }
    }
    void connectionDidReceiveData(std::string_view data) override {
        // exchange returns the old value, so true means that another call of this operation's hook
        // has not returned yet. The finding stays set for the test to read at the end.
        if (inHook.exchange(true)) {
            parallelHooks = true;
        }
        if (!refused) {
            // Clips a body that runs past the range: with length 1000 and 3000 bytes coming, at
            // most 1000 are written. Once the range is full, n is 0 and written stays put.
            std::int64_t room = length_ - written;
            std::int64_t n = std::min<std::int64_t>(room, std::int64_t(data.size()));
            // Opened without O_TRUNC, since other writers may already have put their ranges into
            // the same file. pwrite takes its offset as an argument, so the writers share no file
            // position and may run in any order.
            int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0600);
            if (fd >= 0) {
                ssize_t w = ::pwrite(fd, data.data(), size_t(n), first_ + written);
                ::close(fd);
                if (w > 0) {
                    written += w;
                }
            }
            // Counts the chunks that got past the refusal check, whatever open and pwrite
            // returned.
            writes++;
        }
        if (onData) {
            onData();
        }
        inHook = false;
    }
    void connectionDidFailWithError(const Error& e) override {
        NetworkTransferOperation::connectionDidFailWithError(e);
        failed = true;
        // The empty task wakes a main loop that waits on this operation. The flag is set first, so
        // the woken loop finds its condition met.
        ns::dispatchAsyncMain([] {});
    }
    void connectionDidFinishLoading() override {
        finished = true;
        ns::dispatchAsyncMain([] {});
    }

    // Set in the hooks and read by the tests on the main thread while transfers may still run.
    std::atomic<bool> refused{false}, failed{false}, finished{false}, parallelHooks{false}, inHook{false};
    std::atomic<std::int64_t> written{0};
    std::atomic<int> writes{0};
    std::function<void()> onData;
    std::vector<std::int64_t>* order = nullptr;

private:
    std::string path_;
    std::int64_t first_, length_;
};

class NetworkTransferQueueTest : public testsupport::LoopbackTest {
protected:
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
    nettest::TempDir dir;
};

TEST_F(NetworkTransferQueueTest, ThreeRangesReassembleTheFileByteForByte) {
    const std::int64_t size = 1'000'003; // not a multiple of 3: the last range carries the remainder
    // 1,000,003 / 3 gives 333,334, so the last range starts at 666,668 and is 333,335 bytes long,
    // one more than the others.
    const std::int64_t third = size / 3;
    NetworkTransferQueue queue(9, transport);
    std::string path = dir.file("movie.mp4");
    std::string url = service.url("/bytes/" + std::to_string(size));
    std::vector<std::shared_ptr<RangeWriter>> ranges{
        std::make_shared<RangeWriter>(url, path, 0, third),
        std::make_shared<RangeWriter>(url, path, third, third),
        std::make_shared<RangeWriter>(url, path, 2 * third, size - 2 * third),
    };
    // A plain int will do, because the callbacks and the waiting loop share the main thread.
    int finishedCallbacks = 0;
    for (auto& r : ranges) {
        queue.addNetworkTransferOperation(r, [&](const std::shared_ptr<NetworkTransferOperation>&) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            ++finishedCallbacks;
        });
    }
    ASSERT_TRUE(waitFor([&] { return finishedCallbacks == 3; }));
    for (auto& r : ranges) {
        EXPECT_FALSE(r->refused.load());
        EXPECT_FALSE(r->parallelHooks.load());
        EXPECT_TRUE(r->isFinished());
    }
    std::string file = nettest::readFile(path);
    ASSERT_EQ(std::int64_t(file.size()), size);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of a megabyte each.
    EXPECT_TRUE(file == demo::DemoService::generatedBytes(0, size_t(size)));
    auto log = service.requestLog();
    ASSERT_EQ(log.size(), 3u);
    for (const auto& entry : log) {
        // 206 shows that the service answered with a range each time and not with the whole file.
        EXPECT_EQ(entry.status, 206);
    }
}

TEST_F(NetworkTransferQueueTest, AWholeFileAnswerToALaterRangeIsRefused) {
    demo::Fault ignore;
    ignore.ignoreRange = true;
    service.setFault("/bytes/3000", ignore);
    NetworkTransferQueue queue(9, transport);
    auto first = std::make_shared<RangeWriter>(service.url("/bytes/3000"), dir.file("a"), 0, 1000);
    auto later = std::make_shared<RangeWriter>(service.url("/bytes/3000"), dir.file("b"), 1000, 1000);
    queue.addNetworkTransferOperation(first);
    queue.addNetworkTransferOperation(later);
    ASSERT_TRUE(waitFor([&] { return first->finished && later->finished; }));
    EXPECT_FALSE(first->refused.load()); // from byte 0 a 200 is the range; the writer clips at its end
    EXPECT_EQ(first->written.load(), 1000);
    EXPECT_TRUE(later->refused.load());
    // No chunk got as far as opening the file, which a check of written alone could not tell from
    // a failed write.
    EXPECT_EQ(later->writes.load(), 0);
}

TEST_F(NetworkTransferQueueTest, CheckRangeResponseTable) {
    auto headers = [](std::string range) {
        HTTPHeaders h;
        // An empty string in the table means that the header is absent, not that it is sent empty.
        if (!range.empty()) {
            h.set("Content-Range", std::move(range));
        }
        return h;
    };
    struct Case {
        int status;
        std::string contentRange;
        std::int64_t first, last;
        bool ok;
    };
    // A last of -1 asks for everything from first on. A total of * is accepted as unknown, but a
    // known total must lie beyond the last byte: 0-9/10 fits, 0-9/5 does not. A 200 carries the
    // file from its start, so it passes only when the asked range starts at 0.
    std::vector<Case> cases{
        {206, "bytes 100-199/1000", 100, 199, true},
        {206, "bytes 100-999/1000", 100, -1, true},
        {206, "bytes 0-99/*", 0, 99, true},
        {206, "bytes 0-99/1000", 100, 199, false},    // another start
        {206, "bytes 100-299/1000", 100, 199, false}, // runs past the asked end
        {206, "", 100, 199, false},
        {206, "items 100-199/1000", 100, 199, false},
        {206, "bytes 0-9/x", 0, 9, false}, // a total that is no number
        {206, "bytes 0-9/", 0, 9, false},
        {206, "bytes 0-9/5", 0, 9, false}, // the range ends past the total
        {206, "bytes 0-9/10", 0, 9, true},
        {206, "bytes 0-9/10 trailing", 0, 9, false},
        {206, "bytes -5-9/10", -5, 9, false},
        {200, "", 0, -1, true},
        {200, "", 0, 499, true},
        {200, "", 100, 199, false},
        {416, "bytes */1000", 2000, -1, false},
        {404, "", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.contentRange);
        EXPECT_EQ(checkRangeResponse(c.status, headers(c.contentRange), c.first, c.last), c.ok);
    }
}

// The whole file's length an answer names, which a resumed download compares with the size it began with.
TEST_F(NetworkTransferQueueTest, RangeResponseFileLengthTable) {
    struct Case {
        int status;
        const char* header;
        const char* value;
        std::optional<std::int64_t> length;
    };
    // The status decides which header is read: the total in Content-Range for 206 and 416,
    // Content-Length for 200. A missing, negative, starred or unreadable number gives no length,
    // so a caller can tell unknown from 0.
    const Case cases[] = {
        {206, "Content-Range", "bytes 100-199/1000", 1000},
        {206, "Content-Range", "bytes 0-99/*", std::nullopt},
        {206, "Content-Range", "bytes 0-9/x", std::nullopt},
        {206, "Content-Range", "", std::nullopt},
        {206, "Content-Length", "100", std::nullopt}, // a 206 names the file only in its range
        {200, "Content-Length", "5000", 5000},
        {200, "Content-Length", "", std::nullopt},
        {200, "Content-Length", "-4", std::nullopt},
        {200, "Content-Range", "bytes 0-9/10", std::nullopt},
        {416, "Content-Range", "bytes */1000", 1000}, // the file it refuses a range of
        {416, "Content-Range", "bytes */*", std::nullopt},
        {416, "Content-Range", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.header + ": " + c.value);
        HTTPHeaders h;
        if (*c.value != '\0') {
            h.set(c.header, c.value);
        }
        EXPECT_EQ(rangeResponseFileLength(c.status, h), c.length);
    }
}

// What names a version of a file for If-Range: a strong ETag before the date; a weak ETag never does.
TEST_F(NetworkTransferQueueTest, RangeValidatorTable) {
    struct Case {
        const char* etag;
        const char* lastModified;
        const char* validator;
    };
    const char* date = "Tue, 01 Dec 2026 10:00:00 GMT";
    // The tag keeps its quotes and loses the spaces around it. A weak or unquoted tag is passed
    // over for the date, and with no date either the result is empty.
    const Case cases[] = {
        {"\"abc\"", date, "\"abc\""},
        {" \"abc\" ", "", "\"abc\""},
        {"W/\"abc\"", date, date},
        {"W/\"abc\"", "", ""},
        {"", date, date},
        {"abc", "", ""}, // not a quoted tag
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.etag) + " / " + c.lastModified);
        HTTPHeaders h;
        if (*c.etag != '\0') {
            h.set("ETag", c.etag);
        }
        if (*c.lastModified != '\0') {
            h.set("Last-Modified", c.lastModified);
        }
        EXPECT_EQ(rangeValidator(h), c.validator);
        // Whatever rangeValidator picked must be found again in the same headers. The empty
        // validator is not found, even where the headers are empty too.
        EXPECT_EQ(hasRangeValidator(h, c.validator), *c.validator != '\0');
    }
    HTTPHeaders other;
    other.set("ETag", "\"def\"");
    other.set("Last-Modified", date);
    // The tag has changed and the date has not: a remembered tag no longer matches, while a
    // remembered date is compared with Last-Modified alone.
    EXPECT_FALSE(hasRangeValidator(other, "\"abc\""));
    EXPECT_TRUE(hasRangeValidator(other, date));
}

TEST_F(NetworkTransferQueueTest, CancelInTheMiddleStopsWritesAtOnce) {
    // Holds back the 4,000,000 byte body, so that the cancel comes while most of it is still to be
    // sent.
    service.setRateLimit(256 * 1024);
    NetworkTransferQueue queue(9, transport);
    auto op = std::make_shared<RangeWriter>(service.url("/bytes/4000000"), dir.file("m"), 0, 4000000);
    std::atomic<bool> started{false};
    op->onData = [&] {
        // Only the first chunk wakes the main loop; later ones find the flag already set.
        if (!started.exchange(true)) {
            ns::dispatchAsyncMain([] {});
        }
    };
    bool finishedCallback = false;
    queue.addNetworkTransferOperation(op, [&](const auto&) { finishedCallback = true; });
    ASSERT_TRUE(waitFor([&] { return started.load(); }));
    queue.cancelOperation(op);
    // Read straight after the cancel, without waiting. This works only if cancelOperation returns
    // with no hook still running; otherwise a write could fall between these readings and the
    // comparison below.
    int writesAtCancel = op->writes.load();
    std::int64_t sizeAtCancel = std::int64_t(nettest::readFile(dir.file("m")).size());
    EXPECT_TRUE(op->isCancelled());
    // The operation's own state, which a cancel also ends. The finished flag checked below is set
    // by the finish hook alone and stays false.
    EXPECT_TRUE(op->isFinished());
    EXPECT_EQ(queue.runningCount(), 0u);
    // Later transfers on the same thread run to the end; the cancelled one wrote nothing more meanwhile.
    auto other = std::make_shared<RangeWriter>(service.url("/bytes/10"), dir.file("o"), 0, 10);
    queue.addNetworkTransferOperation(other);
    ASSERT_TRUE(waitFor([&] { return other->finished.load(); }));
    // Gives a finished callback that was queued by mistake the chance to run before it is checked
    // for.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(op->writes.load(), writesAtCancel);
    EXPECT_EQ(std::int64_t(nettest::readFile(dir.file("m")).size()), sizeAtCancel);
    EXPECT_LT(sizeAtCancel, 4000000);
    EXPECT_FALSE(op->finished.load());
    EXPECT_FALSE(finishedCallback);
}

TEST_F(NetworkTransferQueueTest, AtMostNRunAndTheRestWaitInOrder) {
    demo::Fault slow;
    slow.delay = 0.2;
    std::vector<std::shared_ptr<RangeWriter>> ops;
    std::vector<std::int64_t> order;
    std::mutex orderMutex;
    NetworkTransferQueue queue(2, transport);
    // Each operation gets a path of its own, /bytes/100 to /bytes/104, so the service's log shows
    // the order in which they were started.
    for (int i = 0; i < 5; ++i) {
        std::string path = "/bytes/" + std::to_string(100 + i);
        service.setFault(path, slow);
        auto op = std::make_shared<RangeWriter>(service.url(path), dir.file("f" + std::to_string(i)), 0, 100 + i);
        ops.push_back(op);
    }
    size_t maxRunning = 0;
    int done = 0;
    for (auto& op : ops) {
        queue.addNetworkTransferOperation(op, [&](const auto&) {
            ++done;
            // Sampled as operations end, the moments when a waiting one takes over a slot and the
            // limit could be overrun.
            maxRunning = std::max(maxRunning, queue.runningCount());
        });
    }
    maxRunning = std::max(maxRunning, queue.runningCount());
    // Adding starts operations up to the limit and leaves the rest waiting, here 2 and 3, before
    // the main loop has run again.
    EXPECT_EQ(queue.runningCount(), 2u);
    EXPECT_EQ(queue.waitingCount(), 3u);
    ASSERT_TRUE(waitFor([&] { return done == 5; }));
    EXPECT_LE(maxRunning, 2u);
    // FIFO: the service saw the first two before the later ones.
    auto log = service.requestLog();
    ASSERT_EQ(log.size(), 5u);
    std::vector<std::string> paths;
    for (auto& l : log) {
        paths.push_back(l.path);
    }
    // The first two run side by side and may reach the service in either order, so they are
    // compared as a set. The fifth gets its slot only after three others have ended.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.begin() + 2),
              (std::set<std::string>{"/bytes/100", "/bytes/101"}));
    EXPECT_EQ(paths[4], "/bytes/104");
}

TEST_F(NetworkTransferQueueTest, CancellingAWaitingOperationNeverStartsIt) {
    demo::Fault slow;
    slow.delay = 30;
    service.setFault("/bytes/50", slow);
    service.setFault("/bytes/60", slow); // were it started, it would still run below
    // With a limit of 1 the second operation has to wait for as long as the first one runs.
    NetworkTransferQueue queue(1, transport);
    auto running = std::make_shared<RangeWriter>(service.url("/bytes/50"), dir.file("r"), 0, 50);
    auto waiting = std::make_shared<RangeWriter>(service.url("/bytes/60"), dir.file("w"), 0, 60);
    queue.addNetworkTransferOperation(running);
    queue.addNetworkTransferOperation(waiting);
    EXPECT_EQ(queue.waitingCount(), 1u);
    // Cancelled before the running one. The other way round, the freed slot would go to this
    // operation and start it.
    queue.cancelOperation(waiting);
    EXPECT_EQ(queue.waitingCount(), 0u);
    EXPECT_TRUE(waiting->isCancelled());
    queue.cancelOperation(running);
    EXPECT_EQ(queue.runningCount(), 0u);
    EXPECT_EQ(queue.waitingCount(), 0u);
    service.stop();
}

TEST_F(NetworkTransferQueueTest, ErrorsReachTheFailHook) {
    demo::Fault truncated;
    truncated.truncateBody = true;
    service.setFault("/bytes/200000", truncated);
    NetworkTransferQueue queue(9, transport);
    auto op = std::make_shared<RangeWriter>(service.url("/bytes/200000"), dir.file("t"), 0, 200000);
    bool finishedCallback = false;
    queue.addNetworkTransferOperation(op, [&](const auto&) { finishedCallback = true; });
    // A failure still brings the queue's finished callback, unlike a cancel, which brings none.
    ASSERT_TRUE(waitFor([&] { return finishedCallback; }));
    EXPECT_TRUE(op->failed.load());
    ASSERT_TRUE(op->error());
    EXPECT_EQ(op->error()->code, ErrorNetworkConnectionLost);
    EXPECT_LT(op->written.load(), 200000);
}

} // namespace
