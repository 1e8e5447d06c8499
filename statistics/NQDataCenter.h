#pragma once

// The statistics centre. So far: the local error log and the path flags of statistics records.
//
// The error log is "errorLogText.txt" in the protected library folder, UTF-8 entries "<date>##<text> \r\n\n" only
// ever appended; a log above 1 MiB is deleted before the next entry so it starts again. The log may leave the
// device with a problem report, so the values of login tokens ("tk", "sso_tk", "dev_token", in "/key/value" and
// "key=value" forms) are replaced by "***" before an entry is written.
//
// Threads: any thread; entries are written under one lock so concurrent writers do not interleave.

#include <cstdint>
#include <string>

class NQDataCenter {
public:
    NQDataCenter() = delete;

    static constexpr const char* kErrorLogFileName = "errorLogText.txt";
    static constexpr std::uintmax_t kErrorLogLimitBytes = 1048576;

    // Appends one entry; YES when it was written.
    static bool writeToErrorLogFile(const std::string& text);
    static std::string errorLogFilePath(); // "" when the protected folder cannot be made

    // The text with the values of token keys replaced by "***"; everything else unchanged.
    static std::string textByRedactingSecrets(const std::string& text);

    // Usage records of the app's life cycle, pushes and bar presses. The usage-analytics service behind them is
    // not built yet: they write and send nothing so far.
    static void addBasicStatics() {}
    static void login() {}
    static void logout() {}
    static void addPushAction(const std::string& /*messageId*/) {}
    static void addActionPositionNameCidCurrentUrlIsSuccess(int /*action*/, int /*position*/,
                                                            const std::string& /*name*/, int /*cid*/,
                                                            const std::string& /*currentUrl*/, bool /*isSuccess*/) {}

    // The flag that starts a statistics record's request path ("l?", "p?", ...); "" for an unknown type.
    static std::string urlFlagForStatisticsType(int type);
};
