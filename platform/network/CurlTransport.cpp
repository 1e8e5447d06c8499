/*
 * Runs HTTP requests on one network thread that drives a libcurl multi handle. start() and
 * cancel() record their work under the mutex and wake that thread; loop() takes the work over,
 * admits tasks, lets libcurl move data, then handles completions and time-outs. libcurl's
 * callbacks find their Task through the user pointer and pass data on to its handlers. Handlers
 * run under the task's deliver lock, which is how cancel() can wait for them. A finish or fail
 * handler comes last, after which removeTask() drops the task.
 */
#include "platform/network/CurlTransport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TrustStore.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/ServerWarnings.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

void ensureCurlGlobalInit(); // HTTPCookieStorage.cpp

namespace {

using SteadyClock = std::chrono::steady_clock;

// How often, at most, the network thread looks at time-outs while transfers run.
constexpr int kTimeoutCheckMs = 100;

// The scheme is compared in lower case, so "HTTPS:" passes. A URL without a colon has no scheme
// and fails.
bool hasHttpScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "http" || scheme == "https";
}

} // namespace

// A request that starts on https may not be redirected to http, while an http one may go to
// either. The returned literals stay valid for the life of the program.
const char* redirectSchemes(std::string_view url) {
    std::string scheme;
    for (char c : url.substr(0, url.find(':'))) {
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "http" ? "http,https" : "https";
}

namespace {

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) {
        ++b;
    }
    // Stopping at b lets a string of blanks end as an empty one. Header lines arrive with their
    // line ending, which is removed here too.
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) {
        --e;
    }
    return std::string(s.substr(b, e - b));
}

// Turns a libcurl result into this library's error codes; results not listed become ErrorUnknown.
// The message joins libcurl's general text with the detail of this transfer, when there is one.
Error errorForCurl(CURLcode code, long osErrno, const char* detail) {
    int mapped = ErrorUnknown;
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        mapped = ErrorUnsupportedURL;
        break;
    case CURLE_URL_MALFORMAT:
        mapped = ErrorBadURL;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        mapped = ErrorCannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        // The system error separates a machine without a network from a host that does not accept
        // the connection.
        mapped =
            (osErrno == ENETUNREACH || osErrno == ENETDOWN) ? ErrorNotConnectedToInternet : ErrorCannotConnectToHost;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        mapped = ErrorTimedOut;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        mapped = ErrorTooManyRedirects;
        break;
    case CURLE_BAD_CONTENT_ENCODING:
        mapped = ErrorCannotDecodeContentData;
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        mapped = ErrorBadServerResponse;
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        mapped = ErrorNetworkConnectionLost;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        mapped = ErrorServerCertificateUntrusted;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        mapped = ErrorSecureConnectionFailed;
        break;
    default:
        break;
    }
    std::string message = curl_easy_strerror(code);
    if (detail && *detail) {
        message += std::string(": ") + detail;
    }
    return Error::make(mapped, message);
}

} // namespace

struct CurlTransport::Impl {
    struct Task {
        TaskId id = 0;
        URLRequest request;
        Handlers handlers;
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        // libcurl writes here for as long as the easy handle exists, so the buffer lives in the
        // Task that owns the handle.
        char errorBuffer[CURL_ERROR_SIZE] = {};

        // Delivery: held while a handler runs; cancel takes it, so it returns only once no handler runs.
        std::recursive_mutex deliver;
        bool cancelled = false;        // deliver
        bool ended = false;            // deliver
        std::atomic<bool> over{false}; // set just before the last handler: no longer counted as active

