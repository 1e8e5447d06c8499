#pragma once

// NQFSEpisodeMatrixDataSource: the episodes of one open page region of the full-screen episode list, for its
// grid (show style 0: four per row, 46 high, a quarter of the grid's width wide) or for its list (one 60-point
// row per video). Cells are reused under the style's identifier, else made (NQFSEpisodeMatrixCell for the grid,
// NQFSEpisodeCell for the list), and every cell, new or reused, is filled by the configure callback with the
// video, the episode type, the show style and the playing vid.
//
// Made only with all its arguments; owned by its region cell, whose grid or list hold it weakly.
// Thread: main thread only.

#include "platform/uikit/TableView.h"
#include "ui/NQMatrixViewDataSource.h"

#include <functional>
#include <memory>
#include <string>

class VideoListModel;
class VideoModel;

class NQFSEpisodeMatrixDataSource : public NQMatrixViewDataSource, public ui::TableViewDataSource {
public:
    static constexpr int kGridColumns = 4;
    static constexpr double kGridCellHeight = 46;
    static constexpr const char* kMatrixCellIdentifier = "NQFSEpisodeMatrixCellIdentifier";
    static constexpr const char* kTableCellIdentifier = "NQFSEpisodeTableCellIdentifier";

    using ConfigureCellBlock =
        std::function<void(const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<VideoModel>& item,
                           int episodeType, int showStyle, const std::string& playingVid)>;

    NQFSEpisodeMatrixDataSource(std::shared_ptr<VideoListModel> videoList, ConfigureCellBlock configureCellBlock,
                                int showStyle);
    ~NQFSEpisodeMatrixDataSource() override;

    int episodeType() const { return episodeType_; }
    const std::string& playingVid() const { return playingVid_; }
    const std::shared_ptr<VideoListModel>& videoList() const { return videoList_; }
    const std::string& cellIdentifier() const { return cellIdentifier_; }
    int movieShowStyle() const { return movieShowStyle_; }

    void updateVideoList(std::shared_ptr<VideoListModel> list) { videoList_ = std::move(list); }
    void updateEpisodeType(int type) { episodeType_ = type; }
    void updatePlayingVid(std::string vid) { playingVid_ = std::move(vid); }
    // Show style 0: videoInfo[section x 4 + row]; others: videoInfo[row]. Null outside the page.
    std::shared_ptr<VideoModel> itemAtIndexPath(ns::IndexPath indexPath) const;

    // --- Grid ---
    int numberOfSectionsInMatrixView(NQMatrixView* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;

    // --- List ---
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;

private:
    void configure(const std::shared_ptr<ui::TableViewCell>& cell, ns::IndexPath indexPath);

    int episodeType_ = 0;
    std::string playingVid_;
    std::shared_ptr<VideoListModel> videoList_;
    std::string cellIdentifier_;
    ConfigureCellBlock configureCellBlock_;
    int movieShowStyle_ = 0;
};
