/*
 * Checks how an audio queue takes buffers, feeds their samples to a sink, hands the buffers back
 * through a callback and reports when it starts and stops running. The samples are drawn by the
 * test's own pulls, by a null sink on the manual clock or by SDL's dummy driver. Callbacks come on
 * another thread, so a test enqueues, starts, pulls or advances the clock, and then waits on
 * shared state under a lock before it looks at what came back. The callbacks hold raw pointers to
 * that state, which therefore has to outlive the queue's use of it.
 */
#include "platform/media/AudioQueue.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/AudioSink.h"
#include "platform/media/MusicPlayerController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using media::AudioQueue;
using media::AudioQueueBuffer;
using media::AudioStreamBasicDescription;

// What the queue's callback thread reported, awaited with a real-time cap (never a fixed sleep).
struct Recorder {
    // Guards the lists and the thread id, which callbacks write while the test waits.
    std::mutex mutex;
    std::condition_variable changed;
    // One entry per hand-back, in order, so a buffer that is enqueued again and played again
    // appears twice.
    std::vector<AudioQueueBuffer*> returned;
    // What isRunning said at each report, read from the queue at that moment: a start followed by
    // a stop leaves {true, false}.
    std::vector<bool> runningSeen;
    std::thread::id callbackThread;

    void onReturn(AudioQueueBuffer* buffer) {
        std::lock_guard lock(mutex);
        returned.push_back(buffer);
        callbackThread = std::this_thread::get_id();
        changed.notify_all();
    }
    void onRunning(AudioQueue& queue) {
        std::lock_guard lock(mutex);
        runningSeen.push_back(queue.isRunning());
        changed.notify_all();
    }
    // The predicate runs with the mutex held, so it reads the fields directly; calling
    // returnedCount from it would lock the same mutex twice. The result is false if the predicate
    // still fails after ten seconds.
    template <class Pred> bool waitFor(Pred pred) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), pred);
    }
    std::size_t returnedCount() {
        std::lock_guard lock(mutex);
        return returned.size();
    }
};

// Makes a mono queue whose buffer callback and running listener both write to recorder, passed as
// a raw pointer. The result may be null, so callers assert on it before use.
std::shared_ptr<AudioQueue> makeQueue(Recorder& recorder, std::shared_ptr<media::AudioSink> sink, double rate = 8000) {
    auto queue = AudioQueue::newOutput(
        AudioStreamBasicDescription::pcm16(rate, 1),
        [](void* user, AudioQueue&, AudioQueueBuffer* buffer) { static_cast<Recorder*>(user)->onReturn(buffer); },
        &recorder, std::move(sink));
    if (queue) {
        queue->addIsRunningListener([](void* user, AudioQueue& q) { static_cast<Recorder*>(user)->onRunning(q); },
                                    &recorder);
    }
    return queue;
}

// Fills `frames` mono samples with value and enqueues the buffer.
AudioQueueBuffer* enqueueFrames(AudioQueue& queue, std::uint32_t frames, std::int16_t value) {
    // A mono 16-bit frame is two bytes, and the 1 makes room for the packet description filled in
    // below.
    AudioQueueBuffer* buffer = queue.allocateBuffer(frames * 2, 1);
    auto* samples = static_cast<std::int16_t*>(buffer->audioData);
    std::fill(samples, samples + frames, value);
    buffer->audioDataByteSize = frames * 2;
    // A single description covers the whole buffer from offset 0: for 400 frames it is {0, 400,
    // 800}.
    buffer->packetDescriptions[0] = {0, frames, frames * 2};
    buffer->packetDescriptionCount = 1;
    EXPECT_EQ(queue.enqueueBuffer(buffer), media::kAudioQueueNoErr);
    return buffer;
}

// A sink the test pulls by hand, to see the bytes the queue produces.
class HandSink final : public media::AudioSink {
public:
    bool open(int, int, Pull pull) override {
        // Keeps the queue's pull function for the test to call; the rate and channel count play no
        // part here.
        pull_ = std::move(pull);
        return true;
    }
    // Starting and pausing do nothing here, so an empty pull before start or during a pause is the
    // queue's doing and not the sink's.
    void start() override {}
    void pause() override {}
    void close() override {}
    // Gives back just the samples the queue says it wrote: pull(4) with one sample left returns a
    // vector of one. The 0x7777 fill would show up in the result if the queue counted samples it
    // had not written. The sink must have been opened first.
    std::vector<std::int16_t> pull(std::size_t samples) {
        std::vector<std::int16_t> out(samples, 0x7777);
        std::size_t bytes = pull_(reinterpret_cast<std::uint8_t*>(out.data()), samples * 2);
        out.resize(bytes / 2);
        return out;
    }

private:
    Pull pull_;
};

