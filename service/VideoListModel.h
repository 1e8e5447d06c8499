#pragma once
// One page of an album's videos ("videoInfo") with the page's number and the requested video's position, as the
// play process and the detail page load them page by page, merge and search them.
//
// A "videoInfo" element that does not build as a video is left out and the rest of the page kept: one odd video
// must not cost the user the whole page.
//
// Threads: any thread, one model at a time. getSupportedCodeType reads the settings store.
#include "service/NQJSONModel.h"
#include "service/VideoModel.h"

#include <memory>
#include <optional>
#include <vector>

class VideoListModel : public NQJSONModel {
public:
    using Videos = std::optional<std::vector<std::shared_ptr<VideoModel>>>;

    const Videos& videoInfo() const { return videoInfo_; }
    void setVideoInfo(Videos v) { videoInfo_ = std::move(v); }
    // Counted from 1, raw.
    const OptionalText& __pagenum() const { return pagenum_; }
    void set__pagenum(OptionalText v) { pagenum_ = std::move(v); }
    const OptionalText& __videoPosition() const { return videoPosition_; }
    void set__videoPosition(OptionalText v) { videoPosition_ = std::move(v); }

    // Counted from 0; -1 when the raw text is blank or below 1.
    int pagenum() const;
    int videoPosition() const;

    // The first video whose id equals vid; -1 / nullptr when none does.
    int indexOfVideoWithVid(const std::string& vid) const;
    std::shared_ptr<VideoModel> videoWithVid(const std::string& vid) const;

    // The other page's videos in front of / after these, in their order; nothing for a null or empty page.
    void insertAtFrontWithVideoList(const std::shared_ptr<VideoListModel>& other);
    void appendWithVideoList(const std::shared_ptr<VideoListModel>& other);
    // A null video is ignored.
    void appendWithVideo(const std::shared_ptr<VideoModel>& video);

    // YES when some video offers the code type.
    bool isSupportedCodeType(int codeType) const;
    // The code type to download the whole list with: the settings' default when offered (or when it is no code
    // type at all), else the highest offered, else the default.
    int getSupportedCodeType() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    Videos videoInfo_;
    OptionalText pagenum_;
    OptionalText videoPosition_;
};
