#pragma once

// NQPlayerToolBar: the 44-point bar at the top of the panel behind the half-screen player. Its display face has
// the back button at the left and play/pause, favourite, download and full-screen buttons at the right; its
// download face (shown while the episodes are in download mode) has "返回" at the left and the list of download
// definitions (codes 3, 2, 1) at the right, from which the user picks the bit rate of the next download.
//
// Every tap runs the bar's own command to the player controller (NQPlayControlDelegate) and then tells the
// tool-bar delegate (the player container) the button's tag and selected state.
//
// Ownership: owns its faces, buttons and list. Both delegates are held weakly: the container may go before the
// panel that holds the bar, and a tap then reaches nobody. Thread: main thread only.

#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/View.h"
#include "ui/NQMatrixView.h"

#include <memory>
#include <optional>
#include <vector>

class NQPlayControlDelegate;
class NQPlayerToolBarDelegate;
class VideoListModel;

class NQPlayerToolBar : public ui::View, public ns::Object, public NQMatrixViewDataSource, public NQMatrixViewDelegate {
public:
    // Button tags, also the actions told to the tool-bar delegate.
    static constexpr int kTagBack = 1;
    static constexpr int kTagPlay = 2;
    static constexpr int kTagResolution = 3;
    static constexpr int kTagFavorite = 4;
    static constexpr int kTagDownload = 5;
    static constexpr int kTagFinish = 9;
    static constexpr double kFaceFadeDuration = 0.2;
    static constexpr double kCodeCellWidth = 60;
    static constexpr const char* kCodeCellIdentifier = "matrixShareCell";

    // style is kept for callers; every caller passes false, the only layout there is.
    NQPlayerToolBar(const ui::Rect& frame, bool style);
    ~NQPlayerToolBar() override;

    std::string className() const override { return "NQPlayerToolBar"; }

    std::shared_ptr<NQPlayerToolBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQPlayerToolBarDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }

    // 0: the display face at once; 2: the download face fades in over the display face; others: nothing.
    void refreshLayoutByStyle(int style);
    // Play and full-screen buttons follow; disabling also disables the download button, enabling leaves it.
    void setEnabled(bool enabled);
    void updateDownloadState(bool enabled);
    void updateFavState(bool favorited);
    void updatePauseState(bool paused);
    // The definitions the list offers follow the video list; the chosen one moves to a supported one.
    void updateVideoList(const std::shared_ptr<VideoListModel>& videoList);
    int getDownloadCodeRate() const { return currVideoCode_; }

    // A tap on one of the buttons (by tag).
    void handleAction(ui::Control* sender);

    const std::shared_ptr<ui::Button>& playButton() const { return playButton_; }
    const std::shared_ptr<ui::View>& displayView() const { return displayView_; }
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Button>& favButton() const { return favButton_; }
    const std::shared_ptr<ui::Button>& downloadButton() const { return downloadButton_; }
    const std::shared_ptr<ui::Button>& resolutionButton() const { return resolutionButton_; }
    const std::shared_ptr<ui::View>& editView() const { return editView_; }
    const std::shared_ptr<ui::Button>& finishButton() const { return finishButton_; }
    const std::shared_ptr<NQMatrixView>& videoCodeView() const { return videoCodeView_; }
    const std::vector<int>& arrAllVideoCodeList() const { return arrAllVideoCodeList_; }
    const std::vector<int>& arrValidVideoCodeList() const { return arrValidVideoCodeList_; }
    int currVideoCode() const { return currVideoCode_; }

    // --- The definition list ---
    int numberOfSectionsInMatrixView(NQMatrixView* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;

protected:
    void didMake() override;

private:
    bool isSupported(int code) const;
    std::shared_ptr<ui::Button> makeButton(const ui::Rect& frame, const char* normal, const char* highlight, int tag,
                                           ui::View& face);

    std::weak_ptr<NQPlayerToolBarDelegate> delegate_;
    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<ui::Button> playButton_;
    std::shared_ptr<ui::View> displayView_;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::Button> favButton_;
    std::shared_ptr<ui::Button> downloadButton_;
    std::shared_ptr<ui::Button> resolutionButton_;
    std::shared_ptr<ui::View> editView_;
    std::shared_ptr<ui::Button> finishButton_;
    std::shared_ptr<NQMatrixView> videoCodeView_;
    std::vector<int> arrAllVideoCodeList_{3, 2, 1};
    std::vector<int> arrValidVideoCodeList_;
    int currVideoCode_ = 0;
};
