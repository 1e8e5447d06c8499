/*
 * Keeps a one-connection conversation with the multi-screen server: each send drops the previous
 * reply, and each reply or failure is published through dataIsReady_. Replies carry no type of
 * their own here, so awaitedTypes_ remembers the types sent, oldest first, and a reply takes the
 * front one. The rest builds the outgoing message texts and reads a server address out of a
 * loadbalance reply.
 */
#include "MultiScreen/MultiScreenData.h"

#include "MultiScreen/MultiScreenFrame.h"
#include "Utility/Additions/DictionaryAdditions.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"

#include <algorithm>
#include <cctype>

// The delegate is a weak reference to this object, which a constructor could not yet obtain
// because no shared owner exists then.
void MultiScreenData::didMake() {
    socketManager_ = ns::make<MultiScreenManager>();
    socketManager_->setDelegate(ns::weakSelf<MultiScreenManagerDelegate>(this));
}

// socketManager() hands out shared ownership, so the manager can outlive this object and must
// forget its delegate.
MultiScreenData::~MultiScreenData() {
    if (socketManager_) {
        socketManager_->setDelegate({});
    }
}

void MultiScreenData::refreshDataWithHostPortParams(const std::string& host, unsigned port,
                                                    const std::string& message) {
    // Leaves before any state changes, so offline the last reply, the awaited types and
    // dataIsReady_ stay as they were.
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    const auto type = static_cast<unsigned>(protocalType_);
    if (type == kLoadBalance || type == kInit) {
        socketManager_->socketClose();
        dataDictionary_.reset();
        // Replaces the whole queue: replies owed by the closed connection will not come and would
        // shift every later match.
        awaitedTypes_.assign(1, protocalType_);
        // Ports above 65535 become 65536, which stays positive as an int and is still no valid
        // port.
        socketManager_->socketOpenPortSendMsg(host, static_cast<int>(std::min(port, 0x10000u)), message);
    } else {
        dataDictionary_.reset();
        // With no open connection no reply will follow, and a type queued anyway would be matched
        // to a later message's reply.
        if (socketManager_->isSocketConnect()) {
            awaitedTypes_.push_back(protocalType_);
        }
        socketManager_->socketWrite(message);
    }
    dataIsReady_.set(false);
}

// Relies on replies arriving in the order of the sends: with 2 and then 4 awaited, the first reply
// sets protocalType_ to 2, the second to 4. With nothing awaited the type stays.
void MultiScreenData::takeAnsweredType() {
    if (!awaitedTypes_.empty()) {
        protocalType_ = awaitedTypes_.front();
        awaitedTypes_.pop_front();
    }
}

void MultiScreenData::recieveSocketData(const std::optional<ns::Value>& reply) {
    // Observers run inside set(true) and may release the last owner; this reference keeps the
    // members valid for the check after it.
    const auto keep = weak_from_this().lock();
    takeAnsweredType();
    dataDictionary_ = reply;
    dataIsReady_.set(true);
    // Read again after the observers ran: one that sent init at once has set the type to 1, so its
    // new connection is not closed here.
    if (protocalType_ == kLoadBalance) {
        socketManager_->socketClose();
    }
}

void MultiScreenData::receiveSocketDataFailed() {
    const auto keep = weak_from_this().lock();
    if (awaitedTypes_.empty()) {
        // An idle link ended (peers drop one left open): no message of the owner fails with it.
        dataDictionary_.reset();
        return;
    }
    takeAnsweredType();
    // One failure ends all awaited messages: with 2 and 4 queued, only 2 is reported. Clearing
    // comes before set(true), so a message sent by an observer keeps its entry.
    awaitedTypes_.clear();
    dataDictionary_.reset();
    dataIsReady_.set(true);
}

// --- Messages ---

namespace {

std::string userName() {
    return SettingManager::alreadyLoginUserName();
}

// Checks characters and length, not syntax; the colon lets IPv6 addresses through, and 253 is the
// longest DNS name.
bool isHostName(const std::string& host) {
    if (host.empty() || host.size() > 253 || isBlankString(host)) {
        return false;
    }
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_'; });
}

} // namespace

std::string MultiScreenData::loadBalanceMessage() {
    return multiscreen::quotedObject(
        {{"seq", DeviceManager::getDeviceUUID()}, {"act", "loadbalance"}, {"userId", userName()}});
}

std::string MultiScreenData::initMessage() {
    const std::string seq = DeviceManager::getDeviceUUID();
    // "mac" repeats the device id, and deviceName is the user name followed by the device type, so
    // "anna" gives "anna2".
    return multiscreen::quotedObject({{"seq", seq},
                                      {"act", "init"},
                                      {"userId", userName()},
                                      {"deviceType", std::to_string(kDeviceType)},
                                      {"deviceName", userName() + std::to_string(kDeviceType)},
                                      {"mac", seq},
                                      {"brandCode", "qiro"},
                                      {"seriesCode", "msm8960"}});
}

std::string MultiScreenData::queryDeviceListMessage(const std::string& deviceId) {
    return multiscreen::quotedObject({{"seq", DeviceManager::getDeviceUUID()},
                                      {"act", "query_device_list"},
                                      {"userId", userName()},
                                      {"deviceId", deviceId}});
}

std::string MultiScreenData::pushMessage(const std::string& videoId, const std::string& title,
                                         const std::string& timeMs, const std::string& fromDeviceId,
                                         const std::string& toDeviceId, const std::string& albumId) {
    return multiscreen::quotedObject({{"seq", DeviceManager::getDeviceUUID()},
                                      {"act", "push"},
                                      {"videoId", videoId},
                                      {"title", title},
                                      {"time", timeMs},
                                      {"fromDeviceId", fromDeviceId},
                                      {"deviceType", std::to_string(kDeviceType)},
                                      {"toDeviceId", toDeviceId},
                                      {"albumId", albumId}});
}

std::string MultiScreenData::heartMessage(const std::string& deviceId) {
    return multiscreen::quotedObject(
        {{"seq", DeviceManager::getDeviceUUID()}, {"act", "heart"}, {"deviceId", deviceId}});
}

bool MultiScreenData::isSuccess(const std::optional<ns::Value>& reply) {
    return reply && safeValueForKey(*reply, "msg") == "success";
}

std::optional<std::pair<std::string, int>> MultiScreenData::deviceServerOfReply(const std::optional<ns::Value>& reply) {
    if (!isSuccess(reply)) {
        return std::nullopt;
    }
    const std::string host = safeValueForKey(*reply, "serverIp");
    const std::string portText = safeValueForKey(*reply, "serverPort");
    // At most five digits keeps std::stoi from overflowing or throwing; "70000" passes here and is
    // turned down by the range check, as is "0".
    if (!isHostName(host) || portText.empty() || portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    const int port = std::stoi(portText);
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return std::pair{host, port};
}
