#pragma once
// One server channel of the channel list: its ids, title, button picture and whether it lists albums or videos.
// Every key but "mzcid" is required; an entry that lacks one fails the whole list.
//
// Threads: pure; any thread.
#include "service/NQJSONModel.h"

class NQNewChannelMainListModel : public NQJSONModel {
public:
    // An older channel id the app does not read.
    const OptionalText& cid() const { return cid_; }
    // The server channel id, the channel page's id.
    const OptionalText& mzcid() const { return mzcid_; }
    void setMzcid(OptionalText v) { mzcid_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const ns::Value& subtitle() const { return subtitle_; }
    const OptionalText& pic() const { return pic_; }
    // 1 albums, 2 videos, 3 other; 0 for a text other than "1", "2" or "3".
    int type() const { return type_; }
    void setType(int v) { type_ = v; }
    void setTypeWithNSString(const std::string& text);

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText cid_;
    OptionalText mzcid_;
    OptionalText name_;
    ns::Value subtitle_;
    OptionalText pic_;
    int type_ = 0;
};
