/*
 * Takes statistics requests and video error reports and keeps them as records in arrival order.
 * Both handlers build a Record from the request and append it through keep() to a State they share
 * under its mutex. install() also places that State in Last, which is where received() finds the
 * records of the latest installation.
 */
#include "demo/src/StatisticsCollector.h"

#include "demo/src/LastInstalled.h"
#include "demo/src/ModuleRoutes.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace demo {

namespace {

struct State {
    std::mutex mutex;
    std::vector<StatisticsCollector::Record> records;
};

using Last = LastInstalled<State>;

// Splits the raw query at "&" and cuts each piece at its first "=": "a=1&b&c=3" gives "a", "b",
// "c". Nothing is decoded. An empty query gives no keys, but a trailing "&" adds an empty one, as
// the loop still runs with start equal to the size.
std::vector<std::string> keysOf(const std::string& query) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        keys.push_back(pair.substr(0, pair.find('=')));
        start = end + 1;
    }
    return keys;
}

void keep(State& state, StatisticsCollector::Record record) {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.records.push_back(std::move(record));
}

} // namespace

const std::string& StatisticsCollector::onePixelGif() {
    static const std::string gif = [] {
        static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04,
                                              0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                              0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
        // The length is passed because the image contains zero bytes, at which a plain C string
        // would end.
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }();
    return gif;
}

void StatisticsCollector::install(DemoService& service, Answer answer) {
    // A fresh State per call: handlers of an earlier service go on filling their own, which
    // received() no longer shows.
    auto state = std::make_shared<State>();
    Last::set(state);
    service.addRoute("GET", "/((?:m/)?(?:pl|op|lg|env|pad|qy|l|p|d|c))/?",
                     [state, answer](const Request& request, Response& response) {
                         Record record{request.captures.empty() ? std::string() : request.captures[0], {}, {}, {}};
                         for (const auto& [key, value] : request.params) {
                             // emplace keeps the first value if a key repeats; record.keys still
                             // lists every occurrence.
                             record.params.emplace(key, value);
                         }
                         const auto mark = request.target.find('?');
                         // Taken from the request target, so it keeps the escapes and order that
                         // the params map loses.
                         record.query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
                         record.keys = keysOf(record.query);
                         keep(*state, std::move(record));
                         response.contentType = "image/gif";
                         response.body = answer == Answer::OnePixelGif ? onePixelGif() : std::string();
                     });
    service.addRoute("POST", "/android/dynamic\\.php", [state](const Request& request, Response& response) {
        if (request.param("ctl") != "videostat") {
            // Other requests share this path, told apart by "ctl", so they must go on to the other
            // routes.
            response.passOn = true;
            return;
        }
        Record record{"videostat", {}, {}, {}};
        for (const auto& [key, value] : request.params) {
            record.params.emplace(key, value);
        }
        keep(*state, std::move(record));
        response.setJSON(envelopeOf("1", "{}"));
    });
}

// Splits "k=v&k2" into k -> "v" and k2 -> "". Only the first "=" divides, so a value may contain
// more of them, and a repeated key keeps its last value. Nothing is decoded here.
std::map<std::string, std::string> StatisticsCollector::pairsOf(const std::string& text) {
    std::map<std::string, std::string> pairs;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('&', start), text.size());
        const std::string pair = text.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        pairs[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
        start = end + 1;
    }
    return pairs;
}

// Empty before the first install; otherwise a copy made under the lock, so later requests do not
// change it.
std::vector<StatisticsCollector::Record> StatisticsCollector::received() {
    std::shared_ptr<State> state = Last::get();
    if (!state) {
        return {};
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->records;
}

} // namespace demo
