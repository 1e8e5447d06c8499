/*
 * Holds the optional process-wide script that the social clients consult before they turn to the
 * web, and records the calls they would have sent.
 */
#include "platform/sdk/SocialStandIns.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

namespace sdk {

std::shared_ptr<SocialStandIns> SocialStandIns::shared() {
    // The maker yields a null pointer, so asking for the script does not create one; the clients
    // take null as the sign to use the web host.
    return ns::sharedInstance<SocialStandIns>().get([] { return std::shared_ptr<SocialStandIns>(); });
}

std::shared_ptr<SocialStandIns> SocialStandIns::exchangeShared(std::shared_ptr<SocialStandIns> replacement) {
    return ns::sharedInstance<SocialStandIns>().exchange(std::move(replacement));
}

void SocialStandIns::record(const std::string& platform, const std::string& method, const ns::Value& params) {
    std::string fields;
    // The log line names only the keys, such as "comment, url"; the values go into sent with the
    // whole params.
    if (params.isDictionary()) {
        for (const auto& key : params.keys()) {
            fields += (fields.empty() ? "" : ", ") + key;
        }
    }
    ns::log::info(platform + " stand-in would send " + method + " (" + fields + ")");
    sent.push_back({platform, method, params});
}

std::string SocialStandIns::errorText(SocialOutcome outcome) {
    switch (outcome) {
    case SocialOutcome::NoNetwork:
        return "The network connection was lost.";
    case SocialOutcome::Cancel:
        return "cancelled";
    default:
        return "The operation couldn't be completed.";
    }
}

} // namespace sdk
