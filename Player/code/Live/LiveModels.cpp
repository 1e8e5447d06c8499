/*
 * Maps the JSON of live channels, programme lists and dates onto model objects, and derives from
 * them play addresses, list positions and titles. Each readJSON chains its fields with
 * short-circuiting checks, so the first required field that fails ends the reading and fails the
 * model, with earlier fields already written. The helpers at the top hold the shared rules for
 * required texts, lists and dates. In lists an entry that fails becomes a null pointer rather than
 * failing its parent, so code walking a list has to test each entry.
 */
#include "Player/code/Live/LiveModels.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "service/ServiceConfiguration.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace {

// A required text: absent or null fails the model.
bool requiredText(NQJSONModel::Reader& reader, const char* key, std::string& out) {
    OptionalText text;
    if (!reader.text(key, text, false)) {
        return false;
    }
    out = text.value_or("");
    return true;
}

// Reads in the order given and stops at the first failure; the outputs before it keep their new
// values.
bool requiredTexts(NQJSONModel::Reader& reader, std::initializer_list<std::pair<const char*, std::string*>> fields) {
    for (const auto& [key, out] : fields) {
        if (!requiredText(reader, key, *out)) {
            return false;
        }
    }
    return true;
}

// Every entry of the array, nullptr where one does not map; the array itself is required.
template <class M> bool modelList(NQJSONModel::Reader& reader, const char* key, LiveModelList<M>& out) {
    ns::Value array;
    if (!reader.array(key, array, false) || !array.isArray()) {
        return false;
    }
    // Cleared only once the array is known to be there, so a failed read leaves the list as it
    // was.
    out.clear();
    for (std::size_t i = 0; i < array.count(); ++i) {
        // The null entry keeps its place, so an index in the list equals the index in the JSON
        // array.
        out.push_back(NQJSONModel::modelWithJSON<M>(array.at(i)));
    }
    return true;
}

// Blank text gives no date without reaching the parser.
std::optional<ns::Date> dateOfText(const std::string& text, const char* pattern) {
    if (isBlankString(text)) {
        return std::nullopt;
    }
    return ns::DateFormatter::parse(text, pattern);
}

// A date given as text goes through the converter; any other JSON type fails the model.
template <class M>
bool dateText(NQJSONModel::Reader& reader, const char* key, M& model, void (M::*converter)(const std::string&)) {
    // Only the reading of the text can fail the model. The converter's outcome is not checked, so
    // blank text yields a model with an empty date.
    OptionalText text;
    if (!reader.text(key, text, false)) {
        return false;
    }
    (model.*converter)(text.value_or(""));
    return true;
}

} // namespace

// --- LiveChannelModel ---

bool LiveChannelModel::readJSON(Reader& reader) {
    // The five texts in the braces are required; the fields read with true may be absent, which is
    // why they are optionals and their users supply a fallback.
    return requiredTexts(reader,
                         {{"name", &name}, {"icon", &icon}, {"url", &url}, {"code", &code}, {"url_350", &url_350}}) &&
           reader.text("icon1", icon1, true) && reader.text("programName", programName, true) &&
           reader.text("play_time", play_time, true) && reader.text("next_programName", next_programName, true) &&
           reader.text("next_play_time", next_play_time, true) && reader.text("stream_id", stream_id, true) &&
           reader.text("stream_id_350", stream_id_350, true) && reader.text("tm", tm, true);
}

// Makes the same test on url as getPlayUrlWithSalt; the two must stay alike, or the key would be
// computed for a different stream than the address. A missing id gives an empty string, with no
// fallback to the other id.
std::string LiveChannelModel::playStreamId() const {
    return (isBlankString(url) ? stream_id_350 : stream_id).value_or("");
}

std::string LiveChannelModel::getPlayUrl() const {
    return getPlayUrlWithSalt(ServiceConfiguration::shared()->salt("liveStream"));
}

// Picks the address, adds the fixed parameters, then a key if one can be computed. Both addresses
// blank gives an empty string, which callers can take as nothing to play.
std::string LiveChannelModel::getPlayUrlWithSalt(const std::string& salt) const {
    // Both the address and its stream id switch to the alternative stream together.
    const std::string& chosen = isBlankString(url) ? url_350 : url;
    if (isBlankString(chosen)) {
        return {};
    }
    // The parameters are joined with "&" from the first one on, so the address is expected to
    // carry a query already.
    std::string result = chosen + "&format=1" + "&expect=3";
    const std::string streamId = playStreamId();
    const std::string time = tm.value_or("");
    // Without both the time and the stream id the address is returned with no key.
    if (!isBlankString(time) && !isBlankString(streamId)) {
        // The order and the commas are part of the hashed text: id "12", time "1700" and salt "s"
        // give md5("12,1700,s"). The salt enters the address only through this digest.
        result += "&key=" + md5(streamId + "," + time + "," + salt);
    }
    return result;
}

// --- LiveChannelListModel ---

bool LiveChannelListModel::readJSON(Reader& reader) {
    return modelList(reader, "data", data);
}

