// Ranged download speed: a 50 MB body from the demo service, whose connections are each capped in rate, fetched
// as one connection and as three byte ranges at once (as downloads do). Prints the ratio at the end.

#include "demo/src/DemoService.h"
#include "platform/network/CurlTransport.h"
#include "platform/network/NetworkTransferQueue.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Splits the body into equal byte ranges, queues one sink for each and times from the first
// queueing until the last sink has finished. The sinks copy into one shared string at offsets that
// do not overlap, and a mutex guards just their finished flags. Each connection count leaves its
// mean time in a map, which main reads once the benchmarks have run.
constexpr std::int64_t kSize = 50 * 1000 * 1000;
constexpr std::uint64_t kRatePerConnection = 20 * 1000 * 1000; // bytes per second

// Copies one range of the body into a shared buffer at its offset.
class RangeSink : public net::NetworkTransferOperation {
public:
    RangeSink(const std::string& url, std::int64_t first, std::int64_t length, std::string& target)
        : first_(first), length_(length), target_(target) {
        net::URLRequest r(url, net::URLRequest::ReloadIgnoringLocalCacheData, 120);
        // Both ends of a byte range are inclusive, hence the -1: first 16666666 with length
        // 16666666 asks for bytes=16666666-33333331.
        r.setValueForHTTPHeaderField("bytes=" + std::to_string(first) + "-" + std::to_string(first + length - 1),
                                     "Range");
        setRequest(r);
    }
    void connectionDidReceiveResponse(const net::HTTPURLResponse& response) override {
        // Until a response passes this check ok_ stays false and body bytes are dropped, so an
        // error page never reaches the shared buffer.
        ok_ = net::checkRangeResponse(response.statusCode(), response.allHeaderFields(), first_, first_ + length_ - 1);
    }
    void connectionDidReceiveData(std::string_view data) override {
        if (!ok_) {
            return;
        }
        // Clamped to what is left of the range, so a body longer than asked for cannot spill into
        // the next range or past the end of the buffer.
        std::int64_t n = std::min<std::int64_t>(length_ - written_, std::int64_t(data.size()));
        std::memcpy(target_.data() + first_ + written_, data.data(), size_t(n));
        written_ += n;
    }
    // A failure also releases wait(); complete() then tells a short range by its byte count.
    void connectionDidFailWithError(const net::Error&) override { done(); }
    void connectionDidFinishLoading() override { done(); }

    void wait() {
        std::unique_lock lock(mutex_);
        // The predicate makes wait() return at once when done() ran first.
        cv_.wait(lock, [&] { return finished_; });
    }
    bool complete() const { return ok_ && written_ == length_; }

private:
    void done() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        cv_.notify_all();
    }
    std::int64_t first_, length_, written_ = 0;
    // The caller's string; it must outlive the transfer and keep its size, since the copy writes
    // straight into it.
    std::string& target_;
    bool ok_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool finished_ = false;
};

std::map<int, double> secondsPerRun; // by connection count

void BM_Download(benchmark::State& state) {
    const int connections = int(state.range(0));
    demo::DemoService service;
    if (!service.start()) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    // At this cap one connection needs at least 50 / 20 = 2.5 s and three need about 0.83 s each,
    // so the ratio can approach 3.
    service.setRateLimit(kRatePerConnection);
    auto transport = std::make_shared<net::CurlTransport>();
    net::NetworkTransferQueue queue(9, transport);
    std::string url = service.url("/bytes/" + std::to_string(kSize));
    std::string body(size_t(kSize), '\0');
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::vector<std::shared_ptr<RangeSink>> sinks;
        std::int64_t part = kSize / connections;
        for (int i = 0; i < connections; ++i) {
            std::int64_t first = part * i;
            // The last range takes the remainder: for three, 16666666, 16666666 and 16666668
            // bytes.
            std::int64_t length = i == connections - 1 ? kSize - first : part;
            sinks.push_back(std::make_shared<RangeSink>(url, first, length, body));
            queue.addNetworkTransferOperation(sinks.back());
        }
        for (auto& s : sinks) {
            s->wait();
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
        for (auto& s : sinks) {
            if (!s->complete()) {
                state.SkipWithError("a range did not complete");
            }
        }
    }
    if (body.substr(kSize - 4096) != demo::DemoService::generatedBytes(kSize - 4096, 4096)) {
        state.SkipWithError("the body differs from what the service sent");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
    secondsPerRun[connections] = total / std::max(runs, 1);
    service.stop();
}

BENCHMARK(BM_Download)->Arg(1)->Arg(3)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter can leave out either run, so both entries are looked up with count before
    // operator[], which would insert a zero.
    if (secondsPerRun.count(1) && secondsPerRun.count(3) && secondsPerRun[3] > 0) {
        std::printf("50 MB at %.0f MB/s per connection: one connection %.2f s, three ranges %.2f s, ratio %.2f\n",
                    double(kRatePerConnection) / 1e6, secondsPerRun[1], secondsPerRun[3],
                    secondsPerRun[1] / secondsPerRun[3]);
    }
    return 0;
}
