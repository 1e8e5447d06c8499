/*
 * Keeps programme bookings as rows of the table liveOrder and sends the GET requests that go with
 * them. The statements run through two small templates that fetch the shared SqlDBHelper and pass
 * the values on for binding. Result sets end in allRows or firstRow, which step the cursor and let
 * wrappResultSet turn the current row into a record. Days are stored as text in one pattern, so
 * the SQL compares days as equal texts, while expiry needs day and time joined and parsed.
 * openLiveOrder and closeLiveOrder return before the answer arrives; addOpt waits for it.
 */
#include "Player/code/Live/LiveOrderCommand.h"

#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/URLConnection.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/ResultSet.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"

namespace {

// The text form of the orderDate column: inserting, searching by day, reading back and expiring
// share it. With another pattern, rows already stored would no longer match or parse.
constexpr const char* kDayPattern = "yyyy-MM-dd";

// Drops the time of day, so two moments of one day give the same text and a booking is found by
// either.
std::string dayText(ns::Date date) {
    return ns::DateFormatter::format(date, kDayPattern);
}

// next() has to come before each read, because wrappResultSet reads the row the cursor stands on.
// A result without rows gives an empty list.
std::vector<LiveOrderCommand> allRows(db::ResultSet rows) {
    std::vector<LiveOrderCommand> records;
    while (rows.next()) {
        records.push_back(LiveOrderCommand::wrappResultSet(rows));
    }
    return records;
}

// Reads one row at most. The searches that end here give no order, so which of several matching
// rows comes back is up to SQLite.
std::optional<LiveOrderCommand> firstRow(db::ResultSet rows) {
    if (!rows.next()) {
        return std::nullopt;
    }
    return LiveOrderCommand::wrappResultSet(rows);
}

// The arguments are bound to the question marks by position, so their number and order must follow
// the statement's text.
template <class... Args> bool execute(std::string_view sql, const Args&... args) {
    return SqlDBHelper::setUp()->executeUpdate(sql, args...);
}

template <class... Args> db::ResultSet query(std::string_view sql, const Args&... args) {
    return SqlDBHelper::setUp()->executeQuery(sql, args...);
}

} // namespace

// Expects a cursor already moved onto a row by next(). An orderDate text that does not fit the
// pattern leaves the record without a date, and deleteByExpiredTime then passes over it.
LiveOrderCommand LiveOrderCommand::wrappResultSet(const db::ResultSet& row) {
    LiveOrderCommand record;
    record.setId(row.intForColumn("ID"));
    record.setOrderName(safeString(row.objectForColumnName("orderName")));
    record.setPlayTime(safeString(row.objectForColumnName("playTime")));
    record.setChannel_code(safeString(row.objectForColumnName("channel_code")));
    record.setOrderDate(ns::DateFormatter::parse(row.stringForColumn("orderDate"), kDayPattern));
    record.setChannel_name(safeString(row.objectForColumnName("channel_name")));
    return record;
}

// A blank playTime is accepted, unlike a blank name or code. Whether the programme is already
// booked is not looked up here.
bool LiveOrderCommand::insertWithorderNameAndplayTimeAndChannelCodeAndOrderDateAndChannelName(
    const std::string& orderName, const std::string& playTime, const std::string& channelCode,
    const std::optional<ns::Date>& orderDate, const std::string& channelName) {
    if (isBlankString(orderName) || isBlankString(channelCode) || !orderDate) {
        return false;
    }
    return execute("INSERT INTO liveOrder(orderName,playTime,channel_code,orderDate,channel_name) VALUES (?,?,?,?,?)",
                   orderName, playTime, channelCode, dayText(*orderDate), channelName);
}

std::vector<LiveOrderCommand> LiveOrderCommand::searchAll() {
    // Sorted by the start time alone, not by day: a booking at 09:30 tomorrow comes before one at
    // 20:00 today.
    return allRows(query("SELECT * FROM liveOrder Order By playTime Asc"));
}

std::optional<LiveOrderCommand> LiveOrderCommand::searchByName(const std::string& name) {
    return firstRow(query("SELECT * FROM liveOrder WHERE orderName=?", name));
}

// The date has to be in the stored form, yyyy-MM-dd, since it is compared as text.
std::optional<LiveOrderCommand> LiveOrderCommand::searchByBillDateBillTimeChannelCode(const std::string& date,
                                                                                      const std::string& time,
                                                                                      const std::string& code) {
    return firstRow(
        query("SELECT * FROM liveOrder WHERE orderDate=? AND playTime=? AND channel_code=? ", date, time, code));
}

