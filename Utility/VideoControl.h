#pragma once

// Control of the first HTML5 video element of the page a web view shows, by evaluating short scripts in the page:
// whether there is a video, the page title, the video's duration and position, play, pause, resume and stop.
//
// Thread: main thread only. A call from any other thread is refused at once (false, "", 0; the commands return 0
// and evaluate nothing): the page's scripts run on the main thread, and waiting there without a limit could hang
// a caller that the main thread itself waits for.
//
// Our web view evaluates only "document.title" and "document.location.href" of a page and answers "" to other
// scripts, so over it hasVideo is false and the video operations do nothing; the ScriptRunner forms carry the
// same calls to any evaluator that runs page scripts.

#include <functional>
#include <string>

namespace ui {
class WebView;
}

namespace VideoControl {

// Evaluates a script in the page and answers its value as text.
using ScriptRunner = std::function<std::string(const std::string& script)>;

// The scripts, as sent.
inline constexpr const char* kVideoCountScript = "document.documentElement.getElementsByTagName(\"video\").length";
inline constexpr const char* kLocationScript = "document.location.href";
inline constexpr const char* kTitleScript = "document.title";
inline constexpr const char* kDurationScript =
    "document.documentElement.getElementsByTagName(\"video\")[0].duration.toFixed(1)";
inline constexpr const char* kCurrentTimeScript =
    "document.documentElement.getElementsByTagName(\"video\")[0].currentTime.toFixed(1)";
inline constexpr const char* kPlayScript = "document.documentElement.getElementsByTagName(\"video\")[0].play()";
inline constexpr const char* kPauseScript = "document.documentElement.getElementsByTagName(\"video\")[0].pause()";

// The page has a video element: the count's integer value is above 0.
bool hasVideo(const ScriptRunner& run);
// The page title; asks the location first (its value is not used). Does not look for a video.
std::string getVideoTitle(const ScriptRunner& run);
// Seconds, to a tenth; 0 without a video.
double getVideoDuration(const ScriptRunner& run);
double getVideoCurrentTime(const ScriptRunner& run);
// Commands, each only with a video; always 0. Resume plays and stop pauses (the video keeps its position).
int play(const ScriptRunner& run);
int pause(const ScriptRunner& run);
int resume(const ScriptRunner& run);
int stop(const ScriptRunner& run);

// The same over a web view's script evaluation. The view must outlive the call.
bool hasVideo(const ui::WebView& webView);
std::string getVideoTitle(const ui::WebView& webView);
double getVideoDuration(const ui::WebView& webView);
double getVideoCurrentTime(const ui::WebView& webView);
int play(const ui::WebView& webView);
int pause(const ui::WebView& webView);
int resume(const ui::WebView& webView);
int stop(const ui::WebView& webView);

} // namespace VideoControl
