#pragma once

// NQFSEpisodeRegionCell: one page region of the full-screen episode list: a 36-point header with the range of
// episode numbers ("  1-60") and an arrow (down while open, right while closed), and under the header of the
// open region its episodes, as a grid of four per row (show style 0) or as a list of titled rows. The inner grid
// or list never scrolls: the region is as tall as its episodes and the pane's table does the scrolling. A tap
// on an episode goes straight to the controller as a full-screen pick (player style 1).
//
// Ownership: owns its episodes' data source; playControlDelegate (the controller) is weak.
// Thread: main thread only.

#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/NQMatrixView.h"
#include "ui/NQMatrixViewDelegate.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQFSEpisodeMatrixDataSource;
class NQFSEpisodeRegionItem;
class NQPlayControlDelegate;

class NQFSEpisodeRegionCell : public ui::TableViewCell,
                              public ns::Object,
                              public NQMatrixViewDelegate,
                              public ui::TableViewDelegate {
public:
    static constexpr double kHeaderHeight = 36;
    static constexpr double kListRowHeight = 60;
    static constexpr double kArrowSide = 36;
    static constexpr double kArrowInset = 8;

    NQFSEpisodeRegionCell(ui::TableViewCellStyle style, std::string reuseIdentifier, int showStyle);
    ~NQFSEpisodeRegionCell() override;

    std::string className() const override { return "NQFSEpisodeRegionCell"; }

    // The row height of a region: the header, plus the open region's episodes.
    static double heightForRegion(const NQFSEpisodeRegionItem* item, int showStyle);

    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<ui::ImageView>& imgViewSwitch() const { return imgViewSwitch_; }
    const std::shared_ptr<NQFSEpisodeMatrixDataSource>& episodeMatrixDataSource() const {
        return episodeMatrixDataSource_;
    }
    const std::shared_ptr<NQMatrixView>& matrixEpisode() const { return matrixEpisode_; }
    const std::shared_ptr<ui::TableView>& tableEpisode() const { return tableEpisode_; }
    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }

    void configureWithRegionItemAndEpisodeTypeShowStyle(const std::shared_ptr<NQFSEpisodeRegionItem>& item,
                                                        int episodeType, int showStyle);

    // --- Picks inside the region ---
    void matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixView* /*matrixView*/) override { return false; }
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixView* /*matrixView*/) override { return false; }
    double tableViewHeightForRowAtIndexPath(ui::TableView* /*t*/, ns::IndexPath /*path*/) override {
        return kListRowHeight;
    }
    double tableViewHeightForHeaderInSection(ui::TableView* /*t*/, int /*section*/) override { return 0; }
    double tableViewHeightForFooterInSection(ui::TableView* /*t*/, int /*section*/) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;

protected:
    void didMake() override;

private:
    void pick(ns::IndexPath indexPath);

    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::ImageView> imgViewSwitch_;
    std::shared_ptr<NQFSEpisodeMatrixDataSource> episodeMatrixDataSource_;
    std::shared_ptr<NQMatrixView> matrixEpisode_;
    std::shared_ptr<ui::TableView> tableEpisode_;
    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
};
