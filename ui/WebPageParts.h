#pragma once

// What the full web page and the pop-up web page share: taking their web view down and their loading view.
// Main thread only.

#include "platform/uikit/Geometry.h"
#include "platform/uikit/WebView.h"

#include <memory>

class LoadingView;

namespace WebPageParts {

// Stops the page, drops its delegate and removes it from the screen; `webView` is empty afterwards.
void tearDownWebView(std::shared_ptr<ui::WebView>& webView);
// Shows a full-screen loading view whose indicator keeps the `spaces` insets free; nothing when
// one is already shown.
void showLoading(std::shared_ptr<LoadingView>& loadingView, ui::EdgeInsets spaces);
// Closes the loading view, if any; `loadingView` is empty afterwards.
void closeLoading(std::shared_ptr<LoadingView>& loadingView);

} // namespace WebPageParts
