#pragma once

// NQSimpleView: the poster tile of the list pages. Big (184 x 184, scalable) or small (130 x 165): the
// picture (an NQImageView the caller loads), a shadow strip along the bottom, a corner stamp over the picture,
// an episode-count badge and two title lines below. Bottom to top: backgroundView (big only), imageView,
// frameImageView (with the stamp), shadowImageView, mainTitleLabel, subTitleLabel, numberOfPeriodsLabel.
//
// The update-info mask, its two labels, the score label and lblTitle are declared for callers but never made,
// so setUpdateInfoAndVipTag shows nothing (the pages that call it show no update line).
// Thread: main thread only; as a control it sends its actions on the main thread.

#include "platform/uikit/Control.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQImageView;

class NQSimpleView : public ui::Control {
public:
    static constexpr double kBigSide = 184;

    NQSimpleView(ui::Point origin, const std::string& title, bool bigSize, double scale = 1);

    std::string className() const override { return "NQSimpleView"; }

    const std::string& itemID() const { return itemID_; }
    void setItemID(const std::string& itemID) { itemID_ = itemID; }

    const std::shared_ptr<ui::ImageView>& frameImageView() const { return frameImageView_; }
    const std::shared_ptr<NQImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ImageView>& stampView() const { return stampView_; }
    const std::shared_ptr<ui::Label>& stampLabel() const { return stampLabel_; }
    const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::ImageView>& shadowImageView() const { return shadowImageView_; }
    const std::shared_ptr<ui::Label>& mainTitleLabel() const { return mainTitleLabel_; }
    const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }
    const std::shared_ptr<ui::Label>& numberOfPeriodsLabel() const { return numberOfPeriodsLabel_; }
    // Never made (see above): always null.
    std::shared_ptr<ui::Label> lblTitle() const { return nullptr; }
    std::shared_ptr<ui::View> viewMask() const { return nullptr; }
    std::shared_ptr<ui::Label> lblUpdateInfo() const { return nullptr; }
    std::shared_ptr<ui::Label> lblVipTag() const { return nullptr; }
    std::shared_ptr<ui::Label> scoreLabel() const { return nullptr; }

    // 9 "微" and 10 "VIP" on the VIP stamp; codes with a stamp text on the normal stamp; others hide it.
    void setStampType(int code);
    // Blank hides the badge; otherwise it hugs the picture's lower right corner, 10 above its bottom.
    void setNumberOfPeriods(const std::string& text);
    void setUpdateInfoAndVipTag(const std::string& updateInfo, const std::string& vipTag);
    void setUpadateScoreLabelWithHiddenFlag(const std::string& text, bool hidden);

private:
    std::string itemID_;
    std::shared_ptr<ui::ImageView> frameImageView_;
    std::shared_ptr<NQImageView> imageView_;
    std::shared_ptr<ui::ImageView> stampView_;
    std::shared_ptr<ui::Label> stampLabel_;
    std::shared_ptr<ui::ImageView> backgroundView_;
    std::shared_ptr<ui::ImageView> shadowImageView_;
    std::shared_ptr<ui::Label> mainTitleLabel_;
    std::shared_ptr<ui::Label> subTitleLabel_;
    std::shared_ptr<ui::Label> numberOfPeriodsLabel_;
};
