/*
 * Fills the recommended-apps models from JSON through a reader; each readJSON chains its keys with
 * &&, so the first key that fails ends the reading and makes the result false.
 */
#include "Player/code/Catalogue/NQRecommentAppModel.h"

#include "platform/foundation/Strings.h"

namespace {

bool optionalList(NQJSONModel::Reader& reader, std::string_view key, std::optional<NQRecommentAppInfos>& out) {
    NQRecommentAppInfos list;
    ns::Value raw;
    if (!reader.array(key, raw, true)) {
        return false;
    }
    // A missing or null list leaves the target untouched, while an empty array sets it to an empty
    // list, so callers can tell the two apart.
    if (raw.isAbsentOrNull()) {
        return true;
    }
    if (!reader.models(key, list, true)) {
        return false;
    }
    out = std::move(list);
    return true;
}

} // namespace

bool NQRecommentAppInfo::readJSON(Reader& reader) {
    return reader.text("desc", desc_, true) && reader.text("icon", icon_, true) && reader.text("name", name_, true) &&
           reader.text("url", url_, true) && reader.text("exchid", exchid_, true);
}

bool NQExchangeModel::readJSON(Reader& reader) {
    return reader.models("data", data_, true) && reader.text("exchid", exchid_, true) &&
           reader.text("total", total_, true);
}

int NQExchangeModel::totalCount() const {
    return total_ ? ns::intValue(*total_) : 0;
}

bool NQRecommentAppModel::readJSON(Reader& reader) {
    return reader.model("exchange", exchange_, true) && optionalList(reader, "exchangechannel", exchangechannel_) &&
           optionalList(reader, "exchangefocus", exchangefocus_);
}
