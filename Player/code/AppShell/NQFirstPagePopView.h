#pragma once
// The home page's recommendation pop-up: a 564 x 560 card that slides down from the top edge over a blurred,
// darkened still of the app's screen, with the recommendation's picture, title and description, "先看别的"
// (close) and "立即观看" (play through the app-wide play entry). One instance for the app's life; the card and
// the recommendation exist only while shown. Touches on the dimmed background do nothing.
//
// Thread: main thread; the slides and fades finish on the main run loop (the manual clock in tests).
#include "platform/uikit/Escape.h"
#include "ui/NQCustomPopView.h"

#include <memory>
#include <string>

class NQUIButton;
class PopinfoModel;
namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQFirstPagePopView : public NQCustomPopView, public ui::Escapable {
public:
    static constexpr double kCardWidth = 564;
    static constexpr double kCardHeight = 560;
    static constexpr int kCancelTag = 101;
    static constexpr int kActionTag = 201;
    static constexpr int kPressMaskTag = 1207;
    static constexpr double kDescriptionLineWidth = 279;
    static constexpr int kActionCategory = 5;

    explicit NQFirstPagePopView(const ui::Rect& frame);

    static std::shared_ptr<NQFirstPagePopView> shardedFirstPageView();
    // Never creates one.
    static std::shared_ptr<NQFirstPagePopView> shardedFirstPageViewIfExisted();
    // Lines of a description: its one-line width at system font 15 over 279 gives r; r >= 2: 3, r > 1: 2, else 1.
    static int descriptionLines(const std::string& text);

    void showWithPopinfo(std::shared_ptr<PopinfoModel> popinfo);
    void initView();
    void show(bool animated) override;
    void close(bool animated) override;
    void buttonClick(int tag);
    // Escape is the cancel button.
    bool accessibilityPerformEscape() override {
        buttonClick(kCancelTag);
        return true;
    }
    void gotoPlayMovie();
    void showSelfFinishedAction();
    void closeSelfAction();
    void showFinishedAction() override;
    void closeFinishedAction() override;

    void NQImageViewTouchBegin(NQImageView* view) override;
    void NQImageViewTouchEnd(NQImageView* view) override;
    void NQImageViewTouchCancel(NQImageView* view) override;

    const std::shared_ptr<PopinfoModel>& popinfoModel() const { return popinfoModel_; }
    const std::shared_ptr<NQImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::ImageView>& playIconView() const { return playIconView_; }
    const std::shared_ptr<ui::Label>& title() const { return title_; }
    const std::shared_ptr<ui::Label>& subTitle() const { return subTitle_; }
    const std::shared_ptr<NQUIButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<NQUIButton>& actionButton() const { return actionButton_; }

private:
    void removePressMask();

    std::shared_ptr<PopinfoModel> popinfoModel_;
    std::shared_ptr<NQImageView> iconView_;
    std::shared_ptr<ui::ImageView> playIconView_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> subTitle_;
    std::shared_ptr<NQUIButton> cancelButton_;
    std::shared_ptr<NQUIButton> actionButton_;
    // Raised by every show and close, so a slide that ends after a newer show or close does nothing.
    unsigned showing_ = 0;
};
