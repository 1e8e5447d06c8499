// The account and membership services' answers from outside: the first byte picks a login answer (handed to the
// engine, which tells its delegate exactly once) or a record read by the models the pages read it with (the user
// record and its membership, vouchers, privileges, the member video list and an album's pay terms), bare and as
// the envelope's body. The engine's requests go to a transport of the target's own and are never answered.
// Nothing may crash.
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "Player/code/Account/UserInfo.h"
#include "Player/code/Account/VipUserInfo.h"
#include "Player/code/Membership/Models/MoviePayDetail.h"
#include "Player/code/Membership/MovieVoucherRecords.h"
#include "Player/code/Membership/VipPrivilegeRecords.h"
#include "Player/code/Membership/VipVideoListRecords.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeTransport.h"
#include "service/NQDataModel.h"
#include "service/ServiceConfiguration.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace {

class Told : public NQUserCenterEngineDelegate {
public:
    void NQUserCenterEngineDidLogIn(NQUserCenterEngine&) override { ++times; }
    void NQUserCenterEngineDidFailToLogInWithError(NQUserCenterEngine&, const std::string&) override { ++times; }
    int times = 0;
};

void logIn(const std::optional<ns::Value>& answer) {
    auto told = std::make_shared<Told>();
    auto engine = NQUserCenterEngine::userCenterEngine();
    engine->setDelegate(told);
    engine->loginDoneAction(answer);
    if (told->times != 1) {
        std::abort();
    }
}

void readRecords(const ns::Value& json) {
    (void)NQJSONModel::modelWithJSON<UserInfo>(json);
    if (auto vip = NQJSONModel::modelWithJSON<VipUserInfo>(json)) {
        (void)vip->canceltime();
        (void)vip->seniorcanceltime();
        (void)vip->isSeniorVip();
    }
    if (auto vouchers = NQJSONModel::modelWithJSON<MovieVoucherListModel>(json)) {
        if (vouchers->values()) {
            (void)vouchers->values()->total();
        }
    }
    (void)NQJSONModel::modelWithJSON<MovieVoucherModel>(json);
    (void)NQJSONModel::modelWithJSON<NQVIPPrivilegeModel>(json);
    if (auto list = NQJSONModel::modelWithJSON<NQVipVideoListModel>(json)) {
        (void)list->blockCount();
    }
    const MoviePayDetail pay(json);
    (void)pay.allowMonth();
    (void)pay.singlePrice();
    (void)pay.payDate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietMemorySandbox();
    static ns::ScopedOverride<ServiceConfiguration> configuration(
        ServiceConfiguration::forDemoService("http://127.0.0.1:9"));
    static ns::ScopedOverride<net::Transport> installed(std::make_shared<net::FakeTransport>());
    if (size == 0) {
        return 0;
    }
    const auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data + 1, size - 1), true);
    if (data[0] & 1) {
        logIn(json);
        ns::RunLoop::main().runUntilIdle(); // the requests a login sends fail at once, unanswered
        return 0;
    }
    if (!json) {
        return 0;
    }
    readRecords(*json);
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        readRecords(envelope->body());
    }
    return 0;
}
