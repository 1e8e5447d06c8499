/*
 * Fills a table of key lists from a JSON answer that comes from the service or from the kept copy
 * on disk. Both ways end in configeWithDictionaryWithLocalData, whose second argument tells them
 * apart and helps decide the configured flag. The network path reads that flag straight after the
 * call to learn whether the answer is worth keeping, so the two steps must stay in this order. The
 * caller's callback runs last, after the fields are taken and the write was tried.
 */
#include "advertising/NQAdvertiseParseConfig.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/SharedInstance.h"
#include "service/NQDataModelEngine.h"
#include "service/NQJSONModel.h"
#include "service/URLModule.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

// A text or a number as text; anything else reads as nothing (blank).
std::string textOf(const ns::Value& value) {
    // An integer gives plain digits, so 3 and "3" read as the same text and the service may send
    // either form.
    if (value.isText()) {
        return value.text();
    }
    if (value.isInteger()) {
        return std::to_string(value.integerValue());
    }
    if (value.isDouble()) {
        return value.description();
    }
    if (value.isBool()) {
        return value.boolValue() ? "1" : "0";
    }
    return {};
}

// The 64-bit value is clamped before the cast, so 3000000000 becomes 2147483647 instead of
// wrapping to a negative number.
int integerOf(const std::string& text) {
    const std::int64_t value = NQJSONModel::integerOfText(text);
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

std::shared_ptr<NQAdvertiseParseConfig> NQAdvertiseParseConfig::sharedManager() {
    return ns::sharedInstance<NQAdvertiseParseConfig>().get();
}

std::shared_ptr<NQAdvertiseParseConfig>
NQAdvertiseParseConfig::exchangeShared(std::shared_ptr<NQAdvertiseParseConfig> replacement) {
    return ns::sharedInstance<NQAdvertiseParseConfig>().exchange(std::move(replacement));
}

void NQAdvertiseParseConfig::requestConfig(std::function<void()> finished) {
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kAdParseConfig, {}, "GET", ns::Value(),
        ns::guard(this,
                  [this, finished](const ns::Value& answer) {
                      // Passing false for local is what lets the flag turn YES, so the test below
                      // holds just for an answer with a filled body and a non-blank ad system.
                      configeWithDictionaryWithLocalData(answer, false);
                      if (isConfiged_) {
                          // The parsed value is written out again, so the file holds the same data
                          // but not necessarily the same bytes as the answer. A failed write is
                          // logged and the fields stay in force.
                          const auto bytes = ns::JSONSerialization::write(answer);
                          if (!bytes || !writeDataToFile(*bytes)) {
                              ns::log::warning("ad key configuration: cannot write " + formatLocalDataPath());
                          }
                      }
                      if (finished) {
                          finished();
                      }
                  }),
        [finished](const std::optional<net::Error>& /*error*/) {
            if (finished) {
                finished();
            }
        });
}

bool NQAdvertiseParseConfig::requestLocalConfig() {
    const auto bytes = ns::FileManager::shared()->contentsAtPath(formatLocalDataPath());
    // An empty file counts as none: the answer is NO, and fields and flag keep what they had.
    if (!bytes || bytes->empty()) {
        return false;
    }
    const auto answer = ns::JSONSerialization::parse(std::span<const std::uint8_t>(*bytes));
    if (!answer) {
        ns::log::warning("ad key configuration: the cache file is no JSON, ignored");
    }
    // Whatever the file holds, the flag is NO afterwards, even if a network answer had set it to
    // YES before.
    configeWithDictionaryWithLocalData(answer.value_or(ns::Value()), true);
    return true;
}

void NQAdvertiseParseConfig::configeWithDictionaryWithLocalData(const ns::Value& answer, bool local) {
    const ns::Value body = answer.value("body");
    if (!body.isDictionary() || body.empty()) {
        isConfiged_ = false;
        return;
    }
    const std::string system = textOf(body.value("adSystem"));
    if (isBlankString(system)) {
        adSystem_ = 0;
        isConfiged_ = false;
        return;
    }
    adSystem_ = integerOf(system);
    const std::string parseType = textOf(body.value("adParseType"));
    // A blank type keeps the one taken earlier. The comparison is exact, so "XML" in capitals
    // counts as other.
    if (!isBlankString(parseType)) {
        adParseType_ = parseType == "xml" ? kParseTypeXML : kParseTypeOther;
    }
    // Each Key needs a row here, since one without a row would stay absent. The names "ado" and
    // "adc" occur twice: read from the body they fill the system keys, read under "custom" the ADO
    // and ADC keys.
    static constexpr struct {
        Key key;
        std::string_view name;
        bool custom; // under "custom"
    } kFields[] = {
        {kType, "adType", false},
        {kAddress, "adAddress", false},
        {kTsAddress, "adTsAddress", false},
        {k4InchAddress, "ad4InchAddress", false},
        {kUrl, "adClickUrl", false},
        {kDuration, "adDuration", false},
        {kTitle, "adTitle", false},
        {kSkip, "skipType", false},
        {kSystemSC, "ado", false},
        {kSystemCC, "adc", false},
        {kStartTime, "startTime", false},
        {kEndTime, "endTime", false},
        {kTfid, "tfid", false},
        {kADO, "ado", true},
        {kADC, "adc", true},
        {kADE, "ade", true},
        {kPid, "pid", false},
        {kVid, "vid", false},
    };
    const ns::Value custom = body.value("custom");
    for (const auto& field : kFields) {
        // Each slot is assigned on every pass, so a list missing from this answer does not survive
        // from the one before.
        keys_[field.key] = (field.custom ? custom : body).array(field.name);
    }
    isConfiged_ = !local;
}

std::string NQAdvertiseParseConfig::formatLocalDataPath() const {
    return FileManager::appAdvertiseDataCachePath() + "/config";
}

bool NQAdvertiseParseConfig::writeDataToFile(const std::string& bytes) const {
    return ns::FileManager::shared()->writeAtomically(formatLocalDataPath(), std::string_view(bytes));
}
