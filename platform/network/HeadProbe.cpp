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
    // Main thread from here on.
    Completion completion; // empty once delivered or cancelled
    std::shared_ptr<Transport> transport;
    Transport::TaskId task = 0;

    // The answer is whole once the head came: the rest of the body is not waited for.
    void deliver(Answer answer) {
        transport->cancel(task);
        if (auto done = std::exchange(completion, nullptr)) {
            done(answer);
        }
    }
};

std::unique_ptr<HeadProbe> HeadProbe::start(URLRequest request, double deadline, Completion completion) {
    std::unique_ptr<HeadProbe> probe(new HeadProbe);
    auto state = std::make_shared<State>();
    state->completion = std::move(completion);
    state->transport = Transport::shared();
    request.setValueForHTTPHeaderField("bytes=0-0", "Range");
    // Delivered on the main loop, after start() returned and set the task.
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
    Transport::Handlers handlers;
    handlers.bodyLimit = kBodyBytes;
    handlers.response = [state, end](const HTTPURLResponse& response) {
        {
            std::lock_guard lock(state->mutex);
            state->response = response;
        }
        end(std::nullopt);
    };
    handlers.finish = [end] { end(std::nullopt); };
    handlers.fail = [end](const Error& e) { end(e); };
    state->task = state->transport->start(request, std::move(handlers));
    probe->state_ = state;
    probe->deadline_ = ns::Timer::scheduled(deadline, false, [state] {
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
    state_->transport->cancel(state_->task);
    state_->completion = nullptr;
    state_.reset();
}

} // namespace net
