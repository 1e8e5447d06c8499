#pragma once

// One ad of one placement as the app shows it. An ad view makes one record per request; the record asks the ad
// client for its placement's ads, keeps the answer in the placement's ad cache file, links the further front
// video ads into a chain (one record per ad, `nextAdData`), fills each record from its item and publishes
// `dataIsReady` once the record and every follower are filled. It also answers the durations and addresses the
// views, the play process and the player need, and reports the ad's events to the ad platform.
//
// App ad types: 1 front, 2 pause, 3 front without a view, 4 live front, 5 live naming, 6 and 7 focus, 8 alert
// naming, 9 detail banner, 10 booting, 11 search.
//
// Thread: main thread. The ad client answers on its own queue; the record moves the answer to the main loop
// before it touches itself, so readiness is always announced on the main thread, on a later turn of the loop
// than the request (never inside requestADWithTypeAndParams). A running request holds the record.

#include "advertising/VHMAdDataService.h"
#include "advertising/VHMAdStatusManager.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Subscription.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQMovieAdvertiseData : public std::enable_shared_from_this<NQMovieAdvertiseData> {
public:
    // Material kinds (adType).
    static constexpr int kMaterialNone = 0;
    static constexpr int kMaterialVideo = 1;
    static constexpr int kMaterialVideo2 = 2;
    static constexpr int kMaterialPicture = 3;
    static constexpr int kMaterialNoMedia = 4;

    // Event kinds of adStatusMonitor.
    static constexpr int kStatusShown = 0;
    static constexpr int kStatusClicked = 1;
    static constexpr int kStatusFinished = 2;
    static constexpr int kStatusFailed = 3;

    NQMovieAdvertiseData();
    ~NQMovieAdvertiseData();
    NQMovieAdvertiseData(const NQMovieAdvertiseData&) = delete;
    NQMovieAdvertiseData& operator=(const NQMovieAdvertiseData&) = delete;

    // --- Requests ---
    // Starts a network request of the app ad type with the page's parameters (texts); always YES.
    bool requestADWithTypeAndParams(int type, const ns::Value& params);
    // Fills the record from the type's ad cache file on the calling thread; NO without such a file. A file that
    // yields no ad leaves the record not ready (its view ends it).
    bool requestLocalADWithType(int type);

    // --- Readiness ---
    bool dataIsReady() const { return dataIsReady_.get(); }
    ns::Observable<bool>& dataIsReadyObservable() { return dataIsReady_; }

    // --- Answers ---
    std::string getImageAddress() const { return address_; }
    std::string getPlayAddress() const; // playUrl, else address, else addressTs
    // One entry per record from this one along the chain: its video URL, "" for a record without a video.
    std::vector<std::string> getOriginalAddresses() const;
    int getAdTotalDuration() const;
    int getAdTotalDurationExceptBrand() const;
    std::string getFinalAdClickUrl();
    // YES when the item is a brand ad (slot type 4).
    bool isBrandAd() const;
    // YES when the ad's parameters let the user skip it ("skipType" 1).
    bool isSkipAllowed() const;

    // --- Reports to the ad platform ---
    void adStatusMonitor(int kind) { adStatusMonitorWithDescription(kind, std::nullopt); }
    void adStatusMonitorWithDescription(int kind, const std::optional<ns::Value>& description);
    // A merge status of 0 or less: a load error {"err": code} (0 written as -1); nothing for a positive code.
    void adCombineErrorMonitorWithCode(int code);

    // The chain after the merge: records whose status (by index) is above 0 survive, the others report their
    // status (or -1) and are unlinked; pre-ads sums are recomputed. Result: the first survivor, else this record
    // (links unchanged, every follower's pre-ads sum 0). No list: every record reports -1.
    std::shared_ptr<NQMovieAdvertiseData>
    updateDataByAhsCombineStatus(const std::optional<std::vector<std::string>>& statuses);

    // Deletes the stored boot pictures of a priority (the boot screen's table, installed at launch); an empty
    // booting answer asks for priority 2. Not installed: nothing is deleted.
    using BootPictureEraser = std::function<void(int priority)>;
    static void setBootPictureEraser(BootPictureEraser eraser);

    // --- Helpers ---
    static int convertAdvertiseType(int type);
    static std::shared_ptr<VHMClientInfo> getBasicClientInfo();
    std::string formatLocalDataPath() const;
    bool writeDataToFile(const std::string& bytes) const;
    void deleteBootImage() const;
    std::vector<std::string> get3rdPartyMonitorUrlByType(int kind) const;
    // What the record does with an answer's items (on the main thread): cache file, chain, fill, ready.
    void handleAnswer(const VHMAdItems& items);
    void handleError();

    // --- Fields ---
    int advertiseType() const { return advertiseType_; }
    void setAdvertiseType(int v) { advertiseType_ = v; }
    int adType() const { return adType_; }
    void setAdType(int v) { adType_ = v; }
    const std::string& address() const { return address_; }
    void setAddress(std::string v) { address_ = std::move(v); }
    const std::string& addressTs() const { return addressTs_; }
    void setAddressTs(std::string v) { addressTs_ = std::move(v); }
    const std::string& adClickUrl() const { return adClickUrl_; }
    void setAdClickUrl(std::string v) { adClickUrl_ = std::move(v); }
    const std::string& adTitle() const { return adTitle_; }
    void setAdTitle(std::string v) { adTitle_ = std::move(v); }
    const std::string& ccUrl() const { return ccUrl_; }
    void setCcUrl(std::string v) { ccUrl_ = std::move(v); }
    int adDuration() const { return adDuration_; }
    void setAdDuration(int v) { adDuration_ = v; }
    int adPosition() const { return adPosition_; }
    void setAdPosition(int v) { adPosition_ = v; }
    const std::string& tfid() const { return tfid_; }
    void setTfid(std::string v) { tfid_ = std::move(v); }
    int adClickEventType() const { return adClickEventType_; }
    void setAdClickEventType(int v) { adClickEventType_ = v; }
    const std::string& playUrl() const { return playUrl_; }
    void setPlayUrl(std::string v) { playUrl_ = std::move(v); }
    const std::string& adPid() const { return adPid_; }
    void setAdPid(std::string v) { adPid_ = std::move(v); }
    const std::string& adVid() const { return adVid_; }
    void setAdVid(std::string v) { adVid_ = std::move(v); }
    const std::string& adLiveCode() const { return adLiveCode_; }
    void setAdLiveCode(std::string v) { adLiveCode_ = std::move(v); }
    const std::string& adLiveUrl() const { return adLiveUrl_; }
    void setAdLiveUrl(std::string v) { adLiveUrl_ = std::move(v); }
    int totalDurationOfPreAds() const { return totalDurationOfPreAds_; }
    void setTotalDurationOfPreAds(int v) { totalDurationOfPreAds_ = v; }
    const std::shared_ptr<NQMovieAdvertiseData>& nextAdData() const { return nextAdData_; }
    void setNextAdData(std::shared_ptr<NQMovieAdvertiseData> next) { nextAdData_ = std::move(next); }
    const std::shared_ptr<VHMCommonAdItem>& adItem() const { return adItem_; }
    void setAdItem(std::shared_ptr<VHMCommonAdItem> item) { adItem_ = std::move(item); }
    int adSystem() const { return 2; }
    const std::shared_ptr<VHMAdDataService>& adSvc() const { return adSvc_; }
    const std::shared_ptr<VHMAdStatusManager>& statusManager() const { return statusManager_; }
    const std::shared_ptr<VHMClientInfo>& clientInfo() const { return clientInfo_; }
    void setClientInfo(std::shared_ptr<VHMClientInfo> info) { clientInfo_ = std::move(info); }
    const std::string& py() const { return py_; }

    // Steps named by the algorithms (public for the tests of the fix-ups).
    void parseAdData(const std::shared_ptr<VHMCommonAdItem>& item);
    void parseAllData();
    std::shared_ptr<NQMovieAdvertiseData> createNextAdDataWithAdItem(const std::shared_ptr<VHMCommonAdItem>& item);
    void verifyData();
    void checkDataIsReady();

    // The "py" value of a front or pause request: "offline" and "pay" pairs ("0" when blank), escaped.
    static std::string pyOf(const std::string& offline, const std::string& pay);

private:
    void observeFollower();

    int advertiseType_ = 0;
    int adType_ = kMaterialNone;
    std::string address_, addressTs_, address4Inch_, adClickUrl_, adTitle_, ccUrl_, scUrl_;
    std::vector<std::string> ado_, adc_, ade_;
    int adDuration_ = -1;
    int adPosition_ = 0;
    std::string tfid_;
    ns::Observable<bool> dataIsReady_{false};
    int adClickEventType_ = 0;
    std::string playUrl_, adPid_, adVid_, adLiveCode_, adLiveUrl_;
    bool requestRedirect_ = false; // never set here; while set the record cannot become ready
    bool parseFinished_ = false;
    bool followerReady_ = false;
    int totalDurationOfPreAds_ = 0;
    std::shared_ptr<NQMovieAdvertiseData> nextAdData_;
    std::shared_ptr<VHMCommonAdItem> adItem_;
    std::shared_ptr<VHMAdDataService> adSvc_ = std::make_shared<VHMAdDataService>();
    std::shared_ptr<VHMAdStatusManager> statusManager_;
    std::shared_ptr<VHMClientInfo> clientInfo_;
    std::string py_;
    ns::Subscription followerObservation_;
};
