#pragma once
// Push messages of the app delegate: the device-token report, the two delivery paths (the plain one and the
// fetch variant), the prompt that offers to open a message's target, the notice of plain messages and the
// opening of the target through the jump dispatcher or the live channel entry.
//
// Prompts are spaced: one is due at once unless the last was due less than 20 s ago (then 20 s from now); a
// prompt closes itself after 10 s; a repeated message (same live code, or same type, id and jump code) prompts
// again only an hour after the last prompt. The last prompt's time survives restarts (settings store).
//
// Payloads come from outside the app (the push service, the local push channel), so every payload is checked
// before anything is shown or opened: a dictionary whose target fields are short plain identifiers and whose
// jump code is a small integer. A payload that fails is dropped.
//
// Thread: main thread; delays are delayed calls of the main run loop (the manual clock in tests).
#include "platform/foundation/Value.h"
#include "platform/uikit/AlertView.h"

#include <functional>
#include <memory>
#include <string>

class NQAlertView;
class QiroZazeClientAppDelegate;

class NQPushManager : public ui::AlertViewDelegate, public std::enable_shared_from_this<NQPushManager> {
public:
    static constexpr int kPushAlertTag = 200;
    static constexpr double kPromptSpacingSeconds = 20;
    static constexpr double kPromptLifetimeSeconds = 10;
    static constexpr double kRepeatAfterSeconds = 3600;
    static constexpr int kNoticeMessageType = 2;
    static constexpr int kPushPlayFrom = 8;
    static constexpr const char* kLastNoticeDateKey = "push_LastNotice_date";
    static constexpr const char* kAppType = "zAze";

    explicit NQPushManager(std::weak_ptr<QiroZazeClientAppDelegate> delegate);
    ~NQPushManager() override;

    // YES for a dictionary whose "code", "type", "resid", "msgid" are absent or short identifiers (letters,
    // digits, '_', '-', '.'), whose "at" is absent or an integer 0..99 (number or digits) and whose alert text,
    // when present, is a text of at most 1,024 bytes.
    static bool isValidPayload(const ns::Value& payload);
    // The token's platform text: "<" lower-case hex in groups of 8 digits ">".
    static std::string tokenText(const ns::Value& token);

    // Reports the token with the device's facts (module 59) and stores it.
    void reportDeviceToken(const ns::Value& token);
    // The plain delivery path.
    void didReceiveRemoteNotification(const ns::Value& payload);
    // The fetch-variant delivery path.
    void doReceivePushMessage(const ns::Value& payload);

    // The prompt (or a toast while the live page is shown); stores the time it was due.
    void showPushAlert(const std::string& text);
    // Closes the push prompt on screen (tag 200) without calling the button handler.
    void dimissAlert();
    void alertNotice(const std::string& title, const std::string& message, const std::string& cancelTitle,
                     const std::string& otherTitle);
    // Opens the target of the delegate's pushDictionary: its live channel, else its item; else nothing.
    void doActionPushMessage();

    const std::shared_ptr<NQAlertView>& pushAlert() const { return pushAlert_; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    void schedulePromptByRule(const std::string& text);
    bool isLivePageShown() const;

    std::weak_ptr<QiroZazeClientAppDelegate> delegate_;
    std::shared_ptr<NQAlertView> pushAlert_;
};
