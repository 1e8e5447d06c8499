/*
 * Turns the video operations into short page scripts sent through a ScriptRunner and reads the
 * text answers back. The web view forms only wrap the view in a runner and call the runner forms,
 * so the rules are kept in one place. Duration, position and the commands go through hasVideo
 * first, which makes the thread and empty-runner checks for them; getVideoTitle makes those checks
 * itself, since it needs no video.
 */
#include "Utility/VideoControl.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/WebView.h"

#include <cmath>
#include <cstdlib>

namespace VideoControl {

namespace {

bool onMainThread() {
    return ns::RunLoop::isMainThread();
}

// A text read as a number: its leading decimal number; anything else (an empty answer, "NaN" of a video whose
// length is not known yet) is 0.
double numberOf(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    // strtod reads "NaN" and "Infinity" as those values instead of stopping at them, so this test
    // is what makes them 0.
    return std::isfinite(value) ? value : 0;
}

ScriptRunner runnerOf(const ui::WebView& webView) {
    // The lambda holds the view by reference, so a runner must not be kept beyond the call it was
    // made for.
    return [&webView](const std::string& script) { return webView.stringByEvaluatingJavaScriptFromString(script); };
}

int command(const ScriptRunner& run, const char* script) {
    // The command scripts use element [0], which is undefined on a page without a video, so the
    // count is asked first.
    if (hasVideo(run)) {
        run(script);
    }
    return 0;
}

} // namespace

bool hasVideo(const ScriptRunner& run) {
    if (!onMainThread() || !run) {
        return false;
    }
    // atol gives 0 for text that does not start with a number, so an empty answer means no video.
    return std::atol(run(kVideoCountScript).c_str()) > 0;
}

std::string getVideoTitle(const ScriptRunner& run) {
    if (!onMainThread() || !run) {
        return {};
    }
    run(kLocationScript);
    return run(kTitleScript);
}

double getVideoDuration(const ScriptRunner& run) {
    return hasVideo(run) ? numberOf(run(kDurationScript)) : 0;
}

double getVideoCurrentTime(const ScriptRunner& run) {
    return hasVideo(run) ? numberOf(run(kCurrentTimeScript)) : 0;
}

int play(const ScriptRunner& run) {
    return command(run, kPlayScript);
}

int pause(const ScriptRunner& run) {
    return command(run, kPauseScript);
}

int resume(const ScriptRunner& run) {
    return command(run, kPlayScript);
}

int stop(const ScriptRunner& run) {
    return command(run, kPauseScript);
}

bool hasVideo(const ui::WebView& webView) {
    return hasVideo(runnerOf(webView));
}

std::string getVideoTitle(const ui::WebView& webView) {
    return getVideoTitle(runnerOf(webView));
}

double getVideoDuration(const ui::WebView& webView) {
    return getVideoDuration(runnerOf(webView));
}

double getVideoCurrentTime(const ui::WebView& webView) {
    return getVideoCurrentTime(runnerOf(webView));
}

int play(const ui::WebView& webView) {
    return play(runnerOf(webView));
}

int pause(const ui::WebView& webView) {
    return pause(runnerOf(webView));
}

int resume(const ui::WebView& webView) {
    return resume(runnerOf(webView));
}

int stop(const ui::WebView& webView) {
    return stop(runnerOf(webView));
}

} // namespace VideoControl
