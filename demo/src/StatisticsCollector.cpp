#include "demo/src/StatisticsCollector.h"
#include "demo/src/LastInstalled.h"

#include <memory>
#include <mutex>

namespace demo {

namespace {

struct State {
    std::mutex mutex;
    std::vector<StatisticsCollector::Record> records;
};

using Last = LastInstalled<State>;

} // namespace

void StatisticsCollector::install(DemoService& service) {
    auto state = std::make_shared<State>();
    Last::set(state);
    service.addRoute("GET", "/((?:m/)?(?:pl|op|lg|env|pad|qy|l|p|d|c))/?",
                     [state](const Request& request, Response& response) {
                         Record record{request.captures.empty() ? std::string() : request.captures[0], {}};
                         for (const auto& [key, value] : request.params)
                             record.params.emplace(key, value);
                         {
                             std::lock_guard<std::mutex> lock(state->mutex);
                             state->records.push_back(std::move(record));
                         }
                         response.contentType = "image/gif";
                         response.body.clear();
                     });
}

std::vector<StatisticsCollector::Record> StatisticsCollector::received() {
    std::shared_ptr<State> state = Last::get();
    if (!state)
        return {};
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->records;
}

} // namespace demo
