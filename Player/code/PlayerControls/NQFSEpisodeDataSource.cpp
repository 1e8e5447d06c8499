/*
 * Turns the loaded page, the album's total and the playing vid into one region item per page, and
 * serves those items as the rows of the pane's table. A page or vid update stores its values first
 * and then rebuilds the whole region array, so the row count, the items and the cells come from
 * the same state. The configure callback fills the cells, and the play-control delegate is handed
 * on to each new one.
 */
#include "Player/code/PlayerControls/NQFSEpisodeDataSource.h"

#include "Player/code/PlayerControls/NQEpisodePaging.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionCell.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionItem.h"
#include "platform/foundation/Object.h"

namespace {
bool hasRegions(int showStyle) {
    return showStyle == nq_episode::kShowStyleGrid || showStyle == nq_episode::kShowStyleList;
}
} // namespace

NQFSEpisodeDataSource::NQFSEpisodeDataSource(int episodeType, ConfigureCellBlock configureCellBlock,
                                             std::weak_ptr<NQPlayControlDelegate> playControlDelegate)
    : episodeType_(episodeType), playControlDelegate_(std::move(playControlDelegate)),
      cellIdentifier_(kGridRegionIdentifier), configureCellBlock_(std::move(configureCellBlock)) {}

NQFSEpisodeDataSource::~NQFSEpisodeDataSource() = default;

void NQFSEpisodeDataSource::updateVideoListAndPageRangeAndTotalNumAndMovieShowStyle(
    std::shared_ptr<VideoListModel> list, ns::Range pageRange, int totalNum, int showStyle) {
    videoList_ = std::move(list);
    pageRange_ = pageRange;
    totalNumber_ = totalNum;
    movieShowStyle_ = showStyle;
    // The two styles need separate identifiers because a region cell builds its grid or its list
    // once, when made, and cannot be reused for the other. Another style leaves the identifier as
    // it was, since it has no rows.
    if (showStyle == nq_episode::kShowStyleGrid) {
        cellIdentifier_ = kGridRegionIdentifier;
    } else if (showStyle == nq_episode::kShowStyleList) {
        cellIdentifier_ = kListRegionIdentifier;
    }
    updateEpisodeRegionArray();
}

void NQFSEpisodeDataSource::updatePlayingVid(std::string vid) {
    currentVid_ = std::move(vid);
    updateEpisodeRegionArray();
}

void NQFSEpisodeDataSource::updateEpisodeRegionArray() {
    arrayEpisodeRegion_.clear();
    const int pages = nq_episode::pageCount(totalNumber_);
    // The range's location is a page index, not an episode number.
    const int loaded = static_cast<int>(pageRange_.location);
    for (int page = 0; page < pages; ++page) {
        auto item = std::make_shared<NQFSEpisodeRegionItem>();
        item->totalNum = totalNumber_;
        item->pageIndex = page;
        item->currPageIndex = loaded;
        item->playingVid = currentVid_;
        // The length test matters for page 0, because an empty range can also have location 0.
        // With 130 episodes and the range (1, 1) there are three items, and only the middle one
        // gets videos.
        if (page == loaded && pageRange_.length == 1) {
            item->videoList = videoList_;
        }
        arrayEpisodeRegion_.push_back(std::move(item));
    }
}

std::shared_ptr<NQFSEpisodeRegionItem> NQFSEpisodeDataSource::itemAtIndexPath(ns::IndexPath indexPath) const {
    if (arrayEpisodeRegion_.empty()) {
        return nullptr;
    }
    // The single style has no rows, so the path is ignored here.
    if (movieShowStyle_ == nq_episode::kShowStyleSingle) {
        return arrayEpisodeRegion_.front();
    }
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(arrayEpisodeRegion_.size())) {
        return nullptr;
    }
    return arrayEpisodeRegion_[static_cast<std::size_t>(indexPath.row)];
}

int NQFSEpisodeDataSource::getCurrentPage() const {
    return pageRange_.length != 0 ? static_cast<int>(pageRange_.location) : -1;
}

int NQFSEpisodeDataSource::getCurrentVideoIndex() const {
    return nq_episode::playingIndex(videoList_, currentVid_);
}

int NQFSEpisodeDataSource::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    // Uses the same page count the region array is built from, so each row has its item.
    return hasRegions(movieShowStyle_) ? nq_episode::pageCount(totalNumber_) : 0;
}

std::shared_ptr<ui::TableViewCell> NQFSEpisodeDataSource::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                         ns::IndexPath indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(cellIdentifier_);
    if (!cell) {
        auto region =
            ns::make<NQFSEpisodeRegionCell>(ui::TableViewCellStyle::Default, cellIdentifier_, movieShowStyle_);
        // Needed for new cells only: the delegate is fixed at construction, so a reused cell
        // already holds it.
        region->setPlayControlDelegate(playControlDelegate_);
        cell = region;
    }
    cell->setBackgroundColor(ui::Color::clearColor());
    if (configureCellBlock_) {
        configureCellBlock_(cell, itemAtIndexPath(indexPath), episodeType_, movieShowStyle_, currentVid_);
    }
    return cell;
}
