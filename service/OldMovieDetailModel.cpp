#include "service/OldMovieDetailModel.h"

namespace {

// An optional list of videos; one element that does not build fails the item.
bool readVideos(NQJSONModel::Reader& reader, std::string_view key, OldMovieDetailModel::VideoList& out) {
    std::vector<std::shared_ptr<OldVideoListModel>> list;
    if (!reader.models(key, list, true))
        return false;
    if (reader.json().value(key).isArray())
        out = std::move(list);
    return true;
}

} // namespace

bool OldMovieDetailModel::readJSON(Reader& reader) {
    return reader.text("title", title_, false) && reader.text("cid", cid_, false) &&
           reader.text("type", type_, false) && reader.text("style", style_, true) &&
           reader.text("count", count_, true) && reader.text("isend", isEnd_, true) &&
           reader.text("director", directory_, true) && reader.text("actor", starring_, true) &&
           reader.text("area", area_, true) && reader.text("subcate", subCategory_, true) &&
           reader.text("year", year_, true) && reader.text("ctime", ctime_, true) &&
           reader.text("time_length", duration_, true) && reader.text("rcompany", school_, true) &&
           reader.text("albumtype", albumtype_, true) && readVideos(reader, "vl", vl_) &&
           readVideos(reader, "l_list", lList_) && readVideos(reader, "d_list", dList_) &&
           readVideos(reader, "a_list", aList_);
}
