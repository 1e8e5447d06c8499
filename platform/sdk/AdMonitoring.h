#pragma once

// sdk::MiaozhenTracker and sdk::MMATracker: the two outside ad-monitoring services. The stand-ins send each
// tracker URL they are handed as a fire-and-forget GET (http and https only) and keep what they were given, which
// tests read back.
// Thread: main thread.

#include <string>
#include <vector>

namespace sdk {

class MiaozhenTracker {
public:
    // A URL whose host is the service's domain or under it.
    static bool isOwnURL(const std::string& url);
    static void track(const std::string& url);

    static void setOwnDomain(const std::string& domain); // "miaozhen.com" until set
    static std::vector<std::string> tracked();
    static void reset(); // tests
};

class MMATracker {
public:
    struct State {
        std::string configURL; // "" until configured
        int clears = 0;
        std::vector<std::string> views;
        std::vector<std::string> clicks;
    };
    static void clearAll();
    static void configure(const std::string& configURL);
    static void onView(const std::string& url);
    static void onClick(const std::string& url);

    static State state();
    static void reset(); // tests
};

} // namespace sdk
