/*
 * Fills the item from JSON as raw texts and interprets them only when a typed reading is called.
 * The flag and count readings share the helpers below, so a missing text reads as 0 or as not set,
 * except that a blank isEnd means complete. getUpdateInfoWithCid() builds on those readings to
 * word the progress line.
 */
#include "service/NQChannelAlbumListModel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/Strings.h"

#include <cstdio>

namespace {

bool blank(const OptionalText& text) {
    return !text || isBlankString(*text);
}

// A missing text gives 0, so an absent count behaves just like "0" in the comparisons below.
int intOf(const OptionalText& text) {
    return text ? ns::intValue(*text) : 0;
}

// The pattern must hold exactly one %d. The longest one here takes 12 bytes of UTF-8 text plus at
// most 11 for the number, well within the buffer.
std::string format(const char* pattern, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Characters [from, from + length) of a text counted in UTF-16 units, as the service's dates are counted.
std::string unitsOf(const std::string& text, std::size_t from, std::size_t length) {
    return ns::utf16Substring(text, from, length);
}

} // namespace

bool NQChannelAlbumListModel::readJSON(Reader& reader) {
    return reader.text("aid", aid_, true) && reader.text("vid", vid_, true) && reader.text("name", name_, true) &&
           reader.text("subname", subname_, true) && reader.text("category", category_, true) &&
           reader.text("categoryName", categoryName_, true) && reader.model("images", images_, true) &&
           reader.text("episodes", episodes_, true) && reader.text("nowEpisodes", nowEpisodes_, true) &&
           reader.text("isEnd", isEnd_, true) && reader.text("play", play_, true) && reader.text("jump", jump_, true) &&
           reader.text("pay", pay_, true) && reader.text("actor", actor_, true);
}

bool NQChannelAlbumListModel::isEnd() const {
    return blank(isEnd_) || isOne(isEnd_);
}

int NQChannelAlbumListModel::episode() const {
    return intOf(episodes_);
}

int NQChannelAlbumListModel::nowEpisodes() const {
    return intOf(nowEpisodes_);
}

bool NQChannelAlbumListModel::jump() const {
    return isOne(jump_);
}

bool NQChannelAlbumListModel::play() const {
    return isOne(play_);
}

bool NQChannelAlbumListModel::pay() const {
    return isOne(pay_);
}

OptionalText NQChannelAlbumListModel::getIcon() const {
    if (!images_) {
        return std::nullopt;
    }
    return blank(images_->pic400_300()) ? images_->pic200_150() : images_->pic400_300();
}

std::string NQChannelAlbumListModel::getUpdateInfoWithCid(int cid) const {
    if (cid == 2 || cid == 5) {
        // With isEnd "0", 12 of 40 episodes gives "更新至12集" and 40 of 40 gives "40集全". A missing
        // total is 0, so this branch is taken and the result is "".
        if (isEnd() || nowEpisodes() >= episode()) {
            return episode() <= 0 ? std::string() : format("%d集全", episode());
        }
        return nowEpisodes() <= 0 ? std::string() : format("更新至%d集", nowEpisodes());
    }
    if (cid == 11) {
        // A complete show without a positive episode count goes on to the date below.
        if (isEnd() && episode() >= 1) {
            return blank(aid_) ? std::string() : format("%d期全", episode());
        }
        const std::string raw = nowEpisodes_.value_or("");
        // Eight units are needed for the month at 4 and the day at 6: "20200315" gives
        // "更新至03-15期". The characters are not checked to be digits.
        if (ns::utf16Length(raw) < 8) {
            return {};
        }
        return "更新至" + unitsOf(raw, 4, 2) + "-" + unitsOf(raw, 6, 2) + "期";
    }
    return {};
}