std::optional<LiveOrderCommand>
LiveOrderCommand::searchByBillDateBillTimeChannelCodeOrderName(const std::string& date, const std::string& time,
                                                               const std::string& code, const std::string& name) {
    return firstRow(query("SELECT * FROM liveOrder WHERE orderDate=? AND playTime=? AND channel_code=? AND orderName=?",
                          date, time, code, name));
}

std::vector<LiveOrderCommand> LiveOrderCommand::searchByOrderDate(ns::Date date) {
    return allRows(query("SELECT * FROM liveOrder WHERE orderDate=? Order By playTime Asc", dayText(date)));
}

bool LiveOrderCommand::deleteByName(const std::string& name) {
    return execute("DELETE FROM liveOrder WHERE orderName=?", name);
}

// The day is not part of the condition: the bookings of this channel at this time go on every
// date.
bool LiveOrderCommand::deleteByPlayTimeChannel_code(const std::string& playTime, const std::string& code) {
    return execute("DELETE FROM liveOrder WHERE playTime=? AND channel_code=?", playTime, code);
}

bool LiveOrderCommand::deleteByDatePlayTimeChannel_codeOrderName(const std::string& date, const std::string& playTime,
                                                                 const std::string& code, const std::string& name) {
    return execute("DELETE FROM liveOrder WHERE orderDate=? AND playTime=? AND channel_code=? AND orderName=?", date,
                   playTime, code, name);
}

bool LiveOrderCommand::deleteByID(int id) {
    // SQLite ignores case in column names, so this is the column that wrappResultSet reads as ID.
    return execute("DELETE FROM liveOrder WHERE id = ?", id);
}

// The bookings are read into a list first, so no cursor is open on the table while rows are
// deleted. A booking for 20:00 goes when now is 20:00 exactly (difference 0) and stays at 19:59
// (difference -60). Two channels booked for the same moment are both removed by the first delete;
// the second then runs without finding a row.
bool LiveOrderCommand::deleteByExpiredTime(ns::Date now) {
    const std::vector<LiveOrderCommand> bookings = searchAll();
    bool result = false;
    for (const LiveOrderCommand& booking : bookings) {
        if (!booking.orderDate()) {
            continue;
        }
        const std::string day = dayText(*booking.orderDate());
        const std::optional<ns::Date> start =
            ns::DateFormatter::parse(day + " " + booking.playTime(), "yyyy-MM-dd HH:mm");
        // A time that does not parse never counts as begun: such a booking stays.
        if (start && now.timeIntervalSince(*start) >= 0) {
            result = execute("DELETE FROM liveOrder WHERE playTime=? AND orderDate=?", booking.playTime(), day);
        }
    }
    return result;
}

bool LiveOrderCommand::deleteAll() {
    return execute("DELETE FROM liveOrder");
}

bool LiveOrderCommand::switchPush(int module, const char* storedValue) {
    const std::string url =
        NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(module, {DeviceManager::getDeviceUUID()});
    if (!NetworkReachability::connectedToNetwork()) {
        return false;
    }
    net::URLRequest request(url, net::URLRequest::UseProtocolCachePolicy, kSwitchTimeoutSeconds);
    request.setHTTPMethod("GET");
    // The answer arrives after this method has returned, so the handler owns a std::string copy of
    // storedValue instead of the pointer.
    net::URLConnection::sendAsynchronous(
        request, std::make_shared<ns::OperationQueue>(),
        [value = std::string(storedValue)](const auto& response, const auto&, const auto&) {
            if (response && response->statusCode() == 200) {
                SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(value),
                                                                    SettingManager::kPushLiveOrderKey);
            }
        });
    return true;
}

bool LiveOrderCommand::openLiveOrder() {
    return switchPush(URLModule::kLiveBookOpen, "1");
}

bool LiveOrderCommand::closeLiveOrder() {
    return switchPush(URLModule::kLiveBookClose, "0");
}

// Holds the calling thread until the answer or the timeout of kOptTimeoutSeconds.
bool LiveOrderCommand::addOpt(const std::string& url) {
    if (!NetworkReachability::connectedToNetwork()) {
        return false;
    }
    // A blocking request would freeze the interface; the platform refuses it on the main thread anyway.
    if (url.empty() || ns::RunLoop::isMainThread()) {
        return false;
    }
    net::URLRequest request(url, net::URLRequest::UseProtocolCachePolicy, kOptTimeoutSeconds);
    request.setHTTPMethod("GET");
    const net::URLConnection::Result result = net::URLConnection::sendSynchronous(request);
    // A request that fails or times out brings no response, so has_value() is tested before the
    // status is read.
    return result.response.has_value() && result.response->statusCode() == 200;
}
