#pragma once

// The texts of the app's alerts by alert id. They belong to the alert-message manager of the app shell (the
// server's table with built-in defaults), which sits above this layer; the layers below ask here, and the app
// installs the manager's lookups at launch. Until then a message reads "" and a title none, as for an id that
// has no text (callers show no alert then).
//
// Thread: main thread (as the manager); install before the run loop starts.

#include <functional>
#include <optional>
#include <string>

class AlertTexts {
public:
    using MessageLookup = std::function<std::string(int alertId)>;
    using TitleLookup = std::function<std::optional<std::string>(int alertId)>;

    AlertTexts() = delete;

    // Empty functions remove the lookups.
    static void install(MessageLookup message, TitleLookup title);

    static std::string message(int alertId);
    static std::optional<std::string> title(int alertId);
};