// A sink whose pause holds until the test lets it go, and which notes a close that comes while a pause runs.
class HeldPauseSink final : public media::AudioSink {
public:
    bool open(int, int, Pull) override { return true; }
    void start() override {}
    // Announces itself before it blocks, so waitInPause can tell that the pause is under way. The
    // wait gives up the mutex, which lets close and release run while the pause is held.
    void pause() override {
        std::unique_lock lock(mutex_);
        inPause_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        inPause_ = false;
    }
    void close() override {
        std::lock_guard lock(mutex_);
        // Once set it stays set, so a later close outside a pause cannot hide an earlier one
        // inside it.
        closedDuringPause_ = closedDuringPause_ || inPause_;
        closed_ = true;
        changed_.notify_all();
    }
    // False if no pause has begun within ten seconds.
    bool waitInPause() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return inPause_; });
    }
    // Whether close came before the pause was let go, waiting a moment for it: only a close that does not
    // wait for the pause can come.
    bool closeCameDuringPause() {
        std::unique_lock lock(mutex_);
        // When the queue holds the close back, the whole 300 ms pass here, since nothing ends the
        // wait early.
        changed_.wait_for(lock, std::chrono::milliseconds(300), [this] { return closed_; });
        return closedDuringPause_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inPause_ = false;
    // Not set back, so a pause after the release returns at once.
    bool released_ = false;
    bool closed_ = false;
    bool closedDuringPause_ = false;
};

// dispose closes the sink under the same lock as start and pause, so it never meets a pause in progress.
TEST(AudioQueueTest, DisposeWaitsForAPauseOfTheSink) {
    Recorder recorder;
    auto sink = std::make_shared<HeldPauseSink>();
    auto queue = makeQueue(recorder, sink);
    ASSERT_TRUE(queue);
    ASSERT_EQ(queue->start(), media::kAudioQueueNoErr);
    // The pause blocks until release is called, so it needs a thread of its own, and so does the
    // dispose that has to wait behind it.
    std::thread pausing([&] { queue->pause(); });
    // The dispose may begin only once the pause is inside the sink; if it ran first, the two would
    // not overlap and the check would prove nothing.
    ASSERT_TRUE(sink->waitInPause());
    std::thread disposing([&] { queue->dispose(true); });
    EXPECT_FALSE(sink->closeCameDuringPause());
    // Must come before the joins: the pausing thread cannot end until it is released.
    sink->release();
    pausing.join();
    disposing.join();
}

TEST(AudioQueueTest, RefusesFormatsOtherThan16BitSignedPackedPCM) {
    struct Case {
        const char* name;
        void (*change)(AudioStreamBasicDescription&);
    } cases[] = {
        {"float flags", [](AudioStreamBasicDescription& f) { f.formatFlags = 1; }},
        {"8 bits", [](AudioStreamBasicDescription& f) { f.bitsPerChannel = 8; }},
        {"no channels", [](AudioStreamBasicDescription& f) { f.channelsPerFrame = 0; }},
        {"no rate", [](AudioStreamBasicDescription& f) { f.sampleRate = 0; }},
        {"not PCM", [](AudioStreamBasicDescription& f) { f.formatID = 0x2E6D7033; }},
        {"two frames a packet", [](AudioStreamBasicDescription& f) { f.framesPerPacket = 2; }},
    };
    // Each case spoils one field of a format that is otherwise valid, so a refusal can be put down
    // to that field.
    for (const auto& c : cases) {
        auto format = AudioStreamBasicDescription::pcm16(44100, 2);
        c.change(format);
        // Set afresh for each case, so a status left by the case before cannot pass for this one.
        int status = 0;
        auto queue = AudioQueue::newOutput(format, nullptr, nullptr,
                                           media::makeNullAudioSink(media::NullSinkPace::LoopClock), &status);
        EXPECT_EQ(queue, nullptr) << c.name;
        EXPECT_EQ(status, media::kAudioQueueErrInvalidFormat) << c.name;
    }
    auto format = AudioStreamBasicDescription::pcm16(44100, 2);
    EXPECT_EQ(format.formatFlags, 12u);
    // Two channels of two bytes make a 4-byte frame, and with one frame to a packet the packet has
    // 4 bytes too.
    EXPECT_EQ(format.bytesPerFrame, 4u);
    EXPECT_EQ(format.bytesPerPacket, 4u);
}

