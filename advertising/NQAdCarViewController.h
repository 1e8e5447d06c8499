#pragma once

// The simpler car ad: a full-screen shell with one picture area (empty until a picture is given) that a
// two-finger swipe to the right closes. It reacts to part drags as the showcase's car pages do, without a car
// picture to change. No page of the app opens it.
//
// Thread: main thread only.

#include "advertising/NQAdCarView.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

class NQAdCarViewController : public ui::ViewController, public ns::Object, public NQAdDragFeedback {
public:
    std::string className() const override { return "NQAdCarViewController"; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskLandscape; }

    const std::shared_ptr<ui::ImageView>& adImageView() const { return adImageView_; }
    int adNumber() const { return adNumber_; }
    void setAdNumber(int number) { adNumber_ = number; }

    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::ImageView> adImageView_;
    int adNumber_ = 0;
};
