// The detail page's recommendations from outside: the related list read entry by entry as the player's related
// list and the detail grid read it. Nothing may crash.
#include "Player/code/Detail/Cells/RecommendModel.h"
#include "platform/foundation/JSONSerialization.h"
#include "service/NQDataModel.h"

#include <cstdint>
#include <span>

namespace {

void readRecommendations(const ns::Value& body) {
    auto model = NQJSONModel::modelWithJSON<RecommendModel>(body);
    if (!model) {
        return;
    }
    for (std::size_t i = 0; i <= model->count(); ++i) {
        if (auto item = model->itemAt(i)) {
            (void)item->title();
            (void)item->picHT();
            (void)item->jump();
        }
    }
    (void)model->r();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size), true);
    if (!json) {
        return 0;
    }
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        readRecommendations(envelope->body());
    }
    readRecommendations(*json);
    return 0;
}