        // Network thread only.
        bool added = false;
        bool holdsBackgroundSlot = false; // a background request counted in backgroundRunning
        int pendingStatus = 0;
        HTTPHeaders pendingHeaders;
        bool responseDelivered = false;
        std::int64_t received = 0;
        // libcurl reports just that a callback gave up. This flag and bodyReadFailed keep the real
        // reason for completeTask().
        bool tooLarge = false;
        // How far onRead() has come: the current piece, and the offset within bytes held in
        // memory. A file piece keeps its position in pieceFile instead.
        size_t pieceIndex = 0;
        std::int64_t pieceOffset = 0;
        FILE* pieceFile = nullptr;
        bool bodyReadFailed = false;
        std::int64_t bodyLength = 0;
        double lastActivityLoop = 0;
        SteadyClock::time_point lastActivityReal;
        std::string preflightError; // a reason to fail at once instead of transferring
        int preflightCode = 0;
        SteadyClock::time_point started = SteadyClock::now();

        // An easy handle has to leave the multi handle before it is cleaned up; removeTask() and
        // shutdown() detach it before they let go of the task.
        ~Task() {
            if (pieceFile) {
                std::fclose(pieceFile);
            }
            if (headerList) {
                curl_slist_free_all(headerList);
            }
            if (easy) {
                curl_easy_cleanup(easy);
            }
        }

        void touch() {
            lastActivityLoop = ns::clock().monotonic();
            lastActivityReal = SteadyClock::now();
        }

        // Runs f under the delivery lock unless the task was cancelled or has ended.
        template <typename F> bool deliverIfLive(F&& f, bool final = false) {
            std::lock_guard lock(deliver);
            if (cancelled || ended) {
                return false;
            }
            if (final) {
                // Set before f() runs. The mutex is recursive, so a nested delivery from inside
                // the last handler gets this far and has to be turned away.
                ended = true;
            }
            f();
            return true;
        }
        bool isCancelled() {
            std::lock_guard lock(deliver);
            return cancelled;
        }
    };
    using TaskPtr = std::shared_ptr<Task>;

    // Held so the shared jar outlives every transfer, whatever the order of static destruction.
    std::shared_ptr<HTTPCookieStorage> cookies = HTTPCookieStorage::shared();
    CURLM* multi = nullptr;
    std::thread thread;

    mutable std::mutex mutex;
    std::map<TaskId, TaskPtr> tasks;   // mutex; every task started and not yet removed
    std::deque<TaskPtr> toAdd;         // mutex
    std::deque<TaskId> toRemove;       // mutex
    bool stopping = false;             // mutex
    TaskId nextId = 1;                 // mutex
    std::map<TaskId, TaskPtr> running; // network thread only: tasks added to the multi handle
    // Network thread only: background requests waiting for a slot of their host, in order, and the slots taken.
    std::deque<TaskPtr> waitingBackground;
    std::map<std::string, int> backgroundRunning;
    // Set when the transport was let go on its own thread: the thread finishes the shutdown and frees this.
    bool ownedByThread = false;

