#pragma once

// What the full web page and the pop-up web page share: taking their web view down.
// Main thread only.

#include "platform/uikit/WebView.h"

#include <memory>

namespace web_page {

// Stops the page, drops its delegate and removes it from the screen; `webView` is empty afterwards.
void tearDownWebView(std::shared_ptr<ui::WebView>& webView);

} // namespace web_page
