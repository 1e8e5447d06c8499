// The statistics hosts' answers from outside: the first byte picks what is answered (a usage record or the error
// log's upload), the status and the content type; the other bytes are the body. Each answer arrives through the
// transport as the collector's would, and exactly one of the request's two callbacks must run, an upload's
// completion with a JSON object or array only. Nothing may crash.
// Its requests free some of what they hold after the input has run (on other threads, or in the next input), so
// libFuzzer's check of every input for a leak (a second run and a heap scan) would run on almost every input:
// statistics_answer.options turns it off; leaks are still reported when the run ends.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeTransport.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"
#include "statistics/NQDataCenter.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Calls {
    int completed = 0;
    int failed = 0;
    bool completedWithObject = true;
};

void sendRecord(Calls& calls) {
    NQDataModelEngine::sendStatisticsWithUrlPath(
        6, "act=0&fl=1", [&calls] { ++calls.completed; },
        [&calls](const std::optional<net::Error>&) { ++calls.failed; });
}

void upload(Calls& calls) {
    NQDataCenter::uploadErrorLogFileWithPhoneNumWithFeedBackContent(
        "18600000000", "反馈",
        [&calls](const ns::Value& answer) {
            ++calls.completed;
            calls.completedWithObject = answer.isDictionary() || answer.isArray();
        },
        [&calls] { ++calls.failed; });
}

Calls run(void (*request)(Calls&)) {
    Calls calls;
    request(calls);
    ns::RunLoop::main().runUntil([&calls] { return calls.completed + calls.failed > 0; }, 10);
    ns::RunLoop::main().runUntilIdle(); // a second callback would come now
    return calls;
}

// The address each request goes to: the first of each, unanswered, tells it.
std::string addressOf(net::FakeTransport& transport, void (*request)(Calls&)) {
    const std::size_t before = transport.requestCount();
    run(request);
    if (transport.requestCount() != before + 1) {
        std::abort();
    }
    return transport.requests().back().url();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietMemorySandbox();
    static ns::ScopedOverride<ServiceConfiguration> configuration(
        ServiceConfiguration::forDemoService("http://127.0.0.1:9"));
    static const auto transport = std::make_shared<net::FakeTransport>();
    static ns::ScopedOverride<net::Transport> installed(transport);
    static const std::string recordAddress = addressOf(*transport, sendRecord);
    static const std::string uploadAddress = addressOf(*transport, upload);
    if (size == 0) {
        return 0;
    }
    const int statuses[] = {200, 204, 206, 302, 404, 500, 200, 0};
    const char* const types[] = {"image/gif", "application/json", "text/html", nullptr};
    net::FakeTransport::Answer answer;
    answer.status = statuses[(data[0] >> 1) % 8];
    if (answer.status == 0) {
        answer.error = net::Error::make(net::ErrorNetworkConnectionLost, "the connection was lost");
    }
    if (const char* type = types[(data[0] >> 4) % 4]) {
        answer.headers.set("Content-Type", type);
    }
    answer.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool isUpload = data[0] & 1;
    transport->stub(isUpload ? uploadAddress : recordAddress, answer);
    const Calls calls = run(isUpload ? upload : sendRecord);
    if (calls.completed + calls.failed != 1 || !calls.completedWithObject) {
        std::abort();
    }
    return 0;
}
