/*
 * Fetches the ad for one app ad type and keeps it as a record, with further ads of the same answer
 * linked behind it through nextAdData_. A request goes out with the client's details, its answer
 * is moved to the main loop, the chain is built, and then each record is filled from its item.
 * Waiting code watches dataIsReady_, which a record sets once it is parsed and the record behind
 * it is ready. Afterwards the chain can be thinned by a status list, and shows, clicks and
 * failures are reported through a status manager bound to the item.
 */
#include "advertising/NQMovieAdvertiseData.h"

#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SettingManager.h"
#include "advertising/VHMAdTracking.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "service/ServiceConfiguration.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kBootingType = 10;

// One eraser serves all records. It is built on first use, so setting it does not depend on the
// order in which static objects are initialised.
NQMovieAdvertiseData::BootPictureEraser& bootPictureEraser() {
    static NQMovieAdvertiseData::BootPictureEraser eraser;
    return eraser;
}

std::string textParam(const ns::Value& params, const char* key) {
    const ns::Value v = params.value(key);
    if (v.isText()) {
        return v.text();
    }
    return v.isNumber() ? v.description() : std::string();
}

// Text without a leading number gives 0, which the status list treats as a failure; "2x" gives 2.
int statusValue(const std::string& text) {
    return std::atoi(text.c_str());
}

std::string mediaURL(const NQMovieAdvertiseData& record) {
    return isBlankString(record.address()) ? record.addressTs() : record.address();
}

// A blank value gives no pair at all. A value is escaped here just when it holds "&" or "=", which
// would otherwise be taken for the borders of a pair; pyOf encodes the joined text once more as a
// whole.
std::string pairOf(const char* key, const std::string& value) {
    if (value.empty() || isBlankString(value)) {
        return {};
    }
    const bool escape = value.find_first_of("&=") != std::string::npos;
    return std::string(key) + "=" + (escape ? encodedURLParameterString(value) : value);
}

} // namespace

NQMovieAdvertiseData::NQMovieAdvertiseData() = default;

NQMovieAdvertiseData::~NQMovieAdvertiseData() {
    // The client info is shared with the request and with following records and may outlive this
    // one, so the delegate link is cut here.
    if (clientInfo_) {
        clientInfo_->setPlayerStatusDelegate({});
    }
}

void NQMovieAdvertiseData::setBootPictureEraser(BootPictureEraser eraser) {
    bootPictureEraser() = std::move(eraser);
}

// Several app types share a slot: 1 and 4 ask for the same one, as do 6 and 7, which handleAnswer
// then tells apart by item position. Types not listed, such as 5 or 11, fall to the other slot.
int NQMovieAdvertiseData::convertAdvertiseType(int type) {
    switch (type) {
    case 1:
    case 4:
        return VHMAdSlotPreRoll;
    case 2:
        return VHMAdSlotPause;
    case 6:
    case 7:
        return VHMAdSlotFocus;
    case 9:
        return VHMAdSlotBanner;
    case 10:
        return VHMAdSlotSplash;
    default:
        return VHMAdSlotOther;
    }
}

std::shared_ptr<VHMClientInfo> NQMovieAdvertiseData::getBasicClientInfo() {
    auto info = std::make_shared<VHMClientInfo>();
    const auto config = ServiceConfiguration::shared();
    const std::string pcode = config ? config->productCode() : std::string();
    info->p1 = "0";
    info->p2 = "00";
    // The first two characters of the product code. A shorter or empty code gives what there is,
    // as substr from 0 does not throw.
    info->p3 = pcode.substr(0, 2);
    info->uid = SettingManager::alreadyLoginUserID();
    info->userUniqueId = DeviceManager::getDeviceUUID();
    info->deviceType = 1;
    info->pcode = pcode;
    info->pv = ns::Bundle::mainBundle()->version();
    info->isVIP = SettingManager::isVipUser();
    info->isDisableAd = !SettingManager::isAdvertiseConfiged();
    return info;
}

// Blank values count as "0", so both pairs are present: offline "1" with a blank pay joins to
// "offline=1&pay=0". The whole is then encoded, so it can travel as one parameter value.
std::string NQMovieAdvertiseData::pyOf(const std::string& offline, const std::string& pay) {
    std::string joined;
    for (const std::string& pair :
         {pairOf("offline", isBlankString(offline) ? "0" : offline), pairOf("pay", isBlankString(pay) ? "0" : pay)}) {
        if (pair.empty()) {
            continue;
        }
        joined += (joined.empty() ? "" : "&") + pair;
    }
    return encodedURLParameterString(joined);
}

