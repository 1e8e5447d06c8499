#pragma once
// The app shell under test: a temporary sandbox and settings, the manual clock, a fresh application, screen,
// notification centre and server clock, Wi-Fi (or no network) from a fake reachability source, and the demo
// service on loopback with every host of the configuration pointing at it.

#include "Player/code/AppShell/NQTabBarController.h"
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "Utility/SqlDBHelper.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/NQServerClock.h"
#include "service/ServiceConfiguration.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace appshelltest {

inline constexpr double kIoCap = 20.0; // real-time cap of loopback waits

struct AppShellHarness {
    AppShellHarness() {
        EXPECT_TRUE(service.start());
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        NQApiClient::resetSharedClients();
    }
    ~AppShellHarness() {
        ui::Application::shared()->setDelegate(nullptr);
        NQApiClient::resetSharedClients();
        SqlDBHelper::close();
        service.stop();
    }

    // Launches a new app delegate as the platform would (did finish launching, then did become active).
    std::shared_ptr<QiroZazeClientAppDelegate> launch(const ns::Value& options = {},
                                                      std::function<void(QiroZazeClientAppDelegate&)> before = {}) {
        auto delegate = std::make_shared<QiroZazeClientAppDelegate>();
        if (before) {
            before(*delegate);
        }
        ui::Application::shared()->setDelegate(delegate);
        ui::Application::shared()->launch(options);
        clock.runUntilIdle();
        return delegate;
    }

    bool waitFor(const std::function<bool()>& done, double cap = kIoCap) {
        return ns::RunLoop::main().runUntil(done, cap);
    }

    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    ns::ScopedOverride<ns::NotificationCenter> notifications{std::make_shared<ns::NotificationCenter>()};
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    ns::ScopedOverride<ui::Screen> screen{std::make_shared<ui::Screen>()};
    ns::ScopedOverride<NQServerClock> serverClock{std::make_shared<NQServerClock>()};
    demo::DemoService service;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
};

} // namespace appshelltest
