/*
 * Answers the scan-to-login of a demo television and remembers what each request carried. install
 * makes one State and shares it between the route's handler and the LastInstalled slot; scanLogins
 * reads it through that slot, so a later install replaces the list that tests see. The handler
 * passes on requests whose mod, ctl or act differ, and records the others before judging them, so
 * refused logins are listed too.
 */
#include "demo/src/ActionRoutes.h"

#include "demo/src/LastInstalled.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"

#include <memory>
#include <mutex>

namespace demo {

namespace {

struct State {
    std::mutex mutex;
    std::vector<ActionRoutes::ScanLogin> scanLogins;
};

using Last = LastInstalled<State>;

// A missing parameter reads as an empty one, so a request without tk is answered like one with a
// blank token.
std::string param(const Request& request, const char* name) {
    return request.hasParam(name) ? request.param(name) : std::string();
}

void answerScanLogin(State& state, const Request& request, Response& response) {
    ActionRoutes::ScanLogin login{param(request, "guid"), param(request, "tk"), param(request, "key")};
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.scanLogins.push_back(login);
    }
    std::string code = "0";
    std::string message = "电视已登录";
    // The order decides the answer: the token comes first, so an expired token with the refused
    // code gives "1002". kRefusedCode itself starts with kTvCodePrefix and has to be tested before
    // the prefix, or it would count as a login.
    if (login.tk.empty() || login.tk == ActionRoutes::kExpiredToken) {
        code = "1002";
        message = "登录信息已过期";
    } else if (login.guid == ActionRoutes::kRefusedCode) {
        code = "1003";
        message = "电视拒绝了登录";
    } else if (!ns::hasPrefix(login.guid, ActionRoutes::kTvCodePrefix)) {
        code = "1004";
        message = "不是电视的二维码";
    }
    if (code == "0") {
        ns::log::info("demo service: a television logged in by QR code");
    }
    const ns::Value answer =
        ns::Value::dictionaryOf({{"status", code == "0" ? 1 : 0}, {"errorCode", code}, {"message", message}});
    response.setJSON(ns::JSONSerialization::write(answer).value_or("{}"));
}

} // namespace

void ActionRoutes::install(DemoService& service) {
    auto state = std::make_shared<State>();
    Last::set(state);
    service.addRoute("*", R"(/android/dynamic\.php)", [state](const Request& request, Response& response) {
        if (param(request, "mod") != "passport" || param(request, "ctl") != "index" ||
            param(request, "act") != "submitQRCode") {
            response.passOn = true;
            return;
        }
        answerScanLogin(*state, request, response);
    });
}

std::vector<ActionRoutes::ScanLogin> ActionRoutes::scanLogins() {
    std::shared_ptr<State> state = Last::get();
    if (!state) {
        return {};
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->scanLogins;
}

} // namespace demo
