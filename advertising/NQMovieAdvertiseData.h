#pragma once

// The chain of ads one ad view plays: each ad with its address, its length in seconds and whether it is a
// brand ad. A separate front ad plays the chain ad after ad (`currentIndex` is the one showing); a merged one
// is joined in front of the stream by the merge service, which answers per ad whether it was merged.
//
// Thread: main thread; a plain value.

#include "advertising/VHMClientInfo.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQMovieAdvertiseData {
public:
    struct Ad {
        std::string address;
        int duration = 0; // seconds
        bool brand = false;
        int material = 1;     // 1 and 2 video, 3 image, 4 none
        std::string clickUrl; // where a tap on the ad leads; "" for none
    };

    explicit NQMovieAdvertiseData(std::vector<Ad> ads);

    const std::vector<Ad>& ads() const { return ads_; }
    std::size_t currentIndex() const { return current_; }
    // The length of the ad showing now; 0 without one.
    int adDuration() const;
    // Moves to the next ad of the chain; NO at its end.
    bool advance();

    // Of the ad showing now: its material kind (4 without one), the summed length of the ads before it, its
    // client record (never null while an ad shows), the picture address of an image ad ("" otherwise).
    int adType() const;
    int totalDurationOfPreAds() const;
    std::shared_ptr<VHMClientInfo> clientInfo() const;
    std::string getImageAddress() const;
    const Ad* currentAd() const { return current_ < ads_.size() ? &ads_[current_] : nullptr; }

    // The chain of the ads whose merge status is above 0 (a status per ad, in order); nil when the list is nil
    // or no ad is left.
    std::shared_ptr<NQMovieAdvertiseData>
    updateDataByAhsCombineStatus(const std::optional<std::vector<ns::Value>>& ahs) const;
    int getAdTotalDuration() const;
    int getAdTotalDurationExceptBrand() const;

private:
    std::vector<Ad> ads_;
    std::vector<std::shared_ptr<VHMClientInfo>> clients_; // one per ad
    std::size_t current_ = 0;
};
