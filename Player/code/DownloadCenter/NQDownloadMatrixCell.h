#pragma once
// NQDownloadMatrixCell: the tile of the download centre's grids (an episode, an album folder or an imported
// file). A passive view: it builds its parts once and the page fills every text, picture and visibility on each
// showing, so a filling sets every part it uses.
// Thread: main thread only; no callbacks of its own (the page adds its targets to the buttons).

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
} // namespace ui
class NQRatingView;
class NQUIButton;

class NQDownloadMatrixCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "downloadCell";

    explicit NQDownloadMatrixCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = kReuseIdentifier);

    std::string className() const override { return "NQDownloadMatrixCell"; }

    // With loadNow the poster is fetched from `url` (the loading picture until it comes); without it the
    // loading picture stays and nothing is fetched, so a scrolling grid asks for no pictures. The folder flag
    // changes nothing the tile shows.
    void setImageForCell(const std::string& url, bool loadNow, bool isFolder);
    // The download button's normal picture for a state code: 1 and 5 the pause picture, 2 and 3 the go
    // picture, any other the finished one; the button is left unselected.
    void setDownloadState(int state);
    void setAlphaForTitle(double alpha);

    const std::shared_ptr<NQUIButton>& eventControl() const { return eventControl_; }
    const std::shared_ptr<ui::ImageView>& imgShadowBack() const { return imgShadowBack_; }
    const std::shared_ptr<ui::ImageView>& imageFrame() const { return imageFrame_; }
    const std::shared_ptr<ui::ImageView>& imgBgFrame() const { return imgBgFrame_; }
    const std::shared_ptr<ui::View>& mask() const { return mask_; }
    const std::shared_ptr<ui::ImageView>& stampMark() const { return stampMark_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }
    const std::shared_ptr<ui::Label>& stateLabel() const { return stateLabel_; }
    // Where the state label sits over the poster's foot (a download's progress text).
    static ui::Rect stateLabelFrame() { return ui::Rect(27, 126, 134, 14); }
    const std::shared_ptr<NQUIButton>& downloadButton() const { return downloadButton_; }
    const std::shared_ptr<NQRatingView>& processBar() const { return processBar_; }
    const std::shared_ptr<NQUIButton>& checkBox() const { return checkBox_; }
    // A spinner over the poster: the tile was tapped and waits for what its file is (an imported file's probe).
    void setWaiting(bool waiting);
    const std::shared_ptr<ui::ActivityIndicatorView>& waitingIndicator() const { return waitingIndicator_; }

private:
    std::shared_ptr<NQUIButton> eventControl_;
    std::shared_ptr<ui::ImageView> imgShadowBack_;
    std::shared_ptr<ui::ImageView> imageFrame_;
    std::shared_ptr<ui::ImageView> imgBgFrame_;
    std::shared_ptr<ui::View> mask_;
    std::shared_ptr<ui::ImageView> stampMark_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> subTitleLabel_;
    std::shared_ptr<ui::Label> stateLabel_;
    std::shared_ptr<NQUIButton> downloadButton_;
    std::shared_ptr<NQRatingView> processBar_;
    std::shared_ptr<NQUIButton> checkBox_;
    std::shared_ptr<ui::ActivityIndicatorView> waitingIndicator_;
};
