#pragma once

// The app's own picture files: a picture asked for by URL is shown from its cache file when there is one,
// otherwise downloaded (ImageDownloader), stored and shown when it arrives. Whoever waits for a picture listens
// for the image-loaded notification, named by the URL itself, user info {"imgType": type as decimal text,
// "result": "1" when the file is there, "0" when not}. No memory cache: a hit reads and decodes the file again.
//
// Image types choose the folder inside the app cache folder: 0 the app cache folder itself (also for any type
// outside 0-3), 1 "cacheNormalPic" (the default), 2 "cacheAdvertisePic", 3 "cacheLocalPic".
// A URL's cache file is named by the URL with every non-word character (ICU \W) turned into "_", so the name
// holds letters, digits and "_" only and never leaves its folder; a name over 255 bytes becomes a prefix of it,
// "_" and the SHA-256 hex of the whole name. The file holds the body exactly as received.
//
// Start-up clean-up (initCacheDirectory, on a global background queue): type 0 loses its top-level plain files
// and the folders "CCWSSAdvertise" and "cacheChannelType"; type 1 loses every entry created more than 10 days
// before or after now (the loop clock); types 2 and 3 keep everything. Nothing outside these folders is touched.
//
// Threads: every operation on the main thread (the downloader list lives there). The clean-up runs on a
// background thread over copies of the folder paths. Notifications are posted on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ImageDownloader;
namespace ui {
class ImageView;
}

class ImageCacheManager {
public:
    ImageCacheManager() = delete;

    static constexpr int kTypeCache = 0;
    static constexpr int kTypeNormal = 1;
    static constexpr int kTypeAdvertise = 2;
    static constexpr int kTypeLocal = 3;
    static constexpr double kCleanAge = 864000; // 10 days

    // What setImageViewWithType takes: the URL (required), the view to fill (optional) and two flags.
    struct Request {
        std::string urlString;
        std::shared_ptr<ui::ImageView> imageView;
        bool indicator = false;
        bool flagNotify = false;
    };

    // Start-up: empties the downloader list, sets the folder paths, creates folders 1-3 and starts the clean-up
    // of types 0-3 in the background. `cleaned`, when given, runs on the main run loop once it is done.
    static void initCacheDirectory(std::function<void()> cleaned = {});
    // "" before initCacheDirectory (every operation then fails without touching a file).
    static std::string getCacheDirectoryByType(int type);
    // The clean-up of one type's folder, on the calling thread.
    static void clearCache(int type);

    static void setImageViewWithType(const Request& request, int type);
    static void setImageViewWithUrlStringWithType(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                                                  int type);
    static void setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(const std::shared_ptr<ui::ImageView>& view,
                                                                             const std::string& url, bool indicator,
                                                                             bool flagNotify, int type);
    // Shows the named app image first; goes on only for a URL holding an "http://" address.
    static void setImageViewWithUrlStringWithDefaultStringWithType(const std::shared_ptr<ui::ImageView>& view,
                                                                   const std::string& url, const std::string& imageName,
                                                                   int type);
    static void setImageViewWithUrlString(const std::shared_ptr<ui::ImageView>& view, const std::string& url);
    static void setImageViewWithUrlStringWithDefaultString(const std::shared_ptr<ui::ImageView>& view,
                                                           const std::string& url, const std::string& imageName);
    static void setImageViewWithUrlStringWithIndicator(const std::shared_ptr<ui::ImageView>& view,
                                                       const std::string& url, bool indicator);
    static void addCacheImageWithUrlAndFlagNotifyAndType(const std::string& url, bool flagNotify, int type);
    // Only while the device has a usable connection (any, not Wi-Fi alone); never notifies.
    static void addCacheImageViaWifiWithUrlAndType(const std::string& url, int type);

    // Writes the bytes as the URL's cache file, atomically; YES when written.
    static bool setImageDataForUrlStringWithType(const std::string& data, const std::string& url, int type);
    static bool isExistFileFromUrlStringWithType(const std::string& url, int type);
    static bool isExistFileFromUrlString(const std::string& url);
    // The cache file's path when it exists, else "".
    static std::string getLocalFilePathFromUrlStringWithType(const std::string& url, int type);
    static std::optional<std::string> getImagePathFromUrlStringWithType(const std::string& url, int type);
    // The entry of the type's folder created last (the later one in the listing on a tie); nullopt when empty.
    static std::optional<std::string> getLatestImagePath(int type);
    static void deleteCacheImageWithUrlAndType(const std::string& url, int type);
    static void postImageDidLoadNotificationAndImageTypeAndLoadResult(const std::string& url, int type, bool result);

    // Cancels every listed download and empties the list.
    static void cancleDownloaders();
    static void removeDownloader(const std::shared_ptr<ImageDownloader>& downloader);
    static std::size_t downloaderCount();

    // The cache file name of a URL (see above); "" for an empty URL.
    static std::string cacheFileNameForUrl(const std::string& url);
};
