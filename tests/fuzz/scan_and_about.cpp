// What the services pages read from outside: the first byte picks a scanned QR text (what it is, its refusal tip,
// the address offered to the browser) or a JSON answer, read as the scan login's outcome and as the about page's
// model (bare and as the envelope's body). An address offered is an http(s) one of the text's kind; a success has
// error code 0. Nothing may crash.
#include "Player/code/MyPage/Services/NQAboutModel.h"
#include "Player/code/MyPage/Services/NQScanLogin.h"
#include "platform/foundation/JSONSerialization.h"
#include "service/NQDataModel.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

void readText(const std::string& text) {
    const auto kind = NQScanLogin::kindOfText(text);
    (void)NQScanLogin::refusalText(kind);
    if (const auto address = NQScanLogin::openableAddress(text)) {
        // A scheme is read in any case ("HTTPS://" is an https address).
        std::string head = address->substr(0, 8);
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        if (head.rfind("http://", 0) != 0 && head.rfind("https://", 0) != 0) {
            std::abort();
        }
    }
}

void readAnswer(const ns::Value& answer) {
    const auto [succeeded, code] = NQScanLogin::outcomeOfAnswer(answer);
    if (succeeded && NQJSONModel::integerOfText(code) != 0) {
        std::abort();
    }
    if (auto about = NQJSONModel::modelWithJSON<NQAboutModel>(answer)) {
        (void)about->version();
        (void)about->upgrade();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] & 1) {
        readText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        return 0;
    }
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data + 1, size - 1), true);
    if (!json) {
        return 0;
    }
    readAnswer(*json);
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        readAnswer(envelope->body());
    }
    return 0;
}
