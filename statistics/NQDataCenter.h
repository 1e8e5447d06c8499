#pragma once

// The statistics centre. So far: the local error log with its upload, and the path flags of statistics records.
//
// The error log is "errorLogText.txt" in the protected library folder, UTF-8 entries "<date>##<text> \r\n\n" only
// ever appended; a log above 1 MiB is deleted before the next entry so it starts again. The log may leave the
// device with a problem report, so the values of login tokens ("tk", "sso_tk", "dev_token"), of the device's id
// and name ("devid", "dev_id", "uuid", "name") and of positions ("latitude", "longitude"), in "/key/value" and
// "key=value" forms, are replaced by "***" before an entry is written.
//
// Threads: any thread; entries are written under one lock so concurrent writers do not interleave.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

    // Usage records of the app's life cycle, pushes and bar presses. The usage-analytics service behind them is
    // not built yet: they write and send nothing so far.
    static void addBasicStatics() {}
    static void login() {}
    static void logout() {}
    static void addPushAction(const std::string& /*messageId*/) {}
    static void addActionPositionNameCidCurrentUrlIsSuccess(int /*action*/, int /*position*/,
                                                            const std::string& /*name*/, int /*cid*/,
                                                            const std::string& /*currentUrl*/, bool /*isSuccess*/) {}
    static void addActionDataSubModuleActExtInfo(int /*module*/, int /*subModule*/, int /*act*/,
                                                 const std::optional<std::string>& /*extInfo*/) {}

    // A failed download or stream (the download task reports action 1002, error type 4003): only with network,
    // one error-log entry of the values with the network type ("key=value" pairs, tokens blanked). The form's
    // upload to the error service comes with the statistics transport.
    static void addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type(
        const std::string& albumId, const std::string& title, const std::string& videoType,
        const std::string& originalUrl, const std::string& ddUrl, int action, int errorType);

    // Records of one play, sent to the data-collection service one after the other in the order they were added
    // (a record waits until the one before it was answered or failed), each as "<flag><query>": the play-stage
    // record (type 10, "pl/?"), the start-up times and play failures as operation records (type 6, "op/?", codes
    // 22 and 20). Nothing is kept when sending fails. Main thread.
    static void addNormalPlay(int action, int error, double usedTime, const std::string& cid, const std::string& pid,
                              const std::string& vid, double videoLength, int retryCount, const std::string& playUrl,
                              const std::string& playUUID, int codeRate, bool offline, bool pay);
    static void addBufferTimeWithAdtime(float adTime, int playType, float videoListTime, float videoFileTime,
                                        float canPlayTime, float albumPayInfoTime, float adPinTime, float playUrlTime,
                                        const std::string& cid, const std::string& pid, const std::string& vid);
    static void addPlayFailedData(int kind, int cid, const std::string& pid, const std::string& vid,
                                  const std::string& currentUrl);
    // A user action on an album's video (a download from the player), sent after the play records before it as
    // an operation record (code 0): the category's action code ("fl"), the position ("wz"), the name, the channel
    // id (empty for -1), the album and video ids, the current URL and the result ("ar": "0" success, "1" not).
    static void addActionPositionNameCidPidVidCurrentUrlIsSuccess(int action, int position, const std::string& name,
                                                                  int cid, const std::string& pid,
                                                                  const std::string& vid, const std::string& currentUrl,
                                                                  bool isSuccess);
    // The service's action code of an action category 1 to 56; "" for any other.
    static std::string getActionCodeByActionCategory(int category);

    // The flag that starts a statistics record's request path ("l?", "p?", ...); "" for an unknown type.
    static std::string urlFlagForStatisticsType(int type);
};
