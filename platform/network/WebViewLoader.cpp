/*
 * Fetches web pages over libcurl, one worker thread per load. load() records a Task in tasks_ and
 * starts a thread that runs fetch(), which blocks until the transfer ends and turns the outcome
 * into a WebResponse. The worker then posts the response to the main run loop, where the
 * completion is checked against cancellation before it is called. The two sides share the Task:
 * atomics carry cancellation to the worker and the finished state back, while tasks_ itself
 * belongs to the main thread. A Task must stay in tasks_ until its worker is joined, because the
 * worker uses it through a raw pointer.
 */
#include "platform/network/WebViewLoader.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/TrustStore.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/ServerWarnings.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace net {

struct WebViewLoader::Task {
    TaskId id = 0;
    ui::WebRequest request;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    // Also set just before the completion is called, so it marks an answer as either cancelled or
    // already given.
    bool completionCancelled = false; // main thread
    std::thread worker;
};

namespace {
// Lives on fetch()'s stack; the curl callbacks fill it on the worker thread during
// curl_easy_perform, so it needs no lock.
struct Collected {
    std::string body;
    std::string location;
    std::string contentType;
    const std::atomic<bool>* cancelled = nullptr;
    bool tooLarge = false;
};

std::size_t onWrite(char* data, std::size_t size, std::size_t n, void* user) {
    auto* c = static_cast<Collected*>(user);
    // A body of exactly 8388608 bytes passes and one byte more fails. Returning 0 for a non-empty
    // chunk makes libcurl stop with a write error, which fetch() tells apart from other failures
    // by tooLarge.
    if (c->body.size() + size * n > static_cast<std::size_t>(WebViewLoader::kBodyLimit)) {
        c->tooLarge = true;
        return 0;
    }
    c->body.append(data, size * n);
    return size * n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
    auto* c = static_cast<Collected*>(user);
    std::string line(data, size * n);
    // Splits at the first colon only, so the colons inside a redirect URL stay in the value. The
    // status line normally has none and is skipped.
    auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& ch : name) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        std::string value = line.substr(colon + 1);
        auto b = value.find_first_not_of(" \t");
        auto e = value.find_last_not_of(" \t\r\n");
        // For " text/html\r\n", b is 1 and e is 9, so substr(1, 9) gives "text/html".
        value = b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
        if (name == "location") {
            c->location = value;
        } else if (name == "content-type") {
            c->contentType = value;
        }
    }
    return size * n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero result makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, reported as -999. This
    // is how cancel() and stop() reach a running transfer.
    return static_cast<Collected*>(user)->cancelled->load() ? 1 : 0;
}

// ok means only that the transfer completed: a 404 page comes back with ok true and statusCode
// 404.
ui::WebResponse fetch(const ui::WebRequest& request, const std::atomic<bool>& cancelled) {
    ui::WebResponse out;
    auto cookies = HTTPCookieStorage::shared(); // also initialises libcurl once
    CURL* e = curl_easy_init();
    if (!e) {
        out.error = {-1, "NSURLErrorDomain", "could not create a transfer"};
        return out;
    }
    Collected c;
    c.cancelled = &cancelled;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 302 therefore ends the load as a success, with location filled from the header.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const std::string trusted = ns::trustedCertificatesFile(); !trusted.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, trusted.c_str());
    }
    // Transfers run on several threads, so libcurl must not use signals for its timeouts.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
    // There is no limit on total time: a slow transfer goes on, but one below 1 byte per second
    // for 60 seconds ends as timed out.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(e, CURLOPT_SHARE, cookies->nativeShareHandle());
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &c);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &c);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &c);
    // libcurl leaves the progress callback uncalled unless this is 0, and cancelling depends on
    // it.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    CURLcode rc = curl_easy_perform(e);
    long status = 0;
    // Must come before the cleanup, which frees the handle holding the status.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(e);
    if (rc == CURLE_OK) {
        out.ok = true;
        out.statusCode = static_cast<int>(status);
        out.location = c.location;
        out.contentType = c.contentType;
        out.body = std::move(c.body);
        return out;
    }
    switch (rc) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        out.error = {-1002, "NSURLErrorDomain", "unsupported URL"};
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        out.error = {-1003, "NSURLErrorDomain", "cannot find host"};
        break;
    case CURLE_COULDNT_CONNECT:
        out.error = {-1004, "NSURLErrorDomain", "cannot connect to host"};
        break;
    case CURLE_OPERATION_TIMEDOUT:
        out.error = {-1001, "NSURLErrorDomain", "timed out"};
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        out.error = {-999, "NSURLErrorDomain", "cancelled"};
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        out.error = {-1202, "NSURLErrorDomain", "the server's certificate is not trusted"};
        break;
    default:
        out.error = {c.tooLarge ? -1103 : -1005, "NSURLErrorDomain",
                     c.tooLarge ? "page too large" : curl_easy_strerror(rc)};
        break;
    }
    // The page shows blank, or the login says only that it failed: the log names the server, as for requests.
    warnFailedRequest(Error{URLErrorDomain, out.error.code, out.error.description, 0, request.url});
    return out;
}
} // namespace

