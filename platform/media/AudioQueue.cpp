/*
 * Plays client-filled PCM buffers in order through an audio sink and hands each back through a
 * callback. The device thread copies from the head of the queue in pull and records finished
 * buffers and running changes as events; a separate thread takes those events and calls the client
 * with no lock held, so callbacks may call the queue again. All of this lives in one shared State,
 * which that thread also owns. Creation opens the sink and starts the thread; disposal marks the
 * state, closes the sink and ends the thread, and later start or enqueue calls report an error.
 */
#include "platform/media/AudioQueue.h"

#include "platform/media/AudioSink.h"
#include "platform/media/MusicPlayerController.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

// Sizes follow from 2 bytes per sample: 2 channels give 4 bytes per frame. Fields not set here
// keep their defaults.
AudioStreamBasicDescription AudioStreamBasicDescription::pcm16(double rate, std::uint32_t channels) {
    AudioStreamBasicDescription f;
    f.sampleRate = rate;
    f.channelsPerFrame = channels;
    f.bytesPerFrame = channels * 2;
    f.bytesPerPacket = f.bytesPerFrame * f.framesPerPacket;
    return f;
}

namespace {

// The client holds a pointer to the header, and the header points into the two vectors. They must
// not be resized after allocation, and the whole is kept behind a unique_ptr so its address stays
// put as the list grows.
struct BufferStorage {
    AudioQueueBuffer header;
    std::vector<std::uint8_t> data;
    std::vector<AudioStreamPacketDescription> descriptions;
};

// A running change carries a null buffer, so removing the events of one buffer leaves it in place.
struct Event {
    enum Kind { Returned, RunningChanged } kind;
    AudioQueueBuffer* buffer = nullptr;
};

// The user data is also the key by which listeners are removed.
struct Listener {
    AudioQueue::IsRunningListener fn;
    void* userData = nullptr;
};

} // namespace

// Shared by the owner's calls, the sink's device thread (pull) and the callback thread. Lock order: never hold
// `mutex` while calling the sink (its device lock is held around pull) or a callback.
struct AudioQueue::State {
    std::mutex mutex;
    std::condition_variable wake;                      // mutex: events or quit
    AudioQueue* queue = nullptr;                       // set once at creation
    AudioQueue::OutputCallback callback;               // set once at creation
    void* userData = nullptr;                          // set once at creation
    std::shared_ptr<AudioSink> sink;                   // set once at creation
    std::shared_ptr<MusicPlayerController> system;     // set once at creation; its volume scales the output
    std::vector<std::unique_ptr<BufferStorage>> owned; // mutex
    std::deque<AudioQueueBuffer*> enqueued;            // mutex; the head is playing
    std::size_t playhead = 0;                          // mutex; bytes of the head already played
    bool running = false;                              // mutex
    bool paused = false;                               // mutex
    bool stopPending = false;                          // mutex; play-out stop asked
    bool disposed = false;                             // mutex
    double volume = 1.0;                               // mutex
    std::uint64_t playedBytes = 0;                     // mutex
    std::vector<Listener> listeners;                   // mutex
    std::deque<Event> events;                          // mutex
    std::mutex sinkMutex;                              // serializes sink start/pause, taken before `mutex`
    std::thread thread;

    // Pauses the sink unless the queue runs again meanwhile (a start between the stop and this call).
    void quietSinkIfStopped() {
        // Held over both the check and the pause. A start() either set its flag before the check,
        // which then leaves the sink alone, or waits for this mutex and starts the sink after the
        // pause.
        std::lock_guard sinkLock(sinkMutex);
        {
            std::lock_guard lock(mutex);
            if ((running && !paused) || disposed) {
                return; // running again, or the sink is closed
            }
        }
        sink->pause();
    }

    // Compares addresses only, so a foreign pointer can be tested without being read. The caller
    // holds the mutex.
    bool owns(AudioQueueBuffer* buffer) const {
        return std::any_of(owned.begin(), owned.end(), [&](const auto& b) { return &b->header == buffer; });
    }

    // The caller holds the mutex. Buffers go back in queue order, a half-played head included; the
    // callbacks follow later on the callback thread.
    void returnAllLocked() {
        for (auto* buffer : enqueued) {
            events.push_back({Event::Returned, buffer});
        }
        enqueued.clear();
        playhead = 0;
        wake.notify_all();
    }

    // The caller holds the mutex. Setting the current value again queues nothing, so a second
    // start() does not notify the listeners.
    void setRunningLocked(bool value) {
        if (running != value) {
            running = value;
            events.push_back({Event::RunningChanged, nullptr});
            wake.notify_all();
        }
    }

