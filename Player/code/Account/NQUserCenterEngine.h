#pragma once
// The account requests of the user centre. Only what the launch needs is here: the automatic login, which has
// no login-ticket check to run yet and so does nothing, and the local part of resetting the login user (the
// cloud refresh of the play history comes with the cloud play record), and the entitlement check of a paid album.
//
// Thread: main thread; the entitlement block runs there.
#include <functional>
#include <memory>
#include <string>

class NQUserCenterEngine {
public:
    static std::shared_ptr<NQUserCenterEngine> userCenterEngine() { return std::make_shared<NQUserCenterEngine>(); }

    void autoLogin() {}
    void resetLoginUserID();

    // Whether the logged-in user may watch the album (one GET, not cancellable). block(availability, vouchers):
    // (3, -1) for a blank album id or a failed request; (1, -1) when no user is logged in; (0, -1) when the
    // answer's "status" is 1; otherwise (2, the answer's "values"."ticketSize", 0 when absent).
    void checkMovieAvailableWithFinishBlock(const std::string& albumId, std::function<void(int, int)> block);
};
