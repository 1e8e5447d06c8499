/*
 * Keeps the session's state under one mutex and reports changes to listeners on a thread of its
 * own. Each raise function hands a closure to deliver(), which queues it for the Worker to run in
 * order; interruptions and route changes are also posted as notifications through the main
 * dispatch. State and queue have separate mutexes that are not held together: raisers release
 * mutex_ before queueing, and the Worker runs a delivery with its own mutex free. Listeners are
 * copied out under mutex_ and called after its release, so they may call back into the session.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/SharedInstance.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

namespace media {

// The audio thread: runs deliveries in order.
struct AudioSession::Worker {
    std::mutex mutex;
    std::condition_variable wake;            // mutex
    std::deque<std::function<void()>> tasks; // mutex
    // Both only grow: queued counts deliveries accepted, done those that have returned, so
    // comparing them tells how far the thread has got.
    std::uint64_t queued = 0, done = 0;      // mutex
    bool quit = false;                       // mutex
    // Declared last so that the mutex, queue and counters exist before run() starts using them.
    std::thread thread;

    Worker() : thread([this] { run(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            quit = true;
            wake.notify_all();
        }
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach(); // the session died inside one of its listeners
        } else {
            thread.join();
        }
    }
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            // The condition variable is shared with waitUntilDelivered(), so a wake-up may not
            // concern this thread and the predicate checks again. Quit is tested before the queue,
            // so deliveries not yet begun are dropped at shutdown.
            wake.wait(lock, [this] { return quit || !tasks.empty(); });
            if (quit) {
                return;
            }
            auto task = std::move(tasks.front());
            tasks.pop_front();
            // Unlocked while the task runs, so a listener may raise another event, which locks
            // this mutex in deliver().
            lock.unlock();
            task();
            lock.lock();
            // Counted after the task returns, so a waiter sees finished calls and not merely
            // started ones.
            ++done;
            wake.notify_all();
        }
    }
};

namespace {

bool knownCategory(const std::string& category) {
    for (const char* known : {"AVAudioSessionCategoryAmbient", "AVAudioSessionCategorySoloAmbient",
                              "AVAudioSessionCategoryPlayback", "AVAudioSessionCategoryRecord",
                              "AVAudioSessionCategoryPlayAndRecord", "AVAudioSessionCategoryAudioProcessing"}) {
        if (category == known) {
            return true;
        }
    }
    return false;
}

} // namespace

AudioSession::AudioSession() : worker_(std::make_unique<Worker>()) {}

// worker_ is the last member declared and so is destroyed first: when another thread destroys the
// session, the join lets a running delivery finish while mutex_ and the listeners still exist.
AudioSession::~AudioSession() = default;

std::shared_ptr<AudioSession> AudioSession::shared() {
    return ns::sharedInstance<AudioSession>().get();
}

std::shared_ptr<AudioSession> AudioSession::exchangeShared(std::shared_ptr<AudioSession> replacement) {
    return ns::sharedInstance<AudioSession>().exchange(std::move(replacement));
}

bool AudioSession::setCategory(const std::string& category, std::string* error) {
    if (!knownCategory(category)) {
        if (error) {
            *error = "unknown audio session category: " + category;
        }
        return false;
    }
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        // Setting the category already in force succeeds without raising an event.
        changed = category_ != category;
        category_ = category;
    }
    if (changed) {
        // Raised after the lock is released, because raiseRouteChange() takes mutex_ itself. The
        // route is passed back unchanged, so listeners get the current name as the old route.
        raiseRouteChange(kAudioSessionRouteChangeReasonCategoryChange, currentRouteName());
    }
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::setActive(bool active, std::string* /*error*/) {
    std::lock_guard lock(mutex_);
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

int AudioSession::initialize(void* clientData, InterruptionListener listener) {
    std::lock_guard lock(mutex_);
    initialized_ = true;
    // Replaced together with the listener, so a delivery never pairs one registration's function
    // with another's data. A null listener turns the calls off.
    clientData_ = clientData;
    interruption_ = std::move(listener);
    return 0;
}

int AudioSession::addPropertyListener(std::uint32_t property, PropertyListener listener, void* clientData) {
    // Calling an empty std::function would throw on the audio thread, so it is refused here.
    if (!listener) {
        return -50; // a parameter error, as the platform answered
    }
    std::lock_guard lock(mutex_);
    // Duplicates are kept: a listener added twice is called twice for each event.
    properties_.push_back({property, std::move(listener), clientData});
    return 0;
}

int AudioSession::removePropertyListener(std::uint32_t property, void* clientData) {
    std::lock_guard lock(mutex_);
    // Matched by property and clientData because std::function objects cannot be compared. Finding
    // no match still returns 0.
    std::erase_if(properties_,
                  [&](const PropertyEntry& e) { return e.property == property && e.clientData == clientData; });
    return 0;
}

std::string AudioSession::currentRouteName() const {
    std::lock_guard lock(mutex_);
    return route_;
}

int AudioSession::overrideAudioRoute(AudioRouteOverride route) {
    std::lock_guard lock(mutex_);
    // Only recorded; route_ stays as it is and no listener is told.
    overrides_.push_back(route);
    return 0;
}

std::vector<AudioRouteOverride> AudioSession::routeOverrides() const {
    std::lock_guard lock(mutex_);
    return overrides_;
}

void AudioSession::deliver(std::function<void()> fn) {
    std::lock_guard lock(worker_->mutex);
    worker_->tasks.push_back(std::move(fn));
    ++worker_->queued;
    worker_->wake.notify_all();
}

// Each delivery reads the listeners when it runs, so one removed meanwhile is not called.
void AudioSession::raiseInterruption(bool begin) {
    const void* sender = this;
    std::uint32_t state = begin ? kAudioSessionBeginInterruption : kAudioSessionEndInterruption;
    deliver([this, state] {
        InterruptionListener fn;
        void* clientData = nullptr;
        {
            std::lock_guard lock(mutex_);
            fn = interruption_;
            clientData = clientData_;
        }
        if (fn) {
            fn(clientData, state);
        }
    });
    // Takes a separate path from the listener call, so neither order is assured, and
    // waitUntilDelivered() does not cover it.
    ns::dispatchAsyncMain(ns::guard(this, [sender, begin] {
        ns::NotificationCenter::shared()->post(
            AudioSessionInterruptionNotification, sender, {},
            ns::Value::dictionaryOf({{AudioSessionInterruptionTypeKey, begin ? 1 : 0}}));
    }));
}

void AudioSession::raiseRouteChange(int reason, const std::string& newRoute) {
    std::string oldRoute;
    {
        std::lock_guard lock(mutex_);
        // Swapped in one locked step, so concurrent raises each report the route they really
        // replaced.
        oldRoute = std::exchange(route_, newRoute);
    }
    ns::Value info = ns::Value::dictionaryOf(
        {{AudioSessionRouteChangeReasonKey, reason}, {AudioSessionRouteChangeOldRouteKey, oldRoute}});
    deliver([this, info] {
        // Works on a copy, so a listener can add or remove entries without disturbing the loop;
        // such changes count from the next delivery.
        std::vector<PropertyEntry> listeners;
        {
            std::lock_guard lock(mutex_);
            for (const auto& e : properties_) {
                if (e.property == kAudioSessionProperty_AudioRouteChange) {
                    listeners.push_back(e);
                }
            }
        }
        for (auto& e : listeners) {
            e.fn(e.clientData, kAudioSessionProperty_AudioRouteChange, info);
        }
    });
    const void* sender = this;
    ns::dispatchAsyncMain(ns::guard(this, [sender, reason] {
        ns::NotificationCenter::shared()->post(
            AudioSessionRouteChangeNotification, sender, {},
            ns::Value::dictionaryOf({{AudioSessionRouteChangeNotificationReasonKey, reason}}));
    }));
}

void AudioSession::raiseInputAvailable(bool available) {
    deliver([this, available] {
        std::vector<PropertyEntry> listeners;
        {
            std::lock_guard lock(mutex_);
            for (const auto& e : properties_) {
                if (e.property == kAudioSessionProperty_AudioInputAvailable) {
                    listeners.push_back(e);
                }
            }
        }
        for (auto& e : listeners) {
            e.fn(e.clientData, kAudioSessionProperty_AudioInputAvailable, ns::Value(available ? 1 : 0));
        }
    });
}

bool AudioSession::waitUntilDelivered(double realCap) {
    std::unique_lock lock(worker_->mutex);
    // Fixed at entry, so later raises do not prolong the wait: with 5 queued and 3 done it returns
    // once done reaches 5. Called from a listener it can only time out, as that delivery is not
    // counted until it returns.
    std::uint64_t target = worker_->queued;
    return worker_->wake.wait_for(lock, std::chrono::duration<double>(realCap),
                                  [&] { return worker_->done >= target; });
}

} // namespace media