    // The sink's device thread: copies what is enqueued, scaled by the volume.
    std::size_t pull(std::uint8_t* out, std::size_t bytes) {
        std::lock_guard lock(mutex);
        // Zero bytes means nothing to play; the queued buffers and the playhead stay as they are,
        // so playing can resume at the same byte.
        if (!running || paused || disposed) {
            return 0;
        }
        const double gain = volume * (system ? system->volume() : 1.0);
        std::size_t done = 0;
        while (done < bytes && !enqueued.empty()) {
            AudioQueueBuffer* head = enqueued.front();
            std::size_t left = head->audioDataByteSize - playhead;
            // One request may span buffers: with 4096 bytes in the head, 3000 already played and
            // 2048 wanted, this takes 1096, returns the head and takes 952 from the next.
            std::size_t n = std::min(left, bytes - done);
            const auto* src = static_cast<const std::uint8_t*>(head->audioData) + playhead;
            // A gain of 1 or more copies the samples unchanged, so the queue never amplifies.
            if (gain >= 1.0) {
                std::memcpy(out + done, src, n);
            } else {
                // Samples go through memcpy because neither pointer is known to be aligned for
                // 16-bit access.
                for (std::size_t i = 0; i + 1 < n; i += 2) {
                    std::int16_t sample;
                    std::memcpy(&sample, src + i, 2);
                    auto scaled = static_cast<std::int16_t>(sample * gain);
                    std::memcpy(out + done + i, &scaled, 2);
                }
                // A last single byte is half a sample and cannot be scaled, so silence is written
                // in its place.
                if (n % 2 == 1) {
                    out[done + n - 1] = 0;
                }
            }
            done += n;
            playhead += n;
            playedBytes += n;
            if (playhead >= head->audioDataByteSize) {
                enqueued.pop_front();
                playhead = 0;
                // Only an event is queued here. Calling the client now would run its code on the
                // device thread with the mutex held, and an enqueue from it would deadlock.
                events.push_back({Event::Returned, head});
                wake.notify_all();
            }
        }
        // This completes stop(false): the queue stops once the last buffer has been copied.
        // Buffers enqueued before that moment are still played.
        if (enqueued.empty() && stopPending) {
            stopPending = false;
            setRunningLocked(false);
        }
        return done;
    }

    // Handles one event at a time in the order queued, so the client's callback and the listeners
    // never run at the same time.
    void threadMain() {
        std::unique_lock lock(mutex);
        for (;;) {
            // The condition covers spurious wake-ups and events queued before the wait began.
            // Disposal wins over events that are still waiting.
            wake.wait(lock, [this] { return disposed || !events.empty(); });
            if (disposed) {
                return;
            }
            Event event = events.front();
            events.pop_front();
            // The event was copied and removed before unlocking, so the callback may enqueue, free
            // or stop without disturbing this loop.
            if (event.kind == Event::Returned) {
                lock.unlock();
                if (callback) {
                    callback(userData, *queue, event.buffer);
                }
                lock.lock();
                continue;
            }
            // This is the state now, not when the event was queued. After a quick stop and start,
            // both notifications may find the queue running.
            bool stopped = !running;
            // Working on a copy lets a listener add or remove listeners. One removed during this
            // round can still be called in it.
            std::vector<Listener> toCall = listeners;
            lock.unlock();
            if (stopped) {
                quietSinkIfStopped(); // after a play-out stop: the device is quiet already
            }
            for (auto& listener : toCall) {
                listener.fn(listener.userData, *queue);
            }
            lock.lock();
        }
    }
};

AudioQueue::AudioQueue(const AudioStreamBasicDescription& format, std::shared_ptr<State> state)
    : format_(format), state_(std::move(state)) {}

