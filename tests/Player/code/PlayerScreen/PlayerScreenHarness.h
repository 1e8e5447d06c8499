#pragma once

// A headless app for the player screen's tests: a manual clock, a sandbox with its own settings, a fresh
// notification centre and application whose delegate answers a visible window with a root page, Wi-Fi, the
// system volume, the demo service on loopback with every host of the configuration pointed at it, and mpv
// without audio. The shared player container is closed at the end of every case.

#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/NQServerClock.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace playertest {

inline constexpr double kIoCap = 20; // real seconds; only reached when something is broken

class WindowDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }
    std::shared_ptr<ui::Window> window_;
};

class PlayerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        media::MoviePlayerController::setPlayerOptions({{"ao", "null"}, {"aid", "no"}, {"vd-lavc-threads", "1"}});
        ASSERT_TRUE(service.start());
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        config = std::make_unique<ns::ScopedOverride<ServiceConfiguration>>(
            ServiceConfiguration::forDemoService(service.baseURL()));
        demo::PlayRoutes::install(
            service, {(*config)->salt("streamFile"), (*config)->salt("liveStream"), (*config)->salt("voucher")});
        // The server's time, as the launch checks leave it.
        previousClock = NQServerClock::exchangeShared(std::make_shared<NQServerClock>());
        NQServerClock::shared()->updateTmServer(realNow());
        NQApiClient::resetSharedClients();
        app->setDelegate(delegate);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        delegate->window_ = window;
        ViewControllerNavManager::resetTargets();
        NQPopMoviePlayerView::installNavigationEntries();
    }
    void TearDown() override {
        NQPopMoviePlayerView::dismiss(false);
        ViewControllerNavManager::resetTargets();
        ns::RunLoop::main().runUntilIdle();
        app->setDelegate(nullptr);
        NQApiClient::resetSharedClients();
        NQServerClock::exchangeShared(previousClock);
        config.reset();
        service.stop();
        media::MoviePlayerController::setPlayerOptions({});
        EXPECT_TRUE(media::MoviePlayerController::waitForShutdowns(kIoCap));
    }

    static double realNow() {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    static bool waitFor(const std::function<bool()>& pred, double cap = kIoCap) {
        return ns::RunLoop::main().runUntil(pred, cap);
    }
    // Names posted on the shared centre since the fixture began, in order.
    int posted(const std::string& name) const {
        int n = 0;
        for (const auto& p : posts) {
            n += p == name;
        }
        return n;
    }

    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    ns::ScopedOverride<media::MusicPlayerController> music{std::make_shared<media::MusicPlayerController>(0.5)};
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    demo::DemoService service;
    std::unique_ptr<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<NQServerClock> previousClock;
    std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::vector<std::string> posts;
    ns::Subscription recorder =
        center->addObserver("", nullptr, [this](const ns::Notification& n) { posts.push_back(n.name); });
};

} // namespace playertest