std::shared_ptr<WebViewLoader> WebViewLoader::install() {
    auto loader = std::make_shared<WebViewLoader>();
    ui::WebLoader::exchangeShared(loader);
    return loader;
}

WebViewLoader::~WebViewLoader() {
    stop();
}

void WebViewLoader::stop() {
    for (auto& t : tasks_) {
        t->cancelled = true;
        t->completionCancelled = true;
    }
    // A second loop, so that all transfers are already winding down while the first is joined.
    for (auto& t : tasks_) {
        if (t->worker.joinable()) {
            t->worker.join();
        }
    }
    tasks_.clear();
}

bool WebViewLoader::idle() const {
    // True for an empty list. A worker sets done after posting its answer, so the completion may
    // still be waiting to run.
    return std::all_of(tasks_.begin(), tasks_.end(), [](const std::shared_ptr<Task>& t) { return t->done.load(); });
}

void WebViewLoader::reapFinished() {
    std::erase_if(tasks_, [](const std::shared_ptr<Task>& t) {
        if (!t->done.load()) {
            return false;
        }
        // Destroying a joinable std::thread terminates the process, so the join must precede the
        // erase. It is short, as done is the worker's last write.
        if (t->worker.joinable()) {
            t->worker.join();
        }
        return true;
    });
}

WebViewLoader::TaskId WebViewLoader::load(const ui::WebRequest& request, Completion completion) {
    reapFinished();
    auto task = std::make_shared<Task>();
    task->id = nextId_++;
    task->request = request;
    std::weak_ptr<Task> weakTask = task;
    // The worker gets a raw pointer because an owning one could make it destroy the Task, and with
    // it its own unjoined thread.
    task->worker = std::thread([task = task.get(), weakTask, completion = std::move(completion)]() mutable {
        ui::WebResponse response = fetch(task->request, task->cancelled);
        ns::dispatchAsyncMain([weakTask, completion = std::move(completion), response = std::move(response)] {
            auto t = weakTask.lock();
            // After stop() has cleared tasks_ the weak reference is empty, and a completion still
            // queued is dropped.
            if (!t || t->completionCancelled) {
                return;
            }
            t->completionCancelled = true;
            completion(response);
        });
        task->done = true;
    });
    tasks_.push_back(task);
    return task->id;
}

void WebViewLoader::cancel(TaskId id) {
    for (auto& t : tasks_) {
        if (t->id == id) {
            // Does not wait: the worker ends later by itself, and the Task stays listed until it
            // is reaped or stopped. An unknown id changes nothing.
            t->cancelled = true;
            t->completionCancelled = true;
        }
    }
}

void WebViewLoader::clearCookies() {
    HTTPCookieStorage::shared()->deleteAllCookies();
}

} // namespace net
