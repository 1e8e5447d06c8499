/*
 * Maps a search answer and derives from it what a result row shows. readJSON fills the fields;
 * dataArray then picks the list to display, and dataModel indexes into that choice. getSpec works
 * from a single item, while the episode-progress methods take both list and index from the caller,
 * so the two must belong together. Nothing derived is cached: each call works from the current
 * fields.
 */
#include "Player/code/Search/SearchModel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "platform/foundation/Strings.h"

#include <utility>

namespace {

ns::Value valueOf(const OptionalText& text) {
    return text ? ns::Value(*text) : ns::Value();
}

// Null for a negative index or one past the end, so callers can pass a row number without checking
// it first.
template <class M> std::shared_ptr<M> itemAt(const std::vector<std::shared_ptr<M>>& list, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return nullptr;
    }
    return list[static_cast<std::size_t>(index)];
}

bool hasItems(const SearchModel::Items& items) {
    return items && !items->empty();
}

// The date part of "yyyy-MM-dd HH:mm:ss".
ns::Value datePart(const OptionalText& ctime) {
    if (!ctime) {
        return {};
    }
    // Without a space, find gives npos and substr keeps the whole text. "2014-05-06 10:20:30"
    // becomes "2014-05-06".
    return ns::Value(ctime->substr(0, ctime->find(' ')));
}

} // namespace

bool SearchSubNavModel::readJSON(Reader& reader) {
    return reader.text("c", cid_, true) && reader.text("cname", cname_, true) && reader.text("num", num_, true) &&
           reader.text("show", show_, true);
}

bool SearchModel::readJSON(Reader& reader) {
    return modelfields::readModels(reader, "data", data_) && modelfields::readModels(reader, "subNav", subNav_) &&
           reader.text("total", total_, true) && modelfields::readModels(reader, "film", film_) &&
           modelfields::readModels(reader, "tv", tv_);
}

bool SearchModel::totalValueExist() const {
    return !modelfields::blank(total_);
}

bool SearchModel::isEmptyResult() const {
    return !hasItems(data_);
}

SearchModel::Items SearchModel::dataArray() const {
    if (hasItems(data_)) {
        return data_;
    }
    if (!hasItems(film_)) {
        return std::nullopt;
    }
    // A copy, so appending the films leaves tv_ as it was. With 2 series and 3 films, index 2 is
    // the first film; a missing `tv` gives the films alone.
    ItemList items = tv_.value_or(ItemList{});
    items.insert(items.end(), film_->begin(), film_->end());
    return items;
}

std::shared_ptr<OldMovieDetailModel> SearchModel::dataModel(long index) const {
    // The list may be a temporary built for this call, but the returned shared_ptr keeps the item
    // alive after it is gone.
    return itemAt(dataArray().value_or(ItemList{}), index);
}

std::shared_ptr<SearchSubNavModel> SearchModel::subNavModel(long index) const {
    return subNav_ ? itemAt(*subNav_, index) : nullptr;
}

ns::Value SearchModel::getSpec(const OldMovieDetailModel& item) const {
    using Line = std::pair<const char*, ns::Value>;
    const std::string cid = item.cid().value_or("");
    const bool typeOne = modelfields::intOf(item.type()) == 1;
    const OptionalText& count = item.count();
    std::vector<Line> lines;
    if (cid == "4" || cid == "5" || cid == "202") {
        lines = {{"导演", valueOf(item.directory())}, {"主演", valueOf(item.starring())}};
    } else if (cid == "6" || cid == "111") {
        lines = {{"地区", valueOf(item.area())}, {"类型", valueOf(item.subCategory())}};
    } else if (cid == "86" && typeOne) {
        lines = {{"上映时间", valueOf(item.year())}, {"类型", valueOf(item.subCategory())}};
    } else if (cid == "86" || cid == "186" || cid == "221") {
        // Channel 86 gets here when its type is not 1. The type 1 test has to stay above this
        // branch, which would otherwise take those items too.
        lines = {{"时长", ns::Value(formateTimeLength(valueOf(item.duration())))},
                 {"更新时间", datePart(item.ctime())}};
    } else if (cid == "78") {
        // A show still being updated ("isEnd" "0") is counted up to its latest issue, as the episode progress is.
        const std::string issues = ns::format(item.isEnd() == "0" ? "更新至%@期" : "%@期全", valueOf(count));
        // With count "12" this gives "更新至12期" when isEnd is "0", and "12期全" for any other isEnd, a
        // missing one included.
        lines = {{"期数", ns::Value(issues)}, {"类型", valueOf(item.subCategory())}};
    } else if (cid == "164") {
        lines = {{"节目类型", valueOf(item.subCategory())}, {"专辑类型", valueOf(item.albumtype())}};
    } else if (cid == "9" && typeOne) {
        lines = {{"地区", valueOf(item.area())}, {"", valueOf(count)}};
    } else if (cid == "9") {
        lines = {{"歌手", valueOf(item.starring())}, {"风格", valueOf(item.subCategory())}};
    } else if (cid == "92") {
        lines = {{"学校", valueOf(item.school())}, {"讲师", valueOf(item.directory())}};
    }
    ns::Value spec = ns::Value::emptyArray();
    for (const auto& [name, value] : lines) {
        ns::Value line = formatMovieSpecWithNameAndValue(ns::Value(std::string(name)), value);
        // The formatter answers absent or null for a line to leave out, so spec can hold fewer
        // lines than were chosen above.
        if (!line.isAbsentOrNull()) {
            spec.append(std::move(line));
        }
    }
    return spec;
}

bool SearchModel::isJujiAtIndexDataArray(long index, const ItemList& list) const {
    auto item = itemAt(list, index);
    return item && !modelfields::blank(item->type()) && modelfields::intOf(item->type()) == 1 &&
           modelfields::intOf(item->style()) == 1;
}

std::string SearchModel::getUpdateInfoAtIndexIsNeedEndInfoDataArray(long index, bool needEndInfo,
                                                                    const ItemList& list) const {
    if (!isJujiAtIndexDataArray(index, list)) {
        return {};
    }
    // Needs no bounds or null test of its own: isJujiAtIndexDataArray answers true only for an
    // item that itemAt found in this same list.
    const auto& item = *list[static_cast<std::size_t>(index)];
    if (modelfields::intOf(item.count()) <= 0) {
        return {};
    }
    // With count "24", isEnd "0" gives "更新至24集". Any other isEnd, also a missing or blank one,
    // counts as complete and gives "24集全" if needEndInfo is set.
    if (!modelfields::blank(item.isEnd()) && item.isEnd() == "0") {
        return ns::format("更新至%@集", valueOf(item.count()));
    }
    return needEndInfo ? ns::format("%@集全", valueOf(item.count())) : std::string();
}