TEST(AudioQueueTest, PlaysBuffersInOrderScaledByVolumeAndHandsThemBackOnItsOwnThread) {
    Recorder recorder;
    auto sink = std::make_shared<HandSink>();
    // The output depends on the system volume as well as the queue's own, so the test puts in a
    // controller of its own; at 1.0 the first pull shows the samples unscaled.
    ns::ScopedOverride<media::MusicPlayerController> system(std::make_shared<media::MusicPlayerController>(1.0));
    auto queue = makeQueue(recorder, sink);
    ASSERT_TRUE(queue);
    AudioQueueBuffer* first = enqueueFrames(*queue, 3, 1000);
    AudioQueueBuffer* second = enqueueFrames(*queue, 2, -2000);
    EXPECT_TRUE(sink->pull(4).empty()) << "nothing plays before start";
    ASSERT_EQ(queue->start(), media::kAudioQueueNoErr);
    // Four samples reach across the boundary: three from the first buffer and one from the second.
    // That uses up the first buffer alone, so it is the one handed back.
    EXPECT_EQ(sink->pull(4), (std::vector<std::int16_t>{1000, 1000, 1000, -2000}));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 1; }));
    EXPECT_EQ(recorder.returned[0], first);
    EXPECT_NE(recorder.callbackThread, std::this_thread::get_id());

    queue->setVolume(0.5);
    system.get()->setVolume(0.5); // the system volume
    // Both volumes multiply: -2000 x 0.5 x 0.5 = -500.
    EXPECT_EQ(sink->pull(4), (std::vector<std::int16_t>{-500})) << "the rest of the second buffer, then silence";
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 2; }));
    EXPECT_EQ(recorder.returned[1], second);
    // Five frames of two bytes; the silence that followed them is not counted.
    EXPECT_EQ(queue->playedBytes(), 10u);

    queue->pause();
    // With a buffer waiting, the empty pull that follows is due to the pause and not to a lack of
    // data.
    enqueueFrames(*queue, 2, 5);
    EXPECT_TRUE(sink->pull(2).empty()) << "paused";
    EXPECT_TRUE(queue->isRunning()) << "a paused queue still runs";

    // Refusals: an empty buffer, one enqueued twice, one not of this queue.
    AudioQueueBuffer* empty = queue->allocateBuffer(16);
    EXPECT_EQ(queue->enqueueBuffer(empty), media::kAudioQueueErrBufferEmpty);
    // A buffer that was handed back may be enqueued again. The queue is still paused, so the
    // buffer stays waiting and the second attempt finds it already enqueued.
    EXPECT_EQ(queue->enqueueBuffer(recorder.returned[0]), media::kAudioQueueNoErr);
    EXPECT_EQ(queue->enqueueBuffer(recorder.returned[0]), media::kAudioQueueErrInvalidBuffer);
    AudioQueueBuffer stranger;
    EXPECT_EQ(queue->enqueueBuffer(&stranger), media::kAudioQueueErrInvalidBuffer);
    queue->dispose();
    // This buffer is still empty, yet the status is the disposed one: that check comes ahead of
    // the check for an empty buffer.
    EXPECT_EQ(queue->enqueueBuffer(empty), media::kAudioQueueErrDisposed);
}

