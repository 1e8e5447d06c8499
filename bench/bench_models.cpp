// Maps a 200 KB catalogue answer read from the response cache to its models: the file read, the envelope and
// one item model per element with its picture set.
#include "platform/foundation/Sandbox.h"
#include "service/NQDataModelEngine.h"
#include "service/NQResponseCache.h"
#include "service/PicCollectionModel.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// One element of the list. The JSON carries play and score as text, so the lambdas given to the
// reader turn "1" into a flag and "8" into a number.
class CatalogueItem : public NQJSONModel {
public:
    OptionalText id, name, rawEpisode;
    bool play = false;
    std::int64_t score = 0;
    std::shared_ptr<PicCollectionModel> pics;

protected:
    // The && chain stops at the first read that returns false; the fields after it then keep their
    // defaults and the whole mapping returns false.
    bool readJSON(Reader& r) override {
        return r.text("id", id, false) && r.text("name", name, true) &&
               r.flag("play", play, [](const std::string& s) { return isOne(s); }) &&
               r.number("score", score, [](const std::string& s) { return integerOfText(s); }) &&
               r.model("pic", pics, true) && r.text("episode", rawEpisode, true);
    }
};

class CataloguePage : public NQJSONModel {
public:
    std::vector<std::shared_ptr<CatalogueItem>> items;
    std::int64_t total = 0;

protected:
    bool readJSON(Reader& r) override {
        return r.models("album_list", items, false) &&
               r.number("total", total, [](const std::string& s) { return integerOfText(s); });
    }
};

// Appends elements until the running size estimate reaches targetBytes, so the last one may
// overshoot it; a target of 0 gives an empty list. With 200 * 1024 = 204800, indexes 0 to 99 add
// 22260 and each later one 227, which ends at 905 elements.
ns::Value catalogueAnswer(std::size_t targetBytes) {
    ns::Value list = ns::Value::emptyArray();
    std::size_t bytes = 0;
    for (int i = 0; bytes < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        ns::Value pics = ns::Value::dictionaryOf({{"120*90", "http://img.test/" + n + "_120_90.jpg"},
                                                  {"150*200", "http://img.test/" + n + "_150_200.jpg"},
                                                  {"400*300", "http://img.test/" + n + "_400_300.jpg"}});
        list.append(ns::Value::dictionaryOf({{"id", 100000 + i},
                                             {"name", "演示专辑 第" + n + "部"},
                                             {"play", "1"},
                                             {"score", "8"},
                                             {"episode", n},
                                             {"pic", pics}}));
        bytes += 215 + 4 * n.size();
    }
    // Built after the loop, so that total equals the number of elements in album_list.
    ns::Value body =
        ns::Value::dictionaryOf({{"album_list", list}, {"total", static_cast<std::int64_t>(list.count())}});
    return ns::Value::dictionaryOf(
        {{"header", ns::Value::dictionaryOf({{"status", "1"}, {"markid", "m"}})}, {"body", body}});
}

// The answer is written once, before the timed loop; each iteration reads and maps it anew, and
// the time includes freeing the body and the models.
void BM_CatalogueFromCache(benchmark::State& state) {
    // mkdtemp replaces the X characters in this buffer, so root holds the real folder name
    // afterwards.
    std::string root = (std::filesystem::temp_directory_path() / "qiro-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto previous = ns::Sandbox::exchangeShared(std::make_shared<ns::Sandbox>(root));
    const std::string url = "http://api.test/android/catalogue.mindex.html?cid=1&pn=0";
    if (!NQDataModelEngine::writeToFileAndUrlPath(catalogueAnswer(200 * 1024), url)) {
        // No return here: the shared sandbox must still be put back and the folder removed below.
        state.SkipWithError("cache write failed");
    } else {
        state.counters["file_bytes"] =
            static_cast<double>(std::filesystem::file_size(NQResponseCache::filePathForUrl(url)));
        for (auto _ : state) {
            auto body = NQDataModelEngine::getLocalDataBody(url);
            // A missing body also yields a null page, so one check covers both failures.
            auto page = body ? NQJSONModel::modelWithJSON<CataloguePage>(*body) : nullptr;
            if (!page) {
                state.SkipWithError("mapping failed");
                // SkipWithError does not leave the loop by itself.
                break;
            }
            benchmark::DoNotOptimize(page->items.size());
        }
    }
    ns::Sandbox::exchangeShared(previous);
    // With an error code, a failed removal does not throw.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_CatalogueFromCache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
