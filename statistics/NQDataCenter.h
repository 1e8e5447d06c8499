#pragma once

// The statistics centre: usage records sent to the data-collection host (below), the local error log and its upload.
//
// The error log is "errorLogText.txt" in the protected library folder, UTF-8 entries "<date>##<text> \r\n\n" only
// ever appended; a log above 1 MiB is deleted before the next entry so it starts again. The log may leave the
// device with a problem report, so the values of login tokens ("tk", "sso_tk", "dev_token"), of the device's id
// and name ("devid", "dev_id", "uuid", "name") and of positions ("latitude", "longitude"), in "/key/value" and
// "key=value" forms, are replaced by "***" before an entry is written.
//
// Threads: any thread; entries are written under one lock so concurrent writers do not interleave.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ns {
class Value;
} // namespace ns

class NQDataCenter {
public:
    NQDataCenter() = delete;

    static constexpr const char* kErrorLogFileName = "errorLogText.txt";
    static constexpr std::uintmax_t kErrorLogLimitBytes = 1048576;

    // Appends one entry; YES when it was written.
    static bool writeToErrorLogFile(const std::string& text);
    static std::string errorLogFilePath(); // "" when the protected folder cannot be made

    // The text with the values of those keys replaced by "***"; everything else unchanged.
    static std::string textByRedactingSecrets(const std::string& text);

    // A problem report: the whole error log posted (multipart, part "file") to the log-upload host with the phone
    // number and the text in its path, keyed with md5 of the statistics session id and the upload salt. Exactly one
    // callback runs later on the main thread: completion with the answer when it is a JSON object or array, error
    // otherwise (a failed request, any other answer). Without a log one entry of the empty text is written first,
    // so a report always reaches the service. The log stays in place. Main thread.
    static void uploadErrorLogFileWithPhoneNumWithFeedBackContent(const std::string& phoneNumber,
                                                                  const std::string& feedback,
                                                                  std::function<void(const ns::Value&)> completion,
                                                                  std::function<void()> error);
    // The upload's path, relative to the log-upload host. A phone number or text holding "/", "?", "#" or "%" goes in
    // URL-parameter escaped, so it cannot change which path is posted nor be decoded into another text; any other
    // text goes in as given.
    static std::string errorLogUploadPath(const std::string& phoneNumber, const std::string& feedback);

    // ---- Transport, cache and session ----
    //
    // A record is one line: new-format records (types 6 to 12) are "key=value" pairs joined by "&", old-format ones
    // (types 4 and 5) bare values joined by "&". It goes out as a GET of "<path flag><line>" on the data-collection
    // host ("/m/" for types 1 to 5, the root for 6 to 12). Records are sent one after the other on a background
    // thread in the order they were made; the caller never waits. A record that cannot be sent (no network, a
    // failed request, the host failing within the last kSendPauseSeconds) waits in the statistics cache folder,
    // except an operation record (6) or an old-format action (4), which is dropped. The folder is re-sent at each
    // session start, each file deleted once the host took it; at most kCacheLimit files wait, the oldest going
    // first. Each file is written atomically (a kill loses at most the record being written).
    static constexpr int kCacheLimit = 2000;
    static constexpr std::size_t kQueueLimit = 500; // records waiting in memory; further ones wait in the cache
    static constexpr double kSendPauseSeconds = 30;
    static constexpr double kSessionContinuation = 60;

    // A record's raw pairs in the order they go out. An empty value (blank, whitespace, "(null)") of a required
    // key travels as "-"; of any other key it is left out.
    using RawData = std::vector<std::pair<std::string, std::string>>;

    static std::string formatContentWithRawDataAndRequiredKeys(const RawData& raw,
                                                               const std::vector<std::string>& requiredKeys);
    static std::string generateRandomValue(); // milliseconds since 1970
    static void sendStatisticsWithTypeAndUrlContent(int type, const std::string& content);
    static void sendStatisticsWithTypeAndRawData(int type, const RawData& raw,
                                                 const std::vector<std::string>& requiredKeys);
    // The cache file's name ("<type>,<seconds>"; a name taken moves to the next free second, so no record replaces
    // another), or "" for type 0 or when the folder cannot be made.
    static std::string cacheStatisticsWithTypeAndUrlContent(int type, const std::string& content);
    static std::string cacheStatisticsWithTypeAndRawData(int type, const RawData& raw,
                                                         const std::vector<std::string>& requiredKeys);
    static int getStatisticsTypeByCachedFilename(const std::string& name); // 0 when not of the cache form
    // Re-sends the cache folder (a file already on its way is not sent again). Any thread.
    static void sendCachedStatistics();
    // Tests only: forgets the records waiting, a pause after a failed send and the answer of a record on its way
    // (the main loop of the test before may have dropped it).
    static void resetSendingForTests();
    // Tests only: no record waits to be sent or is on its way (an answer it waits for would still cache it).
    static bool sendingIdleForTests();

    // The statistics session: a start within kSessionContinuation seconds of the session's start continues it
    // (the pending logout record is deleted); a later one starts a new session (id "<device id>_<seconds>") with
    // the login and environment records. Every start re-sends the cache. A logout caches the logout record, which
    // leaves with the next start. Main thread.
    static void login();
    static void logout();
    static void loginToUserCenter(); // after an account login: a login record with the user's id
    static void removeLastLogoutData();
    // Starts the usage-analytics service (platform stand-in) with the key set by setAnalyticsKey.
    static void addBasicStatics();
    static void setAnalyticsKey(std::string key);

