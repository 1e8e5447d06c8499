#pragma once
// LiveOrderCommand: programme bookings in the table liveOrder of the app's database (one row per booked
// programme), and the requests that switch the service's booking pushes for this device on and off. Rows come
// back as instances of the class. No page uses the table yet.
//
// Every statement binds its values. A booking whose day and start time do not parse as one moment is never
// taken as expired. The push switches report only whether their request went out; their answer (on a queue of
// their own) writes the setting SettingManager::kPushLiveOrderKey ("1" on, "0" off) after a 200, nothing otherwise.
//
// Threads: database operations on the caller's thread (the connection is serialized); addOpt blocks its caller
// and is refused on the main thread.
#include "platform/foundation/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace db {
class ResultSet;
}

class LiveOrderCommand {
public:
    static constexpr double kSwitchTimeoutSeconds = 5;
    static constexpr double kOptTimeoutSeconds = 1;

    // --- The record ---
    int id() const { return id_; }
    void setId(int v) { id_ = v; }
    const std::string& orderName() const { return orderName_; }
    void setOrderName(std::string v) { orderName_ = std::move(v); }
    const std::string& playTime() const { return playTime_; }
    void setPlayTime(std::string v) { playTime_ = std::move(v); }
    const std::string& channel_code() const { return channel_code_; }
    void setChannel_code(std::string v) { channel_code_ = std::move(v); }
    const std::optional<ns::Date>& orderDate() const { return orderDate_; }
    void setOrderDate(std::optional<ns::Date> v) { orderDate_ = v; }
    const std::string& channel_name() const { return channel_name_; }
    void setChannel_name(std::string v) { channel_name_ = std::move(v); }

    // --- The table ---
    static LiveOrderCommand wrappResultSet(const db::ResultSet& row);
    // NO without touching the table for a blank name or channel code or no date.
    static bool insertWithorderNameAndplayTimeAndChannelCodeAndOrderDateAndChannelName(
        const std::string& orderName, const std::string& playTime, const std::string& channelCode,
        const std::optional<ns::Date>& orderDate, const std::string& channelName);
    static std::vector<LiveOrderCommand> searchAll(); // by start time
    static std::optional<LiveOrderCommand> searchByName(const std::string& name);
    static std::optional<LiveOrderCommand>
    searchByBillDateBillTimeChannelCode(const std::string& date, const std::string& time, const std::string& code);
    static std::optional<LiveOrderCommand> searchByBillDateBillTimeChannelCodeOrderName(const std::string& date,
                                                                                        const std::string& time,
                                                                                        const std::string& code,
                                                                                        const std::string& name);
    static std::vector<LiveOrderCommand> searchByOrderDate(ns::Date date); // that day's, by start time
    static bool deleteByName(const std::string& name);
    static bool deleteByPlayTimeChannel_code(const std::string& playTime, const std::string& code);
    static bool deleteByDatePlayTimeChannel_codeOrderName(const std::string& date, const std::string& playTime,
                                                          const std::string& code, const std::string& name);
    static bool deleteByID(int id);
    // Removes every booking of each day and start time that has begun by `now` (on any channel); the flag of the
    // last delete made, NO when none was needed.
    static bool deleteByExpiredTime(ns::Date now);
    static bool deleteAll();

    // --- Booking pushes (modules 51 and 50 with the device id) ---
    static bool openLiveOrder();
    static bool closeLiveOrder();
    // A blocking GET: YES for an answer of status 200; NO offline or on the main thread.
    static bool addOpt(const std::string& url);

private:
    static bool switchPush(int module, const char* storedValue);

    int id_ = 0;
    std::string orderName_;
    std::string playTime_;
    std::string channel_code_;
    std::optional<ns::Date> orderDate_;
    std::string channel_name_;
};
