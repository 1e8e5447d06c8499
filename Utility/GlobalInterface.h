#pragma once
// App-wide helpers: the application delegate, modal presentation from the root controller across system
// versions, the common parameters of ad requests, the disk space downloads may still use and the download tab's
// badge, the path of a cached web picture, half a font size and one-colour images. Static operations only.
//
// The root controller is the root of the app delegate's window (the root tab bar); the download tab is reached
// through it. Nothing here reports a failure: empty inputs give "" or NO, missing controllers do nothing.
//
// formatRequestURL(WithTestFlag), formatAdCommonParams, the jump-out play URL and the advertising identifier's
// report need the service's configuration and engine: they are defined in service/GlobalInterfaceRequests.cpp, so
// a caller of them links the service layer.
//
// Threads: the caller's thread, no lock; presentation, the badge, the shown-tab test, the images and the image
// cache paths on the main thread. reportASIdentifier's request answers (ignored) arrive on the main thread.
#include "platform/foundation/Value.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ApplicationDelegate;
class Image;
class ViewController;
} // namespace ui

class GlobalInterface {
public:
    GlobalInterface() = delete;

    static std::shared_ptr<ui::ApplicationDelegate> getAppDelegate();
    // The system version read as a number ("6.1.3" reads 6.1) is 6 or more.
    static bool sysVersionMaxAllowedByIOS6();

    // The root controller presents `popViewControl` (when both arguments are non-null; `controller` is only
    // tested), and dismisses what it presents (when `controller` is non-null).
    static void
    QiroPresentModalViewControllerPopViewControlAnimated(const std::shared_ptr<ui::ViewController>& controller,
                                                         const std::shared_ptr<ui::ViewController>& popViewControl,
                                                         bool animated);
    static void QiroDismissPresentViewControllerAnimatedAnimated(const std::shared_ptr<ui::ViewController>& controller,
                                                                 bool animated);

    // The API server's scheme and host (the test server's with the flag; none for a path starting "http"), the
    // path, then "&pcode=…&version=…" unless the path already ends with exactly that. "" for a blank path.
    static std::string formatRequestURLWithTestFlag(const std::string& path, bool testFlag);
    // The same with the settings' test-server switch.
    static std::string formatRequestURL(const std::string& path);

    // {"device": pad idiom (bool), "pcode": product code, "version": the bundle version as 5 digits (5.2.2 →
    // "52200"), "udid": the app's device id}.
    static ns::Value formatAdCommonParams();

    // A bitmap of the size in pixels (one pixel per point) filled with the colour; nullptr without a colour or
    // for a size that makes no bitmap (below one pixel).
    static std::shared_ptr<ui::Image> getImageByRectAndColorColor(ui::Size size, const std::optional<ui::Color>& color);
    // The video's page on the public web site; "" for a blank video id. Type and album id change nothing.
    static std::string QiroGetJumpOutPlayUrlByMovieTypeMovieAlbumIdVideoID(const std::string& movieType,
                                                                           const std::string& albumId,
                                                                           const std::string& videoId);

    // The download members read the download table: the download layer defines them
    // (DownloadManager/GlobalInterfaceDownloads.cpp), so only code above it can call them, including
    // DownloadManager/GlobalInterfaceDownloads.h.

    // Free bytes less what unfinished downloads will still write (free + downloaded − planned); may be negative.
    static std::int64_t QiroGetIOSDeviceMemoryFreeSpace();
    static bool canDownloadFileWithSize(std::int64_t size); // strictly more free space than size

    // The download button's badge: unfinished download rows, "20+" above 20 (0 hides it).
    static void updateDownloadBadgeValue();
    // Posts the download-centre page's refresh notification with `object` when that page is the shown tab.
    static void notifyDownloadViewController(const ns::Value& object);
    // The root tab bar belongs to the app shell, above this layer: the app installs at launch how to set the
    // download button's badge and whether the download centre is the shown tab. Uninstalled: no badge, never shown.
    struct DownloadTabHooks {
        std::function<void(const std::string& badge)> setBadge;
        std::function<bool()> isDownloadTabShown;
    };
    static void installDownloadTabHooks(DownloadTabHooks hooks);

    static bool isValidEpisode(int episode); // 1 to 100000

    // Where the image downloader's disk cache keeps the picture of a URL; "" for a blank URL.
    static std::string cachedImagePath(const std::string& url);
    static bool isImageCached(const std::string& url);

    static int formatFontSize(int size) { return size / 2; } // truncates toward zero
    // A 1 × 1 point image of scale 1.
    static std::shared_ptr<ui::Image> imageWithColor(const ui::Color& color);

    // Reports the advertising identifier with its signature (URL module 111) and forgets the request. Nothing
    // below system 6.
    static void reportASIdentifier();
    // The advertising identifier as an upper-case UUID text, "" when there is none. The desktop has no such
    // identifier, so none is installed unless a deployment provides one; an empty function removes it.
    static void setAdvertisingIdentifierSource(std::function<std::string()> source);
};
