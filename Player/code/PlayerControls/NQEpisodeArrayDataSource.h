#pragma once

// NQEpisodeArrayDataSource: feeds an NQEpisodeView from the loaded page of an album's episode list. Six cells
// per grid row (show style 0: rows = videos / 6 rounded up, the last row holding the rest); one section of one
// row per video for the list and single styles. Cells are reused under cellIdentifier, else made from the
// class named by cellClass (a registered table-cell class; a plain table cell otherwise), then filled by the
// configure callback with the video, the episode type, the show style, the playing vid and the index path.
//
// Made only with all its arguments. Owned by the host; the view holds it weakly.
// Thread: main thread only; the callback runs inside the view's table loading.

#include "Player/code/PlayerControls/NQEpisodeViewDataSource.h"
#include "platform/foundation/Strings.h"

#include <functional>
#include <memory>
#include <string>

class VideoListModel;
class VideoModel;

class NQEpisodeArrayDataSource : public NQEpisodeViewDataSource {
public:
    static constexpr int kGridColumns = 6;
    static constexpr double kCellSide = 53;

    using ConfigureCellBlock =
        std::function<void(const std::shared_ptr<ui::TableViewCell>& cell, const std::shared_ptr<VideoModel>& item,
                           int episodeType, int showStyle, const std::string& playingVid, ns::IndexPath indexPath)>;

    NQEpisodeArrayDataSource(std::shared_ptr<VideoListModel> videoList, int totalNum, ns::Range pageRange,
                             std::string cellIdentifier, int showStyle, std::string cellClass,
                             ConfigureCellBlock configureCellBlock);
    ~NQEpisodeArrayDataSource() override;

    int episodeType() const { return episodeType_; }
    const std::shared_ptr<VideoListModel>& videoList() const { return videoList_; }
    int totalNumber() const { return totalNumber_; }
    ns::Range pageRange() const { return pageRange_; }
    const std::string& cellIdentifier() const { return cellIdentifier_; }
    const std::string& cellClass() const { return cellClass_; }
    int movieShowStyle() const { return movieShowStyle_; }
    const std::string& playingVid() const { return playingVid_; }

    void updateVideoListAndPageRangeAndTotalNum(std::shared_ptr<VideoListModel> list, ns::Range pageRange,
                                                int totalNum);
    void updatePlayingVid(std::string vid) { playingVid_ = std::move(vid); }
    void updateEpisodeType(int type) { episodeType_ = type; }
    // List style: videoInfo[row]; grid and single styles: videoInfo[section x 6 + row]. Null outside the page.
    std::shared_ptr<VideoModel> itemAtIndexPath(ns::IndexPath indexPath) const;

    int pageSizeInEpisodeView(NQEpisodeView* view) override;
    int totalNumberInEpisodeView(NQEpisodeView* view) override;
    int numberOfSectionsInEpisodeView(NQEpisodeView* view) override;
    int episodeViewNumberOfCellsInSection(NQEpisodeView* view, int section) override;
    std::shared_ptr<ui::TableViewCell>
    episodeViewSectionTableViewEpisodeCellForIndexPath(NQEpisodeView* view, ui::TableView* sectionTableView,
                                                       ns::IndexPath indexPath) override;
    double episodeCellWidthWidthForRowAtIndexPath(NQEpisodeView* view, ns::IndexPath indexPath) override;
    double episodeCellHeightHeightForRowAtIndexPath(NQEpisodeView* view, ns::IndexPath indexPath) override;

private:
    int episodeType_ = 0;
    std::shared_ptr<VideoListModel> videoList_;
    int totalNumber_ = 0;
    ns::Range pageRange_;
    std::string cellIdentifier_;
    std::string cellClass_;
    int movieShowStyle_ = 0;
    ConfigureCellBlock configureCellBlock_;
    std::string playingVid_;
};
