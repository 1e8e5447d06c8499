// Push payloads from outside (the push socket's bytes, a platform push's dictionary): parsed as the channel parses
// them and checked as the push manager checks them. Nothing may crash, and a payload let through holds only short
// identifiers in its target fields.
#include "Player/code/AppShell/NQPushManager.h"
#include "platform/foundation/JSONSerialization.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

bool plainIdentifier(const ns::Value& v) {
    if (!v.exists()) {
        return true;
    }
    const std::string text = v.description();
    for (char c : text) {
        if (c == '/' || c == ':' || c == '?' || c == '&' || c == '#' || c == ' ' || c == '%') {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto payload = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size));
    if (!payload) {
        return 0;
    }
    (void)NQPushManager::tokenText(*payload);
    if (!payload->isDictionary() || !NQPushManager::isValidPayload(*payload)) {
        return 0;
    }
    for (const char* key : {"type", "resid", "msgid"}) {
        if (!plainIdentifier(payload->value(key))) {
            std::abort();
        }
    }
    return 0;
}