    void loop();
    // Marks the transport stopping and every task cancelled (no handler runs from here on); false when it was.
    bool beginStop();
    void shutdown();
    void addTask(const TaskPtr& task);
    // Adds a task now, or queues a background one whose host has no background slot free.
    void admit(const TaskPtr& task);
    void admitWaiting();
    void removeTask(TaskId id);
    void completeTask(const TaskPtr& task, CURLcode result);
    void failTask(const TaskPtr& task, Error error);
    void checkTimeouts();
    bool configure(Task& task);
    static void deliverResponse(Task& task);

    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onWrite(char* data, size_t size, size_t count, void* user);
    static size_t onRead(char* buffer, size_t size, size_t count, void* user);
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

CurlTransport::CurlTransport() : impl_(std::make_unique<Impl>()) {
    // libcurl's global set-up has to be done before the multi handle below is created.
    ensureCurlGlobalInit();
    impl_->multi = curl_multi_init();
    // As browsers do: a page of pictures never takes every connection a server has; the rest wait their turn.
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    // The thread holds the bare Impl and not the CurlTransport, because the transport may be
    // destroyed first by one of its own handlers.
    impl_->thread = std::thread([impl = impl_.get()] {
        impl->loop();
        if (impl->ownedByThread) {
            impl->shutdown();
            delete impl;
        }
    });
}

CurlTransport::~CurlTransport() {
    if (impl_->thread.get_id() == std::this_thread::get_id()) {
        // Let go inside one of our handlers: the thread cannot join itself. It leaves its loop once the
        // handler returns (stopping is set) and then cleans up.
        impl_->beginStop();
        curl_multi_wakeup(impl_->multi);
        // A plain bool is enough: on this path it is written and later read on the network thread
        // itself.
        impl_->ownedByThread = true;
        impl_->thread.detach();
        // Released, not destroyed: the handler returns into code that still uses the Impl, and the
        // thread deletes it after its loop.
        impl_.release();
        return;
    }
    stop();
    // The thread has been joined, so nothing else touches the multi handle. After an earlier
    // stop() the second one returns at once and the clean-up still happens here.
    impl_->shutdown();
}

void CurlTransport::stop() {
    if (!impl_->beginStop()) {
        return;
    }
    // Cuts short a poll that may otherwise last up to a minute on an idle transport.
    curl_multi_wakeup(impl_->multi);
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
    // The transfers stay as they are, unused: at the end of the process what their handlers hold goes with the
    // rest of it (the destructor frees them).
}

bool CurlTransport::Impl::beginStop() {
    std::lock_guard lock(mutex);
    if (stopping) {
        return false;
    }
    stopping = true;
    for (auto& [id, task] : tasks) {
        // Taking each deliver lock waits for a handler in progress; later deliveries see
        // `cancelled` and are skipped.
        std::lock_guard deliver(task->deliver);
        task->cancelled = true;
    }
    return true;
}

void CurlTransport::Impl::shutdown() {
    for (auto& [id, task] : running) {
        // Handles are detached first, since dropping the last reference to a Task cleans up its
        // easy handle; the multi handle goes last.
        curl_multi_remove_handle(multi, task->easy);
    }
    running.clear();
    waitingBackground.clear();
    tasks.clear();
    toAdd.clear();
    curl_multi_cleanup(multi);
}

Transport::TaskId CurlTransport::start(const URLRequest& request, Handlers handlers) {
    auto task = std::make_shared<Impl::Task>();
    task->request = request;
    task->handlers = std::move(handlers);
    if (!hasHttpScheme(request.url())) {
        // A string without a colon gives ErrorBadURL, while "ftp:" gives ErrorUnsupportedURL. The
        // error is kept in the task and delivered later on the network thread, so a fail handler
        // does not run inside start().
        task->preflightCode = request.url().find(':') == std::string::npos ? ErrorBadURL : ErrorUnsupportedURL;
        task->preflightError = "only http and https URLs are supported";
    }
    std::lock_guard lock(impl_->mutex);
    const TaskId id = impl_->nextId++;
    task->id = id;
    // Registered under the same lock that hands out the id, so cancel() finds the task even before
    // the network thread has seen it.
    impl_->tasks[id] = task;
    if (impl_->stopping) {
        return id; // the process is ending: kept, never run
    }
    impl_->toAdd.push_back(task);
    curl_multi_wakeup(impl_->multi);
    return id;
}

// An id that is unknown or already removed is ignored. Otherwise the task is queued for removal,
// marked cancelled under its deliver lock and taken out of the active count at once, while the
// network thread detaches the transfer later.
void CurlTransport::cancel(TaskId id) {
    Impl::TaskPtr task;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->tasks.find(id);
        if (it == impl_->tasks.end()) {
            return;
        }
        task = it->second;
        impl_->toRemove.push_back(id);
    }
    {
        // Waits for a handler in progress on the network thread; re-entrant when called from one of ours.
        std::lock_guard deliver(task->deliver);
        task->cancelled = true;
    }
    task->over = true;
    std::lock_guard lock(impl_->mutex);
    if (!impl_->stopping) {
        curl_multi_wakeup(impl_->multi);
    }
}

