// An answer of the service: JSON bytes, the envelope (header and body) and every model read from the body, as
// the request engine and the features read them. Nothing may crash; a written answer parses back.
#include "platform/foundation/JSONSerialization.h"
#include "service/AtListModel.h"
#include "service/AtLivingModel.h"
#include "service/AtSubjectModel.h"
#include "service/AtTvLivingModel.h"
#include "service/AtWebInnerModel.h"
#include "service/AtWebModel.h"
#include "service/MovieDetailModel.h"
#include "service/NQChannelAlbumListModel.h"
#include "service/NQChannelListModel.h"
#include "service/NQDataModel.h"
#include "service/NQSubChannelMode.h"
#include "service/OldMovieDetailModel.h"
#include "service/OldVideoListModel.h"
#include "service/PicCollectionModel.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"

#include <cstdlib>
#include <span>

namespace {

template <class... Models> void readModels(const ns::Value& json) {
    (NQJSONModel::modelWithJSON<Models>(json), ...);
}

void readEveryModel(const ns::Value& json) {
    readModels<AtListModel, AtLivingModel, AtSubjectModel, AtTvLivingModel, AtWebInnerModel, AtWebModel,
               MovieDetailModel, NQChannelAlbumListModel, NQChannelListModel, NQSubChannelMode, OldMovieDetailModel,
               OldVideoListModel, PicCollectionModel, VideoListModel, VideoModel>(json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size), true);
    if (!json) {
        return 0;
    }
    if (auto written = ns::JSONSerialization::write(*json)) {
        if (!ns::JSONSerialization::parse(*written, true)) {
            std::abort(); // what was written must read back
        }
    }
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        if (envelope->header()) {
            (void)envelope->header()->status();
        }
        readEveryModel(envelope->body());
    }
    readEveryModel(*json);
    // Lists of items inside a body (the features read them one object at a time).
    if (json->isDictionary()) {
        for (const auto& entry : json->entries()) {
            for (const auto& item : entry.second) {
                readEveryModel(item);
            }
        }
    }
    return 0;
}
