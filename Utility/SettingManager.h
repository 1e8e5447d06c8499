#pragma once

// The settings store of the app: every setting, launch-configuration switch and first-time marker, kept in the
// shared ns::UserDefaults. Static operations only; no state of its own.
//
// Per-version keys are the key text followed directly by the bundle version (CFBundleVersion), so a new version
// starts with them absent. Every setter writes the file at once (synchronize), except setDeviceToken and
// setTransferCookiesByIdentifier, whose values reach the disk at the store's next periodic flush. Values that
// may hold more than property lists (the logo info, the channel list, the transfer table) are kept as keyed
// archives. Values of the token and cookie keys are never logged.
//
// Login state: the user record the account service returned, the login name and token, the automatic-login
// switch. The saved password and the login token live in the shared ns::Keychain as the password items
// "userCenterPassword" and "userCenterTVToken"; a copy an older version left in the defaults is moved there on
// the first read. The record, name, token and password
// are never logged.
//
// Threads: any thread (the defaults store is thread-safe). setpushMovieEnabled blocks on a network request and
// must run off the main thread.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class SettingManager {
public:
    // Launch configuration and review flag.
    static constexpr const char* kAuditKey = "defaultAuditSetting"; // per version
    static constexpr const char* kApiTestStatusKey = "kApiTestStatusKey";
    static constexpr const char* kAdvertiseConfigedKey = "advertiseConfiged";
    static constexpr const char* kAdvertisePinConfigedKey = "kAdVertisePinConfiged";
    static constexpr const char* kShakeConfigedKey = "shakeConfiged";
    static constexpr const char* kLuaConfigedKey = "luaConfiged";
    static constexpr const char* kHideRecommandInfoKey = "kHideRecommandInfo";
    static constexpr const char* kHomeHideRecommandInfoKey = "kHomeHideRecommandInfo";
    static constexpr const char* kChannelHideRecommandInfoKey = "kChannelHideRecommandInfo";
    static constexpr const char* kLiveHideRecommandInfoKey = "kLiveHideRecommandInfo";
    static constexpr const char* kDownloadHideRecommandInfoKey = "kDownloadHideRecommandInfo";
    static constexpr const char* kMyQiroHideRecommandInfoKey = "kMyQiroHideRecommandInfo";
    static constexpr const char* kRecommandUpdateNumKey = "KRecommandUpdateNum";
    static constexpr const char* kRecommandUpdateIsNewKey = "KRecommandUpdateIsNew";
    static constexpr const char* kShowRecommendAppPageKey = "kShowRecommendAppPage";
    static constexpr const char* kHideHomeRecommendAppKey = "kHideHomeRecommendApp";
    static constexpr const char* kJpushOnKey = "kJpushOn";
    static constexpr const char* kVideoTrialPlayTimeKey = "kVideoTrialPlayTime";
    static constexpr const char* kLogoInfoKey = "kLogoInfo";
    static constexpr const char* kMegaTVPromoteEnabledKey = "kMegaTVPromoteEnabled";
    static constexpr const char* kUserCountryKey = "kUserCountry";
    static constexpr const char* kPlayModeKey = "kPlayMode";
    static constexpr const char* kDownloadModeKey = "kDowndloadMode";
    static constexpr const char* kPlayModeNameKey = "KPlayModeLowName";      // + "_" + code
    static constexpr const char* kDownloadModeNameKey = "kDownloadModeName"; // + "_" + code
    // User preferences.
    static constexpr const char* kOperatorNetKey = "operatorNet"; // per version
    static constexpr const char* kOperatorMovieJumpHeadTipKey = "KSetOperatorMovieJumpHeadTipIsAllowed";
    static constexpr const char* kAllowDownloadFor3GKey = "KAllowDownloadFor3GIsAllowed";
    static constexpr const char* kPushOpenKey = "kPushOpen";
    static constexpr const char* kPushMovieKey = "pushMovie";
    static constexpr const char* kDownloadNumberKey = "downloadNumber";
    static constexpr const char* kMovieScalingModeKey = "kMoviePlayingMPMovieScalingMode";
    static constexpr const char* kLiveMovieScalingModeKey = "kLiveMoviePlayingMPMovieScalingMode";
    static constexpr const char* kPlayTipKey = "playTip";
    static constexpr const char* kDownloadTipKey = "downloadTip";
    static constexpr const char* kCanShakeKey = "canShake";
    // First times and the current version.
    static constexpr const char* kFirstLoginKey = "firstLogin";                           // per version
    static constexpr const char* kHasShowHomeGuideKey = "kHasShowHomeGuide";              // per version
    static constexpr const char* kHasShowHalfPlayerGuideKey = "kHasShowHalfPlayerGuide";  // per version
    static constexpr const char* kNeedDeleteBootingImageKey = "isNeedDeleteBootingImage"; // per version
    static constexpr const char* kFirstPlayKey = "kFirstPlayKey";
    static constexpr const char* kFirstSwitchToFullScreenPlayerKey = "kFirstSwitchToFullScreenPlayer";
    static constexpr const char* kBootingIndexKey = "bootingIndex";
    static constexpr const char* kNormalBootingImageIndexKey = "kNormalBootingImageIndex";
    static constexpr const char* kAdBootingImageIndexKey = "kAdBootingImageIndex";
    static constexpr const char* kVipExpirePromptDateKey = "kVipExpirePromptDate";
    static constexpr const char* kIsNeedShowVipExpireRedPointKey = "kIsNeedShowVipExpireRedPoint";
    static constexpr const char* kIsAlreadyFavoriteKey = "kIsAlreadyFavorite";
    static constexpr const char* kIsAlreadyEnterMyHomeKey = "kIsAlreadyEnterMyHome";
    static constexpr const char* kChannelListHideKey = "kChannelListHide";
    static constexpr const char* kForceChannelListHideKey = "kForceChannelListHide";
    static constexpr const char* kUserChannelListInfoKey = "kUserChannelListInfo";
    static constexpr const char* kAppCommentArgBeginTimeKey = "appCommentArgBeginTime";
    static constexpr const char* kAppCommentArgLoginCountKey = "appCommentArgLoginCount";
    static constexpr const char* kPcodeFromDatFileKey = "kPcodeFromDatFile";
    static constexpr const char* kDeviceTokenKey = "DeviceToken";
    // Kept for other subsystems.
    static constexpr const char* kVirtualLoginTimeKey = "kVirtualLoginTime";
    static constexpr const char* kVirtualLoginUUIDKey = "kVirtualLoginUUID";
    static constexpr const char* kLastLogoutFileNameKey = "kLastLogoutFileName";
    static constexpr const char* kBackgroundDownloadFileDirectoryKey = "kBackgroundDownloadFileDirectory";
    static constexpr const char* kVIDsWithBackgroundIdentifiersKey = "kVIDsWithBackgroundIdentifiers";
    static constexpr const char* kCurrentBgTimeKey = "currentBgTime";
    static constexpr const char* kBgNeedFreshKey = "bgNeedFresh";
    static constexpr const char* kCurrentTimeKey = "currentTime";
    static constexpr const char* kIsSharePlatformLoginViewShowKey = "kIsSharePlatformLoginViewShow";
    static constexpr const char* kPushLiveOrderKey = "pushLiveOrder";
    static constexpr const char* kAblumSharePlayUrlKey = "AblumSharePlayUrl";
    static constexpr const char* kMovieSharePlayUrlKey = "MovieSharePlayUrl";
    static constexpr const char* kQiroUUIDKey = "QIROUUID";
    static constexpr const char* kThirdPartyLoginKey = "kThirdPartyLogin";
    static constexpr const char* kIsLoginKey = "kIsLogin";
    // Login state.
    static constexpr const char* kUserCenterUserInfoKey = "userCenterUserInfo";
    static constexpr const char* kUserCenterUserNameKey = "userCenterUserName";
    static constexpr const char* kUserCenterPasswordKey = "userCenterPassword"; // keychain item
    static constexpr const char* kUserCenterTVTokenKey = "userCenterTVToken";   // keychain item
    static constexpr const char* kUserCenterAutoLoginFlagKey = "userCenterAutoLoginFlag";
    static constexpr const char* kLoginUserNameKey = "kLoginUserName"; // read only, versions before 3.7
    static constexpr const char* kLoginUserPwdKey = "kLoginUserPwd";   // read only, versions before 3.7
    static constexpr const char* kAutoLoginKey = "kAutoLogin";         // read only, versions before 3.7

    static constexpr int kDefaultVideoTrialPlayTime = 360;
    static constexpr double kAppCommentWaitSeconds = 1209600; // 14 days
    static constexpr float kAppCommentMinimumCount = 6;

    SettingManager() = delete;

    // The key used for a per-version setting: key + bundle version.
    static std::string perVersionKey(const std::string& key);

    // Generic accessors.
    static void saveStringValueToUserDefaultsForKey(const ns::Value& value, const std::string& key); // nil ignored
    static ns::Value getStringValueFromUserDefaults(const std::string& key); // as stored; absent when never set
    static int getValueFromUserDefaults(const std::string& key);
    static void saveBoolValueToUserDefaultsForKey(bool value, const std::string& key);
    static void saveIntValueToUserDefaultsForKey(int value, const std::string& key);
    static bool getBoolValueFromUserDefaults(const std::string& key);
    static void saveFloatValueToUserDefaultsForKey(float value, const std::string& key);
    static void saveDoubleValueToUserDefaultsForKey(double value, const std::string& key);
    static double getDoubleValueFromUserDefaults(const std::string& key);
    // A keyed archive of the value (nil archives to data that reads back absent).
    static void saveDictionaryToUserDefaultsForKey(const ns::Value& value, const std::string& key);
    static ns::Value getDictionaryFromUserDefaults(const std::string& key);
    static bool isFeatureConfiged(const std::string& key);                  // NO for a blank or absent key
    static std::string transferCookiesByIdentifier(const std::string& key); // "" for a blank key or value
    static void setTransferCookiesByIdentifier(const ns::Value& value, const std::string& key); // no flush

    // Review flag and launch configuration.
    static void setAudit(bool audit);
    static bool isAudit();
    static bool isTestApi();
    static bool isAdvertiseConfiged();
    static bool isAdvertisePinConfiged();
    static bool isLuaConfiged();
    static bool isCloseRecommand();
    static bool isShowRecommand(int type); // 0 home, 1 channel, 2 live, 3 download, 4 my page; others NO
    static void setHideRecommendAppPage(bool hide);
    static bool isHideRecommendAppPage(); // always hidden while not audited
    static void setHideHomeRecommendApp(bool hide);
    static bool isHideHomeRecommendApp();
    static void setJpushOn(bool on);
    static bool getStatusOfJpush();
    static void setVideoTrialPlayTime(int seconds);
    static int getVideoTrialPlayTime();                // below 1 reads 360
    static std::string getVideoTrialPlayTimeLenInfo(); // the preview length in Chinese units ("6分钟")
    static void setLogoInfo(const ns::Value& info);
    static ns::Value getLogoInfo();
    static void setMegaTVPromoteEnabled(bool enabled);
    static bool isMegaTVPromoteEnabled();
    static void setUserCountry(const ns::Value& country); // blank stores ""
    static std::string getUserCountry();
    static void setDefaultBitrateOfPlay(int code);
    static int getDefaultBitrateOfPlay(); // 0 or absent reads 2
    static void setDefaultBitrateOfDownload(int code);
    static int getDefaultBitrateOfDownload();
    static void setBitrateNameOfPlayCodeType(const ns::Value& name, int code);
    static std::string getBitrateNameForPlay(int code);
    static void setBitrateNameOfDownloadCodeType(const ns::Value& name, int code);
    static std::string getBitrateNameForDownload(int code);

    // User preferences.
    static bool operatorNetIsAllowed(); // absent reads YES
    static void setOperatorNetIsAllowed(bool allowed);
    static bool operatorMovieJumpHeadTipIsAllowed();
    static void setOperatorMovieJumpHeadTipIsAllowed(bool allowed);
    static void setAllowDownloadFor3G(bool allowed);
    static bool isAllowedDownloadFor3G();
    static void setStatusOfPush(bool open);
    static bool getStatusOfPush();
    static bool isPushSetted(); // whether the push setting was ever made
    // Stores YES on the first read.
    static bool pushMovieEnabled();
    // Switches the device's follow pushes on or off with the service; stores the choice only when the service
    // took it, and answers whether it did. Blocks: call off the main thread.
    static bool setpushMovieEnabled(bool enabled);
    static void setDownloadNum(int count);
    static int getDownloadNum(); // absent reads 3
    static void setMoviePlayingMPMovieScalingMode(int mode);
    static int getMoviePlayingMPMovieScalingMode(); // absent reads 1
    static void setLiveMoviePlayingMPMovieScalingMode(int mode);
    static int getLiveMoviePlayingMPMovieScalingMode(); // absent reads 2
    static void setShowNetworkTipForPlay(bool show);
    static bool isShowNetworkTipForPlay();
    static void setShowNetworkTipForDownload(bool show);
    static bool isShowNetworkTipForDownload();
    static void setIsCanShake(bool can);
    static bool isCanShake(); // absent reads YES

    // First times and the current version.
    static bool isFirstLogin();            // YES unless 1 is stored
    static void setFirstLogin(bool first); // NO stores 1, YES stores 0
    static bool hasShowHomeGuide();
    static void setHasShowHomeGuide(bool shown);
    static bool hasShowHalfPlayerGuide();
    static void setHasShowHalfPlayerGuide(bool shown);
    static bool isNeedDeleteBootingImage();
    static void setNeedDeleteBootingImage(bool need);
    static bool isFirstPlay(); // absent reads YES
    static void setFirstPlay(bool first);
    static bool isFirstSwitchToFullScreenPlayer(); // absent reads YES
    static void setFirstSwitchToFullScreenPlayer(bool first);
    static void setBootingIndex(int index);
    static int getBootingIndex(); // absent reads -1
    static void setNormalBootingImageIndex(int index);
    static int getNormalBootingImageIndex();
    static void setAdBootingImageIndex(int index);
    static int getAdBootingImageIndex();
    static void setVipExpirePromptDate(const ns::Value& date); // nil stores ""
    static std::string getVipExpirePromptDate();
    static void setIsNeedShowVipExpireRedPoint(bool need);
    static bool getIsNeedShowVipExpireRedPoint();
    static void setAlreadyFavorite(bool done);
    static bool getIsAlreadyFavorite();
    static void setAlreadyEnterMyHome(bool done);
    static bool getIsAlreadyEnterMyHome();
    static void setChannelListHide(bool hide);
    static bool isChannelListHide();
    static void setForceHideChannelList(bool hide);
    static bool isForceHideChannelList();
    static void saveUserChanelList(const ns::Value& list);
    static ns::Value getUserChannelList(); // absent when never saved
    // Rating prompt: the count of logins since the begin time, asked after 14 days.
    static void addAppCommentArg(float count);
    static bool canAppComment();
    // The product code shipped as the resource "pcode.dat".
    static bool savePcodeByDatFile();
    static std::string pcodeFromDatFile();                // "" when blank or absent
    static void setDeviceToken(const std::string& token); // no flush
    static std::string deviceToken();

    // Login state. The record is the "bean" of the login answer, kept as a keyed archive; absent when logged out.
    static void setUserCenterUserInfo(const ns::Value& record);
    static ns::Value userCenterUserInfo();
    static void setUserCenterUserName(const std::optional<std::string>& name); // no flush; nullopt removes
    static std::optional<std::string> userCenterUserName();
    // nullopt deletes the item; also drops any copy an older version left in the defaults. Answers whether the
    // keychain took the change.
    static bool setUserCenterPassword(const std::optional<std::string>& password);
    static std::optional<std::string> userCenterPassword();
    // The login token: the keychain's password item "userCenterTVToken", a copy an older version left in the
    // defaults moved there on the first read, as for the password.
    static bool setUserCenterTVToken(const std::optional<std::string>& token);
    static std::string userCenterTVToken(); // "" when absent
    static void setUserCenterAutoLoginFlag(bool autoLogin);
    static bool userCenterAutoLoginFlag(); // absent reads YES
    static std::optional<std::string> getLoginUserName4PhoneCompatBeforeV37();
    static std::optional<std::string> getLoginUserPwd4PhoneCompatBeforeV37();
    static bool getAutoLoginCompat4PhoneBeforeV37(); // YES unless 1 is stored

    // Readings of the user record; a non-text or blank field reads as missing.
    static std::string alreadyLoginNickName(); // nickname, else username, else ""
    static std::string alreadyLoginUserName();
    static std::string alreadyLoginUserID();
    static bool isUserLogin();     // a non-blank uid
    static bool isVipUser();       // "isvip" as a boolean of its text form
    static bool isSeniorVipUser(); // a member whose "vipinfo" entry (or first entry) has "vipType" 2
    // Logout: kIsLogin 0, no record, no login name, password or token. The automatic-login switch and
    // kThirdPartyLogin stay.
    static void resetUserInfo();

    // Kept for other subsystems.
    static void setVirtualLoginTime(double time);
    static double getVirtualLoginTime();
    static void setVirtualLoginUUID(const std::string& uuid);
    static std::string getVirtualLoginUUID();
    static void setLastLogoutFileName(const std::string& name);
    static std::string getLastLogoutFileName();
    static void setBackgroundDownloadFileDirectory(const std::string& directory);
    static std::string backgroundDownloadFileDirectory();
    static void setVIDsWithBackgroundIdentifiers(const ns::Value& table);
    static ns::Value vIDsWithBackgroundIdentifiers();
};
