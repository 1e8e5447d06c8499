// The live answers from outside: the channel list, a channel's programme bill and the channel's information with its
// current programme, read from the envelope's body (and as bare bodies) as the live page reads them: a channel
// chosen by its code, its signed play address, the programme on air, each programme cell's title and the day tabs.
// Nothing may crash; a chosen channel is one of the list's.
#include "Player/code/Live/LiveModels.h"
#include "platform/foundation/JSONSerialization.h"
#include "service/NQDataModel.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void readChannel(const LiveChannelModel& channel) {
    (void)channel.getPlayUrlWithSalt("salt");
    (void)channel.playStreamId();
}

void readLive(const ns::Value& body) {
    if (auto list = NQJSONModel::modelWithJSON<LiveChannelListModel>(body)) {
        (void)list->indexOfLiveChannelCode(std::nullopt);
        for (const auto& channel : list->data) {
            if (!channel) {
                continue;
            }
            readChannel(*channel);
            const int index = list->indexOfLiveChannelCode(channel->code);
            if (index < 0 || index >= static_cast<int>(list->data.size())) {
                std::abort();
            }
        }
    }
    if (auto bill = NQJSONModel::modelWithJSON<LiveBillModel>(body)) {
        const int playing = bill->getCurrentPlayingIndex();
        if (playing < -1 || playing >= static_cast<int>(bill->liveItemList.size())) {
            std::abort();
        }
        for (const auto& item : bill->liveItemList) {
            if (item) {
                (void)item->getLiveItemTitle();
            }
        }
        for (int day = 0; day < 7; ++day) {
            (void)LiveModel::formatDateTitleAfterDays(bill->epginfo ? bill->epginfo->date : std::nullopt, day);
        }
    }
    if (auto info = NQJSONModel::modelWithJSON<LiveChannelInfo>(body)) {
        if (info->channel) {
            readChannel(*info->channel);
        }
        if (info->program && info->program->currentProgram) {
            (void)info->program->currentProgram->getLiveItemTitle();
        }
    }
    if (auto now = NQJSONModel::modelWithJSON<LiveCurrentEpgList>(body)) {
        for (const auto& item : now->data) {
            if (item) {
                (void)item->getItemTitle();
            }
        }
    }
    NQJSONModel::modelWithJSON<LiveServerTime>(body);
    NQJSONModel::modelWithJSON<LiveFocusModel>(body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size), true);
    if (!json) {
        return 0;
    }
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        readLive(envelope->body());
    }
    readLive(*json);
    return 0;
}
