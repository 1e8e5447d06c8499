#pragma once
// NQScanLogin: what a scanned QR text is, and the scan login that hands another screen of the service (a
// television) the logged-in user. A text holding an http(s) address is offered to the browser; blank, over-long
// texts, texts with control characters and addresses of other schemes are refused; anything else is a login
// code, sent with the user's TV token and signed with the scan-login salt (configuration, never logged).
//
// Thread: main thread only; the outcome comes back on the main thread.
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

class NQScanLogin {
public:
    // Login codes are short; web addresses past this are not ones a browser takes either.
    static constexpr std::size_t kMaxTextBytes = 2048;
    static constexpr const char* kSaltName = "scanLogin";
    static constexpr const char* kRequestFailedCode = "1006";
    static constexpr const char* kExpiredCode = "1002";

    enum class Kind { WebAddress, LoginCode, Blank, TooLong, ControlCharacter, OtherScheme };

    static Kind kindOfText(const std::string& text);
    // The tip shown for a refused kind; empty for the others.
    static std::string refusalText(Kind kind);
    // The address to open: the trimmed text when it begins with "http://" or "https://", else none.
    static std::optional<std::string> openableAddress(const std::string& text);

    // Sends `text` as a scan login. `outcome(succeeded, errorCode)`: a success is status 1 with an error code of
    // value 0; a failed request gives kRequestFailedCode.
    using Outcome = std::function<void(bool succeeded, const std::string& errorCode)>;
    static void send(const std::string& text, Outcome outcome);
    // What the service's answer to a send says: whether it succeeded, and its error code.
    static std::pair<bool, std::string> outcomeOfAnswer(const ns::Value& answer);
};
