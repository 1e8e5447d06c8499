/*
 * Keeps a login session and lets service calls through only while it is valid. Tokens are kept in
 * the secret store; expiry, user id and nick are in the user defaults, and each validity check
 * loads them all into the members again. A login runs through a fresh PumoAuthorize, whose success
 * callback fills the members and saves them before the delegate is told. Service calls then use
 * the loaded token, one request at a time.
 */
#include "WeiBo/PumoEngine.h"

#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/ShareSecretStore.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Seconds since 1970, the same scale as expireTime_.
double now() {
    return ns::Date::now().timeIntervalSince1970();
}

} // namespace

PumoEngine::PumoEngine(std::string appKey, std::string appSecret)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)) {}

PumoEngine::~PumoEngine() {
    if (request_) {
        request_->setDelegate({});
        request_->disconnect();
    }
    if (authorize_) {
        // The authorization object may be held elsewhere and outlive the engine, so it is
        // detached.
        authorize_->setDelegate({});
    }
}

// Reads the defaults directly, so it needs no loaded session and does not look at the expiry.
std::string PumoEngine::storedUserID() {
    return ns::UserDefaults::shared()->stringForKey(kUidKey);
}

std::string PumoEngine::storedNick() {
    return ns::UserDefaults::shared()->stringForKey(kNickKey);
}

// Overwrites the members with what is stored; values not yet saved by createUserSessionInfo are
// lost.
void PumoEngine::loadUserSessionInfo() {
    accessToken_ = ShareSecretStore::read(kAccessTokenKey);
    refreshToken_ = ShareSecretStore::read(kRefreshTokenKey);
    auto defaults = ns::UserDefaults::shared();
    expireTime_ = defaults->objectForKey(kExpirationTimeKey).value_or(ns::Value()).doubleValue();
    userID_ = defaults->stringForKey(kUidKey);
    nick_ = defaults->stringForKey(kNickKey);
}

// Writes only fields that hold something. An empty or zero field is skipped, and its stored value
// stays as it was.
void PumoEngine::createUserSessionInfo() {
    if (!accessToken_.empty()) {
        ShareSecretStore::write(kAccessTokenKey, accessToken_);
    }
    if (!refreshToken_.empty()) {
        ShareSecretStore::write(kRefreshTokenKey, refreshToken_);
    }
    auto defaults = ns::UserDefaults::shared();
    if (expireTime_ != 0) {
        // Saved as text with six decimals, so 1700000000.5 becomes "1700000000.500000"; loading
        // turns it back into a number.
        defaults->setString(ns::format("%lf", expireTime_), kExpirationTimeKey);
    }
    if (!userID_.empty()) {
        defaults->setString(userID_, kUidKey);
    }
    if (!nick_.empty()) {
        defaults->setString(nick_, kNickKey);
    }
    defaults->synchronize();
}

void PumoEngine::delUserSessionInfo() {
    userID_.clear();
    nick_.clear();
    accessToken_.clear();
    expireTime_ = 0;
    ShareSecretStore::remove(kAccessTokenKey);
    ShareSecretStore::remove(kRefreshTokenKey);
    auto defaults = ns::UserDefaults::shared();
    // The token keys are removed from the defaults as well as from the secret store, so no entry
    // under those names stays in either place.
    for (const char* key : {kAccessTokenKey, kRefreshTokenKey, kExpirationTimeKey, kUidKey, kNickKey}) {
        defaults->removeObjectForKey(key);
    }
    defaults->synchronize();
}

// More than a question: an expired session is deleted on the spot. The comparison is strict, so an
// expiry equal to the present moment still counts as valid.
bool PumoEngine::isAuthorizeExpired() {
    if (expireTime_ < now()) {
        delUserSessionInfo();
        return true;
    }
    return false;
}

bool PumoEngine::isSessionValid() {
    // Loading comes first because the tests below read the members. The deleting check stands
    // last, so it runs only when there is a token and a positive expiry.
    loadUserSessionInfo();
    // An expiry of 0 is "not logged in" and leaves what is stored alone.
    return !accessToken_.empty() && expireTime_ > 0 && !isAuthorizeExpired();
}

std::shared_ptr<PumoAuthorize> PumoEngine::newAuthorize() {
    if (authorize_) {
        // Detaches the earlier attempt, so that a late answer to it cannot overwrite the session
        // of the new one.
        authorize_->setDelegate({});
    }
    authorize_ = ns::make<PumoAuthorize>(appKey_, appSecret_);
    authorize_->setDelegate(ns::weakSelf<PumoAuthorizeDelegate>(this));
    return authorize_;
}

