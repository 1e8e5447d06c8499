/*
 * Turns the JSON of cloud play records into models, and local history rows into the same item
 * model, so that both can be listed alike. Each readJSON chains its reads with &&: the first read
 * that fails skips the rest and makes it return false. Items of the pulled list keep their values
 * as text, while the single album record converts its numbers through optionalNumber and a
 * converter for each field.
 */
#include "Player/code/PlayProcess/History/NQCloudRecordModel.h"

#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"

#include <cmath>
#include <string>

namespace {

// A text code taken only within [low, high]; any other text leaves 0.
std::int64_t codeIn(const std::string& text, int low, int high) {
    // Exactly one character may pass, so the bounds must be single digits: with 1 and 5, "3" gives
    // 3, while "7", "12" and an empty text give 0.
    if (text.size() == 1 && text[0] >= '0' + low && text[0] <= '0' + high) {
        return text[0] - '0';
    }
    return 0;
}

// Numbers of the record are optional: an absent or null one stays as it is.
template <class T>
bool optionalNumber(NQJSONModel::Reader& reader, std::string_view key, T& out,
                    const std::function<std::int64_t(const std::string&)>& converter) {
    if (reader.json().value(key).isAbsentOrNull()) {
        return true;
    }
    std::int64_t value = 0;
    if (!reader.number(key, value, converter)) {
        return false;
    }
    // Written only after a successful read, so a failed one leaves the field's earlier value in
    // place.
    out = static_cast<T>(value);
    return true;
}

std::int64_t integerOf(const std::string& text) {
    return NQJSONModel::integerOfText(text);
}

} // namespace

bool NQCloudRecordItemPicAll::readJSON(Reader& reader) {
    return reader.text("300*300", img_300_300, true) && reader.text("120*90", img_120_90, true);
}

bool NQCloudRecordItemModel::readJSON(Reader& reader) {
    return reader.text("cid", cid, true) && reader.text("from", from, true) && reader.text("htime", htime, true) &&
           reader.text("img", img, true) && reader.text("isend", isend, true) && reader.text("nvid", nvid, true) &&
           reader.text("pid", pid, true) && reader.text("title", title, true) && reader.text("utime", utime, true) &&
           reader.text("vid", vid, true) && reader.text("vtime", vtime, true) && reader.text("vtype", vtype, true) &&
           reader.text("nc", nc, true) && reader.model("picAll", picAll, true);
}

std::shared_ptr<NQCloudRecordItemModel>
NQCloudRecordItemModel::createFromLocalPlayHistory(const NQPlayHistoryCommand& row) {
    // isend, nvid and picAll have no counterpart taken from the row and stay unset.
    auto item = std::make_shared<NQCloudRecordItemModel>();
    item->cid = row.cid;
    item->from = std::string("3");
    item->htime = std::to_string(row.offset);
    item->img = row.vicon;
    item->pid = row.movie_id;
    item->title = row.vnameCn;
    // Whole seconds since 1970 with the fraction cut off; a row without a time gets "0".
    item->utime = std::to_string(row.updateTime ? static_cast<long long>(row.updateTime->timeIntervalSince1970()) : 0);
    item->vid = row.vid;
    item->vtime = std::to_string(row.duration);
    item->vtype = std::to_string(row.type);
    // The episode number travels as nc; localPlayHistoryFromCloudRecordItem reads it back into
    // vepisode.
    item->nc = std::to_string(row.vepisode);
    return item;
}

bool NQCloudRecordModel::readJSON(Reader& reader) {
    return reader.models("items", items, true) && reader.text("page", page, true) &&
           reader.text("pageSize", pageSize, true) && reader.text("stime", stime, true) &&
           reader.text("total", total, true);
}

bool CloundPlayHistoryItem::readJSON(Reader& reader) {
    return reader.text("cid", cid, true) && reader.text("pid", pid, true) && reader.text("vid", vid, true) &&
           reader.text("nvid", nvid, true) &&
           optionalNumber(reader, "from", from, [](const std::string& t) { return codeIn(t, 1, 5); }) &&
           optionalNumber(reader, "vtype", vtype, [](const std::string& t) { return codeIn(t, 1, 3); }) &&
           optionalNumber(reader, "htime", htime, integerOf) && optionalNumber(reader, "utime", utime, integerOf) &&
           optionalNumber(reader, "nc", nc, integerOf);
}
