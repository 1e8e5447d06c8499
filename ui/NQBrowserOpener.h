#pragma once

// Web addresses handed to the desktop's browser (through the application's opener, xdg-open). When none could
// take the address - the opener is not installed, or it ends without a browser to give it to - the user is told
// with the shared notice (the caller's text, or kNoBrowser); the caller goes on as after an opened page (an ad's
// click still counts).
//
// Thread: main thread.

#include <string>

namespace nq_browser {

constexpr const char* kNoBrowser = "无法打开浏览器";

// True when the opener started; false when the application refused the address or no opener could run.
bool open(const std::string& url, const std::string& notice = kNoBrowser);

} // namespace nq_browser
