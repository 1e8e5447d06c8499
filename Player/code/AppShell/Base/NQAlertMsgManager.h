#pragma once

// NQAlertMsgManager: the one holder of the service's alert texts (module 62) and of the built-in text and title
// of every alert message id (1 to 137). Callers pass the local id; the manager maps it to the server's code and
// prefers the server's texts once a table has arrived.
//
// Thread: main thread only, except shareAlertManageInstance (any thread; created once under a lock).
// Callbacks: none. The table request belongs to the launch sequence; until the request engine is wired in,
// requestNQAlertMessage sends nothing and the table arrives through tableDidArrive / tableRequestDidFail.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class NQAlertMsgManager {
public:
    static std::shared_ptr<NQAlertMsgManager> shareAlertManageInstance();

    // Asks the server for the table (only while the device is online).
    void requestNQAlertMessage();
    // The answer of that request: a dictionary of code -> {"title", "message"}.
    void tableDidArrive(const ns::Value& body);
    // A no-change or empty answer, or an error: the table is kept, but the next fallback asks again.
    void tableRequestDidFail();

    // The server's message for the id when it has a non-blank one, else the built-in text ("" when none).
    std::string getNQAlertMsgByAlertID(int alertId);
    // The server's title when its entry has one (even empty), else the built-in title; nullopt when none.
    std::optional<std::string> getNQAlertTitleByAlertID(int alertId);

    std::optional<std::string> getAlertCodeByIdentifier(int alertId) const;
    ns::Value getAlertMsgDicByAlertIndex(const std::string& code) const;
    bool isDataEmpty() const { return dataDict_.empty(); }
    static std::string getNQLocalAlertMsgByAlertID(int alertId);
    static std::optional<std::string> getNQLocalAlertTitleByAlertID(int alertId);

    bool isTableLoaded() const { return tableLoaded_; }
    // How often the table was asked for (fallbacks ask again until a table arrives).
    int requestCount() const { return requestCount_; }

    // Tests: forget the table (the shared instance outlives test cases).
    void resetForTesting();

private:
    ns::Value dataDict_;
    bool tableLoaded_ = false;
    int requestCount_ = 0;
};
