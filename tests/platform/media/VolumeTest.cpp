// The application volume (clamping, change notifications, observers) and the volume view's route button.

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/media/RouteButton.h"
#include "platform/media/VolumeView.h"
#include "platform/uikit/Button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using media::MusicPlayerController;

// The override makes a player that starts at 0.5 the application's player for this scope, and the
// first expectation confirms that the lookup returns that one.
TEST(VolumeTest, SetClampsAndPostsOnChange) {
    ns::ManualClockScope clock;
    ns::ScopedOverride<MusicPlayerController> music(std::make_shared<MusicPlayerController>(0.5));
    auto player = MusicPlayerController::applicationMusicPlayer();
    EXPECT_EQ(player->volume(), 0.5);

    int posted = 0;
    auto sub = ns::NotificationCenter::shared()->addObserver(media::MusicPlayerControllerVolumeDidChangeNotification,
                                                             player.get(), [&](const ns::Notification&) { ++posted; });
    std::vector<double> seen;
    auto observed = player->observeVolume([&](double v) { seen.push_back(v); });

    struct Case {
        double set, expected;
        int posts; // cumulative
    };
    // The rows run in order on one player, so each depends on the volume the row before left.
    // Setting 0.3 twice posts once; 1.7 is clamped to 1.0 and posts, after which 1.0 is no change
    // and posts nothing. NaN is stored as 0.0, which differs from 2/3 and so posts a fifth time.
    const Case cases[] = {{0.3, 0.3, 1}, {0.3, 0.3, 1},         {-0.5, 0.0, 2},        {1.7, 1.0, 3},
                          {1.0, 1.0, 3}, {2.0 / 3, 2.0 / 3, 4}, {std::nan(""), 0.0, 5}};
    for (const auto& c : cases) {
        player->setVolume(c.set);
        EXPECT_EQ(player->volume(), c.expected) << c.set;
        EXPECT_EQ(posted, c.posts) << c.set;
    }
    // Observers receive the clamped value, not the one asked for, and the two repeated settings
    // leave no entry.
    EXPECT_EQ(seen, (std::vector<double>{0.3, 0.0, 1.0, 2.0 / 3, 0.0}));
    // Dropping the token ends this observation, so seen stays at five entries, while the
    // notification subscription is still held and counts the sixth post.
    observed.reset();
    player->setVolume(0.9);
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(posted, 6);

    // Begin and end nest: after two begins, one end leaves generation on and the second turns it
    // off. The surplus third end leaves it off.
    player->beginGeneratingPlaybackNotifications();
    player->beginGeneratingPlaybackNotifications();
    player->endGeneratingPlaybackNotifications();
    EXPECT_TRUE(player->isGeneratingPlaybackNotifications());
    player->endGeneratingPlaybackNotifications();
    player->endGeneratingPlaybackNotifications();
    EXPECT_FALSE(player->isGeneratingPlaybackNotifications());
}

TEST(VolumeTest, VolumeViewCarriesAnObservableRouteButton) {
    ns::ManualClockScope clock;
    auto view = std::make_shared<media::VolumeView>(ui::Rect{0, 0, 74, 39});
    EXPECT_EQ(view->className(), "MPVolumeView");
    // What the player's bar does: take every button among the subviews.
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (const auto& sub : view->subviews()) {
        if (auto b = std::dynamic_pointer_cast<ui::Button>(sub)) {
            buttons.push_back(b);
        }
    }
    // An assertion rather than an expectation, because buttons[0] is read next.
    ASSERT_EQ(buttons.size(), 1u);
    auto route = std::dynamic_pointer_cast<media::RouteButton>(buttons[0]);
    ASSERT_TRUE(route);
    EXPECT_EQ(route, view->routeButton());
    EXPECT_EQ(route->alpha(), 0.0); // no other route here

    // Each pair holds the value before and after, so every old value must equal the new value of
    // the pair before it.
    std::vector<std::pair<double, double>> changes;
    auto sub = route->alphaObservable().observe([&](double old, double now) { changes.emplace_back(old, now); });
    route->setAlpha(1.0);
    route->setAlpha(0.5);
    route->setAlpha(0.0);
    EXPECT_EQ(changes, (std::vector<std::pair<double, double>>{{0.0, 1.0}, {1.0, 0.5}, {0.5, 0.0}}));

    view->setShowsVolumeSlider(false);
    EXPECT_FALSE(view->showsVolumeSlider());
    // Hiding goes through the view but acts on the same button object, so a pointer taken earlier
    // sees the change.
    view->setShowsRouteButton(false);
    EXPECT_TRUE(route->isHidden());
    view->setShowsRouteButton(true);
    EXPECT_FALSE(route->isHidden());
}

} // namespace
