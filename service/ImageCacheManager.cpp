/*
 * Resolves a picture URL to a file in one of four folders, then shows that file or hands the URL
 * to a downloader. The view-filling and prefetching calls end in setImageViewWithType, which
 * detaches the view from earlier downloads, tries the file, then the network. On a miss an
 * ImageDownloader joins a shared list; when it finishes it calls back here to store the bytes,
 * leave the list and post the notification. The folder paths and the list are unlocked statics of
 * the main thread. initCacheDirectory must run first, because until then the paths are empty and
 * no lookup finds a file.
 */
#include "service/ImageCacheManager.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "service/CacheFileNames.h"
#include "service/ImageDownloader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kHttpAddressPattern = "http://([\\w-]+\\.)+[\\w-]+(/[\\w- ./?%&=]*)?";

using Folders = std::array<std::string, 4>;

// Main thread only; the clean-up works on a copy.
Folders& folders() {
    static Folders paths;
    return paths;
}

// The list keeps a downloader alive while its transfer runs, since the request code holds no other
// reference after starting it. Main thread only.
std::vector<std::shared_ptr<ImageDownloader>>& downloaders() {
    static std::vector<std::shared_ptr<ImageDownloader>> list;
    return list;
}

std::shared_ptr<ns::FileManager> files() {
    return ns::FileManager::shared();
}

// Keeps the array index in range: 2 stays 2, while -1 and 7 both become 0.
int folderIndex(int type) {
    return type >= 0 && type <= 3 ? type : ImageCacheManager::kTypeCache;
}

bool isFile(const std::string& path) {
    bool isDirectory = false;
    // fileExists also accepts folders, so the flag is needed to rule them out.
    return !path.empty() && files()->fileExists(path, &isDirectory) && !isDirectory;
}

// "" when the folder is unknown or the URL names no file.
std::string cacheFilePath(const std::string& url, int type) {
    const std::string folder = ImageCacheManager::getCacheDirectoryByType(type);
    const std::string name = ImageCacheManager::cacheFileNameForUrl(url);
    if (folder.empty() || !ns::FileManager::isSafeFileName(name)) {
        return {};
    }
    return folder + "/" + name;
}

// One folder's clean-up. `folder` must be an absolute path: an empty one would turn entry names into root paths.
void clearFolder(int type, const std::string& folder) {
    if (folder.empty() || folder.front() != '/') {
        return;
    }
    auto entries = files()->contentsOfDirectory(folder);
    if (!entries) {
        return;
    }
    const double now = ns::clock().now();
    for (const std::string& name : *entries) {
        if (!ns::FileManager::isSafeFileName(name)) {
            continue;
        }
        const std::string path = folder + "/" + name;
        if (type == ImageCacheManager::kTypeNormal) {
            auto created = files()->creationDate(path);
            // The difference is absolute, so an entry dated far in the future, as after a clock
            // change, goes too. An entry whose date cannot be read stays.
            if (created && std::fabs(*created - now) > ImageCacheManager::kCleanAge) {
                files()->removeItem(path);
            }
        } else if (type == ImageCacheManager::kTypeCache) {
            bool isDirectory = false;
            // The folders of types 1 to 3 lie inside this one, so folders are kept unless they are
            // one of the two named here; removing every entry would wipe the other picture caches.
            if (files()->fileExists(path, &isDirectory) &&
                (!isDirectory || name == "CCWSSAdvertise" || name == "cacheChannelType")) {
                files()->removeItem(path);
            }
        }
    }
}

// A view asked for a new picture no longer takes what an earlier request of it brings (a reused cell would show
// the picture of the title it showed before).
void releaseView(const std::shared_ptr<ui::ImageView>& view) {
    // Downloads that only fill the cache hold a null view, so a null argument would match them
    // all.
    if (!view) {
        return;
    }
    for (const auto& downloader : downloaders()) {
        if (downloader->imageView() == view) {
            // The downloader stays listed and its transfer goes on, so the picture still reaches
            // the cache file.
            downloader->releaseImageView();
        }
    }
}

} // namespace

