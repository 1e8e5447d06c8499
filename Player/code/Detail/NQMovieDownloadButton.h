#pragma once

// NQMovieDownloadButton: the download control of one episode in the detail page's download grid and list. It
// shows whether the episode can be downloaded (state 2), is downloading with a progress bar (3) or is
// downloaded with a check mark (4), or is none (0) or disabled (1); and it carries the delete interaction: a
// pressed look (delete state 1, 6 points larger), the delete mode (2: back to size, a delete mark, a wobble on
// narrow buttons), and after the owner has deleted the download a drain of the bar back to state 2. It keeps no
// download data: the owner sets every state and performs every action through the delegate (held weakly).
// Animations run on the loop clock. Made with ns::make (its own tap target and the delete mark's delegate are set
// up in didMake). Main thread only.

#include "platform/foundation/Object.h"
#include "ui/NQImageViewDelegate.h"
#include "ui/NQUIButton.h"

#include <array>
#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQImageView;
class NQRatingView;
class NQMovieDownloadButton;

// Each callback is optional; the default does nothing.
class NQMovieDownloadButtonDelegate {
public:
    virtual ~NQMovieDownloadButtonDelegate() = default;
    // The button was tapped (touch up inside).
    virtual void movieDetailButtonTouchDown(NQMovieDownloadButton* /*button*/) {}
    // The delete mark was touched.
    virtual void deleteDownloadedMovieAction(NQMovieDownloadButton* /*button*/) {}
    // The drain after a delete has ended; the button is back in state 2.
    virtual void deleteDownloadedMovieActionOver(NQMovieDownloadButton* /*button*/) {}
};

class NQMovieDownloadButton : public NQUIButton, public ns::Object, public NQImageViewDelegate {
public:
    enum DownloadStatus : int { kNone = 0, kDisabled = 1, kEnabled = 2, kDownloading = 3, kDownloaded = 4 };
    enum DeleteStatus : int { kDeleteNormal = 0, kDeletePressed = 1, kDeleteMode = 2 };
    // Buttons at least this wide have the long progress bar and never wobble.
    static constexpr double kWideButton = 150;
    static constexpr double kDeleteAnimation = 0.2;

    explicit NQMovieDownloadButton(const ui::Rect& frame = {});
    ~NQMovieDownloadButton() override;

    std::string className() const override { return "NQMovieDownloadButton"; }

    // Lays the title, bar, check mark and delete mark out for the new size.
    void setFrame(const ui::Rect& frame) override;

    std::shared_ptr<NQMovieDownloadButtonDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQMovieDownloadButtonDelegate> delegate) { delegate_ = std::move(delegate); }

    // The background image of a download state 0-4; another state is ignored. Unset names fall back to the
    // "none" name when a state is applied.
    void setBgImageNameForDownloadStatus(const std::string& name, int status);
    const std::string& bgImageNameForDownloadStatus(int status) const;

    int statusDownload() const { return statusDownload_; }
    void setStatusDownload(int status);
    int progressDownloaded() const { return progressDownloaded_; }
    // Clamped to 0-100 for the bar; 100 switches to state 4.
    void setProgressDownloaded(int percent);
    int statusDeleteDownload() const { return statusDeleteDownload_; }
    void setStatusDeleteDownload(int status);
    // The owner has deleted the download: drain the bar (1 s for a full one), then state 2 and delete state 0,
    // then deleteDownloadedMovieActionOver.
    void deleteSucceededAction();
    void startWobble();
    void stopWobble();

    void NQImageViewTouchBegin(NQImageView* /*view*/) override {}
    void NQImageViewTouchEnd(NQImageView* view) override;

    const std::shared_ptr<ui::Label>& lblTitle() const { return lblTitle_; }
    const std::shared_ptr<NQRatingView>& progressView() const { return progressView_; }
    const std::shared_ptr<ui::ImageView>& imgOkFlag() const { return imgOkFlag_; }
    const std::shared_ptr<NQImageView>& imgDelete() const { return imgDelete_; }

protected:
    void didMake() override;

private:
    void layoutParts(const ui::Size& size);
    void showBackground(const std::string& name);

    std::weak_ptr<NQMovieDownloadButtonDelegate> delegate_;
    int statusDownload_ = kNone;
    int progressDownloaded_ = 0;
    int statusDeleteDownload_ = kDeleteNormal;
    std::array<std::string, 5> imageNames_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<NQRatingView> progressView_;
    std::shared_ptr<ui::ImageView> imgOkFlag_;
    std::shared_ptr<NQImageView> imgDelete_;
};
