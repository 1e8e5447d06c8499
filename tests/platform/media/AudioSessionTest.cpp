/*
 * Checks that an audio session passes route, interruption and input events to its listeners on one
 * audio thread, posts route notifications on main, and keeps its settings, and that an audio
 * player decodes, loops, pauses and refuses files. Events arrive some time after they are raised,
 * so a test calls waitUntilDelivered before it looks, and runs the loop for notifications. The
 * sound files are made with ffmpeg during the test, and playback follows the manual clock through
 * a null sink.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSink.h"
#include "tests/platform/media/MediaTestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using media::AudioSession;

// What a player controller's listener sees: the reason and the route at that moment, and on which thread.
struct Heard {
    // Guards the lists, which are filled on the audio thread and read by the test.
    std::mutex mutex;
    std::vector<int> reasons;
    // The route that was left at each change, not the one that was entered.
    std::vector<std::string> routes;
    std::vector<std::uint32_t> interruptions;
    std::vector<int> inputs;
    // One entry per callback of either kind, whether an interruption or a property change.
    std::vector<std::thread::id> threads;
    AudioSession* session = nullptr;
};

TEST(AudioSessionTest, RouteChangesRaisedOnAnotherThreadReachListenersOnTheAudioThreadInOrder) {
    ns::ManualClockScope scope;
    auto session = std::make_shared<AudioSession>();
    Heard heard;
    heard.session = session.get();
    ASSERT_EQ(session->initialize(&heard,
                                  [](void* data, std::uint32_t state) {
                                      auto* h = static_cast<Heard*>(data);
                                      std::lock_guard lock(h->mutex);
                                      h->interruptions.push_back(state);
                                      h->threads.push_back(std::this_thread::get_id());
                                  }),
              0);
    // Serves both properties and tells them apart by id: a route change brings a dictionary with
    // the reason and the old route, while input availability is a plain number.
    auto listener = [](void* data, std::uint32_t property, const ns::Value& value) {
        auto* h = static_cast<Heard*>(data);
        std::lock_guard lock(h->mutex);
        if (property == media::kAudioSessionProperty_AudioRouteChange) {
            h->reasons.push_back(value.value(media::AudioSessionRouteChangeReasonKey).intValue());
            h->routes.push_back(value.text(media::AudioSessionRouteChangeOldRouteKey));
        } else {
            h->inputs.push_back(value.intValue());
        }
        h->threads.push_back(std::this_thread::get_id());
    };
    ASSERT_EQ(session->addPropertyListener(media::kAudioSessionProperty_AudioRouteChange, listener, &heard), 0);
    ASSERT_EQ(session->addPropertyListener(media::kAudioSessionProperty_AudioInputAvailable, listener, &heard), 0);
    EXPECT_EQ(session->currentRouteName(), "Speaker");

    // Needs no lock, since the notifications run on this thread, inside runUntilIdle.
    std::vector<int> notified;
    auto observation = ns::NotificationCenter::shared()->addObserver(
        media::AudioSessionRouteChangeNotification, session.get(), [&](const ns::Notification& n) {
            notified.push_back(n.userInfo.value(media::AudioSessionRouteChangeNotificationReasonKey).intValue());
        });

    // The events come from a thread that is neither the test's nor the audio thread. It is joined
    // at once, so all five have been raised, in this order, before the wait below.
    std::thread([&] {
        session->raiseRouteChange(media::kAudioSessionRouteChangeReasonNewDeviceAvailable, "HeadphonesBT");
        session->raiseInterruption(true);
        session->raiseRouteChange(media::kAudioSessionRouteChangeReasonOldDeviceUnavailable, "Speaker");
        session->raiseInputAvailable(true);
        session->raiseInterruption(false);
    }).join();
    ASSERT_TRUE(session->waitUntilDelivered());
    EXPECT_EQ(session->currentRouteName(), "Speaker");
    {
        // Held for this block alone. The listeners take the same lock, so keeping it through the
        // next waitUntilDelivered would block the very delivery being waited for.
        std::lock_guard lock(heard.mutex);
        EXPECT_EQ(heard.reasons, (std::vector<int>{1, 2}));
        EXPECT_EQ(heard.routes, (std::vector<std::string>{"Speaker", "HeadphonesBT"})) << "the routes left";
        EXPECT_EQ(heard.interruptions, (std::vector<std::uint32_t>{1, 0}));
        EXPECT_EQ(heard.inputs, (std::vector<int>{1}));
        // Two route changes, two interruptions and one input change. This is an assertion because
        // the loop below reads the first element.
        ASSERT_EQ(heard.threads.size(), 5u);
        for (auto id : heard.threads) {
            EXPECT_EQ(id, heard.threads[0]) << "one audio thread";
            EXPECT_NE(id, std::this_thread::get_id());
        }
    }
    scope.runUntilIdle();
    EXPECT_EQ(notified, (std::vector<int>{1, 2})) << "notifications on main";

    // A category change is a route change of reason 3; removing the listener silences it.
    ASSERT_TRUE(session->setCategory(media::AudioSessionCategoryPlayback));
    // The listener must get the category change before it is removed, or reason 3 could be
    // missing.
    ASSERT_TRUE(session->waitUntilDelivered());
    session->removePropertyListener(media::kAudioSessionProperty_AudioRouteChange, &heard);
    session->raiseRouteChange(media::kAudioSessionRouteChangeReasonOldDeviceUnavailable);
    // After this wait, the lack of a fourth reason means the listener is silent, not that the
    // event is late.
    ASSERT_TRUE(session->waitUntilDelivered());
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.reasons, (std::vector<int>{1, 2, 3}));
}

TEST(AudioSessionTest, CategoryActiveAndOverridesAreKept) {
    auto session = std::make_shared<AudioSession>();
    // While this is in scope, AudioSession::shared() gives the test's own session.
    ns::ScopedOverride<AudioSession> shared(session);
    EXPECT_EQ(AudioSession::shared(), session);
    std::string error;
    EXPECT_FALSE(session->setCategory("NoSuchCategory", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(session->setCategory(media::AudioSessionCategoryPlayback));
    EXPECT_EQ(session->category(), "AVAudioSessionCategoryPlayback");
    EXPECT_FALSE(session->isActive());
    EXPECT_TRUE(session->setActive(true));
    EXPECT_TRUE(session->isActive());
    session->overrideAudioRoute(media::AudioRouteOverride::Speaker);
    session->overrideAudioRoute(media::AudioRouteOverride::None);
    // Overrides are kept as a list of calls in order, so lifting one adds an entry and does not
    // erase the one before.
    EXPECT_EQ(session->routeOverrides(), (std::vector<media::AudioRouteOverride>{media::AudioRouteOverride::Speaker,
                                                                                 media::AudioRouteOverride::None}));
    // A null listener is refused with a nonzero status; adding a real one gives 0.
    EXPECT_EQ(session->addPropertyListener(media::kAudioSessionProperty_AudioRouteChange, nullptr, nullptr), -50);
}

// Sounds made by ffmpeg in each container the app ships, played on the manual clock.
TEST(AudioPlayerTest, DecodesWavAiffAndCafAndPlaysTheirLoopsOnTheLoopClock) {
    mediatest::TempFolder folder;
    const char* names[] = {"tone.wav", "tone.aiff", "tone.caf"};
    // One ffmpeg run writes all three (starting ffmpeg costs more than the encoding).
    std::vector<std::string> make = {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5"};
    for (const char* name : names) {
        // In ffmpeg, output options apply to the next file named, so they are repeated before each
        // one.
        make.insert(make.end(), {"-ac", "2", "-ar", "22050", folder.file(name)});
    }
    ASSERT_TRUE(mediatest::run(make));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A new clock for each file, so time spent on one does not carry over to the next.
        ns::ManualClockScope scope;
        std::string path = folder.file(name);
        auto player = media::AudioPlayer::createWithContentsOfURL(
            "file://" + path, nullptr, media::makeNullAudioSink(media::NullSinkPace::LoopClock));
        ASSERT_TRUE(player);
        EXPECT_NEAR(player->duration(), 0.5, 0.01);
        EXPECT_EQ(player->numberOfChannels(), 2);
        int finished = 0;
        // A failed end counts 100, so a total of 1 proves a single call that reported success; a
        // second call would give 2 or 101.
        player->setFinishHandler([&](bool ok) { finished += ok ? 1 : 100; });
        // One loop means the 0.5-second sound plays twice, 1.0 second in all.
        player->setNumberOfLoops(1);
        ASSERT_TRUE(player->prepareToPlay());
        ASSERT_TRUE(player->play());
        scope.advance(0.3);
        EXPECT_TRUE(player->isPlaying());
        // The tolerance is slightly more than 10 ms, the length of one tick of the null sink.
        EXPECT_NEAR(player->currentTime(), 0.3, 0.011);
        // 0.8 s in all, which is 0.3 s into the second round.
        scope.advance(0.5);
        EXPECT_TRUE(player->isPlaying()) << "second time round";
        EXPECT_NEAR(player->currentTime(), 0.3, 0.011);
        // 1.05 s in all, just past the end of the second round.
        scope.advance(0.25);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(finished, 1);

        // Forever, until stopped; a paused player keeps its place.
        player->setNumberOfLoops(-1);
        player->setCurrentTime(0.1);
        player->play();
        // Long enough for about twenty rounds of the sound.
        scope.advance(10.0);
        EXPECT_TRUE(player->isPlaying());
        player->pause();
        double at = player->currentTime();
        scope.advance(1.0);
        // Compared exactly: a paused player's time must not move at all.
        EXPECT_EQ(player->currentTime(), at);
        player->stop();
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST(AudioPlayerTest, UndecodableOrMissingFilesGiveNoPlayer) {
    mediatest::TempFolder folder;
    // The name ends in .wav but the content is plain text, so the refusal has to come from the
    // content.
    std::string text = folder.file("notes.wav");
    std::ofstream(text) << "not a sound";
    std::string error;
    EXPECT_EQ(media::AudioPlayer::createWithContentsOfURL(text, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // The error argument may be left out.
    EXPECT_EQ(media::AudioPlayer::createWithContentsOfURL(folder.file("missing.caf")), nullptr);
    // A picture has no audio stream.
    std::string picture = folder.file("still.png");
    // If the picture were not made, the last check would pass just because the file was missing.
    ASSERT_TRUE(
        mediatest::run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=8x8", "-frames:v", "1", picture}));
    EXPECT_EQ(media::AudioPlayer::createWithContentsOfURL(picture), nullptr);
}

} // namespace
