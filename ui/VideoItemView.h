#pragma once

// VideoItemView: a poster of free sizes (the lists of a person's works): a border picture, the picture, a
// shadow strip overlapping the picture's foot by 20 points, and two title lines centred in the strip below the
// picture. All sizes are fixed at creation; every piece is centred across the item.
// Thread: main thread only; no callbacks (the picture is the NQImageView's, which darkens under a finger).

#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQImageView;

class VideoItemView : public ui::View {
public:
    // The plain view, without pieces.
    explicit VideoItemView(const ui::Rect& frame);
    VideoItemView(ui::Size containerSize, ui::Size imgSize, ui::Size footerBackImgSize, ui::Size mainTitleSize,
                  ui::Size secondTitleSize, const std::string& defaultImg);

    const std::shared_ptr<ui::ImageView>& borderImg() const { return borderImg_; }
    const std::shared_ptr<ui::ImageView>& footerBackImg() const { return footerBackImg_; }
    const std::shared_ptr<NQImageView>& img() const { return img_; }
    const std::shared_ptr<ui::Label>& mainTitle() const { return mainTitle_; }
    const std::shared_ptr<ui::Label>& secondTitle() const { return secondTitle_; }
    const std::string& defaultImg() const { return defaultImg_; }

    void initLayout();
    // Loads the picture with the default image as placeholder and sets both titles.
    void setDataWithUrlMainTitleSecondTitle(const std::string& url, const std::string& mainTitle,
                                            const std::string& secondTitle);

private:
    std::shared_ptr<ui::ImageView> borderImg_;
    std::shared_ptr<ui::ImageView> footerBackImg_;
    std::shared_ptr<NQImageView> img_;
    ui::Size containerSize_;
    ui::Size imgSize_;
    ui::Size footerBackImgSize_;
    ui::Size mainTitleSize_;
    ui::Size secondTitleSize_;
    std::string defaultImg_;
    std::shared_ptr<ui::Label> mainTitle_;
    std::shared_ptr<ui::Label> secondTitle_;
};