bool NQMovieAdvertiseData::requestADWithTypeAndParams(int type, const ns::Value& params) {
    // The flags are cleared before the request goes out, so a finished parse or a ready follower
    // of an earlier request cannot make this one count as ready.
    requestRedirect_ = false;
    parseFinished_ = false;
    followerReady_ = false;
    advertiseType_ = type;
    ado_.clear();
    adc_.clear();
    ade_.clear();
    VHMAdReqParams request;
    request.isShowDebugInfo = false;
    request.isUseAdTestingServer = false;
    request.clientInfo = getBasicClientInfo();
    request.azType = convertAdvertiseType(type);
    // Playback details go out for app types 1, 2 and 4, the ones that map to these two slots; for
    // the rest params is not read.
    if (request.azType == VHMAdSlotPreRoll || request.azType == VHMAdSlotPause) {
        auto& client = *request.clientInfo;
        client.cid = textParam(params, "cid");
        client.pid = textParam(params, "pid");
        client.vid = textParam(params, "vid");
        client.mmsid = textParam(params, "mmsid");
        client.streamURL = textParam(params, "LiveUrl");
        client.videoDuration = std::atoi(textParam(params, "Duration").c_str());
        client.userPlayVideoId = textParam(params, "PlayUUID");
        client.py = pyOf(textParam(params, "IsOffline"), textParam(params, "IsPay"));
        py_ = client.py;
    }
    clientInfo_ = request.clientInfo;
    // The handlers hold the record until one of them has run; the record itself is touched on the main loop only.
    auto self = shared_from_this();
    // The record must already be owned by a shared_ptr, or shared_from_this above throws.
    adSvc_->getAdData(
        request,
        [self](const VHMAdItems& items) { ns::dispatchAsyncMain([self, items] { self->handleAnswer(items); }); },
        [self] { ns::dispatchAsyncMain([self] { self->handleError(); }); });
    // YES says that the request was handed over; its outcome shows in dataIsReady_.
    return true;
}

void NQMovieAdvertiseData::handleError() {
    // A failure also ends in readiness, so that waiting code is released. parseFinished_ is still
    // NO from the start of the request, which tells this case from a filled record.
    dataIsReady_.set(true);
}

void NQMovieAdvertiseData::handleAnswer(const VHMAdItems& items) {
    const bool booting = advertiseType_ == kBootingType;
    if (items.empty()) {
        // An empty booting answer is a result of its own: the stored picture is marked for
        // deletion, the eraser runs if one is set, and verifyData supplies a picture type and a
        // valid duration. The record then counts as parsed, unlike an empty answer for other
        // types.
        if (booting) {
            SettingManager::setNeedDeleteBootingImage(true);
            if (bootPictureEraser()) {
                bootPictureEraser()(2);
            }
            verifyData();
            parseFinished_ = true;
        }
        dataIsReady_.set(true);
        return;
    }
    if (booting) {
        SettingManager::setNeedDeleteBootingImage(false);
    }
    // Type 7 takes the second item when there is one, while type 6 and the others take the first.
    // With a single item, type 7 falls back to that one.
    adItem_ = advertiseType_ == 7 && items.size() >= 2 ? items[1] : items[0];
    if (adItem_ && adItem_->adJSONStr) {
        // The head's item text is kept under the type's number for requestLocalADWithType; the
        // texts of the following items are not written.
        writeDataToFile(*adItem_->adJSONStr);
    }
    nextAdData_.reset();
    // The focus types show a single item each, so no chain is built for them.
    if (items.size() > 1 && advertiseType_ != 6 && advertiseType_ != 7) {
        NQMovieAdvertiseData* last = this;
        for (std::size_t i = 1; i < items.size(); ++i) {
            // A refused item leaves last where it was, so the next accepted one is linked to the
            // same record and the chain has no gap. The plain pointer stays valid because each
            // follower is owned by the record before it.
            if (auto follower = last->createNextAdDataWithAdItem(items[i])) {
                last = follower.get();
            }
        }
    }
    parseAllData();
}

std::shared_ptr<NQMovieAdvertiseData>
NQMovieAdvertiseData::createNextAdDataWithAdItem(const std::shared_ptr<VHMCommonAdItem>& item) {
    if (!item) {
        return nullptr;
    }
    // For types 1 and 3 a follower must be a video with a URL. The head does not pass through this
    // test.
    if ((advertiseType_ == 1 || advertiseType_ == 3) &&
        (item->mediaFileType != 1 || isBlankString(item->mediaFileURL))) {
        return nullptr;
    }
    auto follower = std::make_shared<NQMovieAdvertiseData>();
    follower->advertiseType_ = advertiseType_;
    follower->clientInfo_ = clientInfo_;
    follower->adItem_ = item;
    follower->totalDurationOfPreAds_ = std::max(0, adDuration_) + std::max(0, totalDurationOfPreAds_);
    nextAdData_ = follower;
    // Must come after nextAdData_ is set, since the observation is placed on that record.
    observeFollower();
    return follower;
}

