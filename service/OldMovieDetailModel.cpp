/*
 * Holds one album or video item as raw service texts and derives its display texts and flags from
 * them on demand. Reading fills the fields in one pass; afterwards each derived method works from
 * the stored texts without caching, so a changed field shows in the next call. Numeric tests go
 * through one integer conversion in which a missing text counts as 0, and progress builds on the
 * album and episode-number tests.
 */
#include "service/OldMovieDetailModel.h"

#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "platform/foundation/Strings.h"
#include "service/ModelFieldReaders.h"

#include <cstdio>

namespace {

bool blank(const OptionalText& text) {
    return !text || isBlankString(*text);
}

int integer(const OptionalText& text) {
    return text ? ns::intValue(*text) : 0;
}

} // namespace

bool OldMovieDetailModel::readJSON(Reader& reader) {
    // The chain stops at the first failed read, and fields read before it keep their new values. A
    // failed read therefore leaves a partly filled item that should not be used.
    return reader.text("title", title_, false) && reader.text("cid", cid_, false) &&
           reader.text("type", type_, false) && reader.text("style", style_, true) &&
           reader.text("count", count_, true) && reader.text("isend", isEnd_, true) &&
           reader.text("director", directory_, true) && reader.text("actor", starring_, true) &&
           reader.text("area", area_, true) && reader.text("subcate", subCategory_, true) &&
           reader.text("year", year_, true) && reader.text("ctime", ctime_, true) &&
           reader.text("time_length", duration_, true) && reader.text("rcompany", school_, true) &&
           reader.text("albumtype", albumtype_, true) && reader.text("id", id_, true) &&
           reader.text("subtitle", subtitle_, true) && reader.text("icon", icon_, true) &&
           reader.text("score", score_, true) && reader.text("at", at_, true) && reader.text("needJump", jump_, true) &&
           modelfields::readModels(reader, "vl", vl_) && modelfields::readModels(reader, "l_list", lList_) &&
           modelfields::readModels(reader, "d_list", dList_) && modelfields::readModels(reader, "a_list", aList_) &&
           reader.text("icon_300x400", icon_300x400_, true) && reader.text("icon_400x300", icon_400x300_, true) &&
           reader.text("icon_200x150", icon_200x150_, true) && reader.model("atList", atList_, true) &&
           reader.text("episode", episode_, true) && reader.text("nowEpisodes", nowEpisodes_, true) &&
           reader.text("play", play_, true) && reader.text("intro", desc_, true) && reader.text("tv", playTv_, true) &&
           reader.text("controlAreas", controlAreas_, true) && reader.text("tags", tags_, true) &&
           reader.text("playcount", playcount_, true) && reader.text("disableType", disableType_, true) &&
           reader.text("pay", pay_, true) && reader.text("download", download_, true) &&
           reader.text("payDate", payDate_, true) && reader.text("singlePrice", singlePrice_, true) &&
           reader.text("allowMonth", allowMonth_, true) && reader.text("aid", aid_, true) &&
           reader.text("stamp", stamp_, true) && reader.text("url", url_, true) &&
           reader.text("albumtype_stamp", albumtypeStamp_, true) && reader.text("filmstyle", filmstyle_, true);
}

ns::Value OldMovieDetailModel::getSpecArray() const {
    ns::Value lines = ns::Value::emptyArray();
    // A line is appended even when its value is missing, so the result holds two lines for
    // whichever branch runs.
    auto add = [&lines](const char* name, const OptionalText& value) {
        lines.append(
            formatMovieSpecWithNameAndValue(ns::Value(std::string(name)), value ? ns::Value(*value) : ns::Value()));
    };
    const std::string channel = cid_.value_or("");
    // Channels are compared as exact text, so "04" would land in the last branch with tags and
    // play count.
    if (channel == "4" || channel == "5") {
        add("导演", directory_);
        add("主演", starring_);
    } else if (channel == "6") {
        add("地区", area_);
        add("类型", subCategory_);
    } else {
        add("标签", tags_);
        add("播放数", playcount_);
    }
    return lines;
}

bool OldMovieDetailModel::IsNeedJump() const {
    // Exact text is compared here, unlike the integer tests below; the blank test also guards the
    // dereference.
    return !blank(jump_) && *jump_ == "2";
}

std::string OldMovieDetailModel::getIcon() const {
    // Pointers to the fields are collected in order of preference, which avoids copying texts that
    // may not be chosen. On a non-Retina screen with a blank 400x300 icon, the 200x150 one wins.
    std::vector<const OptionalText*> candidates;
    if (DeviceManager::isRetina()) {
        candidates.push_back(&icon_300x400_);
    }
    for (const OptionalText* icon : {&icon_400x300_, &icon_200x150_, &icon_}) {
        candidates.push_back(icon);
    }
    for (const OptionalText* icon : candidates) {
        if (!blank(*icon)) {
            return **icon;
        }
    }
    // Reached when each candidate was blank: a plain icon of spaces comes back unchanged, a
    // missing one as "".
    return icon_.value_or("");
}

bool OldMovieDetailModel::isAlbum() const {
    return !blank(type_) && integer(type_) == 1;
}

bool OldMovieDetailModel::isJuji() const {
    return isAlbum() && integer(style_) == 1;
}

std::string OldMovieDetailModel::getUpdateInfo(bool complete) const {
    // A count of "0", a missing count or a non-numeric one gives no progress text.
    if (!isJuji() || integer(count_) < 1) {
        return "";
    }
    const std::string count = count_.value_or("");
    // The mark must be exactly "0" to count as running; a missing one counts as finished. Count
    // "24" gives "更新至24集" while running and "24集全" once finished, if complete is set.
    if (!blank(isEnd_) && *isEnd_ == "0") {
        return "更新至" + count + "集";
    }
    return complete ? count + "集全" : "";
}

std::string OldMovieDetailModel::getVipTag() const {
    return isNeedPay() ? "VIP" : "";
}

bool OldMovieDetailModel::isNeedPay() const {
    // A missing pay text reads as 0, so such an item is not marked as paid and gets no VIP tag.
    return integer(pay_) == 2;
}

bool OldMovieDetailModel::isPrevue() const {
    return !blank(albumtypeStamp_) && integer(albumtypeStamp_) == 2;
}

bool OldMovieDetailModel::isMiniFilm() const {
    return integer(filmstyle_) == 43;
}

std::string OldMovieDetailModel::getSinglePrice() const {
    char text[64];
    // The size limit makes snprintf cut an overlong number rather than write past the buffer. "5"
    // gives "￥5.00", and a missing price gives "￥0.00".
    std::snprintf(text, sizeof text, "%.2f", singlePrice_ ? ns::doubleValue(*singlePrice_) : 0.0);
    return std::string("￥") + text;
}

int OldMovieDetailModel::getAllowMonth() const {
    const int month = integer(allowMonth_);
    // A missing text reads as 0, which is in range, so it yields 0 and not -1; "3" is out of range
    // and yields -1.
    return month >= -1 && month <= 2 ? month : -1;
}

int OldMovieDetailModel::getVideoAt() const {
    // A missing code is passed on as a value that does not exist, leaving the fallback to the
    // shared formatter.
    return formateVideoAtValue(at_ ? ns::Value(*at_) : ns::Value());
}
