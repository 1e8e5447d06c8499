#pragma once
// One page of a sub-channel: how many albums and videos it holds and this page's albums and videos. Every key is
// optional.
//
// Threads: any thread, one model at a time.
#include "service/NQChannelAlbumListModel.h"
#include "service/NQJSONModel.h"

#include <memory>
#include <optional>
#include <vector>

class NQChannelListModel : public NQJSONModel {
public:
    using Items = std::optional<std::vector<std::shared_ptr<NQChannelAlbumListModel>>>;

    const OptionalText& album_count() const { return albumCount_; }
    void setAlbum_count(OptionalText v) { albumCount_ = std::move(v); }
    const OptionalText& video_count() const { return videoCount_; }
    void setVideo_count(OptionalText v) { videoCount_ = std::move(v); }
    const Items& album_list() const { return albumList_; }
    void setAlbum_list(Items v) { albumList_ = std::move(v); }
    const Items& video_list() const { return videoList_; }
    void setVideo_list(Items v) { videoList_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText albumCount_;
    OptionalText videoCount_;
    Items albumList_;
    Items videoList_;
};