// A decoder waiting for packets blocks inside the callback; the device keeps pulling meanwhile.
TEST(AudioQueueTest, ABlockedRefillCallbackDoesNotStallTheDevice) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        // `inside` tells the test that a callback has been entered; `open` lets the callbacks go
        // on.
        bool inside = false, open = false;
        int calls = 0;
    } gate;
    auto sink = std::make_shared<HandSink>();
    auto queue = AudioQueue::newOutput(
        AudioStreamBasicDescription::pcm16(8000, 1),
        [](void* user, AudioQueue&, AudioQueueBuffer*) {
            auto* g = static_cast<Gate*>(user);
            std::unique_lock lock(g->mutex);
            ++g->calls;
            g->inside = true;
            g->changed.notify_all();
            // Once open is set it stays set, so callbacks after the first pass straight through.
            g->changed.wait(lock, [g] { return g->open; });
        },
        &gate, sink);
    ASSERT_TRUE(queue);
    enqueueFrames(*queue, 2, 1);
    enqueueFrames(*queue, 2, 2);
    enqueueFrames(*queue, 2, 3);
    queue->start();
    // Uses up the first buffer, which sets off the callback that then blocks.
    EXPECT_EQ(sink->pull(2).size(), 2u);
    {
        std::unique_lock lock(gate.mutex);
        // Without this wait the next pull could come before the callback blocks, and would show
        // nothing about a stall.
        ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate.inside; }));
    }
    EXPECT_EQ(sink->pull(4), (std::vector<std::int16_t>{2, 2, 3, 3})) << "pulled while the callback blocks";
    {
        std::lock_guard lock(gate.mutex);
        EXPECT_EQ(gate.calls, 1) << "returns wait their turn on the one callback thread";
        // The callback waits without a time limit, so its thread could not finish if the gate
        // stayed shut.
        gate.open = true;
        gate.changed.notify_all();
    }
    queue->dispose();
}

// The null sink on the manual clock: time decides what is consumed.
class ManualAudioQueueTest : public ::testing::Test {
protected:
    // Declared first, so the manual clock is in place before the queue and its sink are made.
    // Members are destroyed in reverse order, so the clock and the recorder also outlast the queue
    // member.
    ns::ManualClockScope scope;
    Recorder recorder;
    std::shared_ptr<AudioQueue> queue = makeQueue(recorder, media::makeNullAudioSink(media::NullSinkPace::LoopClock));
    // In the order enqueued, so a test can compare the whole list with what was returned.
    std::vector<AudioQueueBuffer*> buffers;

    void SetUp() override {
        ASSERT_TRUE(queue);
        for (int i = 0; i < 3; ++i) {
            buffers.push_back(enqueueFrames(*queue, 400, static_cast<std::int16_t>(i + 1))); // 50 ms each at 8 kHz
        }
    }
    void TearDown() override { queue->dispose(); }
};

TEST_F(ManualAudioQueueTest, ConsumesOneBufferPerItsDurationOfLoopTime) {
    scope.advance(1.0);
    EXPECT_EQ(recorder.returnedCount(), 0u) << "not started";
    queue->start();
    // 45 ms hold four whole ticks of 10 ms. At 8 kHz each tick takes 80 frames, so 320 frames of
    // two bytes are played.
    scope.advance(0.045);
    EXPECT_EQ(queue->playedBytes(), 320u * 2) << "four 10-ms ticks";
    // The total is now 60 ms, past the end of the first buffer at 50 ms but short of the second's
    // at 100 ms.
    scope.advance(0.015);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 1; }));
    // 160 ms in all, past the end of the third buffer at 150 ms.
    scope.advance(0.1);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 3; }));
    EXPECT_EQ(recorder.returned, buffers);
    EXPECT_TRUE(queue->isRunning()) << "running on silence until stopped";
}

TEST_F(ManualAudioQueueTest, PlayOutStopEndsAfterTheLastBufferAndReportsNotRunning) {
    queue->start();
    // Waiting for the report of the start makes sure that the next entry is the one for the stop.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.runningSeen == std::vector<bool>{true}; }));
    // With false the queue first plays what it holds, here 150 ms, and counts as running until
    // then.
    queue->stop(false);
    EXPECT_TRUE(queue->isRunning());
    scope.advance(0.1);
    EXPECT_TRUE(queue->isRunning()) << "one buffer still to play";
    // 160 ms in all, so the last buffer has ended at 150 ms.
    scope.advance(0.06);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.runningSeen.size() == 2; }));
    EXPECT_FALSE(recorder.runningSeen[1]);
    EXPECT_FALSE(queue->isRunning());
    EXPECT_EQ(recorder.returnedCount(), 3u);
    // Three buffers of 400 frames at two bytes each.
    EXPECT_EQ(queue->playedBytes(), 2400u);
}