void NQMovieAdvertiseData::observeFollower() {
    followerReady_ = false;
    followerObservation_ = nextAdData_->dataIsReady_.observe(ns::guard(this, [this](const bool&, const bool& now) {
        if (!now) {
            return;
        }
        // Set before the check, which would otherwise still see a waiting follower and return. The
        // observation is dropped last, as one ready message is enough.
        followerReady_ = true;
        checkDataIsReady();
        followerObservation_.reset();
    }));
}

void NQMovieAdvertiseData::parseAllData() {
    // Readiness travels back from the last record, so the head turns ready only once every record is filled.
    std::vector<NQMovieAdvertiseData*> chain;
    // The records are gathered first, so the parsing loop does not follow links while ready
    // observers run. With three records, the first two are parsed and wait; the third turns ready,
    // which releases the second and then the first.
    for (NQMovieAdvertiseData* record = this; record; record = record->nextAdData_.get()) {
        chain.push_back(record);
    }
    // Keeps the head alive while observers run, and through it the followers linked behind it.
    // Locking the weak pointer gives null for a record no shared_ptr owns, where shared_from_this
    // would throw.
    const auto keep = weak_from_this().lock();
    for (NQMovieAdvertiseData* record : chain) {
        record->parseAdData(record->adItem_);
    }
}

void NQMovieAdvertiseData::parseAdData(const std::shared_ptr<VHMCommonAdItem>& item) {
    if (!item) {
        return;
    }
    // Media type 1 is a video and 0 a picture; another value leaves no material unless verifyData
    // sets one for the ad type.
    adType_ = kMaterialNone;
    if (item->mediaFileType == 1) {
        adType_ = kMaterialVideo;
    } else if (item->mediaFileType == 0) {
        adType_ = kMaterialPicture;
    }
    // Blank texts are skipped here and below, so a value the record already had is kept.
    if (!isBlankString(item->mediaFileURL)) {
        address_ = item->mediaFileURL;
    }
    if (advertiseType_ == 6) {
        adPosition_ = item->adIndex;
    } else if (advertiseType_ == 7) {
        adPosition_ = 7;
    }
    // Click types 1 to 4 are taken as they are; a 5 or a negative value becomes 0.
    adClickEventType_ = item->clickShowType >= 1 && item->clickShowType <= 4 ? item->clickShowType : 0;
    if (auto click = VHMZotTrackingURLUtil::getClickThroughURL(item); click && !isBlankString(*click)) {
        adClickUrl_ = *click;
    }
    adDuration_ = item->duration;
    if (!isBlankString(item->adId)) {
        tfid_ = item->adId;
    }
    if (item->specialInfo) {
        if (!isBlankString(item->specialInfo->pid)) {
            adPid_ = item->specialInfo->pid;
        }
        if (!isBlankString(item->specialInfo->vid)) {
            adVid_ = item->specialInfo->vid;
        }
        adLiveCode_ = item->specialInfo->streamCode;
        adLiveUrl_ = item->specialInfo->liveStreamURL;
    }
    // Runs after the copying, because it overrides material, duration and position by ad type, and
    // before the record is marked parsed, because readiness may be announced right after that.
    verifyData();
    parseFinished_ = true;
    checkDataIsReady();
}

void NQMovieAdvertiseData::verifyData() {
    switch (advertiseType_) {
    case 1:
    case 4:
        // Durations from 1 to 299 stand; 0 or 300 becomes 3.
        if (adDuration_ < 1 || adDuration_ > 299) {
            adDuration_ = 3;
        }
        break;
    case 5:
        adType_ = kMaterialNoMedia;
        break;
    case 6:
    case 7:
        // Focus ads carry no duration and count as pictures whatever the item says. A position
        // below 1 becomes 3 for type 6 and 7 for type 7.
        adDuration_ = 0;
        if (adPosition_ < 1) {
            adPosition_ = advertiseType_ == 6 ? 3 : 7;
        }
        adType_ = kMaterialPicture;
        break;
    case 8:
        adType_ = kMaterialPicture;
        break;
    case 10:
        // The limit is tighter than for front ads: 29 stands, 30 becomes 3.
        if (adDuration_ < 1 || adDuration_ > 29) {
            adDuration_ = 3;
        }
        adType_ = kMaterialPicture;
        break;
    default:
        break;
    }
}