size_t CurlTransport::activeTaskCount() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) {
        return 0; // every task was cancelled
    }
    size_t n = 0;
    for (const auto& [id, task] : impl_->tasks) {
        // A task whose last handler is running, or that was cancelled and awaits removal, is still
        // in the map but no longer counts.
        n += task->over ? 0 : 1;
    }
    return n;
}

void CurlTransport::Impl::loop() {
    for (;;) {
        std::deque<TaskPtr> adds;
        std::deque<TaskId> removes;
        {
            std::lock_guard lock(mutex);
            if (stopping) {
                return;
            }
            // Swapped out so the mutex is free while tasks are admitted and handlers run; handlers
            // can then call start() themselves.
            adds.swap(toAdd);
            removes.swap(toRemove);
        }
        // Removals come first, so the background slots they free are there for the tasks admitted
        // next.
        for (TaskId id : removes) {
            removeTask(id);
        }
        for (auto& task : adds) {
            admit(task);
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            Task* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            // Copied now because the message is no longer valid once completeTask() removes the
            // handle from the multi handle.
            CURLcode result = msg->data.result;
            if (raw) {
                auto it = running.find(raw->id);
                if (it != running.end()) {
                    // This reference keeps the task alive while completeTask() erases it from both
                    // maps.
                    TaskPtr task = it->second;
                    completeTask(task, result);
                }
            }
        }
        checkTimeouts();
        // Comes after completions and time-outs, since both can free background slots in this same
        // pass.
        admitWaiting();

        // An idle loop sleeps up to 60 seconds and relies on curl_multi_wakeup() to hear of new
        // work. With transfers running it wakes after at most 100 ms; if libcurl asks for 30 ms,
        // the wait is 30.
        int waitMs = running.empty() ? 60'000 : kTimeoutCheckMs;
        long curlWait = -1;
        curl_multi_timeout(multi, &curlWait);
        if (curlWait >= 0 && curlWait < waitMs) {
            waitMs = int(curlWait);
        }
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }
}

// Failures here go through failTask(), so the caller hears of them as of a failed transfer. A task
// cancelled before its turn is removed without a handler call.
void CurlTransport::Impl::addTask(const TaskPtr& task) {
    if (task->isCancelled()) {
        removeTask(task->id);
        return;
    }
    if (task->preflightCode != 0) {
        Error e = Error::make(task->preflightCode, task->preflightError);
        e.failingURL = task->request.url();
        failTask(task, e);
        return;
    }
    if (!configure(*task)) {
        Error e = Error::make(task->preflightCode ? task->preflightCode : ErrorUnknown, task->preflightError);
        e.failingURL = task->request.url();
        failTask(task, e);
        return;
    }
    // The inactivity limit counts from here, so time spent waiting for a background slot is free.
    // Waiting inside libcurl for a connection to the host does count.
    task->touch();
    if (curl_multi_add_handle(multi, task->easy) != CURLM_OK) {
        failTask(task, Error::make(ErrorUnknown, "could not start the transfer"));
        return;
    }
    task->added = true;
    running[task->id] = task;
}

namespace {
// Scheme, host and port: what the multi handle counts connections by.
std::string hostOf(const std::string& url) {
    const auto authority = url.find("://");
    // The port stays part of the key, so two ports of one host are counted apart. Without "://"
    // the whole string serves as the key.
    return authority == std::string::npos ? url : url.substr(0, url.find_first_of("/?#", authority + 3));
}
} // namespace

void CurlTransport::Impl::admit(const TaskPtr& task) {
    // A cancelled background task skips the slot check, because addTask() merely removes it.
    if (task->request.networkServiceType() != URLRequest::NetworkServiceTypeBackground || task->isCancelled()) {
        addTask(task);
        return;
    }
    // The reference stays valid across addTask(): map entries do not move, and a task that fails
    // there holds no slot yet, so removeTask() does not erase this entry.
    int& taken = backgroundRunning[hostOf(task->request.url())];
    if (taken >= kMaxBackgroundPerHost) {
        waitingBackground.push_back(task);
        return;
    }
    addTask(task);
    // A task that failed at once never joined the multi handle and must not take a slot, since
    // removeTask() would not give it back.
    if (task->added) {
        ++taken;
        task->holdsBackgroundSlot = true;
    }
}

