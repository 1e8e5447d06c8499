#include "service/MovieDetailModel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/HistoryCommand.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "service/ModelFieldReaders.h"
#include "service/NQOrderInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace {

std::mutex gLookupLock;
std::function<void()> gCountryLookup; // guarded by gLookupLock

using OptionalTexts = MovieDetailModel::OptionalTexts;
using modelfields::blank;
using modelfields::intOf;
using modelfields::readFlag;
using modelfields::readInt;
using modelfields::readTexts;

// Keeps an absent text apart from an empty one: the first becomes a default Value, the second a
// Value holding "".
ns::Value valueOf(const OptionalText& text) {
    return text ? ns::Value(*text) : ns::Value();
}

// The list's elements joined; nil for a nil list.
OptionalText joined(const OptionalTexts& list, std::string_view separator) {
    if (!list) {
        return std::nullopt;
    }
    return ns::join(*list, separator);
}

std::string format(std::string_view pattern, const std::string& value) {
    return ns::replaceAll(pattern, "%@", value);
}

// Puts the number in place of "%d": "%d集全" with 30 gives "30集全".
std::string formatInt(std::string_view pattern, int value) {
    return ns::replaceAll(pattern, "%d", std::to_string(value));
}

// A list of texts: a JSON array of texts, or a text split at `separator`; absent is fine.
bool readSplitTexts(NQJSONModel::Reader& reader, std::string_view key, OptionalTexts& out, std::string_view separator) {
    // The lambda holds a view of the separator, which is enough because the converter is used
    // during this call and the callers pass literals.
    return readTexts(reader, key, out, true, [separator](const std::string& s) { return ns::split(s, separator); });
}

// The community's category code of a channel.
std::string velbrookCategory(int channel) {
    // Channels 3, 4 and 5 change their number (to "4", "12" and "3"), the other listed ones keep
    // it, and an unlisted channel gives an empty code.
    switch (channel) {
    case 1:
        return "1";
    case 2:
        return "2";
    case 3:
        return "4";
    case 4:
        return "12";
    case 5:
        return "3";
    case 11:
        return "11";
    case 16:
        return "16";
    case 17:
        return "17";
    case 20:
        return "20";
    default:
        return "";
    }
}

} // namespace

void MovieDetailModel::setCountryLookup(std::function<void()> lookup) {
    std::lock_guard lock(gLookupLock);
    gCountryLookup = std::move(lookup);
}

void MovieDetailModel::setTypeWithNSString(const std::string& text) {
    int value = ns::intValue(text);
    // This range check covers values that arrive as text; a JSON number is stored by readInt
    // without passing here.
    if (value >= 1 && value <= 3) {
        type_ = value;
    }
}

void MovieDetailModel::setAtWithNSString(const std::string& text) {
    at_ = formateVideoAtValue(ns::Value(text));
}

bool MovieDetailModel::readJSON(Reader& reader) {
    // The chain stops at the first field that fails, leaving the fields before it already
    // assigned, so a model whose read returned false is only partly filled. id, nameCn and cid are
    // required; the texts, lists and nested models passed with true, or read through
    // readSplitTexts, may be absent. A new field belongs in this chain with the same choice made
    // for it.
    return reader.text("id", id_, false) && reader.text("nameCn", nameCn_, false) &&
           reader.text("subTitle", subTitle_, true) && reader.model("picCollections", picCollections_, true) &&
           reader.text("score", score_, true) && reader.text("cid", cid_, false) &&
           readInt(reader, "type", type_, [this](const std::string& s) { setTypeWithNSString(s); }) &&
           readInt(reader, "at", at_, [this](const std::string& s) { setAtWithNSString(s); }) &&
           reader.model("atList", atList_, true) && reader.text("releaseDate", releaseDate_, true) &&
           reader.text("episode", episode_, true) && reader.text("nowEpisodes", nowEpisodes_, true) &&
           reader.text("platformVideoNum", platformVideoNum_, true) && reader.text("isEnd", isEnd_, true) &&
           readFlag(reader, "play", play_) && reader.text("duration", duration_, true) &&
           readSplitTexts(reader, "directory", directory_, " ") && readSplitTexts(reader, "starring", starring_, " ") &&
           reader.text("description", desc_, true) && readSplitTexts(reader, "area", area_, " ") &&
           readSplitTexts(reader, "subCategory", subCategory_, " ") && reader.text("style", style_, true) &&
           reader.text("playTv", playTv_, true) && reader.text("school", school_, true) &&
           reader.text("language", language_, true) && reader.text("instructor", instructor_, true) &&
           readSplitTexts(reader, "controlAreas", controlAreas_, ",") && reader.text("tag", tag_, true) &&
           reader.text("disableType", disableType_, true) && readFlag(reader, "jump", jump_) &&
           readFlag(reader, "pay", pay_) && reader.text("download", download_, true) &&
           reader.text("pid", pid_, true) && reader.text("stamp", stamp_, true) &&
           reader.text("filmstyle", filmstyle_, true) && reader.text("travelType", travelType_, true);
}