    // The app delegate's user type (0 new installation, 1 upgrade, 2 neither), which the login record reports and
    // a logout sets to 2. Installed at launch; uninstalled it reads 2. Answers the access it replaces.
    struct UserTypeAccess {
        std::function<int()> get;
        std::function<void(int)> set;
    };
    static UserTypeAccess setUserTypeAccess(UserTypeAccess access);

    // ---- Records ----
    // Login (kind 0, sent, answers nullopt) or logout (kind 1, cached, answers the cache file's name); any other
    // kind does nothing.
    static std::optional<std::string> addLoginData(int kind);
    static void addEnvData();

    // The operation record (type 6); nothing before the first session. Code 20 also lands in the error log.
    static void addActionData(int code, const RawData& properties, bool result, const std::string& cid,
                              const std::string& pid, const std::string& vid, const std::string& currentUrl);
    // A user action (code 0) of an action category 1 to 56 ("fl"), its position, name and channel (-1: none).
    static void addActionPositionNameCidPidVidCurrentUrlIsSuccess(int category, int position, const std::string& name,
                                                                  int cid, const std::string& pid,
                                                                  const std::string& vid, const std::string& currentUrl,
                                                                  bool isSuccess);
    static void addActionPositionNameCidCurrentUrlIsSuccess(int category, int position, const std::string& name,
                                                            int cid, const std::string& currentUrl, bool isSuccess);
    static void addPushAction(const std::string& code); // code 18, with the push device token
    static void addShowAction(int category);            // code 19
    static void addPlayFailedData(int kind, int cid, const std::string& pid, const std::string& vid,
                                  const std::string& currentUrl); // code 20: kinds 1-9 "1001".., 10-14 "2001"..
    static void addLivePlayFailedData(int kind, const std::string& currentUrl);
    static void addDownloadSpeedData(float speed); // code 21
    // Start-up durations (code 22), in seconds.
    static void addBufferTimeWithAdtime(float adTime, int playType, float videoListTime, float videoFileTime,
                                        float canPlayTime, float albumPayInfoTime, float adPinTime, float playUrlTime,
                                        const std::string& cid, const std::string& pid, const std::string& vid);
    static std::string playFailureCode(int kind); // "" outside 1 to 14

    // The play-stage record (type 10): actions 0-6 "init", "gslb", "cload", "play", "time", "block", "end"; a
    // "time" stage without positive used time sends nothing. Play type -1 and code rates outside 1-3 travel as "-".
    static void addPlayDataWithPlayAction(int action, int error, double usedTime, const std::string& cid,
                                          const std::string& pid, const std::string& vid, double videoLength,
                                          int retryCount, int playType, const std::string& playUrl,
                                          const RawData& properties, const std::string& station,
                                          const std::string& playUUID, int codeRate, bool offline,
                                          const std::string& channel);
    // An on-demand play stage: play type 0, the "offline" and "pay" properties.
    static void addNormalPlay(int action, int error, double usedTime, const std::string& cid, const std::string& pid,
                              const std::string& vid, double videoLength, int retryCount, const std::string& playUrl,
                              const std::string& playUUID, int codeRate, bool offline, bool pay);
    static void addLivingPlay(int action, int error, double usedTime, int retryCount, int playType,
                              const std::string& playUrl, const RawData& properties, const std::string& station,
                              const std::string& playUUID, const std::string& pid, const std::string& vid,
                              const std::string& channel);

    // The old-format action record (type 4): module 0-24, act 0-9, the extra items ";"-joined.
    static void addActionDataSubModuleActAdSystemCodeRateExtInfo(int module, int subModule, int act,
                                                                 const std::string& adSystem, int codeRate,
                                                                 const std::vector<std::string>& extInfo);
    static void addActionDataSubModuleActExtInfo(int module, int subModule, int act,
                                                 const std::vector<std::string>& extInfo);
    static void addADActionData(int module, int act, int adType, const std::string& adId,
                                const std::vector<std::string>& extInfo, const std::string& adSystem);
    // The old-format ad record (type 5).
    static void addAdvertiseData(int adType, int materialKind, const std::string& adId, const std::string& adAction,
                                 const std::string& clickTimes, const std::string& useTime, const std::string& duration,
                                 const std::string& playTime, const std::string& cid, const std::string& pid,
                                 const std::string& vid, const std::string& videoLength, const std::string& adSystem);
    // The new-format ad record (type 11).
    static void addAdvertiseDataAdProperties(int actionCode, const std::string& properties, const std::string& cid,
                                             const std::string& url, const std::string& slotId, const std::string& adId,
                                             const std::string& materialUrl, const std::string& ref,
                                             const std::string& rcid);
    // The search query record (type 12).
    static void addQueryDataWithSid(const std::string& sid, int searchType, int position,
                                    const std::string& clickedVideo, const std::string& query, int page,
                                    const std::string& result);

    // A video error report: with network, the form posted to the video-error module and one error-log entry
    // "url:<module URL> params:<form as JSON>".
    static void addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type(
        const std::string& albumId, const std::string& title, const std::string& videoType,
        const std::string& originalUrl, const std::string& ddUrl, int action, int errorType);

    // The service's action code of an action category 1 to 56; "" for any other.
    static std::string getActionCodeByActionCategory(int category);

    // The flag that starts a statistics record's request path ("l?", "p?", ...); "" for an unknown type.
    static std::string urlFlagForStatisticsType(int type);
};
