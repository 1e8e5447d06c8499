// The service's alert table (module 62) from outside: the table taken as the app takes it, then every message id
// looked up and filled with values as the callers fill them. Nothing may crash, and a filled text stays within its
// bound however the table's texts repeat their specifiers.
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size), true);
    if (!json) {
        return 0;
    }
    auto manager = NQAlertMsgManager::shareAlertManageInstance();
    manager->resetForTesting();
    manager->tableDidArrive(json->value("body").exists() ? json->value("body") : *json);
    for (int id = 1; id <= 137; ++id) {
        (void)manager->getNQAlertTitleByAlertID(id);
        const std::string filled = manager->getNQAlertMsgByAlertIDWithArguments(id, {"《片名》", 7, 3.5, "x"});
        if (filled.size() > ns::kMaxFilledTextBytes) {
            std::abort();
        }
    }
    // The text itself as a table's message would be.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ns::fillPlaceholders(text, {"a", 1, "b"}).size() > ns::kMaxFilledTextBytes) {
        std::abort();
    }
    manager->resetForTesting();
    return 0;
}