int MovieDetailModel::channel() const {
    // An absent cid reads as channel 0, which lands in the default branch of the switches on the
    // channel.
    return intOf(cid_);
}

bool MovieDetailModel::download() const {
    return isOne(download_);
}

bool MovieDetailModel::isEnd() const {
    return blank(isEnd_) || isOne(isEnd_);
}

int MovieDetailModel::episode() const {
    return intOf(episode_);
}

int MovieDetailModel::nowEpisodes() const {
    return intOf(nowEpisodes_);
}

int MovieDetailModel::platformVideoNum() const {
    return intOf(platformVideoNum_);
}

int MovieDetailModel::stamp() const {
    return formatVideoStampType(valueOf(stamp_));
}

std::string MovieDetailModel::getAlbumId() const {
    // Any type other than 1 is treated as a video and answers with its parent album. A pid of "0"
    // is passed on as it is, whereas isShortVideoSeries takes "0" as having no album.
    if (type_ == 1) {
        return id_.value_or("");
    }
    return blank(pid_) ? "" : *pid_;
}

bool MovieDetailModel::isShortVideoSeries() const {
    // All conditions must hold: jump code 2, a video rather than an album, a real parent album and
    // an id of its own.
    return at_ == 2 && type_ == 3 && !blank(pid_) && *pid_ != "0" && !blank(id_);
}

bool MovieDetailModel::isDownloadSupported() const {
    return !jump_ && download();
}

std::string MovieDetailModel::getUpdateInfo() const {
    // Progress text is for albums listed by episode number. A blank style is tested separately
    // because getMovieShowStyle reads it as 0 and answers 2, which would shut such albums out.
    if (type_ != 1 || !(blank(style_) || getMovieShowStyle() == 0) || blank(cid_)) {
        return "";
    }
    int ch = channel();
    if (ch == 2 || ch == 5) {
        // Reaching the total counts as complete even when the end flag says otherwise: 30 of 30
        // gives "30集全", while 12 of 30 without the end flag gives "更新至12集". With the total absent
        // it reads 0, so a published count of 5 also enters this branch and the result is "".
        if (isEnd() || nowEpisodes() >= episode()) {
            return episode() > 0 ? formatInt("%d集全", episode()) : "";
        }
        return nowEpisodes() > 0 ? formatInt("更新至%d集", nowEpisodes()) : "";
    }
    if (ch == 11) {
        if (isEnd() && episode() >= 1) {
            return blank(pid_) ? "" : formatInt("%d期全", episode());
        }
        // nowEpisodes_ holds a date here, so it is cut as text instead of being read as a number.
        // The length check guarantees both cuts: units 4-5 are the month and 6-7 the day, so a
        // text ending in 1015 after its year gives "10-15期".
        if (nowEpisodes_ && ns::utf16Length(*nowEpisodes_) >= 8) {
            return ns::utf16Substring(*nowEpisodes_, 4, 2) + "-" + ns::utf16Substring(*nowEpisodes_, 6, 2) + "期";
        }
    }
    return "";
}

OptionalText MovieDetailModel::getAtUrl() const {
    switch (at_) {
    case 6: {
        if (!atList_ || !atList_->atLiving()) {
            return std::nullopt;
        }
        const auto& living = *atList_->atLiving();
        // The high address is preferred; the low one is returned without a check, so it may be
        // blank or absent.
        return blank(living.url_high()) ? living.url_low() : living.url_high();
    }
    case 5:
        if (!atList_ || !atList_->atWebInner()) {
            return std::nullopt;
        }
        return atList_->atWebInner()->url();
    case 3:
        if (!atList_ || !atList_->atWeb()) {
            return std::nullopt;
        }
        return atList_->atWeb()->url();
    default:
        // An empty text, not nullopt, tells the caller that this jump code has no address of its
        // own, as opposed to a missing target.
        return std::string();
    }
}

