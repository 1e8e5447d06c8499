#pragma once

// NQAlertMsgManager: the one holder of the service's alert texts (module 62) and of the built-in text and title
// of every alert message id (1 to 137). Callers pass the local id; the manager maps it to the server's code and
// prefers the server's texts once a table has arrived.
//
// The server's texts are never format strings: texts that take values ("%@", "%d") are filled through
// getNQAlertMsgByAlertIDWithArguments, which replaces at most as many specifiers as the caller gives values and
// leaves every other specifier as written.
//
// Thread: main thread only, except shareAlertManageInstance (any thread; created once under a lock).
// Callbacks: the table request's answers arrive on the main thread. At most one table request is under way: a
// lookup that falls back asks again only while none is.

#include "platform/foundation/Strings.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class NQAlertMsgManager : public std::enable_shared_from_this<NQAlertMsgManager> {
public:
    static std::shared_ptr<NQAlertMsgManager> shareAlertManageInstance();

    // Asks the server for the table (a cached GET of module 62), only while the device is online and no table
    // request is under way. A table stored by an earlier run may arrive first, the fresh one after it.
    void requestNQAlertMessage();
    // The answer of that request: a dictionary of code -> {"title", "message"}.
    void tableDidArrive(const ns::Value& body);
    // A no-change or empty answer, or an error: the table is kept, but the next fallback asks again.
    void tableRequestDidFail();

    // The server's message for the id when it has a non-blank one, else the built-in text ("" when none).
    std::string getNQAlertMsgByAlertID(int alertId);
    // The server's title when its entry has one (even empty), else the built-in title; nullopt when none.
    std::optional<std::string> getNQAlertTitleByAlertID(int alertId);
    // The message with its "%@" / "%d" filled by `args` in order; specifiers beyond them stay literal.
    std::string getNQAlertMsgByAlertIDWithArguments(int alertId, std::initializer_list<ns::FormatArg> args);

    std::optional<std::string> getAlertCodeByIdentifier(int alertId) const;
    ns::Value getAlertMsgDicByAlertIndex(const std::string& code) const;
    bool isDataEmpty() const { return dataDict_.empty(); }
    static std::string getNQLocalAlertMsgByAlertID(int alertId);
    static std::optional<std::string> getNQLocalAlertTitleByAlertID(int alertId);

    bool isTableLoaded() const { return tableLoaded_; }
    bool isRequestInFlight() const { return requestInFlight_; }
    // How many table requests were sent.
    int requestCount() const { return requestCount_; }

    // Tests: forget the table (the shared instance outlives test cases).
    void resetForTesting();

private:
    ns::Value dataDict_;
    bool tableLoaded_ = false;
    bool requestInFlight_ = false;
    int requestCount_ = 0;
    // Raised by resetForTesting, so answers of an earlier request are dropped.
    unsigned generation_ = 0;
};
