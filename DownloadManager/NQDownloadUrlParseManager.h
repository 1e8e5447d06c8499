#pragma once

// The file-address resolution of the second download queue: one parser per video asks for the signed stream-file
// list of the episode, picks a code rate and a stream address, resolves it through the dispatch service, and the
// shared manager writes the result into the download row and announces it ("KNQDownloadUrlParserSuccessNotification"
// with the video id) or fails the row ("notifyNextTask"). The live download task resolves its addresses itself:
// nothing in the app starts this one; tests do.
//
// Main thread only. Parsers are held by the manager; their answers reach them through weak references.

#include "platform/foundation/Object.h"
#include "service/NQUrlParserDelegate.h"

#include <map>
#include <memory>
#include <string>

class MovieInfo;
class NQDownloadCommand;
class NQUrlParser;
class VideoFileModel;
namespace ns {
class Notification;
class Value;
} // namespace ns

class NQDownloadUrlParserDelegate {
public:
    virtual ~NQDownloadUrlParserDelegate() = default;
    virtual void parserSuccessWithMovieInfoVideoFileModelCurrentVideoCodeType(
        const std::shared_ptr<MovieInfo>& info, const std::shared_ptr<VideoFileModel>& files, int codeType) = 0;
    virtual void parserFailedWithMovieInfo(const std::shared_ptr<MovieInfo>& /*info*/) {}
    virtual void parserConnectionFailedWithVid(const std::string& /*vid*/) {}
};

class NQDownloadUrlParser : public NQUrlParserDelegate,
                            public ns::Object,
                            public std::enable_shared_from_this<NQDownloadUrlParser> {
public:
    // Signed requests sent again after a token-expired or expired answer, for the whole process; at the third
    // the resolution fails and the count starts again.
    static constexpr int kMaxRetries = 2;

    NQDownloadUrlParser();
    ~NQDownloadUrlParser() override;

    void setDelegate(std::weak_ptr<NQDownloadUrlParserDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<MovieInfo>& movieInfo() const { return movieInfo_; }
    const std::shared_ptr<VideoFileModel>& videoFileModel() const { return videoFileModel_; }
    int currentVideoCodeType() const { return currentVideoCodeType_; }
    static int retryCount();

    void parserDownloadUrlWithMovieInfoVideoCodeType(std::shared_ptr<MovieInfo> info, int codeType);
    void cancelParser();
    void retryVideoFileModelRequest();
    void prepareParseUrl();
    void NQUrlParserIsSuccessIsExpiredUrl(NQUrlParser* parser, bool success, bool expired,
                                          const std::string& url) override;

private:
    void requestVideoFile();
    void onVideoFile(const ns::Value& body);
    void parserUrlFailed();

    std::weak_ptr<NQDownloadUrlParserDelegate> delegate_;
    std::shared_ptr<NQUrlParser> urlParser_;
    std::shared_ptr<MovieInfo> movieInfo_;
    std::shared_ptr<VideoFileModel> videoFileModel_;
    int currentVideoCodeType_ = 0;
    std::string lastDispatchUrl_;
    bool cancelled_ = false;
};

class NQDownloadUrlParseManager : public NQDownloadUrlParserDelegate,
                                  public ns::Object,
                                  public std::enable_shared_from_this<NQDownloadUrlParseManager> {
public:
    static constexpr const char* kSuccessNotification = "KNQDownloadUrlParserSuccessNotification";
    static constexpr const char* kNotifyNextTask = "notifyNextTask";
    static constexpr const char* kTryAgainNotification = "tryDownloadAgainWithParseUrl";
    static constexpr int kErrorAction = 1002;
    static constexpr int kErrorType = 4003;

    static std::shared_ptr<NQDownloadUrlParseManager> sharedManager();
    NQDownloadUrlParseManager() = default;
    ~NQDownloadUrlParseManager() override;

    const std::map<std::string, std::shared_ptr<NQDownloadUrlParser>>& downloadUrlParsers() const {
        return downloadUrlParsers_;
    }

    void startUrlParseWithVid(const std::string& vid);
    void cancelUrlParseWithVid(const std::string& vid);
    void cancelAllUrlParses();
    // A row whose movie file on disk holds at least its size is finished (status 4, "notifyDownload").
    static bool checkDownloadCompleteOrNotWithInfo(const NQDownloadCommand& row);
    void tryUrlParse(const ns::Notification& notification);
    void updateDatabaseWithMovieInfoVideoFileModelCurrentVideoCodeType(const MovieInfo& info,
                                                                       const VideoFileModel& files, int codeType);

    void parserSuccessWithMovieInfoVideoFileModelCurrentVideoCodeType(const std::shared_ptr<MovieInfo>& info,
                                                                      const std::shared_ptr<VideoFileModel>& files,
                                                                      int codeType) override;
    void parserFailedWithMovieInfo(const std::shared_ptr<MovieInfo>& info) override;
    void parserConnectionFailedWithVid(const std::string& vid) override;

protected:
    void didMake() override;

private:
    std::map<std::string, std::shared_ptr<NQDownloadUrlParser>> downloadUrlParsers_;
};
