#pragma once
// The root tab bar of the app: one page navigator shown at a time above the app's own bottom bar. Only what the
// foundation reaches through it is here so far (the download-centre button and the test of the shown tab); the
// app shell adds the bar, its buttons, the boot hand-over and the entry points.
//
// Thread: main thread.
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "ui/NQUIButton.h"

#include <memory>
#include <string>

class NQTabBarController : public ui::TabBarController {
public:
    std::string className() const override { return "NQTabBarController"; }

    // The download-centre button of the bar, whose badge counts unfinished downloads; nil until the bar is built.
    const std::shared_ptr<NQUIButton>& downloadBtn() const { return downloadBtn_; }
    void setDownloadBtn(std::shared_ptr<NQUIButton> button) { downloadBtn_ = std::move(button); }

    // YES when the shown navigator has at least one page and its first page is a Page (or a subclass of it).
    template <class Page> bool isTabbarSelectedOfClass() const {
        const auto navigator = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
        if (!navigator || navigator->viewControllers().empty())
            return false;
        return std::dynamic_pointer_cast<Page>(navigator->viewControllers().front()) != nullptr;
    }

private:
    std::shared_ptr<NQUIButton> downloadBtn_;
};
