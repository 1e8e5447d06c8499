#pragma once
// The account requests of the user centre. Only what the launch needs is here: the automatic login, which has
// no login-ticket check to run yet and so does nothing, and the local part of resetting the login user (the
// cloud refresh of the play history comes with the cloud play record).
//
// Thread: main thread.
#include <memory>

class NQUserCenterEngine {
public:
    static std::shared_ptr<NQUserCenterEngine> userCenterEngine() { return std::make_shared<NQUserCenterEngine>(); }

    void autoLogin() {}
    void resetLoginUserID();
};
