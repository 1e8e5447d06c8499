#pragma once

// sdk::Analytics: the usage-analytics service. The stand-in sends nothing: it keeps the calls it was given (the
// session settings, the start with the application key, the user id and each logged event), which the app's
// tests and a --verbose run read back. A start without a key is refused (an info line says so).
// Thread: main thread.

#include <map>
#include <string>
#include <vector>

namespace sdk {

class Analytics {
public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> parameters;
    };
    struct State {
        double sessionContinueSeconds = 10;
        std::string appVersion;
        bool secureTransport = false;
        std::string applicationKey; // "" until started
        bool reportOnClose = true;
        std::string userId;
        std::vector<Event> events; // logged while started
    };

    static void setSessionContinueSeconds(double seconds);
    static void setAppVersion(const std::string& version);
    static void setSecureTransport(bool on);
    static bool startSession(const std::string& applicationKey); // false for an empty key
    static void setSessionReportsOnClose(bool on);
    static void setUserId(const std::string& userId);
    static void logEvent(const std::string& name, const std::map<std::string, std::string>& parameters);

    static State state();
    static void reset(); // tests
};

} // namespace sdk
