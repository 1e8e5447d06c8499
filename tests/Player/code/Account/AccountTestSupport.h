/*
 * Runs the account engine against a demo service that the base fixture starts, with both sides
 * signing logins with the same salt. Requests leave through `engine`, and answers come back as
 * callbacks on `recorder`, whose running total ends the waits on the main loop. Secrets go to a
 * keychain file in the test's own folder, so a test can read what was really written. SetUp puts
 * the salt, the keychain and the routes in place before it makes the engine, and TearDown lets go
 * of the engine before the keychain.
 */
#pragma once

// The account engine against the demo service's account routes over loopback: the settings store in a file, the
// keychain in its 0600 file, and a delegate that records what the engine told it.

#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Account/UserInfo.h"
#include "demo/src/AccountRoutes.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/service/ServiceTestSupport.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace accounttest {

inline constexpr const char* kLoginSalt = "TestSalt0000000018";

class Recorder : public NQUserCenterEngineDelegate {
public:
    void NQUserCenterEngineDidGetUserInfoWithUserInfo(NQUserCenterEngine&, std::shared_ptr<UserInfo> info) override {
        ++userInfos;
        userInfo = std::move(info);
    }
    void NQUserCenterEngineDidLogIn(NQUserCenterEngine&) override { ++logins; }
    void NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine&, const std::string& message) override {
        failures.push_back(message);
    }
    // Successes, failures and user records all count, so a wait ends whatever the outcome.
    // Clearing `failures` lowers the total, so take it afresh before each request.
    int answers() const { return logins + static_cast<int>(failures.size()) + userInfos; }

    int logins = 0;
    std::vector<std::string> failures;
    int userInfos = 0;
    std::shared_ptr<UserInfo> userInfo;
};

class AccountTest : public servicetest::DemoServiceTest {
protected:
    void SetUp() override {
        servicetest::DemoServiceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before `env` and `service` are used.
        if (HasFatalFailure()) {
            return;
        }
        env->config->setSalt("loginSign", kLoginSalt);
        keychain.emplace(std::make_shared<ns::Keychain>(ns::Keychain::makeFileStore(keychainFolder())));
        accounts = demo::AccountRoutes::install(service, kLoginSalt, [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            serviceLog.push_back(line);
        });
        engine = NQUserCenterEngine::userCenterEngine();
        recorder = std::make_shared<Recorder>();
        engine->setDelegate(recorder);
    }
    void TearDown() override {
        // The hooks are static and outlive the engine. A test's hooks may capture its locals by
        // reference, so they must not survive it.
        NQUserCenterEngine::setPlayHistorySync({});
        engine.reset();
        keychain.reset();
        servicetest::DemoServiceTest::TearDown();
    }

    std::string keychainFolder() const { return env->dir.file("Keychain"); }
    // A file that cannot be opened reads as empty text.
    static std::string fileText(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string settingsFileText() const { return fileText(env->defaults->path()); }
    std::string keychainFileText() const { return fileText(keychainFolder() + "/keychain.json"); }

    // Runs the main loop until the recorder heard `count` answers in all.
    bool waitForAnswers(int count) {
        return waitFor([&] { return recorder->answers() >= count; });
    }
    // Logs in through the engine and waits for the answer.
    void logIn(const std::string& name, const std::string& password) {
        // Taken before the request, so earlier answers cannot end the wait: with 1 answer heard,
        // it waits for 2.
        const int before = recorder->answers();
        engine->logInWithUserIDAndPassword(name, password);
        ASSERT_TRUE(waitForAnswers(before + 1)) << name;
    }
    std::vector<std::string> serviceLogLines() {
        std::lock_guard lock(logMutex);
        return serviceLog;
    }

    std::optional<ns::ScopedOverride<ns::Keychain>> keychain;
    std::shared_ptr<demo::AccountRoutes> accounts;
    std::shared_ptr<NQUserCenterEngine> engine;
    std::shared_ptr<Recorder> recorder;
    std::mutex logMutex;
    std::vector<std::string> serviceLog;
};

} // namespace accounttest
