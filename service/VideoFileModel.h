#pragma once

// The stream files of one video by code rate: 1 "mp4_350", 2 "mp4_1000", 3 "mp4_1300" (0 means none can be
// played). Built from the "infos" object of a stream-file answer; the owner replaces it with each new answer, so
// a new answer starts without marks.
//
// Threads: main thread.

#include "service/VideoFileItem.h"

#include <memory>
#include <string>
#include <vector>

class VideoFileModel : public NQJSONModel {
public:
    // The answer key of a code rate 1-3; "" for any other value.
    static std::string streamKeyOfCodeRate(int codeRate);

    const std::shared_ptr<VideoFileItem>& mp4_350() const { return items_[0]; }
    void setMp4_350(std::shared_ptr<VideoFileItem> v) { items_[0] = std::move(v); }
    const std::shared_ptr<VideoFileItem>& mp4_1000() const { return items_[1]; }
    void setMp4_1000(std::shared_ptr<VideoFileItem> v) { items_[1] = std::move(v); }
    const std::shared_ptr<VideoFileItem>& mp4_1300() const { return items_[2]; }
    void setMp4_1300(std::shared_ptr<VideoFileItem> v) { items_[2] = std::move(v); }

    // The item of code rate 1, 2 or 3; nil for other values or an absent item.
    std::shared_ptr<VideoFileItem> getVideoFileItemByCodeRate(int codeRate) const;
    // Code rates 1-3, ascending, whose item exists and has at least one non-blank URL.
    std::vector<int> getNotEmptyBitrate() const;
    // getNotEmptyBitrate without the rates whose four marks all read 2.
    std::vector<int> getRealSupportedBitrate() const;
    // The code rate to play for a wanted one: itself when supported, else its two fall-backs in order
    // (3: 2, 1; 2: 1, 3; 1: 2, 3), else 0. A wanted value outside 1-3 is returned unchanged unless supported.
    int verifyCodeType(int wanted) const;
    // The item's getVerifiedUrl when the item exists and is valid; else nil.
    OptionalText getVerifiedUrlByCodeRate(int codeRate);
    OptionalText getStorePathByCodeRate(int codeRate) const;
    // Marks invalid the first URL of the rate, in trial order, that is not blank, not already invalid, and with
    // which `url` begins. URLs already marked invalid are skipped, so the URL actually tried is the one marked
    // even when one URL begins with another, and the choice always ends.
    void invalidateUrlByCodeRate(const std::string& url, int codeRate);
    // The URLs of the code rate still to be tried or being tried: not blank, not marked invalid.
    int urlsLeft(int codeRate) const;
    // All four marks "2" (blank URLs included); nothing for 0, a missing item or one without any URL.
    void invalidateAllUrlsByCodeRate(int codeRate);

protected:
    bool readJSON(Reader& reader) override;

private:
    std::shared_ptr<VideoFileItem> items_[3];
};
