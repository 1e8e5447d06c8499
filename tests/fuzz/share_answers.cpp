// The social platforms' answers from outside: the first byte picks the community service's answer to a sign-in
// (read by its request and handed to the authorization, which tells its delegate once at most) or the service's
// share play-page templates (stored as the answer's handler stores them, then filled with a video id for a share
// text). A filled address never keeps its placeholder. Nothing may crash.
#include "Utility/SettingManager.h"
#include "WeiBo/NQCommonMethod.h"
#include "WeiBo/NQSharePlayUrlData.h"
#include "WeiBo/PumoAuthorize.h"
#include "WeiBo/PumoRequest.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "service/NQDataModel.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace {

class Told : public PumoAuthorizeDelegate {
public:
    void authorizeDidSucceedWithAccessTokenUserIDExpiresInNickName(PumoAuthorize&, const std::string& token,
                                                                   const std::string& uid, long long,
                                                                   const std::string&) override {
        ++times;
        if (token.empty() || uid.empty()) {
            std::abort();
        }
    }
    void authorizeDidFailWithError(PumoAuthorize&, const std::string&) override { ++times; }
    int times = 0;
};

void signIn(const std::string& bytes) {
    auto told = std::make_shared<Told>();
    auto authorize = ns::make<PumoAuthorize>("key", "secret");
    authorize->setDelegate(told);
    auto request = PumoRequest::requestWithURL("http://127.0.0.1:9/oauth/token", "POST", ns::Value(),
                                               PumoRequest::kPostForm, ns::Value(), authorize);
    request->handleResponseData(bytes);
    if (told->times > 1) {
        std::abort();
    }
}

void shareTemplates(std::span<const std::uint8_t> bytes) {
    const auto json = ns::JSONSerialization::parse(bytes, true);
    if (!json) {
        return;
    }
    ns::Value body = *json;
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        body = envelope->body();
    }
    NQSharePlayUrlData::setDefaultSharePlayUrl();
    NQSharePlayUrlData::saveSharePlayUrlWithKey(body.value("album_url"), SettingManager::kAblumSharePlayUrlKey);
    NQSharePlayUrlData::saveSharePlayUrlWithKey(body.value("video_url"), SettingManager::kMovieSharePlayUrlKey);
    const std::string address = NQCommonMethod::playUrlForVPlayVideo("v1");
    if (address.find("{vid}") != std::string::npos) {
        std::abort();
    }
    (void)NQCommonMethod::shareTextForVPlayVideoWithVideoIdNeedAppendUrl("片名", "v1", true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        (void)fuzzsupport::sandboxFolder();
        ns::log::setSink([](ns::log::Level, const std::string&) {});
        return true;
    }();
    (void)ready;
    if (size == 0) {
        return 0;
    }
    if (data[0] & 1) {
        signIn(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
        shareTemplates(std::span<const std::uint8_t>(data + 1, size - 1));
    }
    return 0;
}