void CurlTransport::Impl::admitWaiting() {
    std::deque<TaskPtr> waiting;
    // admit() may push onto waitingBackground, so the loop walks a separate list; walking the
    // member itself would invalidate the iteration.
    waiting.swap(waitingBackground);
    for (auto& task : waiting) {
        admit(task); // in order: one that still finds no slot queues again behind those before it
    }
}

// Takes a task out of the multi handle, gives back its background slot and forgets it. An id that
// is not running, or already gone, does no harm, which matters because a cancelled task can be
// removed by more than one path.
void CurlTransport::Impl::removeTask(TaskId id) {
    auto it = running.find(id);
    if (it != running.end()) {
        curl_multi_remove_handle(multi, it->second->easy);
        it->second->added = false;
        if (it->second->holdsBackgroundSlot) {
            it->second->holdsBackgroundSlot = false;
            // Uses the request's own URL, not the one reached by redirects, so it is the key
            // admit() counted under. With two taken the count falls to 1 and stays; the last
            // release erases the entry.
            const std::string host = hostOf(it->second->request.url());
            if (--backgroundRunning[host] <= 0) {
                backgroundRunning.erase(host);
            }
        }
        running.erase(it);
    }
    std::lock_guard lock(mutex);
    tasks.erase(id);
}

// Creates the easy handle and sets it up from the request. On false, preflightError holds the
// message and a preflightCode of 0 means ErrorUnknown; the partly built handle is freed with the
// task.
bool CurlTransport::Impl::configure(Task& task) {
    task.easy = curl_easy_init();
    if (!task.easy) {
        task.preflightError = "could not create a transfer";
        return false;
    }
    CURL* e = task.easy;
    const URLRequest& r = task.request;
    // Lets loop() get from a finished handle back to its task. libcurl keeps the bare pointer here
    // and in the callback options, so the Task must not move or go before its handle.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &task);
    curl_easy_setopt(e, CURLOPT_URL, r.url().c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirectSchemes(r.url()));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, on top of the chain check
    // above.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const std::string trusted = ns::trustedCertificatesFile(); !trusted.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, trusted.c_str()); // copied by libcurl
    }
    // Keeps libcurl from using signals for its time-outs, which does not suit a process with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Compressed bodies are decoded, except for byte ranges, whose offsets count the stored bytes.
    if (!r.allHTTPHeaderFields().contains("Range")) {
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    }
    if (task.handlers.pieceBytes > 0) {
        // The receive buffer bounds how much one write callback gets, and so the size of the
        // pieces passed to the data handler.
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE,
                         long(std::min<std::int64_t>(task.handlers.pieceBytes, CURL_MAX_READ_SIZE)));
    }
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, task.errorBuffer);
    curl_easy_setopt(e, CURLOPT_SHARE, cookies->nativeShareHandle());
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, ""); // turns the cookie engine on
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &task);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &task);
    // libcurl calls the progress function only with this switched off; onProgress() uses it to end
    // cancelled transfers.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &task);
    if (r.timeoutInterval() > 0) {
        // Seconds become milliseconds, so 2.5 gives 2500. This covers connecting; silence later on
        // is caught by checkTimeouts().
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(r.timeoutInterval() * 1000));
    }

    // Body: memory or pieces, always through the read callback so both take one path.
    const std::string& method = r.httpMethod().empty() ? std::string("GET") : r.httpMethod();
    if (r.hasBody()) {
        std::int64_t total = std::int64_t(r.httpBody().size());
        for (const BodyPiece& piece : r.httpBodyStream()) {
            if (piece.filePath.empty()) {
                total += std::int64_t(piece.bytes.size());
                continue;
            }
            struct stat st {};
            // A missing file, or one that is not regular, fails the request before a connection is
            // made. The sizes are needed up front because the total is announced to the server.
            if (::stat(piece.filePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
                task.preflightCode = -1100; // file does not exist
                task.preflightError = "a body file cannot be read";
                return false;
            }
            total += std::int64_t(st.st_size);
        }
        task.bodyLength = total;
        // POST makes libcurl fetch the body through onRead(). Another method, such as PUT,
        // replaces just the word in the request line below and keeps this body handling.
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(total));
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &Impl::onRead);
        curl_easy_setopt(e, CURLOPT_READDATA, &task);
        if (method != "POST") {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    } else if (method == "HEAD") {
        // Changing the method word alone would leave libcurl waiting for a body that a HEAD reply
        // does not carry.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    } else if (method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    bool hasExpect = false;
    for (const auto& [name, value] : r.allHTTPHeaderFields().fields()) {
        if (HTTPHeaders::equalNames(name, "Expect")) {
            hasExpect = true;
        }
        // "Name;" is curl's way of sending a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        task.headerList = curl_slist_append(task.headerList, line.c_str());
    }
    if (!hasExpect) {
        // A name with nothing after the colon removes a header libcurl would add itself. For
        // larger bodies it would otherwise send Expect and pause for the server's go-ahead. A
        // caller's own Expect header is kept.
        task.headerList = curl_slist_append(task.headerList, "Expect:");
    }
    // libcurl does not copy the list, so the Task keeps it until the transfer is over.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, task.headerList);
    return true;
}

