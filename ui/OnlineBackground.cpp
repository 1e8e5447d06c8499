/*
 * Gives a button a default background at once and swaps in a fetched picture later. The button is
 * registered as an observer under the URL before the installed cache is asked to fetch it; the
 * notification then comes back through the handler for the button's state, which unregisters,
 * checks the result and loads the local file. The cache hooks sit in one instance shared by all
 * buttons, so a URL set before they are installed is ignored.
 */
#include "ui/OnlineBackground.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"

namespace {

// Compares whole values, not bits, so a combination such as selected plus highlighted is refused.
bool isServedState(unsigned state) {
    return state == ui::ControlStateNormal || state == ui::ControlStateSelected;
}

constexpr int kNormalPictureType = 1; // the cache's folder of normal pictures

OnlineBackgroundCache& cache() { // main thread
    static OnlineBackgroundCache installed;
    return installed;
}

// The address of the ui::Button itself, the same one the observer pointer carries at registration,
// so that removal names the same owner.
const void* ownerOf(const ui::Button& button) {
    return static_cast<const void*>(&button);
}

} // namespace

void setBackgroundImageWithUrlWithDefaultImageNameForState(const std::shared_ptr<ui::Button>& button,
                                                           const std::string& url, const std::string& imageName,
                                                           unsigned state) {
    if (!button || !isServedState(state)) {
        return;
    }
    if (!isBlankString(imageName)) {
        button->setBackgroundImageForState(ui::Image::imageNamed(imageName), state);
    }
    // Tested before registering, so no observer is left waiting for a fetch that was not started.
    if (isBlankString(url) || !cache().fetch) {
        return;
    }
    // Held weakly: the observation ends with the button, and a late picture finds nobody to change.
    std::weak_ptr<ui::Button> weak = button;
    auto observer = [weak, state](const ns::Notification& notification) {
        if (auto strong = weak.lock()) {
            if (state == ui::ControlStateNormal) {
                imageNormalDidLoadNotification(*strong, notification);
            } else {
                imageSelectDidLoadNotification(*strong, notification);
            }
        }
    };
    // Registration must precede the fetch: a fetch that posts its notification before returning
    // would otherwise go unheard.
    ns::NotificationCenter::shared()->addObserver(std::weak_ptr<const void>(std::shared_ptr<const void>(button)), url,
                                                  nullptr, std::move(observer));
    cache().fetch(url);
}

void setBackgroundImageWithUrlForState(const std::shared_ptr<ui::Button>& button, const std::string& url,
                                       unsigned state) {
    setBackgroundImageWithUrlWithDefaultImageNameForState(button, url, std::string(), state);
}

void imageNormalDidLoadNotification(ui::Button& button, const ns::Notification& notification) {
    onBackImageDidLoadNotifyForState(button, notification, ui::ControlStateNormal);
}

void imageSelectDidLoadNotification(ui::Button& button, const ns::Notification& notification) {
    onBackImageDidLoadNotifyForState(button, notification, ui::ControlStateSelected);
}

void onBackImageDidLoadNotifyForState(ui::Button& button, const ns::Notification& notification, unsigned state) {
    // Comes before the early returns, so a failed load ends the observation too and the current
    // background simply stays.
    ns::NotificationCenter::shared()->removeObserver(ownerOf(button), notification.name);
    const int type = notification.userInfo.value("imgType").intValue();
    const int result = notification.userInfo.value("result").intValue();
    if (type != kNormalPictureType || result == 0 || !cache().localPath) {
        return;
    }
    const std::string path = cache().localPath(notification.name);
    if (path.empty()) {
        return;
    }
    // A file that cannot be read as an image gives null, and the background is left alone.
    if (auto image = ui::Image::imageWithContentsOfFile(path)) {
        button.setBackgroundImageForState(std::move(image), state);
    }
}

void installOnlineBackgroundCache(OnlineBackgroundCache installed) {
    // Replaces both hooks together. They are looked up at each use, so a button already waiting
    // gets its path from the new lookup.
    cache() = std::move(installed);
}
