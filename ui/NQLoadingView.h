#pragma once

// NQLoadingView: a full-screen dark loading overlay with a white spinner and a text (the push-to-TV flow).
// It covers the window and swallows touches while shown; a tap on it does not close it.
//
// Thread: main thread only. Callbacks: none besides the show/close animations of the pop-up.

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "ui/NQCustomPopView.h"

#include <memory>
#include <string>

class NQLoadingView : public NQCustomPopView {
public:
    // Only the rectangle's shape counts: wider than tall gives a landscape screen, else a portrait one.
    explicit NQLoadingView(const ui::Rect& frame);

    const std::string& drawContentInfo() const { return drawContentInfo_; }
    // The text to show; blank shows "加载中...".
    void setDrawContentInfo(const std::string& text) { drawContentInfo_ = text; }
    bool isHalfPlayerMode() const { return isHalfPlayerMode_; }
    void setIsHalfPlayerMode(bool half) { isHalfPlayerMode_ = half; }
    int loadingStyle() const { return loadingStyle_; }
    void setLoadingStyle(int style) { loadingStyle_ = style; }

    void startAnimating();
    void stopAnimating();
    void show(bool animated) override;
    void close(bool animated) override;
    // Lays the box out around the text.
    void updateSubcontrol(const std::string& text);
    // Sizes the overlay for the player: turned for landscape, a 180-point strip at the top in half style.
    void setFrameWithPlayerStyleAndInterfaction(bool halfStyle, int interfaceOrientation);

    std::shared_ptr<ui::View> controlView() const { return controlView_; }
    std::shared_ptr<ui::View> bgView() const { return bgView_; }
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView() const { return spinner_; }
    std::shared_ptr<ui::Label> loadingLabel() const { return loadingLabel_; }

private:
    void initSubcontrol();

    std::string drawContentInfo_;
    bool isHalfPlayerMode_ = false;
    int loadingStyle_ = 1;
    std::shared_ptr<ui::View> controlView_;
    std::shared_ptr<ui::View> bgView_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Label> loadingLabel_;
};