// Called after the record's own parse and again when its follower turns ready; whichever comes
// last passes both tests and announces the record.
void NQMovieAdvertiseData::checkDataIsReady() {
    if (requestRedirect_ || !parseFinished_) {
        return;
    }
    if (nextAdData_ && !followerReady_) {
        return;
    }
    dataIsReady_.set(true);
}

bool NQMovieAdvertiseData::requestLocalADWithType(int type) {
    // Set before the path is built, since the file name is the type.
    advertiseType_ = type;
    const auto bytes = ns::FileManager::shared()->contentsAtPath(formatLocalDataPath());
    if (!bytes) {
        return false;
    }
    const std::string text(bytes->begin(), bytes->end());
    auto client = getBasicClientInfo();
    const int azType = convertAdvertiseType(type);
    VHMAdDataParser parser(VHMScreenPixels::ofMainScreen());
    const VHMAdParseResult result =
        parser.parseStoredAdData(text, client, azType, VHMZotGenerator::getZotValue({azType, client}));
    // The first item alone is taken, so a stored ad has no chain built here. YES below says that
    // the file could be read, not that it held an ad.
    if (!result.items.empty()) {
        adItem_ = result.items.front();
        parseAdData(adItem_);
    }
    return true;
}

std::string NQMovieAdvertiseData::getPlayAddress() const {
    if (!isBlankString(playUrl_)) {
        return playUrl_;
    }
    return isBlankString(address_) ? addressTs_ : address_;
}

// There is one entry per record, so positions match the chain: a video, a picture and a video give
// the first URL, "" and the last URL. updateDataByAhsCombineStatus pairs its statuses with records
// by the same positions.
std::vector<std::string> NQMovieAdvertiseData::getOriginalAddresses() const {
    std::vector<std::string> out;
    for (const NQMovieAdvertiseData* record = this; record; record = record->nextAdData_.get()) {
        const std::string url = mediaURL(*record);
        const bool video = record->adType_ == kMaterialVideo || record->adType_ == kMaterialVideo2;
        out.push_back(isBlankString(url) || !video ? std::string() : url);
    }
    return out;
}

// Starts from the seconds of the ads before this record and adds the records that have a media
// URL. With nothing before it, a chain of 15 and 30 seconds gives 45.
int NQMovieAdvertiseData::getAdTotalDuration() const {
    int total = totalDurationOfPreAds_;
    for (const NQMovieAdvertiseData* record = this; record; record = record->nextAdData_.get()) {
        if (!isBlankString(mediaURL(*record))) {
            total += record->adDuration_;
        }
    }
    return total;
}

int NQMovieAdvertiseData::getAdTotalDurationExceptBrand() const {
    int total = totalDurationOfPreAds_;
    for (const NQMovieAdvertiseData* record = this; record; record = record->nextAdData_.get()) {
        // The brand ad is left out just at the end of a chain and behind another ad: 15, 30 and a
        // closing brand ad of 5 give 45, while a brand ad standing alone counts its 5.
        if (record != this && record->isBrandAd() && !record->nextAdData_) {
            break; // a brand ad closing the chain has no countdown
        }
        if (!isBlankString(mediaURL(*record))) {
            total += record->adDuration_;
        }
    }
    return total;
}

bool NQMovieAdvertiseData::isBrandAd() const {
    return adItem_ && adItem_->azType == VHMAdSlotCuePoint;
}

// Text that is missing, unreadable or no dictionary means no skipping. The skip type may be a text
// or a number, as textParam accepts both.
bool NQMovieAdvertiseData::isSkipAllowed() const {
    if (!adItem_ || isBlankString(adItem_->AdParameters)) {
        return false;
    }
    const auto params = ns::JSONSerialization::parse(adItem_->AdParameters, true);
    return params && params->isDictionary() && textParam(*params, "skipType") == "1";
}

// The click URL is asked for again at each call, and the one stored at parsing serves when none
// comes back. ccUrl_ is put in front without a separator, so it has to end where the target
// begins.
std::string NQMovieAdvertiseData::getFinalAdClickUrl() {
    if (auto click = VHMZotTrackingURLUtil::getClickThroughURL(adItem_); click && !isBlankString(*click)) {
        adClickUrl_ = *click;
    }
    if (isBlankString(adClickUrl_)) {
        return {};
    }
    return isBlankString(ccUrl_) ? adClickUrl_ : ccUrl_ + adClickUrl_;
}

