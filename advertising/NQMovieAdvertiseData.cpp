#include "advertising/NQMovieAdvertiseData.h"

NQMovieAdvertiseData::NQMovieAdvertiseData(std::vector<Ad> ads) : ads_(std::move(ads)) {
    for (std::size_t i = 0; i < ads_.size(); ++i)
        clients_.push_back(std::make_shared<VHMClientInfo>());
}

int NQMovieAdvertiseData::adDuration() const {
    return current_ < ads_.size() ? ads_[current_].duration : 0;
}

bool NQMovieAdvertiseData::advance() {
    if (current_ + 1 >= ads_.size()) {
        return false;
    }
    ++current_;
    return true;
}

std::shared_ptr<NQMovieAdvertiseData>
NQMovieAdvertiseData::updateDataByAhsCombineStatus(const std::optional<std::vector<ns::Value>>& ahs) const {
    if (!ahs) {
        return nullptr;
    }
    std::vector<Ad> kept;
    for (std::size_t i = 0; i < ads_.size() && i < ahs->size(); ++i) {
        if ((*ahs)[i].doubleValue() > 0) {
            kept.push_back(ads_[i]);
        }
    }
    return kept.empty() ? nullptr : std::make_shared<NQMovieAdvertiseData>(std::move(kept));
}

int NQMovieAdvertiseData::getAdTotalDuration() const {
    int total = 0;
    for (const Ad& ad : ads_) {
        total += ad.duration;
    }
    return total;
}

int NQMovieAdvertiseData::getAdTotalDurationExceptBrand() const {
    int total = 0;
    for (const Ad& ad : ads_) {
        total += ad.brand ? 0 : ad.duration;
    }
    return total;
}

int NQMovieAdvertiseData::adType() const {
    const Ad* ad = currentAd();
    return ad ? ad->material : 4;
}

int NQMovieAdvertiseData::totalDurationOfPreAds() const {
    int total = 0;
    for (std::size_t i = 0; i < current_ && i < ads_.size(); ++i)
        total += ads_[i].duration;
    return total;
}

std::shared_ptr<VHMClientInfo> NQMovieAdvertiseData::clientInfo() const {
    return current_ < clients_.size() ? clients_[current_] : nullptr;
}

std::string NQMovieAdvertiseData::getImageAddress() const {
    const Ad* ad = currentAd();
    return ad && ad->material == 3 ? ad->address : std::string();
}