void ImageCacheManager::initCacheDirectory(std::function<void()> cleaned) {
    // A downloader whose last reference is dropped here clears its live token in its destructor,
    // so a late completion is discarded.
    downloaders().clear();
    const std::string base = FileManager::appCachePath();
    Folders& paths = folders();
    // Resets all four paths to "", which is how they stay when there is no app cache folder.
    paths = {};
    if (!base.empty()) {
        paths = {base, base + "/cacheNormalPic", base + "/cacheAdvertisePic", base + "/cacheLocalPic"};
        // Starts at type 1 because type 0 is the app cache folder itself.
        for (int type = kTypeNormal; type <= kTypeLocal; ++type) {
            FileManager::createDirectory(paths[type]);
        }
    }
    // The paths are captured by value because folders() belongs to the main thread and may be
    // reassigned while this block runs.
    ns::dispatchGlobal(ns::DispatchPriority::Background, [paths, cleaned = std::move(cleaned)] {
        for (int type = kTypeCache; type <= kTypeLocal; ++type) {
            clearFolder(type, paths[type]);
        }
        // Runs even when the paths are empty and nothing was cleaned, so a caller waiting for it
        // is not left hanging.
        if (cleaned) {
            ns::dispatchAsyncMain(cleaned);
        }
    });
}

std::string ImageCacheManager::getCacheDirectoryByType(int type) {
    return folders()[folderIndex(type)];
}

void ImageCacheManager::clearCache(int type) {
    // The folder lookup maps an unknown type to folder 0, but clearFolder gets the type as given:
    // type 9 matches neither of its branches and removes nothing.
    clearFolder(type, getCacheDirectoryByType(type));
}

std::string ImageCacheManager::cacheFileNameForUrl(const std::string& url) {
    if (url.empty()) {
        return {};
    }
    return cacheFileNameOfAddress(url);
}

void ImageCacheManager::setImageViewWithType(const Request& request, int type) {
    // Comes before the blank test so that a view given no URL also stops waiting for its previous
    // picture.
    releaseView(request.imageView);
    if (isBlankString(request.urlString)) {
        return;
    }
    const std::string path = cacheFilePath(request.urlString, type);
    // A file on disk settles the request within this call, without a downloader. If it does not
    // decode, the view keeps what it shows.
    if (isFile(path)) {
        if (request.imageView) {
            if (auto picture = ui::Image::imageWithContentsOfFile(path)) {
                request.imageView->setImage(std::move(picture));
            }
        }
        if (request.flagNotify) {
            // The result reports that the file exists, not that it was decoded. It is posted
            // before this call returns, so a listener has to be registered beforehand.
            postImageDidLoadNotificationAndImageTypeAndLoadResult(request.urlString, type, true);
        }
        return;
    }
    // Without a connection the request ends here: no downloader is listed and nothing is posted.
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    // The list is not searched for the same URL, so two misses in a row start two transfers that
    // each write the same cache file.
    auto downloader = std::make_shared<ImageDownloader>();
    downloader->setImageView(request.imageView);
    downloader->setImageURLString(request.urlString);
    downloader->setImgType(type);
    downloader->setIndicator(request.indicator);
    downloader->setFlagNotify(request.flagNotify);
    // Listed before it starts, because finish() takes it off the list again and the transfer
    // outlives this function's own reference.
    downloaders().push_back(downloader);
    downloader->startDownload();
}

void ImageCacheManager::setImageViewWithUrlStringWithType(const std::shared_ptr<ui::ImageView>& view,
                                                          const std::string& url, int type) {
    // The braces fill Request by position: URL, view, indicator, flagNotify.
    setImageViewWithType({url, view, false, false}, type);
}

void ImageCacheManager::setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(
    const std::shared_ptr<ui::ImageView>& view, const std::string& url, bool indicator, bool flagNotify, int type) {
    setImageViewWithType({url, view, indicator, flagNotify}, type);
}

void ImageCacheManager::setImageViewWithUrlStringWithDefaultStringWithType(const std::shared_ptr<ui::ImageView>& view,
                                                                           const std::string& url,
                                                                           const std::string& imageName, int type) {
    // Needed although setImageViewWithType releases the view as well: the address test below can
    // return first, and an earlier download would then replace the default picture.
    releaseView(view);
    if (view) {
        view->setImage(ui::Image::imageNamed(imageName));
    }
    if (isBlankString(url) || !ns::RegularExpression::isMatchedBy(url, kHttpAddressPattern)) {
        return;
    }
    setImageViewWithUrlStringWithType(view, url, type);
}

void ImageCacheManager::setImageViewWithUrlString(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    setImageViewWithUrlStringWithType(view, url, kTypeNormal);
}

void ImageCacheManager::setImageViewWithUrlStringWithDefaultString(const std::shared_ptr<ui::ImageView>& view,
                                                                   const std::string& url,
                                                                   const std::string& imageName) {
    setImageViewWithUrlStringWithDefaultStringWithType(view, url, imageName, kTypeNormal);
}

