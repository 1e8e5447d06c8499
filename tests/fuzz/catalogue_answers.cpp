// Catalogue answers from outside: the home page, the channel list, a channel's page, its filters and list pages,
// topics, charts and the recommended apps, each read from the envelope's body as the pages read them (the lists
// the pages build on demand included). Nothing may crash.
#include "Player/code/Catalogue/IndexModel.h"
#include "Player/code/Catalogue/NQChannelFilterModel.h"
#include "Player/code/Catalogue/NQChannelIndexModel.h"
#include "Player/code/Catalogue/NQNewChannelModel.h"
#include "Player/code/Catalogue/NQRecommentAppModel.h"
#include "Player/code/Catalogue/SubjectChartModels.h"
#include "platform/foundation/JSONSerialization.h"
#include "service/NQChannelListModel.h"
#include "service/NQDataModel.h"

#include <cstdint>
#include <span>

namespace {

template <class M> std::shared_ptr<M> read(const ns::Value& json) {
    return NQJSONModel::modelWithJSON<M>(json);
}

void readCatalogue(const ns::Value& body) {
    if (auto home = read<IndexModel>(body)) {
        for (const auto& block : home->block()) {
            if (block) {
                (void)block->video();
            }
        }
        for (const auto& picture : home->bootimg()) {
            if (picture) {
                (void)home->isPushPicExisted(picture->getPushPicName());
            }
        }
        (void)home->focuspic();
    }
    if (auto channel = read<NQChannelIndexModel>(body)) {
        for (const auto& block : channel->block()) {
            if (block) {
                (void)block->blockContent();
            }
        }
    }
    read<NQChannelFilterModel>(body);
    read<NQChannelListModel>(body);
    read<NQNewChannelModel>(body);
    read<NQRecommentAppModel>(body);
    read<SubjectModel>(body);
    if (auto chart = read<ChartModel>(body)) {
        (void)chart->getCurrentNavIndex();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size), true);
    if (!json) {
        return 0;
    }
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        readCatalogue(envelope->body());
    }
    readCatalogue(*json);
    return 0;
}