std::vector<ns::Value> MovieDetailModel::getSpec() const {
    std::vector<std::pair<const char*, OptionalText>> lines;
    auto list = [](const OptionalTexts& texts) { return joined(texts, " "); };
    // Picks the labels and values for the channel; a channel without a case leaves the list empty
    // and the result has no lines.
    switch (channel()) {
    case 1:
    case 2:
    case 19:
        lines = {{"导演", list(directory_)}, {"主演", list(starring_)}, {"年份", releaseDate_}};
        break;
    case 3:
        lines = {{"类型", list(subCategory_)}, {"地区", list(area_)}, {"年份", releaseDate_}};
        break;
    case 4:
        lines = {{"赛事类型", list(subCategory_)}, {"时间", releaseDate_}};
        break;
    case 5:
        lines = {{"剧集", getUpdateInfo()}, {"地区", list(area_)}, {"年份", releaseDate_}};
        break;
    case 11:
        lines = {{"电视台", playTv_}, {"主持人", list(starring_)}, {"地区", list(area_)}};
        break;
    case 16:
        lines = {{"地区", list(area_)}, {"类型", list(subCategory_)}};
        break;
    case 17:
        lines = {{"学校", school_}, {"讲师", list(directory_)}, {"年份", releaseDate_}};
        break;
    case 20:
        lines = {{"节目类型", list(subCategory_)}, {"地区", list(area_)}};
        break;
    default:
        break;
    }
    std::vector<ns::Value> specs;
    for (const auto& [name, value] : lines) {
        // Absent values are passed on as nil so that the formatter can answer with a Value that
        // does not exist, and such lines are dropped here. This is why the table above may list
        // fields without checking them.
        ns::Value spec = formatMovieSpecWithNameAndValue(ns::Value(name), valueOf(value));
        if (spec.exists()) {
            specs.push_back(std::move(spec));
        }
    }
    return specs;
}

std::string MovieDetailModel::episodeText() const {
    // Channels other than 2 and 5 are not counted as updating, so they get the complete form
    // whatever their end flag says. A missing count is written as 0.
    return isTVUpdating() ? formatInt("更新至%d集", nowEpisodes()) : formatInt("%d集全", episode());
}

// Chooses label patterns and ready-made values by channel, then fills them in one loop at the end.
// Unlike getSpec it keeps lines whose value is empty, so the number and order of lines for a
// channel are fixed.
std::vector<std::string> MovieDetailModel::getSpecByMovieDetail() const {
    // A missing value shows as "" rather than the platform's "(null)".
    auto text = [](const OptionalText& t) { return t.value_or(""); };
    auto spaced = [](const OptionalTexts& list) { return joined(list, " ").value_or(""); };
    const std::string area = spaced(area_);
    const std::string directors = spaced(directory_);
    const std::string stars = spaced(starring_);
    // Categories are joined by commas here, but channels 4, 14, 20 and 22 join the same list with
    // spaces in their own cases below.
    const std::string categories = joined(subCategory_, ",").value_or("");
    const std::string tag = text(tag_);
    std::vector<std::pair<const char*, std::string>> lines;
    switch (channel()) {
    case 1:
    case 6:
        lines = {{"地区: %@", area},
                 {"类型: %@", categories},
                 {"导演: %@", directors},
                 {"年份: %@", text(releaseDate_)},
                 {"主演: %@", stars}};
        break;
    case 2:
        lines = {{"集数: %@", episodeText()},
                 {"类型: %@", categories},
                 {"导演: %@", directors},
                 {"年份: %@", text(releaseDate_)},
                 {"主演: %@", stars}};
        break;
    case 3:
        lines = {{"标签: %@", tag}, {"类型: %@", categories}, {"地区: %@", area}};
        break;
    case 4:
    case 14:
    case 22:
        lines = {{"标签: %@", tag}, {"类型: %@", spaced(subCategory_)}};
        break;
    case 5:
        lines = {{"集数: %@", episodeText()},
                 {"类型: %@", categories},
                 {"地区: %@", area},
                 {"年份: %@", text(releaseDate_)},
                 {"标签: %@", tag}};
        break;
    case 11:
        // Counts go through two steps: formatInt turns 8 into "8期", and the loop below then places
        // that text in the "%@" of its label.
        lines = {{"标签: %@", tag},
                 {"总期数: %@", formatInt("%d期", episode())},
                 {"地区: %@", area},
                 {"类型: %@", categories}};
        break;
    case 16:
        lines = {{"集数: %@", formatInt("%d集", episode())}, {"标签: %@", tag}, {"类型: %@", categories}};
        break;
    case 17:
        lines = {{"讲师: %@", text(instructor_)},
                 {"学校: %@", text(school_)},
                 {"学科: %@", categories},
                 {"地区: %@", area},
                 {"语言: %@", text(language_)}};
        break;
    case 19:
        lines = {{"类型: %@", categories}, {"标签: %@", tag}, {"集数: %@", formatInt("%d集", episode())}};
        break;
    case 20:
        lines = {{"标签: %@", tag}, {"类型: %@", spaced(subCategory_)}, {"地区: %@", area}};
        break;
    case 23:
        lines = {{"标签: %@", tag}, {"类型: %@", text(travelType_)}};
        break;
    default:
        // Used for channels without a case of their own, including 0 for a missing cid.
        lines = {{"导演: %@", directors}, {"主演: %@", stars},      {"集数: %@", episodeText()},
                 {"地区: %@", area},      {"类型: %@", categories}, {"上映: %@", text(releaseDate_)}};
        break;
    }
    std::vector<std::string> result;
    result.reserve(lines.size());
    for (const auto& [pattern, value] : lines) {
        // With the areas 美国 and 英国, the pattern "地区: %@" becomes "地区: 美国 英国".
        result.push_back(format(pattern, value));
    }
    return result;
}

