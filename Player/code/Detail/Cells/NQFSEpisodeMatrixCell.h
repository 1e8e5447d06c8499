#pragma once

// NQFSEpisodeMatrixCell: one episode number of the full-screen player's episode grid, on a rounded back. Play
// mode: the playing episode white on blue, playable ones dark grey, unplayable ones black. Download mode: the
// back image says whether the episode can be downloaded, and an episode with a download record shows the flag
// and the downloaded colour. Always turned a quarter turn (it stands in a matrix view's turned strip).
// Thread: main thread only.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class VideoModel;

class NQFSEpisodeMatrixCell : public ui::TableViewCell {
public:
    NQFSEpisodeMatrixCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~NQFSEpisodeMatrixCell() override;

    std::string className() const override { return "NQFSEpisodeMatrixCell"; }

    const std::shared_ptr<ui::ImageView>& imgViewBack() const { return imgViewBack_; }
    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<ui::ImageView>& imgViewNote() const { return imgViewNote_; }

    void configureWithVideoAndEpisodeTypeAndMovieShowStyleAndPlayingVid(const std::shared_ptr<VideoModel>& video,
                                                                        int episodeType, int showStyle,
                                                                        const std::string& playingVid);

private:
    std::shared_ptr<ui::ImageView> imgViewBack_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::ImageView> imgViewNote_;
};
