#pragma once

// net::WebViewLoader: the web view's loader over libcurl. One hop per load (redirects are handed back to the
// web view, which asks its delegate before following), http and https only, certificates verified, the shared
// cookie jar (net::HTTPCookieStorage). Each load runs on its own worker thread; answers are posted to the main
// run loop. install() makes it ui::WebLoader::shared().
// Thread: load/cancel/clearCookies on the main thread; completions on the main run loop.

#include "platform/uikit/WebView.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

class WebViewLoader : public ui::WebLoader, public std::enable_shared_from_this<WebViewLoader> {
public:
    static constexpr long kBodyLimit = 8L * 1024 * 1024;

    WebViewLoader() = default;
    ~WebViewLoader() override; // cancels and joins the workers
    static std::shared_ptr<WebViewLoader> install();

    TaskId load(const ui::WebRequest& request, Completion completion) override;
    void cancel(TaskId task) override;
    void clearCookies() override;
    // Cancels every fetch and returns once their threads ended (before libcurl's global clean-up); no
    // completion of them runs after it.
    void stop();
    // No fetch thread runs.
    bool idle() const;

private:
    struct Task;
    void reapFinished(); // main thread

    TaskId nextId_ = 1;                        // main thread
    std::vector<std::shared_ptr<Task>> tasks_; // main thread
};

} // namespace net
