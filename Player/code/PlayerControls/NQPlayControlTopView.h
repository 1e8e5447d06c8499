#pragma once

// NQPlayControlTopView: the bar across the top of the full-screen player, (0, 0, screen long side, 44): a back
// button at the left, the title with an optional note centred between the back button and the right-hand
// buttons, and three buttons at fixed places on the right: download (x 834), favourite or follow (x 894) and
// share (x 954). The right-hand buttons start hidden and disabled; their look is the image view filling each.
// The controller feeds the bar; the bar answers with commands to its weak playControlDelegate.
//
// Back closes a player opened as the full-screen pop-up (the container's initial style 1, through the
// navigation targets' dismissPlayer, without animation) and otherwise asks for half screen.
// Thread: main thread only. The favourite state reads the history table on the calling thread.

#include "platform/uikit/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class MovieInfo;
class NQButtonEx;
class NQPlayControlDelegate;
class VideoModel;

class NQPlayControlTopView : public ui::View {
public:
    static constexpr double kBarHeight = 44;
    static constexpr double kRightButtonsRoom = 360 + 10; // back button and right-hand buttons with margins

    static std::shared_ptr<NQPlayControlTopView> create(const ui::Rect& frame);
    explicit NQPlayControlTopView(const ui::Rect& frame); // use create()

    std::string className() const override { return "NQPlayControlTopView"; }

    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }
    // The player container's initial style (1: opened as the full-screen pop-up); 0 when not set.
    void setInitialPlayerStyleLookup(std::function<int()> lookup) { initialStyle_ = std::move(lookup); }

    // A blank text empties the label; both re-centre the titles. The note shows as "（note）".
    void updateTitle(const std::string& title);
    void updateInfo(const std::string& info);
    // Shows the download button; enabled with "mp_download.png" for a downloadable video not yet in the
    // download list, disabled with the finished or downloading image when it is, else the prohibited image.
    void updateDownloadButtonStateIsCopyrighPermitted(const std::shared_ptr<VideoModel>& video, int playStatus,
                                                      bool isCopyrighPermitted);
    void updateDownloadButtonImageEnable(const std::string& image, bool enable);
    // Shows and enables the favourite button with the album's state in the history table; resets the share image.
    void updateFavoriteButtonStatePlayStatus(const MovieInfo& info, int playStatus);
    void updateFavoriteButtonEnable(bool enable);
    void updateFavoriteButtonImage(const std::string& image);
    // Both arguments are ignored: the share button is shown for every album and video.
    void updateShareButtonStatePlayStatus(const std::shared_ptr<VideoModel>& video, int playStatus);
    void updateShareButtonImage(const std::string& image);
    // Hides the three right-hand buttons (live streams, moving on to another episode).
    void hideControl();
    // Passes the lock state on to the delegate.
    void updateScreenLockedState(bool locked);

    // The buttons' actions.
    void btnBackClicked();
    void downloadButtonClicked();
    void favButtonClicked();
    void shareButtonClicked();

    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<ui::Label>& lblInfo() const { return lblInfo_; }
    const std::shared_ptr<NQButtonEx>& btnBack() const { return btnBack_; }
    const std::shared_ptr<ui::Button>& downloadButton() const { return downloadButton_; }
    const std::shared_ptr<ui::Button>& favButton() const { return favButton_; }
    const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
    const std::string& downloadImage() const { return downloadImage_; }
    const std::string& favImage() const { return favImage_; }
    const std::string& shareImage() const { return shareImage_; }

private:
    void wire();
    void resetTitlePosition();
    static void setButtonImage(ui::ImageView& view, std::string& current, const std::string& image);

    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::function<int()> initialStyle_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Label> lblInfo_;
    std::shared_ptr<NQButtonEx> btnBack_;
    std::shared_ptr<ui::Button> downloadButton_;
    std::shared_ptr<ui::ImageView> imgDownloadButton_;
    std::shared_ptr<ui::Button> favButton_;
    std::shared_ptr<ui::ImageView> imgFavButton_;
    std::shared_ptr<ui::Button> shareButton_;
    std::shared_ptr<ui::ImageView> imgShareButton_;
    std::string downloadImage_;
    std::string favImage_;
    std::string shareImage_;
};
