#pragma once

// NQFSEpisodeView: the episode pane of the full-screen player, at the right edge of the picture. A column with
// the "  选集" button; beside it, sliding out of the right edge, a container with the table of page regions
// (NQFSEpisodeDataSource). The button opens the list in play mode and folds it again; tapping the open region's
// header folds that region, tapping another asks the controller for that page (the region opens when the page
// arrives). The pane never hides itself: a request to hide it (the gesture layer hiding the controls) folds the
// list instead. A folded pane goes behind its siblings, an open one in front of them. For a single video (show
// style 2) it shows nothing. Opening and folding slide over 0.5 s.
//
// The pane keeps no episode data of its own: everything comes from the data source at each reload, and
// everything the user asks goes to the controller as NQPlayControlDelegate commands (each only when answered;
// the pane still opens or folds without one).
//
// Ownership: shares the data source with the controller; playControlDelegate is weak. Owns its columns.
// Thread: main thread only.

#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}
class NQButtonEx;
class NQFSEpisodeDataSource;
class NQPlayControlDelegate;

class NQFSEpisodeView : public ui::View, public ns::Object, public ui::TableViewDelegate {
public:
    static constexpr double kColumnWidth = 83;
    static constexpr double kActionHeight = 68;
    static constexpr double kContainerWidth = 237;
    static constexpr double kSlideDuration = 0.5;
    static constexpr const char* kPlayTitle = "  选集";

    NQFSEpisodeView(const ui::Rect& frame, std::shared_ptr<NQFSEpisodeDataSource> dataSource,
                    std::weak_ptr<NQPlayControlDelegate> playControlDelegate);
    ~NQFSEpisodeView() override;

    std::string className() const override { return "NQFSEpisodeView"; }

    const std::shared_ptr<NQFSEpisodeDataSource>& episodeDataSource() const { return episodeDataSource_; }
    const std::shared_ptr<NQButtonEx>& btnPlay() const { return btnPlay_; }
    const std::shared_ptr<NQButtonEx>& btnDownload() const { return btnDownload_; }
    const std::shared_ptr<ui::TableView>& tableEpisode() const { return tableEpisode_; }
    bool isEpisodeListDisplayed() const { return isEpisodeListDisplayed_; }
    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }
    const std::shared_ptr<NQButtonEx>& btnDownloadSingle() const { return btnDownloadSingle_; }
    const std::shared_ptr<ui::View>& viewActionDownload() const { return viewActionDownload_; }
    const std::shared_ptr<ui::View>& viewAction() const { return viewAction_; }
    const std::shared_ptr<ui::View>& viewEpisodeContainer() const { return viewEpisodeContainer_; }
    const std::shared_ptr<ui::ImageView>& odumArrow() const { return odumArrow_; }

    // Opens or folds the list; folding first tells the controller the mode is none (0).
    void switchEpisodeDisplayStateWithAnimation(bool open, bool animated);
    // Shows or hides the columns by show style, reloads the regions and, in play mode, scrolls to the playing
    // episode.
    void reloadEpisode();
    // Whether the (never shown) download-mode button is enabled.
    void updateDownloadState(bool enabled);

    // Hiding folds the list instead; showing does nothing (the pane is never hidden).
    void setHidden(bool hidden) override;
    // Turning non-opaque folds the list instead; turning opaque does nothing.
    void setOpaque(bool opaque) override;
    // Only the shown columns take touches: the clear rest of the pane (most of it while folded) lets them through
    // to the gestures over the picture.
    bool pointInside(ui::Point p, const ui::Event* event) const override;

    // The scroll target of the last reload in play mode (content y), for tests; -1 before any.
    double lastScrollTarget() const { return lastScrollTarget_; }

    // --- The region table's delegate ---
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView* /*t*/, int /*section*/) override { return 0; }
    double tableViewHeightForFooterInSection(ui::TableView* /*t*/, int /*section*/) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    // Scrolling the list, by wheel or finger, keeps the controls (and so the open list) up as a tap does.
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;

protected:
    void didMake() override;

private:
    void refreshBtnsState();
    void resetLayout();
    void resetLayOutFinished();
    void btnClicked(NQButtonEx* sender);
    void scrollToPlayingEpisode();

    std::shared_ptr<NQFSEpisodeDataSource> episodeDataSource_;
    std::shared_ptr<NQButtonEx> btnPlay_;
    std::shared_ptr<NQButtonEx> btnDownload_;
    std::shared_ptr<ui::TableView> tableEpisode_;
    bool isEpisodeListDisplayed_ = true;
    bool placing_ = false; // the pane itself reloads or scrolls the list
    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<NQButtonEx> btnDownloadSingle_;
    std::shared_ptr<ui::View> viewActionDownload_;
    std::shared_ptr<ui::View> viewAction_;
    std::shared_ptr<ui::View> viewEpisodeContainer_;
    std::shared_ptr<ui::ImageView> odumArrow_;
    double lastScrollTarget_ = -1;
};