bool MovieDetailModel::isCopyrighPermitted() const {
    // The country is read once, before any lookup starts, so a lookup begun by this call can help
    // a later call but does not change this answer.
    const std::string country = SettingManager::getUserCountry();
    const bool unknown = isBlankString(country);
    if (unknown) {
        std::function<void()> lookup;
        {
            std::lock_guard lock(gLookupLock);
            // The callback is copied under the lock and run after its release. Running it while
            // locked would deadlock if it called setCountryLookup or this method, since the mutex
            // is not recursive.
            lookup = gCountryLookup;
        }
        if (lookup) {
            lookup();
        }
    }
    // Codes are compared as whole texts, and an absent list contains no country.
    const bool listed =
        controlAreas_ && std::find(controlAreas_->begin(), controlAreas_->end(), country) != controlAreas_->end();
    // With controlAreas "CN,US" and the country "US", rule 2 permits and rule 4 refuses. Both
    // refuse while the country is unknown, since neither membership nor its absence can be told. A
    // missing or unlisted rule also refuses.
    switch (intOf(disableType_)) {
    case 1:
        return true;
    case 2:
        return !unknown && listed;
    case 4:
        return !unknown && !listed;
    default:
        return false;
    }
}

bool MovieDetailModel::isShareToVelbrookSupported() const {
    return !pay_;
}

std::string MovieDetailModel::getVelbrookAlbumInfo() const {
    if (!isShareToVelbrookSupported()) {
        return "";
    }
    const int ch = channel();
    ns::Value info = ns::Value::emptyDictionary();
    info.set("id", valueOf(id_));
    // The flag is sent as the text "1" or "0", not as a JSON boolean.
    info.set("isalbum", type_ == 1 ? "1" : "0");
    info.set("cid", velbrookCategory(ch));
    info.set("pic", icon());
    info.set("name", valueOf(nameCn_));
    info.set("year", valueOf(releaseDate_));
    info.set("director", valueOf(joined(directory_, " ")));
    info.set("stars", valueOf(joined(starring_, " ")));
    info.set("duration", valueOf(duration_));
    // Channels 16 and 20 reuse the general keys for other content, so these calls must come after
    // the general ones to replace their values. Both put the areas under "director" and blank the
    // year and duration.
    if (ch == 20) {
        info.set("year", "");
        info.set("duration", "");
        info.set("stars", "");
        info.set("director", valueOf(joined(area_, " ")));
    } else if (ch == 16) {
        info.set("year", "");
        info.set("duration", "");
        info.set("director", valueOf(joined(area_, " ")));
        // For channel 16 "stars" carries the categories as a JSON array, not as the joined text
        // used elsewhere; an absent list stays nil instead of becoming an empty array.
        ns::Value categories;
        if (subCategory_) {
            categories = ns::Value::emptyArray();
            for (const auto& c : *subCategory_) {
                categories.append(c);
            }
        }
        info.set("stars", categories);
    }
    // A failed serialization gives "", the same answer as for a paid item.
    return ns::JSONSerialization::write(info).value_or("");
}

