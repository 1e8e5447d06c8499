#pragma once
// The membership views against the demo service on loopback: its membership and account routes, tiny posters
// (so picture loads never hold the pages' requests up), a network that is up until a test takes it down, a
// headless window for the pop-ups, jump targets that record what the views open, and a login through the account
// engine.
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Membership/NQFinishVipPreview.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/SettingManager.h"
#include "demo/src/AccountRoutes.h"
#include "demo/src/MembershipRoutes.h"
#include "demo/src/PosterRoutes.h"
#include "platform/network/FakeReachability.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "service/NQDataModelEngine.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace membershiptest {

inline constexpr const char* kLoginSalt = "TestSalt0000000018";

struct Opened {
    std::string what; // "play", "detail", "live", "channel"
    std::string albumId;
    std::string type;
    std::string vid;
    std::string url;
    int playFrom = 0;
};

// What a prompt's host hears.
class PromptHost : public NQFinishVipPreviewDelegate {
public:
    void closeViewWithNothing() override { heard.push_back("closeViewWithNothing"); }
    void closeVipPreviewAndPlayer() override { heard.push_back("closeVipPreviewAndPlayer"); }
    void useVoucher() override { heard.push_back("useVoucher"); }
    void becomeVip() override { heard.push_back("becomeVip"); }
    std::vector<std::string> heard;
};

class WindowHost : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return window_; }
    std::shared_ptr<ui::Window> window_;
};

class MembershipTest : public servicetest::DemoServiceTest {
protected:
    void SetUp() override {
        DemoServiceTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        env->config->setSalt("loginSign", kLoginSalt);
        accounts = demo::AccountRoutes::install(service, kLoginSalt);
        demo::MembershipRoutes::install(service);
        service.addRoute(
            "GET", "/posters/.*",
            [tiny = demo::PosterRoutes::posterPNG("t", "", 4, 4)](const demo::Request&, demo::Response& response) {
                response.body = tiny;
                response.contentType = "image/png";
            });
        reachability->setFlags(net::ReachabilityReachable);
        NQDataModelEngine::setErrorLogWriter([](const std::string&) {});
        ViewControllerNavManager::resetTargets();
        auto& targets = ViewControllerNavManager::targets();
        targets.playMovie = [this](int type, const std::string& album, const std::string& vid, int, const std::string&,
                                   int from) {
            opened.push_back({"play", album, std::to_string(type), vid, "", from});
        };
        targets.showDetail = [this](const std::string& album, const std::string& type, const std::string&,
                                    const std::string&) {
            opened.push_back({"detail", album, type});
        };
        targets.playLivingStream = [this](const std::string& url, const std::string&, const std::string&,
                                          const std::string&, int from) {
            opened.push_back({"live", "", "", "", url, from});
        };
        targets.gotoNewChannelController = [this](const std::string& cid, int initType, const ns::Value&) {
            opened.push_back({"channel", cid, std::to_string(initType)});
        };
        ui::Application::shared()->setDelegate(windowHost);
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        windowHost->window_ = window;
    }
    void TearDown() override {
        ui::Application::shared()->setDelegate(nullptr);
        ViewControllerNavManager::resetTargets();
        NQDataModelEngine::setErrorLogWriter({});
        DemoServiceTest::TearDown();
    }

    // Logs in through the account engine and waits until the login is stored.
    void logIn(const std::string& name, const std::string& password) {
        auto engine = NQUserCenterEngine::userCenterEngine();
        engine->logInWithUserIDAndPassword(name, password);
        ASSERT_TRUE(waitFor([] { return SettingManager::isUserLogin(); })) << name;
    }
    // Requests of the API whose query or path segments name this pair ("ctl=vipproduct").
    std::size_t requestsWith(const std::string& pair) const {
        const std::string key = pair.substr(0, pair.find('='));
        const std::string value = pair.substr(pair.find('=') + 1);
        std::size_t count = 0;
        for (const auto& logged : service.requestLog()) {
            bool named = false;
            for (const auto& [k, v] : logged.params) {
                named = named || (k == key && v == value);
            }
            const std::string segment = "/" + key + "/" + value;
            const std::size_t at = logged.path.find(segment + "/");
            named = named || at != std::string::npos || logged.path.find(segment + ".mindex.html") != std::string::npos;
            count += named ? 1 : 0;
        }
        return count;
    }

    // Draws the window as the user sees it; with QIRO_SNAPSHOT_DIR set, writes it there as `file`. Answers whether
    // the pixel at (x, y) of the landscape screen is light (a card or page drawn there).
    bool snapshot(const char* file, int x, int y) {
        clock.advance(1); // fades end
        window->layoutIfNeeded();
        render::Renderer renderer;
        renderer.setRoot(window);
        testsupport::renderAndKeep(renderer, file);
        const std::uint32_t pixel = renderer.pixelAt(x, y);
        return (pixel & 0xffu) > 0xc0u && ((pixel >> 8) & 0xffu) > 0xc0u;
    }

    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    std::shared_ptr<WindowHost> windowHost = std::make_shared<WindowHost>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    ui::TestDriver driver{window};
    std::shared_ptr<demo::AccountRoutes> accounts;
    std::vector<Opened> opened;
};

} // namespace membershiptest