std::shared_ptr<AudioQueue> AudioQueue::newOutput(const AudioStreamBasicDescription& format, OutputCallback callback,
                                                  void* userData, std::shared_ptr<AudioSink> sink, int* status) {
    auto fail = [status](int code) -> std::shared_ptr<AudioQueue> {
        if (status) {
            *status = code;
        }
        return nullptr;
    };
    // Both flags must be set; other flags are not examined here.
    constexpr std::uint32_t kNeeded = kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked;
    // Allows 16-bit linear PCM only, with one frame per packet, 1 to 8 channels and a rate of 1 to
    // 384000. The gain code in pull relies on the 16-bit samples.
    if (format.formatID != kAudioFormatLinearPCM || (format.formatFlags & kNeeded) != kNeeded ||
        format.bitsPerChannel != 16 || format.framesPerPacket != 1 || format.channelsPerFrame == 0 ||
        format.channelsPerFrame > 8 || format.sampleRate < 1 || format.sampleRate > 384000) {
        return fail(kAudioQueueErrInvalidFormat);
    }
    auto state = std::make_shared<State>();
    state->callback = std::move(callback);
    state->userData = userData;
    state->sink = sink ? std::move(sink) : makeDefaultAudioSink();
    state->system = MusicPlayerController::applicationMusicPlayer();
    // The sink gets a raw pointer because a shared one would make State and sink own each other.
    // It stays valid since dispose closes the sink before State is released.
    State* raw = state.get();
    // A sink that cannot open is reported with the same code as an unsupported format. The device
    // may pull from here on, but gets nothing until the queue runs.
    if (!state->sink->open(static_cast<int>(format.sampleRate), static_cast<int>(format.channelsPerFrame),
                           [raw](std::uint8_t* out, std::size_t bytes) { return raw->pull(out, bytes); })) {
        return fail(kAudioQueueErrInvalidFormat);
    }
    std::shared_ptr<AudioQueue> queue(new AudioQueue(format, state));
    // Set before the thread starts, because the thread reads it without a lock.
    state->queue = queue.get();
    // The thread owns a share of State, so State outlives the queue object when the client
    // disposes of the queue from its own callback.
    state->thread = std::thread([state] { state->threadMain(); });
    if (status) {
        *status = kAudioQueueNoErr;
    }
    return queue;
}

AudioQueue::~AudioQueue() {
    // Does nothing when the client has already disposed of the queue.
    dispose(true);
}

AudioQueueBuffer* AudioQueue::allocateBuffer(std::uint32_t bytes, std::uint32_t packetDescriptions) {
    if (bytes == 0) {
        return nullptr;
    }
    auto storage = std::make_unique<BufferStorage>();
    storage->data.assign(bytes, 0);
    storage->descriptions.resize(packetDescriptions);
    storage->header.audioDataBytesCapacity = bytes;
    // Taken only after the vector has its final size, since resizing could move the data.
    storage->header.audioData = storage->data.data();
    storage->header.packetDescriptionCapacity = packetDescriptions;
    storage->header.packetDescriptions = packetDescriptions ? storage->descriptions.data() : nullptr;
    // The memory is prepared before locking, so the device thread does not wait for an allocation.
    std::lock_guard lock(state_->mutex);
    if (state_->disposed) {
        return nullptr;
    }
    state_->owned.push_back(std::move(storage));
    return &state_->owned.back()->header;
}

int AudioQueue::freeBuffer(AudioQueueBuffer* buffer) {
    std::lock_guard lock(state_->mutex);
    auto& owned = state_->owned;
    auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& b) { return &b->header == buffer; });
    // A buffer still in the queue is refused, because pull reads from it. One already returned or
    // never enqueued may be freed, even after disposal.
    if (it == owned.end() ||
        std::find(state_->enqueued.begin(), state_->enqueued.end(), buffer) != state_->enqueued.end()) {
        return kAudioQueueErrInvalidBuffer;
    }
    // Drops a return that is still queued, so the callback thread is not later given a pointer to
    // freed memory.
    std::erase_if(state_->events, [&](const Event& e) { return e.buffer == buffer; });
    owned.erase(it);
    return kAudioQueueNoErr;
}

int AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer) {
    std::lock_guard lock(state_->mutex);
    if (state_->disposed) {
        return kAudioQueueErrDisposed;
    }
    // The order matters: ownership is checked before the buffer's size is read, so an unknown
    // pointer is not dereferenced. Enqueueing a buffer twice is refused, as it would come back
    // twice.
    if (!buffer || !state_->owns(buffer) ||
        std::find(state_->enqueued.begin(), state_->enqueued.end(), buffer) != state_->enqueued.end() ||
        buffer->audioDataByteSize > buffer->audioDataBytesCapacity) {
        return kAudioQueueErrInvalidBuffer;
    }
    if (buffer->audioDataByteSize == 0) {
        return kAudioQueueErrBufferEmpty;
    }
    // Allowed while the queue is stopped, so a client can fill it before start().
    state_->enqueued.push_back(buffer);
    return kAudioQueueNoErr;
}

int AudioQueue::start() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->disposed) {
            return kAudioQueueErrDisposed;
        }
        // Also resumes after pause(), continuing at the byte where the head was left.
        state_->paused = false;
        state_->setRunningLocked(true);
    }
    std::lock_guard sinkLock(state_->sinkMutex);
    // The flags are set first so that the first pull finds the queue running. The state mutex is
    // free by now, as the sink's device lock is held around pull.
    state_->sink->start();
    return kAudioQueueNoErr;
}

