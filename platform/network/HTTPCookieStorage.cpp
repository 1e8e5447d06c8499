/*
 * Keeps one cookie jar in a curl share handle and works on it through short-lived easy handles.
 * Transfers join the jar by attaching the handle from nativeShareHandle(), and curl calls back
 * into Impl to lock it. The jar lives in memory; setPersistentFile() names the file it is loaded
 * from, and save() or the destructor writes it back.
 */
#include "platform/network/HTTPCookieStorage.h"

#include <curl/curl.h>

#include <array>
#include <mutex>

namespace net {

namespace {
std::once_flag curlInitOnce;
} // namespace

void ensureCurlGlobalInit() {
    std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The once flag stays used, so ensureCurlGlobalInit() does not start curl again afterwards: call
// this when curl is no longer needed.
void cleanUpCurl() {
    std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); }); // pairs the cleanup with one init
    curl_global_cleanup();
}

struct HTTPCookieStorage::Impl {
    CURLSH* share = nullptr;
    // One mutex for each kind of shared data, indexed by the value curl passes to the callbacks.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::mutex fileMutex;
    std::string file; // guarded by fileMutex

    // The access mode is ignored: readers lock as exclusively as writers.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[data].unlock(); }

    // An easy handle on the share, for jar operations outside a transfer.
    template <typename F> void withEasy(F&& f) {
        // Without a handle the operation is skipped silently; cookieLines() then returns an empty
        // list.
        CURL* easy = curl_easy_init();
        if (!easy) {
            return;
        }
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        f(easy);
        curl_easy_cleanup(easy);
    }
};

HTTPCookieStorage::HTTPCookieStorage() : impl_(std::make_unique<Impl>()) {
    ensureCurlGlobalInit();
    impl_->share = curl_share_init();
    curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &Impl::lock);
    curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
    curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
    curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

HTTPCookieStorage::~HTTPCookieStorage() {
    // Saving needs the share, so it comes before the cleanup. curl refuses to free a share that
    // easy handles still use, so transfers must have let go of it by now.
    save();
    curl_share_cleanup(impl_->share);
}

std::shared_ptr<HTTPCookieStorage> HTTPCookieStorage::shared() {
    static auto storage = std::make_shared<HTTPCookieStorage>();
    return storage;
}

// Clears the jar in memory only; a persistent file keeps its cookies until the next save().
void HTTPCookieStorage::deleteAllCookies() {
    impl_->withEasy([](CURL* easy) { curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL"); });
}

std::vector<std::string> HTTPCookieStorage::cookieLines() const {
    std::vector<std::string> lines;
    impl_->withEasy([&](CURL* easy) {
        // Enable the cookie engine on this handle so the shared jar is visible.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        curl_slist* list = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
            for (curl_slist* it = list; it; it = it->next) {
                lines.emplace_back(it->data);
            }
            curl_slist_free_all(list);
        }
    });
    return lines;
}

void HTTPCookieStorage::setPersistentFile(const std::string& path) {
    {
        std::lock_guard lock(impl_->fileMutex);
        impl_->file = path;
    }
    impl_->withEasy([&](CURL* easy) {
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, path.c_str());
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, "RELOAD");
    });
}

void HTTPCookieStorage::save() {
    // The path is copied so that fileMutex is not held while curl writes.
    std::string file;
    {
        std::lock_guard lock(impl_->fileMutex);
        file = impl_->file;
    }
    if (file.empty()) {
        return;
    }
    // curl writes the jar to a temporary file and renames it over the target.
    impl_->withEasy([&](CURL* easy) {
        curl_easy_setopt(easy, CURLOPT_COOKIEJAR, file.c_str());
        curl_easy_setopt(easy, CURLOPT_COOKIELIST, "FLUSH");
    });
}

// The handle stays owned by this object, so a user must keep the storage alive as long as it is
// attached.
void* HTTPCookieStorage::nativeShareHandle() const {
    return impl_->share;
}

} // namespace net
