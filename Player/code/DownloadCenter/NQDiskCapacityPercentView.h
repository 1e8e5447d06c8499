#pragma once
// NQDiskCapacityPercentView: the strip at the download centre's foot showing the used and the remaining space of
// the movie folder's file system (where downloads go; it may be another than the data folder's), counting what
// unfinished downloads will still take as used.
// Thread: main thread only (update reads the download table on the calling thread).

#include "platform/uikit/View.h"

#include <cstdint>
#include <memory>

namespace ui {
class Label;
}

class NQDiskCapacityPercentView : public ui::View {
public:
    static constexpr double kTrackWidth = 750;
    static constexpr double kTrackHeight = 12;

    explicit NQDiskCapacityPercentView(const ui::Rect& frame);

    std::string className() const override { return "NQDiskCapacityPercentView"; }

    // Reads the movie folder's file system's total and free bytes and the download table's queued and downloaded sums,
    // then redraws the fill and both labels.
    void update();
    // The same from given figures. An unreadable total (0 or less) or free space (below 0) shows an empty fill
    // and 0.0 in both labels; the fill never leaves the track.
    void showCapacity(std::int64_t total, std::int64_t free, std::int64_t queued, std::int64_t done);

    std::int64_t totalCapacity() const { return totalCapacity_; }
    std::int64_t occupyCapacity() const { return occupyCapacity_; }
    std::int64_t remainCapacity() const { return remainCapacity_; }

    const std::shared_ptr<ui::View>& totalView() const { return totalView_; }
    const std::shared_ptr<ui::View>& progressView() const { return progressView_; }
    const std::shared_ptr<ui::Label>& occupyLabel() const { return occupyLabel_; }
    const std::shared_ptr<ui::Label>& remainLabel() const { return remainLabel_; }

private:
    std::int64_t totalCapacity_ = 0;
    std::int64_t occupyCapacity_ = 0;
    std::int64_t remainCapacity_ = 0;
    std::shared_ptr<ui::View> totalView_;
    std::shared_ptr<ui::View> progressView_;
    std::shared_ptr<ui::Label> occupyLabel_;
    std::shared_ptr<ui::Label> remainLabel_;
};
