#pragma once
// The channel list of the root tab bar (the body of the channel-list request): the server channels in button
// order, followed on the bar by two fixed buttons, live TV and topics. It answers the number of buttons, the
// app's internal channel code of each button, whether a channel lists albums, and the default button icons.
//
// Internal channel codes (server id -> code): 2->0 TV series, 1->1 films, 5->2 cartoons, 3->3 entertainment,
// 11->4 variety, 4->5 sports, 1000->6 membership, 16->7 documentaries, 17->8 open courses, 20->9 fashion,
// 22->10 finance, 14->11 cars, 23->12 travel, 1005->13 kids, 9->14 music, 1004->15 NBA, 19->20 own releases;
// 16 live TV and 17 topics are the fixed buttons, 19 the own productions (no server id); 18 does not exist.
//
// Threads: pure; any thread.
#include "Player/code/Catalogue/NQNewChannelMainListModel.h"

#include <memory>
#include <string>
#include <vector>

class NQNewChannelModel : public NQJSONModel {
public:
    static constexpr int kLiveChannelCode = 16;
    static constexpr int kTopicChannelCode = 17;

    const std::vector<std::shared_ptr<NQNewChannelMainListModel>>& channel() const { return channel_; }
    void setChannel(std::vector<std::shared_ptr<NQNewChannelMainListModel>> v) { channel_ = std::move(v); }

    // 0 without channels, else the channels plus the two fixed buttons.
    int getChannelCount() const;
    // The server id of entry i as an integer; -1 past the entries (negative i included).
    int getChannelIDByIndexInner(int index) const;
    // The internal code of button i: 16 and 17 for the two buttons after the channels, the mapped server id of a
    // channel, -1 for an unknown id or a position past the end.
    int getChannelIDByIndex(int index) const;
    // YES when entry i lists albums (type 1).
    bool isAlbumByIndex(int index) const;
    // "<stem>_selected.png" or "<stem>_normal.png" of an internal code; "" for codes without one.
    static std::string getDefaultIconByChannelIDForSelectedState(int code, bool selected);
    // The internal code of a server channel id; -1 when it has none.
    static int channelCodeOfServerId(int serverId);

protected:
    bool readJSON(Reader& reader) override;

private:
    std::vector<std::shared_ptr<NQNewChannelMainListModel>> channel_;
};