void PumoEngine::logIn() {
    const auto keep = weak_from_this().lock();
    // A valid session ends the call here with no dialog shown.
    if (isSessionValid()) {
        if (auto receiver = delegate()) {
            receiver->PumoAlreadyLoggedIn();
        }
        return;
    }
    newAuthorize()->startAuthorize();
}

void PumoEngine::logInUsingUserIDPassword(const std::string& userID, const std::string& password) {
    const auto keep = weak_from_this().lock();
    userID_ = userID;
    if (isSessionValid()) {
        if (auto receiver = delegate()) {
            receiver->PumoAlreadyLoggedIn();
        }
    }
    newAuthorize()->startAuthorizeUsingUserIDPassword(userID, password);
}

// Goes straight to the password grant without looking for a valid session first.
void PumoEngine::requestAccessTokenWithUserIDPassword(const std::string& userID, const std::string& password) {
    newAuthorize()->requestAccessTokenWithUserIDPassword(userID, password);
}

void PumoEngine::logout(std::weak_ptr<PumoEngineDelegate> delegate) {
    const auto keep = weak_from_this().lock();
    // The delegate given here replaces the old one for good: it hears of this logout and of later
    // events too.
    delegate_ = std::move(delegate);
    accessToken_.clear();
    refreshToken_.clear();
    expireTime_ = 0;
    // Deleted before the delegate hears of it, so a check made then finds no session.
    delUserSessionInfo();
    // The parameter hides the method of the same name and has been moved from, so the member is
    // reached through this.
    if (auto receiver = this->delegate()) {
        receiver->PumoDidLogout();
    }
}

void PumoEngine::loadRequestWithMethodName(const std::string& methodName, const std::string& httpMethod,
                                           const ns::Value& params, int postDataType,
                                           const ns::Value& httpHeaderFields) {
    // Must come first, as it also loads the token used below. Without a valid session the call
    // returns quietly: nothing is sent and the delegate is not told.
    if (!isSessionValid()) {
        return;
    }
    if (request_) {
        // Cleared before the disconnect, so that a result of the old request is not taken for one
        // of the new.
        request_->setDelegate({});
        request_->disconnect();
    }
    request_ = PumoRequest::requestWithAccessToken(accessToken_, ShareConfiguration::shared()->pumoApiBase + methodName,
                                                   httpMethod, params, postDataType, httpHeaderFields,
                                                   ns::weakSelf<PumoRequestDelegate>(this));
    request_->connect();
}

void PumoEngine::authorizeDidSucceedWithAccessTokenUserIDExpiresInNickName(PumoAuthorize& /*authorize*/,
                                                                           const std::string& accessToken,
                                                                           const std::string& userID,
                                                                           long long expiresIn,
                                                                           const std::string& nick) {
    const auto keep = weak_from_this().lock();
    accessToken_ = accessToken;
    userID_ = userID;
    // Turns a lifetime in seconds into a moment: 3600 received at 1700000000 gives 1700003600.
    expireTime_ = now() + static_cast<double>(expiresIn);
    nick_ = nick;
    // Saved before the delegate is told, because a validity check made in its callback reads from
    // storage, not from these members.
    createUserSessionInfo();
    if (auto receiver = delegate()) {
        receiver->PumoDidLogin();
    }
}

void PumoEngine::authorizeDidFailWithError(PumoAuthorize& /*authorize*/, const std::string& /*error*/) {
    if (auto receiver = delegate()) {
        // False stands for a failed login and true for a cancelled one; the error text is not
        // passed on.
        receiver->PumoDidNotLogin(false);
    }
}

void PumoEngine::authorizeCancel(PumoAuthorize& /*authorize*/, bool /*cancelled*/) {
    if (auto receiver = delegate()) {
        receiver->PumoDidNotLogin(true);
    }
}

void PumoEngine::requestDidFinishLoadingWithResult(PumoRequest& /*request*/, const ns::Value& result) {
    // The delegate may release the engine inside the callback, so the engine holds itself until
    // the call returns.
    const auto keep = weak_from_this().lock();
    if (auto receiver = delegate()) {
        receiver->pumoRequestDidSucceedWithResult(*this, result);
    }
}

void PumoEngine::requestDidFailWithError(PumoRequest& /*request*/, const std::string& error) {
    const auto keep = weak_from_this().lock();
    if (auto receiver = delegate()) {
        receiver->pumoRequestDidFailWithError(*this, error);
    }
}