// Called with one header line at a time. Returning fewer bytes than given makes libcurl end the
// transfer, which is how a cancelled task stops here. The blank line that closes a block has no
// colon and is passed over.
size_t CurlTransport::Impl::onHeader(char* data, size_t size, size_t count, void* user) {
    auto& task = *static_cast<Task*>(user);
    size_t n = size * count;
    if (task.isCancelled()) {
        return 0;
    }
    task.touch();
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new header block (after a redirect or a 100 Continue): start over.
        task.pendingHeaders = HTTPHeaders();
        auto space = line.find(' ');
        // From "HTTP/1.1 404 Not Found" the three characters after the first space give 404; a
        // line without a space gives 0.
        task.pendingStatus =
            space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        return n;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string name = trim(line.substr(0, colon));
        // Split at the first colon, so a value with colons of its own, such as a time of day,
        // stays whole.
        std::string value = trim(line.substr(colon + 1));
        if (!name.empty()) {
            task.pendingHeaders.add(name, value);
        }
    }
    return n;
}

// Called for the first body bytes and again on completion; the flag lets the response through
// once. Waiting until then means the headers of redirects and interim replies have been replaced
// by those of the final answer.
void CurlTransport::Impl::deliverResponse(Task& task) {
    if (task.responseDelivered) {
        return;
    }
    task.responseDelivered = true;
    long status = 0;
    curl_easy_getinfo(task.easy, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    // The address after redirects, which may differ from the one requested.
    curl_easy_getinfo(task.easy, CURLINFO_EFFECTIVE_URL, &effective);
    HTTPURLResponse response(effective ? effective : task.request.url(), int(status ? status : task.pendingStatus),
                             task.pendingHeaders);
    task.deliverIfLive([&] {
        if (task.handlers.response) {
            task.handlers.response(response);
        }
    });
}

size_t CurlTransport::Impl::onWrite(char* data, size_t size, size_t count, void* user) {
    auto& task = *static_cast<Task*>(user);
    size_t n = size * count;
    task.touch();
    deliverResponse(task);
    // Tested before delivery, so the piece that crosses the limit is not passed on: with a limit
    // of 1000 and 900 received, a piece of 200 ends the transfer and the handler has seen 900
    // bytes.
    if (task.handlers.bodyLimit > 0 && task.received + std::int64_t(n) > task.handlers.bodyLimit) {
        task.tooLarge = true;
        return 0;
    }
    task.received += std::int64_t(n);
    bool live = task.deliverIfLive([&] {
        if (task.handlers.data && n > 0) {
            task.handlers.data(std::string_view(data, n));
        }
    });
    // Returning 0 for a cancelled task makes libcurl stop with a write error; completeTask() then
    // finds the task cancelled and calls no handler.
    return live ? n : 0;
}

// Fills libcurl's buffer with the next part of the body, from httpBody if it has bytes and
// otherwise from the pieces in order. Returning 0 means the end of the body.
size_t CurlTransport::Impl::onRead(char* buffer, size_t size, size_t count, void* user) {
    auto& task = *static_cast<Task*>(user);
    size_t room = size * count;
    if (task.isCancelled()) {
        return CURL_READFUNC_ABORT;
    }
    task.touch();
    const URLRequest& r = task.request;
    if (!r.httpBody().empty()) {
        const std::string& body = r.httpBody();
        size_t left = body.size() - size_t(task.pieceOffset);
        size_t n = std::min(left, room);
        std::memcpy(buffer, body.data() + task.pieceOffset, n);
        task.pieceOffset += std::int64_t(n);
        return n;
    }
    const auto& pieces = r.httpBodyStream();
    // Loops so that an empty or used-up piece leads straight to the next one; returning 0 for it
    // would end the body early.
    while (task.pieceIndex < pieces.size()) {
        const BodyPiece& piece = pieces[task.pieceIndex];
        if (piece.filePath.empty()) {
            size_t left = piece.bytes.size() - size_t(task.pieceOffset);
            if (left > 0) {
                size_t n = std::min(left, room);
                std::memcpy(buffer, piece.bytes.data() + task.pieceOffset, n);
                task.pieceOffset += std::int64_t(n);
                return n;
            }
        } else {
            // Opened when its turn comes and closed at its end, so a body of many files holds one
            // open at a time.
            if (!task.pieceFile) {
                task.pieceFile = std::fopen(piece.filePath.c_str(), "rb");
                if (!task.pieceFile) {
                    task.bodyReadFailed = true;
                    return CURL_READFUNC_ABORT;
                }
            }
            size_t n = std::fread(buffer, 1, room, task.pieceFile);
            if (n > 0) {
                return n;
            }
            // A read of 0 bytes is either the end of the file or an error. Only the end may move
            // on to the next piece; an error has to stop the upload, or the body would be short.
            if (std::ferror(task.pieceFile)) {
                task.bodyReadFailed = true;
                return CURL_READFUNC_ABORT;
            }
            std::fclose(task.pieceFile);
            task.pieceFile = nullptr;
        }
        ++task.pieceIndex;
        task.pieceOffset = 0;
    }
    return 0;
}

int CurlTransport::Impl::onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& task = *static_cast<Task*>(user);
    // A nonzero result makes libcurl end the transfer, even when no data is moving.
    return task.isCancelled() ? 1 : 0;
}

