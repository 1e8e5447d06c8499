/*
 * Answers alert texts through two process-wide lookups, which install replaces together.
 */
#include "Utility/AlertTexts.h"

namespace {

AlertTexts::MessageLookup gMessage; // main thread
AlertTexts::TitleLookup gTitle;     // main thread

} // namespace

void AlertTexts::install(MessageLookup message, TitleLookup title) {
    gMessage = std::move(message);
    gTitle = std::move(title);
}

std::string AlertTexts::message(int alertId) {
    // Calling an empty std::function throws, so a lookup that is not installed is answered here.
    return gMessage ? gMessage(alertId) : std::string();
}

std::optional<std::string> AlertTexts::title(int alertId) {
    return gTitle ? gTitle(alertId) : std::nullopt;
}
