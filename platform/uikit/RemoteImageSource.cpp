#include "platform/uikit/RemoteImageSource.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/uikit/Image.h"

#include <set>

namespace ui {

namespace {
// Handles cancelled before their (failed) answer was delivered. Never destroyed: views held by other statics
// cancel their loads as those statics go at exit, in no order relative to this one.
std::set<RemoteImageSource::Handle>& cancelledHandles() {
    static auto* const handles = new std::set<RemoteImageSource::Handle>;
    return *handles;
}
} // namespace

std::shared_ptr<RemoteImageSource> RemoteImageSource::shared() {
    return ns::sharedInstance<RemoteImageSource>().get();
}

std::shared_ptr<RemoteImageSource> RemoteImageSource::exchangeShared(std::shared_ptr<RemoteImageSource> replacement) {
    return ns::sharedInstance<RemoteImageSource>().exchange(std::move(replacement));
}

RemoteImageSource::Handle RemoteImageSource::load(const std::string& /*url*/, Completion completion) {
    // Without a network layer there is no picture: answer "failed" on a later turn.
    static Handle next = 0;
    Handle handle = ++next;
    ns::RunLoop::main().post([handle, completion = std::move(completion)] {
        if (cancelledHandles().erase(handle) == 0 && completion) {
            completion(nullptr);
        }
    });
    return handle;
}

void RemoteImageSource::cancel(Handle handle) {
    if (handle != 0) {
        cancelledHandles().insert(handle);
    }
}

} // namespace ui