namespace {
// The address as --verbose may show it: no user part, query or fragment, since those carry tokens, device ids
// and positions.
std::string addressForLog(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const auto authority = shown.find("://");
    if (authority != std::string::npos) {
        const auto hostStart = authority + 3;
        const auto at = shown.find('@', hostStart);
        // An "@" after the first slash belongs to the path and stays. Without a slash find()
        // returns the largest value, so the test also works for a bare host.
        if (at != std::string::npos && at < shown.find('/', hostStart)) {
            shown.erase(hostStart, at + 1 - hostStart);
        }
    }
    return shown;
}

// One line a request for --verbose.
void logRequest(const URLRequest& request, SteadyClock::time_point started, const std::string& outcome) {
    // Tested first, so the line is not put together when it would not be shown.
    if (!ns::log::enabled(ns::log::Level::Debug)) {
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started).count();
    ns::log::debug("http: " + request.httpMethod() + " " + addressForLog(request.url()) + " " + outcome + " in " +
                   std::to_string(ms) + " ms");
}
} // namespace

// Ends a transfer that libcurl has reported done. An HTTP error status such as 404 is still
// CURLE_OK here and leads to finish, with the status in the response.
void CurlTransport::Impl::completeTask(const TaskPtr& task, CURLcode result) {
    if (result == CURLE_OK) {
        // Replies without a body, such as those to HEAD, never reach onWrite(), so their response
        // is delivered here.
        deliverResponse(*task);
        if (ns::log::enabled(ns::log::Level::Debug)) {
            long status = 0;
            curl_easy_getinfo(task->easy, CURLINFO_RESPONSE_CODE, &status);
            logRequest(task->request, task->started,
                       "-> " + std::to_string(status) + ", " + std::to_string(task->received) + " bytes");
        }
        // Counted as ended before its last handler runs; it stays findable so cancel() still waits for it.
        task->over = true;
        task->deliverIfLive(
            [&] {
                if (task->handlers.finish) {
                    task->handlers.finish();
                }
            },
            true);
        removeTask(task->id);
        return;
    }
    Error error;
    // The task's own flags are looked at first, because the libcurl code for a callback that gave
    // up hides the cause.
    if (task->tooLarge) {
        error = Error::make(ErrorDataLengthExceedsMaximum, "the body is larger than allowed");
    } else if (task->bodyReadFailed) {
        error = Error::make(-1100, "a body file cannot be read");
    } else {
        long osErrno = 0;
        curl_easy_getinfo(task->easy, CURLINFO_OS_ERRNO, &osErrno);
        error = errorForCurl(result, osErrno, task->errorBuffer);
    }
    long status = 0;
    curl_easy_getinfo(task->easy, CURLINFO_RESPONSE_CODE, &status);
    // Stays 0 when the failure came before a status line; a transfer that broke off in its body
    // keeps the status it had.
    error.httpStatus = int(status);
    error.failingURL = task->request.url();
    warnFailedRequest(error);
    failTask(task, error);
}

