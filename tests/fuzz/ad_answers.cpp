// An ad platform answer: bytes read as a network answer of each slot type and again as a stored one, every item's
// fields read as the ad views and trackers read them. Nothing may crash; a failure is an outcome.
#include "advertising/VHMAdDataParser.h"

#include <span>
#include <string_view>

namespace {

void readItems(const VHMAdParseResult& result) {
    for (const auto& item : result.items) {
        (void)item->mediaFileURL.size();
        (void)item->extraInfo->adData->trackingEvents.size();
        (void)item->extraInfo->adData->vastData->stime.size();
        if (item->specialInfo) {
            (void)item->specialInfo->vid.size();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int azType : {VHMAdSlotSplash, VHMAdSlotPause, VHMAdSlotPreRoll}) {
        auto client = std::make_shared<VHMClientInfo>();
        client->pv = "5.3";
        const VHMAdParseResult result = VHMAdDataParser().parseAdData(bytes, {azType, client}, "245");
        readItems(result);
        if (result.ok() && !result.items.empty()) {
            readItems(VHMAdDataParser().parseStoredAdData(*result.items[0]->adJSONStr, client, azType, "245"));
        }
    }
    readItems(VHMAdDataParser().parseStoredAdData(std::string(bytes), std::make_shared<VHMClientInfo>(), VHMAdSlotPause,
                                                  "266"));
    return 0;
}
