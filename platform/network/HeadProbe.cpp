#include "platform/network/HeadProbe.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Timer.h"

#include <mutex>

namespace net {

namespace {

// Body bytes read before the probe stops the transfer: the head is what it asked for.
constexpr std::int64_t kBodyBytes = 16;

} // namespace

struct HeadProbe::State {
    std::mutex mutex;
    std::optional<HTTPURLResponse> response; // the transport's thread writes it
    Completion completion;                   // main thread; empty once delivered or cancelled

    void deliver(Answer answer) {
        if (auto done = std::exchange(completion, nullptr)) {
            done(answer);
        }
    }
};

std::unique_ptr<HeadProbe> HeadProbe::start(URLRequest request, double deadline, Completion completion) {
    std::unique_ptr<HeadProbe> probe(new HeadProbe);
    auto state = std::make_shared<State>();
    state->completion = std::move(completion);
    request.setValueForHTTPHeaderField("bytes=0-0", "Range");
    Transport::Handlers handlers;
    handlers.bodyLimit = kBodyBytes;
    handlers.response = [state](const HTTPURLResponse& response) {
        std::lock_guard lock(state->mutex);
        state->response = response;
    };
    auto end = [state](std::optional<Error> error) {
        ns::dispatchAsyncMain([state, error = std::move(error)] {
            Answer answer;
            {
                std::lock_guard lock(state->mutex);
                answer.response = state->response;
            }
            if (!answer.response) {
                answer.error = error;
            }
            state->deliver(std::move(answer));
        });
    };
    handlers.finish = [end] { end(std::nullopt); };
    handlers.fail = [end](const Error& e) { end(e); };
    probe->state_ = state;
    probe->transport_ = Transport::shared();
    probe->task_ = probe->transport_->start(request, std::move(handlers));
    probe->deadline_ =
        ns::Timer::scheduled(deadline, false, [state, transport = probe->transport_, task = probe->task_] {
            transport->cancel(task);
            state->deliver({std::nullopt, Error::make(ErrorTimedOut, "no answer within the probe's deadline")});
        });
    return probe;
}

HeadProbe::~HeadProbe() {
    cancel();
}

void HeadProbe::cancel() {
    if (!state_) {
        return;
    }
    deadline_->invalidate();
    transport_->cancel(task_);
    state_->completion = nullptr;
    state_.reset();
}

} // namespace net