// The common end for set-up errors, time-outs and failed transfers. For a cancelled task the
// handler is skipped, but the removal still takes place.
void CurlTransport::Impl::failTask(const TaskPtr& task, Error error) {
    logRequest(task->request, task->started, "failed (" + error.message + ")");
    task->over = true;
    task->deliverIfLive(
        [&] {
            if (task->handlers.fail) {
                task->handlers.fail(error);
            }
        },
        true);
    removeTask(task->id);
}

// The limit is on inactivity, not on total time: touch() restarts it whenever headers or body
// bytes move, so a long download that keeps flowing does not expire.
void CurlTransport::Impl::checkTimeouts() {
    if (running.empty()) {
        return;
    }
    double loopNow = ns::clock().monotonic();
    auto realNow = SteadyClock::now();
    // Collected first, because failTask() erases from `running` and would invalidate the loop over
    // it.
    std::vector<TaskPtr> expired;
    for (auto& [id, task] : running) {
        double limit = task->request.timeoutInterval();
        if (limit <= 0) {
            continue;
        }
        bool loopExpired = loopNow - task->lastActivityLoop >= limit;
        bool realExpired = realNow - task->lastActivityReal >= std::chrono::duration<double>(limit);
        // Whichever clock reaches the limit first ends the request: with a limit of 30, it expires
        // once either shows 30 seconds without activity.
        if (loopExpired || realExpired) {
            expired.push_back(task);
        }
    }
    for (auto& task : expired) {
        long status = 0;
        curl_easy_getinfo(task->easy, CURLINFO_RESPONSE_CODE, &status);
        Error e = Error::make(ErrorTimedOut, "the request timed out", int(status));
        e.failingURL = task->request.url();
        failTask(task, e);
    }
}

} // namespace net
