// The cloud play record's answers from outside: the pulled list read from the envelope, each record made into a
// local history row and written to a real history table as the merge writes it (then removed), and the single
// records and answer headers read as the uploads read them. Nothing may crash.
#include "Player/code/PlayProcess/History/NQCloudRecordModel.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/sqlite/Database.h"
#include "service/NQDataModel.h"
#include "service/NQHeaderModel.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdint>
#include <span>
#include <string>

namespace {

void readCloud(const ns::Value& body) {
    if (auto header = NQJSONModel::modelWithJSON<NQHeaderModel>(body.value("header"))) {
        (void)header->status();
    }
    NQJSONModel::modelWithJSON<CloundPlayHistoryItem>(body);
    auto model = NQJSONModel::modelWithJSON<NQCloudRecordModel>(body);
    if (!model) {
        return;
    }
    for (const auto& item : model->items) {
        if (!item) {
            continue;
        }
        auto row = NQPlayHistoryCommand::localPlayHistoryFromCloudRecordItem(*item);
        if (row && row->updateDB() && row->movie_id) {
            NQPlayHistoryCommand::deleteByMovieID(*row->movie_id);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzzsupport::sandboxFolder();
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size), true);
    if (!json) {
        return 0;
    }
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        readCloud(envelope->body());
    }
    readCloud(*json);
    return 0;
}
