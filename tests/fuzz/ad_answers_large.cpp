// Large ad answers: the input is one element of an answer's "Ad" list, repeated until the answer is as large as
// the ad service takes (VHMAdDataService::kAnswerLimitBytes), then read as a network answer. Run with a memory
// limit (tests/fuzz/ad_answers_large.options): every item must share the one answer text, so an answer's cost
// follows its size, not its size times its ads.
#include "advertising/VHMAdDataParser.h"
#include "advertising/VHMAdDataService.h"

#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view ad(reinterpret_cast<const char*>(data), size);
    const std::string head = R"({"vast":{"area_id":"110000","stime":1781700000,"Ad":[)";
    const std::string tail = "]}}";
    const auto limit = static_cast<std::size_t>(VHMAdDataService::kAnswerLimitBytes);
    if (ad.empty() || head.size() + ad.size() + tail.size() > limit) {
        return 0;
    }
    std::string answer = head;
    answer.reserve(limit);
    answer += ad;
    while (answer.size() + 1 + ad.size() + tail.size() <= limit) {
        answer += ',';
        answer += ad;
    }
    answer += tail;

    auto client = std::make_shared<VHMClientInfo>();
    client->pv = "5.3";
    const VHMAdParseResult result = VHMAdDataParser().parseAdData(answer, {VHMAdSlotPreRoll, client}, "245");
    for (const auto& item : result.items) {
        if (!item->adJSONStr || item->adJSONStr != result.items.front()->adJSONStr) {
            std::abort(); // a text of its own per item: the answer's size times its ads
        }
    }
    return 0;
}