// Returns the first match, or -1 for no code or no match. Null entries are skipped but still
// counted: in a list of null, "a", "b" the code "b" is at 2.
int LiveChannelListModel::indexOfLiveChannelCode(const std::optional<std::string>& code) const {
    if (!code) {
        return -1;
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] && data[i]->code == *code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// --- LiveItem ---

bool LiveItem::readJSON(Reader& reader) {
    // Both flags are true only for a text that isOne accepts.
    return requiredText(reader, "name", name) && requiredText(reader, "play_time", play_time) &&
           reader.flag("isplay", isplay, [](const std::string& t) { return isOne(t); }) &&
           reader.flag("isbooked", isbooked, [](const std::string& t) { return isOne(t); });
}

// For example "20:00" and "News" give "20:00 News".
std::string LiveItem::getLiveItemTitle() const {
    return play_time + " " + name;
}

// --- LiveEpginfo, LiveBookInfo ---

void LiveEpginfo::setDateWithNSString(const std::string& text) {
    date = dateOfText(text, "yyyy-MM-dd");
}

bool LiveEpginfo::readJSON(Reader& reader) {
    return dateText(reader, "date", *this, &LiveEpginfo::setDateWithNSString) &&
           requiredText(reader, "week_day", week_day);
}

bool LiveBookInfo::readJSON(Reader& reader) {
    return requiredText(reader, "total", total);
}

// --- LiveBillModel ---

bool LiveBillModel::readJSON(Reader& reader) {
    // The list and epginfo are required; bookinfo alone may be absent.
    return modelList(reader, "data", liveItemList) && reader.model("epginfo", epginfo, false) &&
           reader.model("bookinfo", bookinfo, true);
}

// The first entry flagged as playing wins, and -1 means none is. Test for -1 before using the
// result as an index into liveItemList.
int LiveBillModel::getCurrentPlayingIndex() const {
    for (std::size_t i = 0; i < liveItemList.size(); ++i) {
        if (liveItemList[i] && liveItemList[i]->isplay) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// --- LiveChannelProgram, LiveChannelInfo ---

void LiveChannelProgram::setDateWithNSString(const std::string& text) {
    date = dateOfText(text, "yyyy-MM-dd");
}

bool LiveChannelProgram::readJSON(Reader& reader) {
    return reader.model("currentProgram", currentProgram, false) &&
           dateText(reader, "date", *this, &LiveChannelProgram::setDateWithNSString) &&
           requiredText(reader, "week_day", week_day);
}

bool LiveChannelInfo::readJSON(Reader& reader) {
    return reader.model("channel", channel, false) && reader.model("program", program, false);
}

// --- Models no page requests ---

void LiveServerTime::setDateWithNSString(const std::string& text) {
    // The pattern here includes the time of day, unlike the day-only dates of the other models.
    date = dateOfText(text, "yyyy-MM-dd HH:mm:ss");
}

bool LiveServerTime::readJSON(Reader& reader) {
    return dateText(reader, "date", *this, &LiveServerTime::setDateWithNSString) &&
           requiredText(reader, "week_day", week_day);
}

bool LiveFocusItem::readJSON(Reader& reader) {
    return requiredTexts(reader,
                         {{"title", &title}, {"icon", &icon}, {"url", &url}, {"code", &code}, {"url_350", &url_350}});
}

// Succeeds even if every entry fails to map, as long as the array itself is there.
bool LiveFocusModel::readJSON(Reader& reader) {
    return modelList(reader, "data", data);
}

bool LiveCurrentEpgItem::readJSON(Reader& reader) {
    return requiredTexts(reader, {{"channelName", &channelName},
                                  {"code", &code},
                                  {"icon", &icon},
                                  {"url", &url},
                                  {"url_350", &url_350},
                                  {"id", &id},
                                  {"play_time", &play_time},
                                  {"programName", &programName}});
}

std::string LiveCurrentEpgItem::getItemTitle() const {
    return channelName + ":" + programName;
}

bool LiveCurrentEpgList::readJSON(Reader& reader) {
    return modelList(reader, "data", data);
}

// --- LiveModel ---

std::string LiveModel::formatDateTitleAfterDays(std::optional<ns::Date> date, int days) {
    // Sunday comes first because the calendar counts weekdays from 1 for Sunday; the index is that
    // number less one.
    static constexpr std::array<const char*, 7> kWeekdays = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    // No date means now. Days are counted as 86400 seconds each, and a negative count goes back.
    const ns::Date moved = date.value_or(ns::Date::now()).addingTimeInterval(days * 86400.0);
    const int weekday = ns::Calendar::weekday(moved);
    const char* name = weekday >= 1 && weekday <= 7 ? kWeekdays[static_cast<std::size_t>(weekday - 1)] : "";
    // Wednesday 1 May with days 2 becomes Friday 3 May: weekday 6, index 5, giving "05月03日(周五)".
    return ns::DateFormatter::format(moved, "MM月dd日") + "(" + name + ")";
}
