#pragma once

// MultiScreenData: one message at a time over its own multi-screen link, and its reply. The owner sets
// protocalType, then refreshDataWithHostPortParams; dataIsReady turns NO at every send and YES at every reply
// or failure, when the owner reads dataDictionary (none for a failed or unreadable reply) and acts by
// protocalType.
//
// Types 0 (loadbalance) and 1 (init) go out on a new connection, dropping the old one and the replies it still
// owed; 2-4 on the open connection (nothing is sent, and nothing comes back, when none is open). Each reply is
// attributed to the message it answers: protocalType is set to that message's type before dataIsReady turns
// YES. After a loadbalance reply the link closes unless an observer sent the next message at once. The end of a
// link that owes no reply (the peer dropping an idle link) is no failure of anything: dataIsReady stays.
//
// Also the catalogue of the messages this client sends, and the reading of the loadbalance reply.
//
// Made with ns::make. Thread: main thread; dataIsReady's observers run on the main run loop, inside the change.

#include "MultiScreen/MultiScreenManager.h"
#include "MultiScreen/MultiScreenManagerDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Observable.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class MultiScreenData : public ns::Object,
                        public MultiScreenManagerDelegate,
                        public std::enable_shared_from_this<MultiScreenData> {
public:
    static constexpr int kLoadBalance = 0;
    static constexpr int kInit = 1;
    static constexpr int kQueryDeviceList = 2;
    static constexpr int kPush = 3;
    static constexpr int kHeart = 4;

    // This client's kind of device in init and push messages.
    static constexpr int kDeviceType = 2;

    ~MultiScreenData() override;

    ns::Observable<bool>& dataIsReady() { return dataIsReady_; }
    const std::optional<ns::Value>& dataDictionary() const { return dataDictionary_; }
    int protocalType() const { return protocalType_; }
    void setProtocalType(int type) { protocalType_ = type; }
    const std::shared_ptr<MultiScreenManager>& socketManager() const { return socketManager_; }

    // Sends `message` by protocalType; offline, nothing at all happens.
    void refreshDataWithHostPortParams(const std::string& host, unsigned port, const std::string& message);

    void recieveSocketData(const std::optional<ns::Value>& reply) override;
    void receiveSocketDataFailed() override;

    // --- The messages (seq: the device id; userId: the logged-in user's name) ---
    static std::string loadBalanceMessage();
    static std::string initMessage();
    static std::string queryDeviceListMessage(const std::string& deviceId);
    static std::string pushMessage(const std::string& videoId, const std::string& title, const std::string& timeMs,
                                   const std::string& fromDeviceId, const std::string& toDeviceId,
                                   const std::string& albumId);
    static std::string heartMessage(const std::string& deviceId);

    // The device server a loadbalance reply names: "msg" "success", a "serverIp" that is a host name or address
    // and a "serverPort" from 1 to 65535; none otherwise.
    static std::optional<std::pair<std::string, int>> deviceServerOfReply(const std::optional<ns::Value>& reply);
    // "msg" of a reply is "success".
    static bool isSuccess(const std::optional<ns::Value>& reply);

protected:
    void didMake() override;

private:
    void takeAnsweredType();

    ns::Observable<bool> dataIsReady_{false};
    std::optional<ns::Value> dataDictionary_;
    int protocalType_ = kLoadBalance;
    std::shared_ptr<MultiScreenManager> socketManager_;
    std::deque<int> awaitedTypes_; // types of the messages written on the open connection, oldest first
};