int MovieDetailModel::getMovieShowStyle() const {
    if (type_ != 1) {
        return 2;
    }
    const int style = intOf(style_);
    if (style == 1) {
        return 0;
    }
    // Titles are used only when there is more than one video: style "2" with a platform count of
    // 12 gives 1, and with a count of 1 it falls through to 2. At style 2 the total comes from
    // platformVideoNum.
    if (style == 2 && getTotalCountOfVideoInfo() > 1) {
        return 1;
    }
    return 2;
}

std::string MovieDetailModel::getVipTag() const {
    return pay_ ? "VIP" : "";
}

// Builds a fresh, unpaid order on each call, with price and validity at 0. The item's name serves
// as both product name and movie title, while pid and id are copied raw, whatever the type.
std::shared_ptr<NQOrderInfo> MovieDetailModel::getOrderInfo() const {
    auto order = std::make_shared<NQOrderInfo>();
    order->setProductName(nameCn_);
    order->setMovieTitle(nameCn_);
    order->setSinglePrice(0);
    order->setPeriodOfValidity(0);
    order->setIsExpired(false);
    order->setPtype("1");
    order->setPid(pid_);
    order->setMovieType(std::to_string(type_));
    order->setMovieId(id_);
    order->setIsPaySuccess(false);
    return order;
}

std::string MovieDetailModel::icon() const {
    if (!picCollections_) {
        return "";
    }
    // The list order is the order of preference. Pointers avoid copying the texts, which relies on
    // the picture accessors returning references to members.
    for (const OptionalText* pic : {&picCollections_->pic400_300(), &picCollections_->pic200_150(),
                                    &picCollections_->pic150_200(), &picCollections_->pic120_90()}) {
        if (!isEmpty(valueOf(*pic))) {
            // The double dereference needs a present text, so it depends on isEmpty counting the
            // nil made from an absent picture as empty.
            return **pic;
        }
    }
    return "";
}

OptionalText MovieDetailModel::getDownloadIcon() const {
    if (!picCollections_) {
        return std::nullopt;
    }
    // The order differs from icon(): the largest picture is not considered, and the last choice is
    // returned even if blank.
    if (!blank(picCollections_->pic200_150())) {
        return picCollections_->pic200_150();
    }
    if (!blank(picCollections_->pic120_90())) {
        return picCollections_->pic120_90();
    }
    return picCollections_->pic150_200();
}

bool MovieDetailModel::isTVUpdating() const {
    const int ch = channel();
    // Channels 2 and 5 are the ones released by episode; a blank end flag counts as ended, so such
    // a series is not updating.
    return (ch == 2 || ch == 5) && !isEnd();
}

bool MovieDetailModel::isNeedMergeVideoList() const {
    // An absent or unreadable style reads as 0 and therefore merges.
    return intOf(style_) != 1;
}

bool MovieDetailModel::isNeedOrderVideoListDesc() const {
    const int ch = channel();
    return ch == 11 || ch == 3 || ch == 4;
}

int MovieDetailModel::getTotalCountOfVideoInfo() const {
    // Style 1 counts the published episodes; other styles, a missing one included, count the
    // platform's videos. getMovieShowStyle calls this, so this must not depend on it in turn.
    return isNeedMergeVideoList() ? platformVideoNum() : nowEpisodes();
}

bool MovieDetailModel::isAlreadyFavorited() const {
    // Any status that is not blank means yes. The call may also update the stored record, so this
    // is more than a plain read; a missing id is passed as "".
    return !isBlankString(
        HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus(id_.value_or(""), isTVUpdating()));
}

OptionalText MovieDetailModel::showDirectorInfo() const {
    switch (channel()) {
    case 17:
        return school_;
    case 11:
        return playTv_;
    default:
        // An absent list gives nullopt, while a present but empty list gives "".
        return joined(directory_, " ");
    }
}

bool MovieDetailModel::isMiniFilm() const {
    return intOf(filmstyle_) == 43;
}