void NQMovieAdvertiseData::adStatusMonitorWithDescription(int kind, const std::optional<ns::Value>& description) {
    if (!adItem_) {
        return;
    }
    // The manager is kept between calls, so the start, click and end of one ad reach the same
    // object. A new item gets a new one.
    if (!statusManager_ || statusManager_->commonAdItem() != adItem_) {
        statusManager_ = ns::make<VHMAdStatusManager>(adItem_);
    }
    switch (kind) {
    case kStatusShown:
        statusManager_->adPlayStart();
        break;
    case kStatusClicked:
        statusManager_->adClicked();
        break;
    case kStatusFinished:
        statusManager_->adPlayComplete();
        break;
    case kStatusFailed:
        if (description) {
            statusManager_->adLoadError(ns::JSONSerialization::write(*description).value_or("{}"));
        } else {
            statusManager_->adLoadError();
        }
        break;
    default:
        break;
    }
}

void NQMovieAdvertiseData::adCombineErrorMonitorWithCode(int code) {
    if (!adItem_ || code > 0) {
        return;
    }
    // A code of 0 is reported as -1, while -3 stays -3; positive codes mean success and have
    // already returned.
    const int written = code == 0 ? -1 : code;
    adStatusMonitorWithDescription(kStatusFailed, ns::Value::dictionaryOf({{"err", std::to_string(written)}}));
}

// Drops the records whose status is not positive and answers the first one left. For durations 15,
// 30 and 10 with statuses "1", "0", "1", the second reports error -1, the first is linked to the
// third, and the third starts after 15 seconds. A record without an entry counts as -1. If none is
// left, the head is returned with its links unchanged.
std::shared_ptr<NQMovieAdvertiseData>
NQMovieAdvertiseData::updateDataByAhsCombineStatus(const std::optional<std::vector<std::string>>& statuses) {
    std::shared_ptr<NQMovieAdvertiseData> first;
    std::shared_ptr<NQMovieAdvertiseData> lastSurvivor;
    std::shared_ptr<NQMovieAdvertiseData> record = shared_from_this();
    for (std::size_t i = 0; record; ++i) {
        const bool hasEntry = statuses && i < statuses->size();
        const int status = hasEntry ? statusValue((*statuses)[i]) : -1;
        // Taken before any relinking. The strong pointers keep both the current and the next
        // record alive when a link to one of them is replaced.
        std::shared_ptr<NQMovieAdvertiseData> next = record->nextAdData_;
        if (hasEntry && status > 0) {
            if (!first) {
                first = record;
            }
            lastSurvivor = record;
        } else {
            record->adCombineErrorMonitorWithCode(status);
            // Failures before the first survivor need no relinking, since the returned record
            // starts behind them.
            if (lastSurvivor) {
                lastSurvivor->nextAdData_ = next;
            }
        }
        if (next) {
            // Worked out anew from the last survivor, so dropped ads add no seconds; a record with
            // no survivor before it starts at 0.
            next->totalDurationOfPreAds_ = lastSurvivor ? std::max(0, lastSurvivor->totalDurationOfPreAds_) +
                                                              std::max(0, lastSurvivor->adDuration_)
                                                        : 0;
        }
        record = next;
    }
    return first ? first : shared_from_this();
}

// The name is the bare type number, so types 6 and 7 keep separate files although they ask for the
// same slot.
std::string NQMovieAdvertiseData::formatLocalDataPath() const {
    return FileManager::appAdvertiseDataCachePath() + "/" + std::to_string(advertiseType_);
}

bool NQMovieAdvertiseData::writeDataToFile(const std::string& bytes) const {
    return ns::FileManager::shared()->writeAtomically(formatLocalDataPath(), std::string_view(bytes));
}

// Removes the stored answer of the record's current type, so advertiseType_ must be the booting
// type for this to hit the booting file.
void NQMovieAdvertiseData::deleteBootImage() const {
    const std::string path = formatLocalDataPath();
    if (ns::FileManager::shared()->fileExists(path)) {
        ns::FileManager::shared()->removeItem(path);
    }
}

// Kinds other than 0, 1 and 2 give an empty list. A new network request empties all three lists.
std::vector<std::string> NQMovieAdvertiseData::get3rdPartyMonitorUrlByType(int kind) const {
    switch (kind) {
    case 0:
        return ado_;
    case 1:
        return adc_;
    case 2:
        return ade_;
    default:
        return {};
    }
}
