// A mixed search answer of 300 results (49 albums with every episode or programme they list, 250 single videos and
// a special album: the demo index's titles with "之") to the search records: the JSON text parsed and mapped (what
// the result page does with each answer), the parse alone and the mapping alone.
#include "Player/code/Search/SearchResultRecords.h"
#include "demo/src/SearchRoutes.h"
#include "platform/foundation/JSONSerialization.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kKeyword = "之";
constexpr std::size_t kAlbums = 49; // every title with the keyword
constexpr std::size_t kVideos = 250;
constexpr std::size_t kResults = 300;

const std::string& answerText() {
    static const std::string text =
        demo::SearchRoutes::mixedBody("http://127.0.0.1:8080", kKeyword, "", 1, kVideos, 50);
    return text;
}

// Aborts unless the answer maps whole with the results it was asked for.
void check(const std::shared_ptr<NQSearchDataModel>& model) {
    if (!model || !model->album_list() || model->album_list()->size() != kAlbums || !model->video_list() ||
        model->video_list()->size() != kVideos || !model->special() ||
        kAlbums + kVideos + model->special()->size() + (model->star_list() ? model->star_list()->size() : 0) !=
            kResults) {
        std::abort();
    }
}

std::size_t elementsOf(const NQSearchDataModel& model) {
    std::size_t n = model.video_list()->size() + (model.special() ? model.special()->size() : 0);
    for (const auto& album : *model.album_list()) {
        n += 1 + (album->vidEpisode() ? album->vidEpisode()->size() : 0) +
             (album->videoPlayUrls() ? album->videoPlayUrls()->size() : 0) +
             (album->videoList() ? album->videoList()->size() : 0);
    }
    if (model.star_list()) {
        for (const auto& star : *model.star_list()) {
            n += 1 + (star->works() ? star->works()->size() : 0);
        }
    }
    return n;
}

void BM_MixedAnswerTextToRecords(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        auto json = ns::JSONSerialization::parse(text, true);
        auto model = NQJSONModel::modelWithJSON<NQSearchDataModel>(*json);
        check(model);
        benchmark::DoNotOptimize(model);
    }
    auto model = NQJSONModel::modelWithJSON<NQSearchDataModel>(*ns::JSONSerialization::parse(text, true));
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["records"] = static_cast<double>(elementsOf(*model));
}
BENCHMARK(BM_MixedAnswerTextToRecords)->Unit(benchmark::kMillisecond);

void BM_MixedAnswerTextParse(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        auto json = ns::JSONSerialization::parse(text, true);
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_MixedAnswerTextParse)->Unit(benchmark::kMillisecond);

void BM_MixedAnswerBodyToRecords(benchmark::State& state) {
    const ns::Value body = *ns::JSONSerialization::parse(answerText(), true);
    for (auto _ : state) {
        auto model = NQJSONModel::modelWithJSON<NQSearchDataModel>(body);
        check(model);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_MixedAnswerBodyToRecords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
