/*
 * Turns the server's channel list into bar buttons. Positions below the entry count go through the
 * stored server id and then kCodes to an internal code; the two positions after them are answered
 * with fixed codes. Icon names come from the same table, looked up by code. The position lookups
 * read only what readJSON or setChannel stored.
 */
#include "Player/code/Catalogue/NQNewChannelModel.h"

#include "platform/foundation/Strings.h"

#include <array>

namespace {

struct ChannelCode {
    int serverId; // 0: no server id
    int code;
    const char* iconStem;
};

// Rows with server id 0 serve only the icon lookup, which goes by code.
constexpr std::array<ChannelCode, 20> kCodes = {{
    {2, 0, "dianshiju"}, {1, 1, "dianying"},   {5, 2, "dongman"},   {3, 3, "yule"},         {11, 4, "zongyi"},
    {4, 5, "tiyu"},      {1000, 6, "huiyuan"}, {16, 7, "jilupian"}, {17, 8, "gongkaike"},   {20, 9, "fengshang"},
    {22, 10, "caijing"}, {14, 11, "qiche"},    {23, 12, "lvyou"},   {1005, 13, "qinzi"},    {9, 14, "yinyue"},
    {1004, 15, "nba"},   {0, 16, "zhibo"},     {0, 17, "zhuanti"},  {0, 19, "yueyizhizao"}, {19, 20, "yueyichupin"},
}};

} // namespace

bool NQNewChannelModel::readJSON(Reader& reader) {
    return reader.models("channel", channel_, true);
}

int NQNewChannelModel::getChannelCount() const {
    return channel_.empty() ? 0 : static_cast<int>(channel_.size()) + 2;
}

int NQNewChannelModel::getChannelIDByIndexInner(int index) const {
    if (index < 0 || index >= static_cast<int>(channel_.size())) {
        return -1;
    }
    const auto& mzcid = channel_[static_cast<std::size_t>(index)]->mzcid();
    return mzcid ? ns::intValue(*mzcid) : 0;
}

int NQNewChannelModel::getChannelIDByIndex(int index) const {
    const int n = static_cast<int>(channel_.size());
    // With 3 channels, index 3 gives 16, index 4 gives 17, and 5 or -1 gives -1.
    if (index == n) {
        return kLiveChannelCode;
    }
    if (index == n + 1) {
        return kTopicChannelCode;
    }
    if (index < 0 || index >= n) {
        return -1;
    }
    // A missing or non-numeric id reads 0, which no channel has.
    return channelCodeOfServerId(getChannelIDByIndexInner(index));
}

int NQNewChannelModel::channelCodeOfServerId(int serverId) {
    // Without this exit a 0 would match the first row that has no server id and come back as 16,
    // live TV.
    if (serverId == 0) {
        return -1;
    }
    for (const auto& entry : kCodes) {
        if (entry.serverId == serverId) {
            return entry.code;
        }
    }
    return -1;
}

bool NQNewChannelModel::isAlbumByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(channel_.size())) {
        return false;
    }
    return channel_[static_cast<std::size_t>(index)]->type() == 1;
}

// Code 0 with selected true gives "dianshiju_selected.png"; 18 has no row and gives an empty name.
std::string NQNewChannelModel::getDefaultIconByChannelIDForSelectedState(int code, bool selected) {
    for (const auto& entry : kCodes) {
        if (entry.code == code) {
            return std::string(entry.iconStem) + (selected ? "_selected.png" : "_normal.png");
        }
    }
    return std::string();
}
