#pragma once
// What the community login dialog tells its delegate. Thread: main thread.
#include <string>

class PumoLoginView;

class PumoLoginDelegate {
public:
    virtual ~PumoLoginDelegate() = default;
    // The dialog asks before handing over the entries; a delegate that takes them answers true.
    virtual bool answersLoginDelegateWithUserIDPassword() const { return false; }
    // The user asks to log in: the account as typed (untrimmed) and the password.
    virtual void loginDelegateWithUserIDPassword(const std::string& /*userID*/, const std::string& /*password*/) {}
    // "60658": the user cancelled; the delegate closes the dialog.
    virtual void pumoLoginViewDidReceiveAuthorizeCode(PumoLoginView& /*view*/, const std::string& /*code*/) {}
    // Cancelled from the phone layout's navigation bar; the dialog closes itself.
    virtual void pumoLoginViewCancel(PumoLoginView& /*view*/, bool /*cancelled*/) {}
};
