// The readers of the channel index answer's models, kept together as the answer is read together.
#include "Player/code/Catalogue/ChannelListBlockModel.h"
#include "Player/code/Catalogue/FilterModel.h"
#include "Player/code/Catalogue/FocusPicModel.h"
#include "Player/code/Catalogue/LinkPropertyModel.h"
#include "Player/code/Catalogue/NQChannelIndexModel.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "platform/foundation/Strings.h"
#include "service/ModelFieldReaders.h"

#include <cstdio>

namespace {

using modelfields::blank;
using modelfields::intOf;

// The pattern must take exactly one int, and its result must fit in 63 bytes, or snprintf cuts it
// short.
std::string formatInt(const char* pattern, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

} // namespace

bool FilterModel::readJSON(Reader& reader) {
    return reader.text("id", id_, true) && reader.text("key", key_, true) && reader.text("value", value_, true);
}

bool LinkPropertyModel::readJSON(Reader& reader) {
    return reader.text("cid", cid_, true) && reader.models("filter", filter_, true);
}

void FocusPicModel::setAtWithNSString(const std::string& text) {
    at_ = formate5VideoAtValue(ns::Value(text));
}

bool FocusPicModel::readJSON(Reader& reader) {
    // A text value is converted by setAtWithNSString, which stores at_ itself; a failure here ends
    // the read before the optional keys.
    if (!modelfields::readInt(reader, "at", at_, [this](const std::string& text) { setAtWithNSString(text); })) {
        return false;
    }
    return reader.text("pid", pid_, true) && reader.text("vid", vid_, true) && reader.text("nameCn", nameCn_, true) &&
           reader.text("subTitle", subTitle_, true) && reader.text("cid", cid_, true) &&
           reader.text("type", type_, true) && reader.text("nowEpisodes", nowEpisodes_, true) &&
           reader.text("episode", episode_, true) && reader.text("isEnd", isEnd_, true) &&
           reader.text("play", play_, true) && reader.text("jump", jump_, true) && reader.text("pay", pay_, true) &&
           reader.text("tag", tag_, true) && reader.text("pic", pic_, true) &&
           reader.text("pic_200_150", pic_200_150_, true) && reader.text("padPic", padPic_, true) &&
           reader.text("streamCode", streamCode_, true) && reader.text("streamUrl", streamUrl_, true) &&
           reader.text("tm", tm_, true) && reader.text("webUrl", webUrl_, true);
}

bool FocusPicModel::isEnd() const {
    // An album of channel 2 with no isEnd and an episode of 40 therefore shows "40集全", whatever
    // nowEpisodes says.
    return blank(isEnd_) || isOne(isEnd_);
}

int FocusPicModel::episode() const {
    return intOf(episode_);
}

int FocusPicModel::nowEpisodes() const {
    return intOf(nowEpisodes_);
}

bool FocusPicModel::jump() const {
    return isOne(jump_);
}

bool FocusPicModel::play() const {
    return isOne(play_);
}

bool FocusPicModel::pay() const {
    return isOne(pay_);
}

std::string FocusPicModel::getIcon() const {
    // padPic and pic must be non-blank to be chosen; pic_200_150 is the last resort and goes out
    // as it stands.
    if (!blank(padPic_)) {
        return *padPic_;
    }
    if (!blank(pic_)) {
        return *pic_;
    }
    return pic_200_150_.value_or(std::string());
}

std::string FocusPicModel::getUpdateInfo() const {
    // A missing type compares as "" and so gets no badge, like any type other than "1".
    if (type_.value_or("") != "1" || blank(cid_)) {
        return "";
    }
    const int channel = intOf(cid_);
    if (channel == 11) {
        // A complete album whose episode count is 0 falls through to the date form below.
        if (isEnd() && episode() > 0) {
            return formatInt("%d期全", episode());
        }
        // The length check guards both cuts, which need eight UTF-16 units: "20231215" gives "12"
        // from offset 4 and "15" from offset 6, hence "12-15期".
        if (nowEpisodes_ && ns::utf16Length(*nowEpisodes_) >= 8) {
            return ns::utf16Substring(*nowEpisodes_, 4, 2) + "-" + ns::utf16Substring(*nowEpisodes_, 6, 2) + "期";
        }
        return "";
    }
    if (channel == 2 || channel == 5) {
        // Reaching the total counts as complete even when isEnd says otherwise: 40 of 40 gives
        // "40集全", while an unfinished 12 of 40 gives "更新至12集". With a total of 0, a count of 12
        // also lands here and yields no badge.
        if (isEnd() || nowEpisodes() >= episode()) {
            return episode() > 0 ? formatInt("%d集全", episode()) : "";
        }
        // Reached only while the count is below the total; a count of 0 has nothing to announce.
        return nowEpisodes() > 0 ? formatInt("更新至%d集", nowEpisodes()) : "";
    }
    return "";
}

bool ChannelListBlockModel::readJSON(Reader& reader) {
    // The posters are FocusPicModel items, so one without "at" fails this block as well.
    return reader.models("blockContent", blockContent_, true) && reader.model("linkProperty", linkProperty_, true) &&
           reader.model("linkProperty1", linkProperty1_, true) && reader.text("name", name_, true) &&
           reader.text("limit", limit_, true);
}

std::shared_ptr<LinkPropertyModel> ChannelListBlockModel::effectiveLink() const {
    // The filter decides, not the link's presence: a second link carrying just a cid gives way to
    // the first.
    if (linkProperty1_ && !linkProperty1_->filter().empty()) {
        return linkProperty1_;
    }
    return linkProperty_;
}

bool NQChannelIndexModel::readJSON(Reader& reader) {
    // The blocks are not read once the focus pictures have failed.
    return reader.models("focuspic", focuspic_, true) && reader.models("block", block_, true);
}
