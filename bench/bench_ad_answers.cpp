// An ad answer as large as the ad service takes (VHMAdDataService::kAnswerLimitBytes) to its items: the time of the
// parse and the heap its items hold afterwards (mallinfo2's bytes in use, items kept), for ads as the platform
// writes them (a linear creative with its trackers) and for the smallest ads an answer can hold.
#include "advertising/VHMAdDataParser.h"
#include "advertising/VHMAdDataService.h"
#include "tests/advertising/AdServerOnLoopback.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

namespace {

// The answer of as many copies of `ad` as fit within the limit.
std::string answerOf(const std::string& ad) {
    const std::string head = R"({"vast":{"area_id":"110000","stime":1781700000,"Ad":[)";
    const auto limit = static_cast<std::size_t>(VHMAdDataService::kAnswerLimitBytes);
    std::string answer = head + ad;
    while (answer.size() + 1 + ad.size() + 3 <= limit) {
        answer += "," + ad;
    }
    return answer + "]}}";
}

std::string platformAd() {
    const std::string one = adtest::AdServerOnLoopback::answerOf("http://127.0.0.1:8080", {{"v.mp4", 15}});
    const auto from = one.find("\"Ad\": [") + 7;
    return one.substr(from, one.rfind("]}}") - from);
}

void parseAnswer(benchmark::State& state, const std::string& answer) {
    auto client = std::make_shared<VHMClientInfo>();
    std::size_t items = 0;
    double heldBytes = 0;
    for (auto _ : state) {
        const auto before = mallinfo2().uordblks;
        VHMAdParseResult result = VHMAdDataParser().parseAdData(answer, {VHMAdSlotPreRoll, client}, "245");
        heldBytes = static_cast<double>(mallinfo2().uordblks - before);
        items = result.items.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["answerKB"] = static_cast<double>(answer.size()) / 1024;
    state.counters["items"] = static_cast<double>(items);
    state.counters["heldMB"] = heldBytes / (1024 * 1024);
}

void BM_PlatformAdsAtTheLimit(benchmark::State& state) {
    static const std::string answer = answerOf(platformAd());
    parseAnswer(state, answer);
}
BENCHMARK(BM_PlatformAdsAtTheLimit)->Unit(benchmark::kMillisecond);

void BM_SmallestAdsAtTheLimit(benchmark::State& state) {
    static const std::string answer = answerOf(R"({"id":1})");
    parseAnswer(state, answer);
}
BENCHMARK(BM_SmallestAdsAtTheLimit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
