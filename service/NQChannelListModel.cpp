/*
 * Reads the two counts and then the two lists, stopping at the first read that fails.
 */
#include "service/NQChannelListModel.h"

namespace {

bool readItems(NQJSONModel::Reader& reader, std::string_view key, NQChannelListModel::Items& out) {
    std::vector<std::shared_ptr<NQChannelAlbumListModel>> items;
    if (!reader.models(key, items, true)) {
        return false;
    }
    // Tells an empty list from no list: [] stores an empty vector, while a missing key leaves out
    // as it was.
    if (reader.json().value(key).isArray()) {
        out = std::move(items);
    }
    return true;
}

} // namespace

bool NQChannelListModel::readJSON(Reader& reader) {
    return reader.text("album_count", albumCount_, true) && reader.text("video_count", videoCount_, true) &&
           readItems(reader, "album_list", albumList_) && readItems(reader, "video_list", videoList_);
}
