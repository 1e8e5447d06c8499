#pragma once

// Set-up shared by the tests of the service access code: a configuration of distinct bases, a settings store,
// keychain, bundle and device facts of the test's own (put back afterwards), and for loopback tests the demo service
// with the module routes and the shared clients pointed at it.

#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/UserDefaults.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "tests/support/LoopbackTest.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace servicetest {

inline constexpr const char* kProductCode = "pc-test";
inline constexpr const char* kVersion = "3.1.4";
using testsupport::kIoCap;

using TempDir = testsupport::TempFolder;

// Every base distinct, so a test can tell which one a URL or client used.
inline std::shared_ptr<ServiceConfiguration> distinctConfiguration() {
    auto config = std::make_shared<ServiceConfiguration>();
    for (int d = 0; d < ServiceConfiguration::kDomainCount; ++d) {
        config->setStaticBase(d, "http://static" + std::to_string(d) + ".test/android/");
        config->setDynamicBase(d, "http://dynamic" + std::to_string(d) + ".test/android/");
    }
    config->setTestBase("http://testapi.test/android/");
    config->setRecommendationReplacementBase("http://recommend.test/android/");
    config->setDataCollectionHost("http://dc.test");
    config->setDataCollectionTestHost("http://dctest.test");
    config->setPlayUrlMergeHost("http://merge.test");
    config->setProductCode(kProductCode);
    return config;
}

struct CatalogueEnvironment {
    explicit CatalogueEnvironment(std::shared_ptr<ServiceConfiguration> configuration = distinctConfiguration())
        : config(std::move(configuration)), configScope(config),
          defaults(std::make_shared<ns::UserDefaults>(dir.file("defaults.json"))), defaultsScope(defaults),
          bundleScope(std::make_shared<ns::Bundle>()), deviceScope(std::make_shared<ns::DeviceFacts>()),
          keychainScope(std::make_shared<ns::Keychain>(ns::Keychain::makeMemoryStore())) {
        bundleScope->setVersion(kVersion);
        NQApiClient::resetSharedClients();
    }
    ~CatalogueEnvironment() { NQApiClient::resetSharedClients(); }

    TempDir dir;
    std::shared_ptr<ServiceConfiguration> config;
    ns::ScopedOverride<ServiceConfiguration> configScope;
    std::shared_ptr<ns::UserDefaults> defaults;
    ns::ScopedOverride<ns::UserDefaults> defaultsScope;
    ns::ScopedOverride<ns::Bundle> bundleScope;
    ns::ScopedOverride<ns::DeviceFacts> deviceScope;
    ns::ScopedOverride<ns::Keychain> keychainScope; // the login token and password of this test alone
};

// The demo service on loopback with the module routes; every host of the configuration points at it.
class DemoServiceTest : public testsupport::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Only the fixtures: these tests use them as answers of each status, whatever the modules' real answers.
        demo::addFixtureModuleRoutes(
            service, [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        env = std::make_unique<CatalogueEnvironment>(ServiceConfiguration::forDemoService(service.baseURL()));
        env->config->setProductCode(kProductCode);
    }
    void TearDown() override {
        env.reset();
        LoopbackTest::TearDown();
    }

    std::unique_ptr<CatalogueEnvironment> env;
};

} // namespace servicetest
