#pragma once

// Button backgrounds fetched from a URL through the image file cache (normal-picture folder). Only the
// normal and the selected state are served. The button listens for the image-loaded notification named by
// the URL (held weakly: a button that died meanwhile is not touched) and stops listening at the first one.
// Main thread only; the notification arrives on the main thread.
//
// The image file cache is the service's (ImageCacheManager), above this layer: the app installs its fetch (with
// the loaded notification, normal pictures) and its local-path lookup at launch. Uninstalled, no URL is fetched
// and the default image stays.

#include <functional>
#include <memory>
#include <string>

namespace ns {
class Notification;
}
namespace ui {
class Button;
}

// A non-blank name sets that image at once; a non-blank URL is fetched and its picture replaces it on success.
void setBackgroundImageWithUrlWithDefaultImageNameForState(const std::shared_ptr<ui::Button>& button,
                                                           const std::string& url, const std::string& imageName,
                                                           unsigned state);
void setBackgroundImageWithUrlForState(const std::shared_ptr<ui::Button>& button, const std::string& url,
                                       unsigned state);
void imageNormalDidLoadNotification(ui::Button& button, const ns::Notification& notification);
void imageSelectDidLoadNotification(ui::Button& button, const ns::Notification& notification);
// Stops listening for that name; on "imgType" 1 with a non-zero "result" shows the cached file.
void onBackImageDidLoadNotifyForState(ui::Button& button, const ns::Notification& notification, unsigned state);

struct OnlineBackgroundCache {
    std::function<void(const std::string& url)> fetch;            // posts the URL-named notification when done
    std::function<std::string(const std::string& url)> localPath; // "" when the picture is not cached
};
void installOnlineBackgroundCache(OnlineBackgroundCache cache);
