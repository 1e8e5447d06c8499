/*
 * Gives app-wide access to the delegate, presents and dismisses controllers, and makes or locates
 * images. Presentation starts from the root controller, found through the shared application, its
 * delegate and its window; the system version then picks which pair of calls is used. The image
 * helpers go through the image downloader's cache or create a bitmap of one colour.
 */
#include "Utility/GlobalInterface.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Strings.h"
#include "platform/network/ImageDownloader.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <cmath>

namespace {

// Each link of the chain may be missing, for instance before a window exists; the result is then
// nullptr and callers do nothing.
std::shared_ptr<ui::ViewController> rootController() {
    const auto delegate = GlobalInterface::getAppDelegate();
    const auto window = delegate ? delegate->window() : nullptr;
    return window ? window->rootViewController() : nullptr;
}

} // namespace

std::shared_ptr<ui::ApplicationDelegate> GlobalInterface::getAppDelegate() {
    const auto app = ui::Application::shared();
    return app ? app->delegate() : nullptr;
}

bool GlobalInterface::sysVersionMaxAllowedByIOS6() {
    return ns::doubleValue(ui::Device::currentDevice()->systemVersion()) >= 6;
}

void GlobalInterface::QiroPresentModalViewControllerPopViewControlAnimated(
    const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<ui::ViewController>& popViewControl,
    bool animated) {
    const auto root = rootController();
    if (!controller || !popViewControl || !root) {
        return;
    }
    // Presenting and dismissing branch on the same test, so a controller is dismissed by the
    // counterpart of the call that showed it.
    if (sysVersionMaxAllowedByIOS6()) {
        root->presentViewController(popViewControl, animated);
    } else {
        root->presentModalViewController(popViewControl, animated);
    }
}

void GlobalInterface::QiroDismissPresentViewControllerAnimatedAnimated(
    const std::shared_ptr<ui::ViewController>& controller, bool animated) {
    const auto root = rootController();
    if (!controller || !root) {
        return;
    }
    if (sysVersionMaxAllowedByIOS6()) {
        root->dismissViewController(animated);
    } else {
        root->dismissModalViewControllerAnimated(animated);
    }
}

std::shared_ptr<ui::Image> GlobalInterface::getImageByRectAndColorColor(ui::Size size,
                                                                        const std::optional<ui::Color>& color) {
    const double width = std::floor(size.width);
    const double height = std::floor(size.height);
    // The range test is negated as a whole so that NaN, which fails every comparison, is refused
    // too. A size of 10.7 by 0.9 floors to 10 by 0 and gives nullptr; the upper limit is 268435456
    // pixels.
    if (!color || !(width >= 1 && height >= 1 && width * height <= 1 << 28)) {
        return nullptr;
    }
    return ui::Image::imageWithColor(*color, {width, height});
}

bool GlobalInterface::isValidEpisode(int episode) {
    return episode >= 1 && episode <= 100000;
}

std::string GlobalInterface::cachedImagePath(const std::string& url) {
    if (isBlankString(url)) {
        return {};
    }
    return net::ImageDownloader::shared()->cachedImagePath(url);
}

bool GlobalInterface::isImageCached(const std::string& url) {
    const std::string path = cachedImagePath(url);
    // A path alone does not mean the picture was stored, so the file is looked up as well.
    return !path.empty() && ns::FileManager::shared()->fileExists(path);
}

std::shared_ptr<ui::Image> GlobalInterface::imageWithColor(const ui::Color& color) {
    return ui::Image::imageWithColor(color, {1, 1});
}