TEST_F(ManualAudioQueueTest, ImmediateStopHandsBackWhatIsLeftAndStopsConsuming) {
    queue->start();
    scope.advance(0.06);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 1; }));
    // At 60 ms the second buffer is partly played and the third untouched; both come back without
    // being played out.
    queue->stop(true);
    EXPECT_FALSE(queue->isRunning());
    // Two running reports are expected, one for the start and one for the stop.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 3 && recorder.runningSeen.size() == 2; }));
    EXPECT_EQ(recorder.returned, buffers);
    auto played = queue->playedBytes();
    scope.advance(1.0);
    EXPECT_EQ(queue->playedBytes(), played);

    // It starts again with new buffers.
    enqueueFrames(*queue, 400, 9);
    queue->start();
    scope.advance(0.06);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 4; }));
}

TEST_F(ManualAudioQueueTest, ResetHandsBackEveryBufferAndKeepsRunning) {
    queue->start();
    // Two ticks in, 160 of the first buffer's 400 frames are played, so the reset meets one partly
    // played buffer and two untouched ones.
    scope.advance(0.02);
    queue->reset();
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 3; }));
    EXPECT_EQ(recorder.returned, buffers);
    EXPECT_TRUE(queue->isRunning());
    // The partly played buffer starts from its beginning when enqueued again.
    ASSERT_EQ(queue->enqueueBuffer(buffers[0]), media::kAudioQueueNoErr);
    // The count carries on across the reset, so the test measures a difference.
    auto before = queue->playedBytes();
    scope.advance(0.06);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.returned.size() == 4; }));
    // All 400 frames at two bytes each. Had the buffer gone on from where the reset caught it,
    // just 240 frames, or 480 bytes, would have been added.
    EXPECT_EQ(queue->playedBytes() - before, 800u);
}

// The refill loop of a decoder on SDL's dummy driver: the callback blocks-free refills until it has played
// enough, then asks for a play-out stop.
TEST(AudioQueueTest, RefillLoopOnTheSdlDummyDriverStopsAfterPlayOut) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0); // never a real sound card in tests
    auto sink = media::makeSdlAudioSink();
    struct Loop {
        Recorder recorder;
        int refills = 0;
    } loop;
    auto queue = AudioQueue::newOutput(
        AudioStreamBasicDescription::pcm16(16000, 2),
        [](void* user, AudioQueue& q, AudioQueueBuffer* buffer) {
            auto* l = static_cast<Loop*>(user);
            // Calls 1 to 6 enqueue the same buffer again, call 7 asks for the play-out stop, and
            // later calls just record. The stop leaves the buffers already enqueued to play, so
            // all six refills are heard.
            if (++l->refills <= 6) {
                buffer->audioDataByteSize = buffer->audioDataBytesCapacity;
                q.enqueueBuffer(buffer);
            } else if (l->refills == 7) {
                q.stop(false);
            }
            l->recorder.onReturn(buffer);
        },
        &loop, sink);
    if (!queue) {
        GTEST_SKIP() << "no SDL audio device (SDL_AUDIODRIVER=dummy expected)";
    }
    // Added before the start, so the first running report is not missed.
    queue->addIsRunningListener([](void* user, AudioQueue& q) { static_cast<Recorder*>(user)->onRunning(q); },
                                &loop.recorder);
    for (int i = 0; i < 3; ++i) {
        // 16000 frames a second at 4 bytes a frame, divided by 50, is 1280 bytes.
        AudioQueueBuffer* buffer = queue->allocateBuffer(16000 * 4 / 50); // 20 ms
        buffer->audioDataByteSize = buffer->audioDataBytesCapacity;
        queue->enqueueBuffer(buffer);
    }
    queue->start();
    // Nine buffers of 20 ms are about 180 ms of sound, well within the ten-second cap.
    ASSERT_TRUE(loop.recorder.waitFor(
        [&] { return loop.recorder.runningSeen.size() == 2 && !loop.recorder.runningSeen.back(); }));
    EXPECT_EQ(queue->playedBytes(), 9u * 1280u) << "three primed buffers and six refills";
    EXPECT_GE(loop.recorder.returnedCount(), 9u);
    // The callbacks write to loop, so the queue is disposed while loop still exists.
    queue->dispose();
}

} // namespace
