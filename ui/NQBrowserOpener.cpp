/*
 * Hands a web address to the desktop and reports failure on two paths: at once when openURL
 * returns false, or later through the exit handler when the started opener ends with a non-zero
 * status. A true result therefore says only that the opener started.
 */
#include "ui/NQBrowserOpener.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/URLOpener.h"
#include "ui/NQAutocloseToastView.h"

namespace nq_browser {

namespace {

void tellNoBrowser(const std::string& notice) {
    NQAutocloseToastView::sharedView()->showWithText(true, notice);
}

} // namespace

bool open(const std::string& url, const std::string& notice) {
    const auto application = ui::Application::shared();
    if (!application->canOpenURL(url)) {
        // A refused address returns without a notice.
        return false;
    }
    // The handler is set before openURL so that it is in place when the opener ends; it holds its
    // own copy of the notice, since open has returned by then.
    if (const auto opener = ui::URLOpener::shared()) {
        // xdg-open ends with 3 when no browser is there to take the address, 4 when the browser failed.
        opener->setExitHandler([notice](int status) {
            if (status != 0) {
                ns::log::warning("the desktop opener could not open a web page (status " + std::to_string(status) +
                                 ")");
                // Goes through the main queue because the toast may only be shown on the main
                // thread.
                ns::dispatchAsyncMain([notice] { tellNoBrowser(notice); });
            }
        });
    }
    if (application->openURL(url)) {
        return true;
    }
    tellNoBrowser(notice);
    return false;
}

} // namespace nq_browser
