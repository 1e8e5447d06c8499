#pragma once

// NQPlayLoadingView: the black screen with the logo, a spinner and a short message that covers the player while
// a play request is being resolved, before the first picture. Its parts are made with it and never replaced,
// and none of them resizes with the view: when the owner moves and resizes the screen they keep their places
// relative to its top left corner.
//
// The message is the alert text 108 (the server's once loaded, else "即将播放..."); the spinner and the message
// are centred together on the view's width, the spinner 42 points left of the text.
// Thread: main thread only.

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "ui/NQAutoResizeLabel.h"

#include <memory>
#include <string>

class NQPlayLoadingView : public ui::View {
public:
    explicit NQPlayLoadingView(const ui::Rect& frame);

    std::string className() const override { return "NQPlayLoadingView"; }

    // 1 while the screen is in use, 0 after remove; it changes nothing in the look.
    int loadingType() const { return loadingType_; }
    // Stores the type and lays the message and the spinner out again.
    void setLoadingType(int type);
    // Another message in place of the alert text (setLoadingType puts that back), laid out alike.
    void setMessage(const std::string& text);
    // Shows the view and starts the spinner.
    void add();
    // Type 0, spinner stopped, view hidden.
    void remove();

    const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
    const std::shared_ptr<NQAutoResizeLabel>& lblLoading() const { return lblLoading_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& viewactivityIndicator() const { return viewactivityIndicator_; }

    static constexpr int kLoadingAlertId = 108;

private:
    int loadingType_ = 0;
    std::shared_ptr<ui::ImageView> logoView_;
    std::shared_ptr<NQAutoResizeLabel> lblLoading_;
    std::shared_ptr<ui::ActivityIndicatorView> viewactivityIndicator_;
};
