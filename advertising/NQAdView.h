#pragma once

// A view that shows ads of one app ad type, with the chain of ads it plays (`adData`). The ad manager keeps one
// per type.
//
// Thread: main thread.

#include "advertising/NQMovieAdvertiseData.h"
#include "platform/uikit/View.h"

#include <memory>

class NQAdView : public ui::View {
public:
    NQAdView(int adType, std::shared_ptr<NQMovieAdvertiseData> adData) : adType_(adType), adData_(std::move(adData)) {}

    int adType() const { return adType_; }
    const std::shared_ptr<NQMovieAdvertiseData>& adData() const { return adData_; }
    void setAdData(std::shared_ptr<NQMovieAdvertiseData> data) { adData_ = std::move(data); }

private:
    int adType_;
    std::shared_ptr<NQMovieAdvertiseData> adData_;
};
