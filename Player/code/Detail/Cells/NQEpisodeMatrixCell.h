#pragma once

// NQEpisodeMatrixCell: one episode of the half-screen episode view (a 53 x 53 grid square with the episode
// number, or a 44-point list row with its name), and that view's page tabs. It configures itself from one video:
// the playing look (blue border, pale blue fill, blue text), the downloaded mark of a finished download, greyed
// text for episodes that cannot be played (play mode) or downloaded (download mode), a grey fill for episodes
// with a download record in download mode. Grid cells turn themselves a quarter turn to stand upright in the
// turned strips of a matrix view; grid lines are drawn so that neighbours draw each shared line once.
//
// The download state is read from the download table at each configuration; the cell observes nothing.
// Thread: main thread only.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class VideoModel;

class NQEpisodeMatrixCell : public ui::TableViewCell {
public:
    static constexpr const char* kClassName = "NQEpisodeMatrixCell";
    static constexpr double kGridSide = 53;
    static constexpr double kListRowHeight = 44;

    NQEpisodeMatrixCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~NQEpisodeMatrixCell() override;

    std::string className() const override { return kClassName; }
    // Lets code that names its cell class as text make this one (ui::CellFactory); idempotent.
    static void registerCellClass();

    const std::shared_ptr<ui::ImageView>& statusBackground() const { return statusBackground_; }
    const std::shared_ptr<ui::ImageView>& statusImageView() const { return statusImageView_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::ImageView>& seperatorLine() const { return seperatorLine_; }
    const std::shared_ptr<ui::ImageView>& THLine() const { return thLine_; }
    const std::shared_ptr<ui::ImageView>& LVLine() const { return lvLine_; }
    const std::shared_ptr<ui::ImageView>& RVLine() const { return rvLine_; }
    const std::shared_ptr<ui::ImageView>& BHLine() const { return bhLine_; }

    // Show style 0: a grid square (section = grid row, row = column); others: a list row.
    void configureForVideoShowStyleAndEpisodeTypeAndPlayingVidAndIndexPath(const std::shared_ptr<VideoModel>& video,
                                                                           int showStyle, int episodeType,
                                                                           const std::string& playingVid,
                                                                           ns::IndexPath indexPath);
    // A plain page tab: no marks, no lines, the label centred in the 12-point system font.
    void configureForHalfScreenEpisode();

private:
    std::shared_ptr<ui::ImageView> statusBackground_;
    std::shared_ptr<ui::ImageView> statusImageView_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::ImageView> cellBackground_;
    std::shared_ptr<ui::ImageView> seperatorLine_;
    std::shared_ptr<ui::ImageView> thLine_;
    std::shared_ptr<ui::ImageView> lvLine_;
    std::shared_ptr<ui::ImageView> rvLine_;
    std::shared_ptr<ui::ImageView> bhLine_;
};
