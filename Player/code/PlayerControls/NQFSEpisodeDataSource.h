#pragma once

// NQFSEpisodeDataSource: the content of the full-screen episode pane's table: one row per page of 60 episodes
// (show styles 0 and 1; none for a single video), each an NQFSEpisodeRegionCell. Only the loaded page's region
// is open, with that page's videos; the others show just their header. A page arriving or a new playing vid
// rebuilds every region (which re-opens a region the user folded); a type change is only stored, for the next
// reload of the pane.
//
// Owned by the player controller and shared with the pane. playControlDelegate (the controller) is weak.
// Thread: main thread only.

#include "platform/foundation/Strings.h"
#include "platform/uikit/TableView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NQFSEpisodeRegionItem;
class NQPlayControlDelegate;
class VideoListModel;

class NQFSEpisodeDataSource : public ui::TableViewDataSource {
public:
    static constexpr const char* kGridRegionIdentifier = "NQFSEpisodeRegionCellIdentifier";
    static constexpr const char* kListRegionIdentifier = "NQFSEpisodeCellIdentifier";

    using ConfigureCellBlock = std::function<void(const std::shared_ptr<ui::TableViewCell>& cell,
                                                  const std::shared_ptr<NQFSEpisodeRegionItem>& item, int episodeType,
                                                  int showStyle, const std::string& playingVid)>;

    NQFSEpisodeDataSource(int episodeType, ConfigureCellBlock configureCellBlock,
                          std::weak_ptr<NQPlayControlDelegate> playControlDelegate);
    ~NQFSEpisodeDataSource() override;

    int movieShowStyle() const { return movieShowStyle_; }
    int episodeType() const { return episodeType_; }
    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    const std::shared_ptr<VideoListModel>& videoList() const { return videoList_; }
    int totalNumber() const { return totalNumber_; }
    ns::Range pageRange() const { return pageRange_; }
    const std::string& currentVid() const { return currentVid_; }
    const std::string& cellIdentifier() const { return cellIdentifier_; }
    const std::vector<std::shared_ptr<NQFSEpisodeRegionItem>>& arrayEpisodeRegion() const {
        return arrayEpisodeRegion_;
    }

    void updateVideoListAndPageRangeAndTotalNumAndMovieShowStyle(std::shared_ptr<VideoListModel> list,
                                                                 ns::Range pageRange, int totalNum, int showStyle);
    void updatePlayingVid(std::string vid);
    void updateEpisodeType(int type) { episodeType_ = type; }
    void updateEpisodeRegionArray();

    // The region of a row; the first region for the single style; null past the last region.
    std::shared_ptr<NQFSEpisodeRegionItem> itemAtIndexPath(ns::IndexPath indexPath) const;
    // The loaded page, or -1 before any page arrived.
    int getCurrentPage() const;
    // The playing episode's position in the loaded page, or -1.
    int getCurrentVideoIndex() const;

    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;

private:
    int movieShowStyle_ = 0;
    int episodeType_ = 0;
    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<VideoListModel> videoList_;
    int totalNumber_ = 0;
    ns::Range pageRange_;
    std::string currentVid_;
    std::string cellIdentifier_;
    ConfigureCellBlock configureCellBlock_;
    std::vector<std::shared_ptr<NQFSEpisodeRegionItem>> arrayEpisodeRegion_;
};