int AudioQueue::pause() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->disposed) {
            return kAudioQueueErrDisposed;
        }
        // The queue still counts as running, so the listeners are not told; only the device falls
        // quiet.
        state_->paused = true;
    }
    state_->quietSinkIfStopped();
    return kAudioQueueNoErr;
}

int AudioQueue::reset() {
    std::lock_guard lock(state_->mutex);
    if (state_->disposed) {
        return kAudioQueueErrDisposed;
    }
    state_->returnAllLocked();
    // With the queue emptied, a pending play-out stop has nothing left to wait for. It is
    // completed here because a paused pull returns before reaching its own check.
    if (state_->stopPending) {
        state_->stopPending = false;
        state_->setRunningLocked(false);
    }
    return kAudioQueueNoErr;
}

// Moves no data; it only reports whether the queue is disposed.
int AudioQueue::flush() {
    std::lock_guard lock(state_->mutex);
    return state_->disposed ? kAudioQueueErrDisposed : kAudioQueueNoErr;
}

int AudioQueue::stop(bool immediate) {
    bool quiet = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->disposed) {
            return kAudioQueueErrDisposed;
        }
        // An immediate stop gives every buffer back at once, unplayed data included. Otherwise the
        // queue plays out and pull finishes the stop; on a queue that is not running, that form
        // changes nothing.
        if (immediate) {
            state_->returnAllLocked();
            state_->stopPending = false;
            state_->paused = false;
            state_->setRunningLocked(false);
            quiet = true;
        } else if (state_->running) {
            // Nothing is left to play out, so the stop completes here.
            if (state_->enqueued.empty()) {
                state_->setRunningLocked(false);
                quiet = true;
            } else {
                state_->stopPending = true;
            }
        }
    }
    // Called after the block has released the mutex, because quietSinkIfStopped takes it again
    // after the sink mutex.
    if (quiet) {
        state_->quietSinkIfStopped();
    }
    return kAudioQueueNoErr;
}

int AudioQueue::dispose(bool /*immediate*/) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->disposed) {
            return kAudioQueueNoErr;
        }
        // Set before the sink closes, so a pull in the meantime copies nothing. Waiting events are
        // cleared: buffers still queued are not returned and the listeners hear of no change.
        state_->disposed = true;
        state_->running = false;
        state_->events.clear();
        state_->enqueued.clear();
        state_->wake.notify_all();
    }
    {
        // Not while a start or pause of the sink runs on another thread (the callback thread or the owner's).
        std::lock_guard sinkLock(state_->sinkMutex);
        // The state mutex is free here, since a pull in progress needs it to finish.
        state_->sink->close();
    }
    if (state_->thread.joinable()) {
        // A thread cannot join itself. From any other thread, the join waits for a callback in
        // progress, so none is running once dispose returns.
        if (state_->thread.get_id() == std::this_thread::get_id()) {
            state_->thread.detach(); // disposed from its own callback: the thread ends when the callback returns
        } else {
            state_->thread.join();
        }
    }
    return kAudioQueueNoErr;
}

bool AudioQueue::isRunning() const {
    std::lock_guard lock(state_->mutex);
    // Stays true while paused and while a stop(false) is playing out.
    return state_->running;
}

double AudioQueue::volume() const {
    std::lock_guard lock(state_->mutex);
    return state_->volume;
}

int AudioQueue::setVolume(double volume) {
    std::lock_guard lock(state_->mutex);
    // Takes effect with the next pull, including for buffers already enqueued.
    state_->volume = std::clamp(volume, 0.0, 1.0);
    return kAudioQueueNoErr;
}

int AudioQueue::addIsRunningListener(IsRunningListener listener, void* userData) {
    std::lock_guard lock(state_->mutex);
    if (state_->disposed) {
        return kAudioQueueErrDisposed;
    }
    // The listener is not called with the present state, only for changes handled after this.
    state_->listeners.push_back({std::move(listener), userData});
    return kAudioQueueNoErr;
}

int AudioQueue::removeIsRunningListener(void* userData) {
    std::lock_guard lock(state_->mutex);
    // Removes every listener registered with this user data. Finding none is not an error.
    std::erase_if(state_->listeners, [&](const Listener& l) { return l.userData == userData; });
    return kAudioQueueNoErr;
}

std::uint64_t AudioQueue::playedBytes() const {
    std::lock_guard lock(state_->mutex);
    // Counts bytes copied to the device since creation; stop and reset do not clear it. At 4 bytes
    // per frame, 176400 bytes are 44100 frames.
    return state_->playedBytes;
}

} // namespace media
