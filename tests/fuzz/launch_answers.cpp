// The launch checks' answers from outside: the first byte picks the app configuration's body (applied as the
// launch applies it) or the upgrade answer's body, whose offer the prompt shows; its second bit picks the button
// then pressed. The prompt always has a title, and an address it opens has an http(s) scheme. Nothing may crash.
#include "Player/code/AppShell/NQCheckAppStatusProcess.h"
#include "Player/code/AppShell/NQUpgradePrompt.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/URLOpener.h"
#include "service/NQDataModel.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace {

// What the application hands to the desktop opener: an http or https scheme, in any case, with something after it.
bool webScheme(const std::string& address) {
    const auto colon = address.find(':');
    if (colon == std::string::npos || colon + 1 >= address.size()) {
        return false;
    }
    std::string scheme = address.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietMemorySandbox();
    static const auto opener = std::make_shared<ui::RecordingURLOpener>();
    static ns::ScopedOverride<ui::URLOpener> openerScope(opener);
    if (size == 0) {
        return 0;
    }
    const auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data + 1, size - 1), true);
    if (!json) {
        return 0;
    }
    ns::Value body = *json;
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        body = envelope->body();
    }
    if (data[0] & 1) {
        NQCheckAppStatusProcess::applyAppConfiguration(body);
        return 0;
    }
    auto checks = std::make_shared<NQCheckAppStatusProcess>();
    auto prompt = NQUpgradePrompt::create(checks);
    checks->applyUpgrade(body);
    if (const auto alert = prompt->upgradeAlertView()) {
        if (alert->title().empty()) {
            std::abort();
        }
        opener->opened.clear();
        // A press dismisses the alert, which would otherwise stay among the shown ones.
        alert->tapButtonAtIndex(std::min((data[0] >> 1) & 1, alert->numberOfButtons() - 1));
        for (const auto& address : opener->opened) {
            if (!webScheme(address)) {
                std::abort();
            }
        }
    }
    return 0;
}
