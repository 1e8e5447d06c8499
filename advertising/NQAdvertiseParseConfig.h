#pragma once

// The service's description of where the fields of an ad answer are found: which keys carry the ad type, the
// media addresses, the duration, the title and so on, which ad system answers and whether its answers are XML.
// The service sends it under URL module 102; the last good answer is kept in the ad cache folder's "config" file
// and can be read back from there.
//
// Taking an answer: a missing answer or one whose "body" is no dictionary with entries changes nothing but the
// configured flag (NO). A blank "adSystem" (absent, empty, white space, or neither a text nor a number) sets the
// ad system to 0 and the flag to NO and keeps the rest. Otherwise the ad system and, when "adParseType" is not
// blank, the parse type (1 for exactly "xml", 2 for any other text) are taken, every key property becomes the
// array the body holds under its name (anything but an array leaves it absent), and the flag says whether the
// answer came from the network. Only such a network answer is written to the cache file, so a broken answer
// never replaces the kept one.
//
// Thread: main thread (the request answers there); sharedManager may be called from any thread.

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

class NQAdvertiseParseConfig : public std::enable_shared_from_this<NQAdvertiseParseConfig> {
public:
    static constexpr int kParseTypeXML = 1;
    static constexpr int kParseTypeOther = 2;

    static std::shared_ptr<NQAdvertiseParseConfig> sharedManager();
    // Tests: installs a replacement (null: the next sharedManager makes a fresh one); answers the previous one.
    static std::shared_ptr<NQAdvertiseParseConfig> exchangeShared(std::shared_ptr<NQAdvertiseParseConfig> replacement);

    // Asks URL module 102 (GET, no values, no parameters); a failed request changes nothing. `finished` (may be
    // empty) runs on the main thread once the answer was taken or the request failed.
    void requestConfig(std::function<void()> finished = nullptr);
    // Takes the cache file; YES when its bytes were read, even when they are no JSON (which then change nothing).
    bool requestLocalConfig();
    void configeWithDictionaryWithLocalData(const ns::Value& answer, bool local);
    std::string formatLocalDataPath() const;
    bool writeDataToFile(const std::string& bytes) const;

    int adSystem() const { return adSystem_; }
    int adParseType() const { return adParseType_; }
    bool isConfiged() const { return isConfiged_; }
    // Each an array of the answer, or absent.
    const ns::Value& adTypeKey() const { return keys_[kType]; }
    const ns::Value& adAddressKey() const { return keys_[kAddress]; }
    const ns::Value& adTsAddressKey() const { return keys_[kTsAddress]; }
    const ns::Value& ad4InchAddressKey() const { return keys_[k4InchAddress]; }
    const ns::Value& adUrlKey() const { return keys_[kUrl]; }
    const ns::Value& adDurationKey() const { return keys_[kDuration]; }
    const ns::Value& adTitleKey() const { return keys_[kTitle]; }
    const ns::Value& adSkipKey() const { return keys_[kSkip]; }
    const ns::Value& adSystemSCKey() const { return keys_[kSystemSC]; }
    const ns::Value& adSystemCCKey() const { return keys_[kSystemCC]; }
    const ns::Value& adStartTimeKey() const { return keys_[kStartTime]; }
    const ns::Value& adEndTimeKey() const { return keys_[kEndTime]; }
    const ns::Value& adTfidKey() const { return keys_[kTfid]; }
    const ns::Value& adADOKey() const { return keys_[kADO]; }
    const ns::Value& adADCKey() const { return keys_[kADC]; }
    const ns::Value& adADEKey() const { return keys_[kADE]; }
    const ns::Value& adPidKey() const { return keys_[kPid]; }
    const ns::Value& adVidKey() const { return keys_[kVid]; }

private:
    enum Key {
        kType,
        kAddress,
        kTsAddress,
        k4InchAddress,
        kUrl,
        kDuration,
        kTitle,
        kSkip,
        kSystemSC,
        kSystemCC,
        kStartTime,
        kEndTime,
        kTfid,
        kADO,
        kADC,
        kADE,
        kPid,
        kVid,
        kKeyCount
    };

    int adSystem_ = 0;
    int adParseType_ = 0;
    bool isConfiged_ = false;
    ns::Value keys_[kKeyCount];
};
