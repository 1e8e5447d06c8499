#pragma once

// NQFSEpisodeCell: one titled episode row of the full-screen player's episode list. Play mode highlights the
// playing row white on blue (and, as the detail pages do, a row that cannot be played the same way); download
// mode shows the downloaded flag and colours by download state. Not turned (a row of an ordinary table).
// Thread: main thread only.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class VideoModel;

class NQFSEpisodeCell : public ui::TableViewCell {
public:
    static constexpr double kDefaultWidth = 320;
    static constexpr double kDefaultHeight = 44;

    NQFSEpisodeCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~NQFSEpisodeCell() override;

    std::string className() const override { return "NQFSEpisodeCell"; }

    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<ui::ImageView>& imgViewNote() const { return imgViewNote_; }
    const std::shared_ptr<ui::View>& viewContainer() const { return viewContainer_; }
    void setViewContainer(std::shared_ptr<ui::View> view) { viewContainer_ = std::move(view); }

    void configureWithVideoAndEpisodeTypeAndMovieShowStyleAndPlayingVid(const std::shared_ptr<VideoModel>& video,
                                                                        int episodeType, int showStyle,
                                                                        const std::string& playingVid);

private:
    std::shared_ptr<ui::View> viewContainer_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::ImageView> imgViewNote_;
};
