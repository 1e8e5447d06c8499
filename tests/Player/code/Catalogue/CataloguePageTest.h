#pragma once
// The set-up the catalogue pages' tests share: the demo service on loopback with tiny pictures (so image
// downloads never hold the pages' own requests up), the alert texts, a network that is up until a test takes it
// down, the engine's answer count, and jump targets that record what the pages open.
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "demo/src/CatalogueRoutes.h"
#include "demo/src/PosterRoutes.h"
#include "platform/network/FakeReachability.h"
#include "service/NQDataModelEngine.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cataloguetest {

struct Opened {
    std::string what; // "play", "detail", "live", "topics", "my"
    std::string albumId;
    std::string type;
    std::string vid;
    std::string url;
    int playFrom = 0;
};

class CataloguePageTest : public servicetest::DemoServiceTest {
protected:
    void SetUp() override {
        DemoServiceTest::SetUp();
        // The base set-up serves the module fixtures only; the catalogue's answers are generated.
        demo::CatalogueRoutes::install(service);
        service.addRoute(
            "GET", "/posters/.*",
            [tiny = demo::PosterRoutes::posterPNG("t", "", 4, 4)](const demo::Request&, demo::Response& response) {
                response.body = tiny;
                response.contentType = "image/png";
            });
        AlertTexts::install(NQAlertMsgManager::getNQLocalAlertMsgByAlertID, {});
        reachability->setFlags(net::ReachabilityReachable);
        NQDataModelEngine::setErrorLogWriter([](const std::string&) {});
        NQDataModelEngine::setAnswerObserverForTesting([this] { ++answered; });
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
        targets.makeTopicsPage = [this]() {
            opened.push_back({"topics"});
            return nullptr;
        };
        targets.makeMyPage = [this]() {
            opened.push_back({"my"});
            return nullptr;
        };
    }
    void TearDown() override {
        ViewControllerNavManager::resetTargets();
        AlertTexts::install({}, {});
        NQDataModelEngine::setErrorLogWriter({});
        NQDataModelEngine::setAnswerObserverForTesting({});
        DemoServiceTest::TearDown();
    }
    // Waits (real time, capped) for the engine to finish handling one more fresh answer.
    void waitForAnswer() {
        const int before = answered;
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
    }

    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::vector<Opened> opened;
    int answered = 0;
};

} // namespace cataloguetest