void ImageCacheManager::setImageViewWithUrlStringWithIndicator(const std::shared_ptr<ui::ImageView>& view,
                                                               const std::string& url, bool indicator) {
    setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(view, url, indicator, false, kTypeNormal);
}

void ImageCacheManager::addCacheImageWithUrlAndFlagNotifyAndType(const std::string& url, bool flagNotify, int type) {
    // With no view, the request only fills the cache file and, if asked, posts the notification; a
    // file already there is not fetched again.
    setImageViewWithUrlStringWithIndicatorWithFlagNotifyWithType(nullptr, url, false, flagNotify, type);
}

void ImageCacheManager::addCacheImageViaWifiWithUrlAndType(const std::string& url, int type) {
    if (NetworkReachability::connectedToNetwork()) {
        addCacheImageWithUrlAndFlagNotifyAndType(url, false, type);
    }
}

bool ImageCacheManager::setImageDataForUrlStringWithType(const std::string& data, const std::string& url, int type) {
    if (isBlankString(url)) {
        return false;
    }
    const std::string path = cacheFilePath(url, type);
    // The path is empty when the folder is unknown or the name is refused, and then nothing is
    // written.
    return !path.empty() && files()->writeAtomically(path, std::string_view(data));
}

bool ImageCacheManager::isExistFileFromUrlStringWithType(const std::string& url, int type) {
    return !isBlankString(url) && isFile(cacheFilePath(url, type));
}

bool ImageCacheManager::isExistFileFromUrlString(const std::string& url) {
    return isExistFileFromUrlStringWithType(url, kTypeNormal);
}

std::string ImageCacheManager::getLocalFilePathFromUrlStringWithType(const std::string& url, int type) {
    // Checks the disk on each call, so the path is valid at that moment only; a clean-up or delete
    // can remove the file afterwards.
    return isExistFileFromUrlStringWithType(url, type) ? cacheFilePath(url, type) : std::string();
}

std::optional<std::string> ImageCacheManager::getImagePathFromUrlStringWithType(const std::string& url, int type) {
    std::string path = getLocalFilePathFromUrlStringWithType(url, type);
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> ImageCacheManager::getLatestImagePath(int type) {
    const std::string folder = getCacheDirectoryByType(type);
    if (folder.empty()) {
        return std::nullopt;
    }
    auto entries = files()->contentsOfDirectory(folder);
    if (!entries) {
        return std::nullopt;
    }
    std::optional<std::string> latest;
    double latestDate = 0;
    for (const std::string& name : *entries) {
        const std::string path = folder + "/" + name;
        // An entry without a readable date counts as 0, so it loses to any entry with a later
        // date.
        const double created = files()->creationDate(path).value_or(0);
        // The first entry is taken whatever its date. With dates 100, 300, 300 the third wins,
        // because >= lets a tie replace the earlier one. Folders compete too, so type 0 may return
        // one.
        if (!latest || created >= latestDate) {
            latest = path;
            latestDate = created;
        }
    }
    return latest;
}

void ImageCacheManager::deleteCacheImageWithUrlAndType(const std::string& url, int type) {
    if (isBlankString(url)) {
        return;
    }
    const std::string path = cacheFilePath(url, type);
    if (isFile(path)) {
        files()->removeRegularFile(path); // never a folder: type 0 shares its folder with other caches
    }
}

void ImageCacheManager::postImageDidLoadNotificationAndImageTypeAndLoadResult(const std::string& url, int type,
                                                                              bool result) {
    // The URL is the notification's name, so a listener must register with exactly the string it
    // requested.
    ns::NotificationCenter::shared()->post(url, nullptr, {},
                                           ns::Value::dictionaryOf({{"imgType", ns::Value(std::to_string(type))},
                                                                    {"result", ns::Value(result ? "1" : "0")}}));
}

void ImageCacheManager::cancleDownloaders() {
    // Moving the list out leaves the shared one empty before cancelling begins, while the local
    // copy keeps the downloaders alive through the loop.
    auto list = std::move(downloaders());
    downloaders().clear();
    for (const auto& downloader : list) {
        downloader->cancelDownload();
    }
}

void ImageCacheManager::removeDownloader(const std::shared_ptr<ImageDownloader>& downloader) {
    auto& list = downloaders();
    // A downloader no longer listed is simply not found. This may drop the list's last reference,
    // so a downloader removing itself must hold its own, as finish() does.
    list.erase(std::remove(list.begin(), list.end(), downloader), list.end());
}

std::size_t ImageCacheManager::downloaderCount() {
    return downloaders().size();
}
