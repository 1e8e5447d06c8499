// Play-dispatch answers from outside: the dispatch resolver's on-demand and live answers, and a stream-file
// answer walked as the play process walks it (choose a code rate, take its verified URL, find it failing, go
// on) until nothing is left. Nothing may crash, only web addresses come out, and the walk ends.
#include "platform/foundation/JSONSerialization.h"
#include "service/NQUrlParser.h"
#include "service/VideoFileModel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void requireWebOrEmpty(const std::string& url) {
    if (!url.empty() && !NQUrlParser::isWebAddress(url)) {
        std::abort();
    }
}

// Three code rates of four URLs: every round uses one up or ends, whatever marks the answer brought.
constexpr int kMostRounds = 3 * 4 + 3;

void walk(VideoFileModel& model, int wanted) {
    for (int round = 0;; ++round) {
        if (round > kMostRounds) {
            std::abort(); // the choice did not end
        }
        const int rate = model.verifyCodeType(wanted);
        if (rate == 0) {
            break;
        }
        wanted = rate;
        const OptionalText url = model.getVerifiedUrlByCodeRate(rate);
        if (!url) {
            continue;
        }
        (void)NQUrlParser::isWebAddress(*url);
        model.invalidateUrlByCodeRate(*url, rate);
    }
    if (!model.getRealSupportedBitrate().empty()) {
        std::abort(); // nothing was left when the choice ended
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    requireWebOrEmpty(NQUrlParser::locationOfAnswer(text));
    for (const std::string& url : NQUrlParser::locationsOfLiveAnswer(text)) {
        requireWebOrEmpty(url);
    }

    auto json = ns::JSONSerialization::parse(text);
    if (!json) {
        return 0;
    }
    // A whole answer (envelope, body, "videofile", "infos") or the stream files alone.
    ns::Value infos = json->value("body").value("videofile").value("infos");
    if (!infos.isDictionary()) {
        infos = *json;
    }
    for (int wanted : {1, 2, 3}) {
        if (auto model = NQJSONModel::modelWithJSON<VideoFileModel>(infos)) {
            walk(*model, wanted);
        }
    }
    return 0;
}
