#pragma once

// LoadingView: the modal waiting box of pages and pop-up pages: a light box with a grey spinner and a text
// chosen by a loading type. It covers the window less its margins and swallows the touches there while shown;
// a tap on the backdrop does not close it. Callers set the loading type before show.
//
// Thread: main thread only. Callbacks: none besides the show/close animations of the pop-up.

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Label.h"
#include "ui/NQCustomPopView.h"

#include <memory>

class LoadingView : public NQCustomPopView {
public:
    explicit LoadingView(const ui::Rect& frame);
    ~LoadingView() override;

    int loadingType() const { return loadingType_; }
    // Sets the text of the type and centres spinner and text as a pair in the box.
    void setLoadingType(int type);

    void show(bool animated) override;
    void close(bool animated) override;

    std::shared_ptr<ui::Label> loadingLabel() const { return loadingLabel_; }
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView() const { return spinner_; }

private:
    int loadingType_ = 0;
    std::shared_ptr<ui::Label> loadingLabel_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};
