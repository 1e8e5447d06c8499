/*
 * Reads one page of list items and turns a single item into the short texts of its list row. The
 * item functions are static and take a list with an index, so they work on any list, not just the
 * page stored here, and they share one lookup that answers null for a bad index. Episode progress
 * is given after the episode-number test has passed; the information lines come from a switch on
 * the channel index.
 */
#include "service/NQSubChannelMode.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"

#include <algorithm>
#include <cstdint>

namespace {

bool blank(const OptionalText& text) {
    return !text || isBlankString(*text);
}

std::shared_ptr<OldMovieDetailModel> itemAt(int index, const NQSubChannelMode::Items& items) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        return nullptr;
    }
    return items[static_cast<std::size_t>(index)];
}

// A missing text becomes a value that does not exist, so the line formatter receives no value
// rather than an empty text.
ns::Value valueOf(const OptionalText& text) {
    return text ? ns::Value(*text) : ns::Value();
}

// The date part of "yyyy-MM-dd hh:mm:ss".
ns::Value dateOf(const OptionalText& ctime) {
    if (!ctime) {
        return {};
    }
    // Without a space, find gives npos and substr keeps the whole text; "2014-05-06 10:20:30"
    // gives "2014-05-06".
    return ns::Value(ctime->substr(0, ctime->find(' ')));
}

} // namespace

bool NQSubChannelMode::readJSON(Reader& reader) {
    if (!reader.text("total", total_, true)) {
        return false;
    }
    Items items;
    if (!reader.models("data", items, true)) {
        return false;
    }
    // An absent list leaves data_ as it was, while an empty array stores an empty list, so callers
    // can tell the two apart.
    if (reader.json().value("data").isArray()) {
        data_ = std::move(items);
    }
    return true;
}

int NQSubChannelMode::total() const {
    // A total such as "3000000000" does not fit an int and is held at 2147483647 instead of being
    // changed by the cast.
    return static_cast<int>(std::clamp<std::int64_t>(integerOfText(total_), INT32_MIN, INT32_MAX));
}

bool NQSubChannelMode::isJujiAtIndexDataArray(int index, const Items& items) {
    const auto item = itemAt(index, items);
    return item && !blank(item->type()) && integerOfText(item->type()) == 1 && integerOfText(item->style()) == 1;
}

std::string NQSubChannelMode::getUpdateInfoAtIndexIsNeedEndInfoDataArray(int index, bool needEndInfo,
                                                                         const Items& items) {
    if (!isJujiAtIndexDataArray(index, items)) {
        return {};
    }
    // The test above has already ruled out a null item, so the pointer is used unchecked from
    // here.
    const auto item = itemAt(index, items);
    if (integerOfText(item->count()) <= 0) {
        return {};
    }
    const std::string count = item->count().value_or("");
    // A missing or blank mark counts as finished. Count "12" with mark "0" gives "更新至12集"; with
    // mark "1" it gives "12集全", or nothing when needEndInfo is false.
    if (!blank(item->isEnd()) && *item->isEnd() == "0") {
        return "更新至" + count + "集";
    }
    return needEndInfo ? count + "集全" : std::string();
}

std::vector<ns::Value> NQSubChannelMode::getSpecAtIndexChannelIDVideoSourceDataArray(int index, int channelIndex,
                                                                                     int source, const Items& items) {
    const auto item = itemAt(index, items);
    if (!item) {
        return {};
    }
    std::vector<ns::Value> lines;
    auto line = [&lines](const char* label, const ns::Value& value) {
        ns::Value spec = formatMovieSpecWithNameAndValue(ns::Value(label), value);
        if (spec.exists()) {
            lines.push_back(std::move(spec));
        }
    };
    const auto& it = *item;
    switch (channelIndex) {
    case 0:
    case 1:
    case 6:
    case 20:
        line("导演", valueOf(it.directory()));
        line("主演", valueOf(it.starring()));
        break;
    case 2:
    case 7:
        line("地区", valueOf(it.area()));
        line("类型", valueOf(it.subCategory()));
        break;
    case 3:
        // Any other source falls through to the duration and update date shared with the channels
        // below.
        if (source == 1) {
            line("上映时间", valueOf(it.year()));
            line("地区", valueOf(it.area()));
            break;
        }
        [[fallthrough]];
    case 5:
    case 9:
    case 10:
    case 11:
    case 12:
        line("时长", ns::Value(formateTimeLength(valueOf(it.duration()))));
        line("更新时间", dateOf(it.ctime()));
        break;
    case 4: {
        const std::string count = it.count().value_or("");
        const bool running = it.isEnd() && *it.isEnd() == "0";
        line("期数", ns::Value(running ? "更新至" + count + "期" : count + "期全"));
        line("类型", valueOf(it.subCategory()));
        break;
    }
    case 8:
        line("学校", valueOf(it.school()));
        // The lecturer is carried in the field that holds the director for other channels.
        line("讲师", valueOf(it.directory()));
        break;
    case 14:
        if (source == 1) {
            line("地区", valueOf(it.area()));
            line("", valueOf(it.count()));
        } else {
            line("歌手", valueOf(it.starring()));
            line("风格", valueOf(it.subCategory()));
        }
        break;
    case 19:
        line("节目类型", valueOf(it.subCategory()));
        line("专辑类型", valueOf(it.albumtype()));
        break;
    default:
        break;
    }
    return lines;
}
