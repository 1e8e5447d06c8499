#pragma once

// The merge service's answer for a stream with its front and tail ads: "ahs" and "ats" (one result per ad; a
// text is split at ","), "vs" (the stream's result) and "muri" (the merged play address). A result above 0
// means merged.
//
// Thread: any; a plain value.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

class NQADCombineModel {
public:
    NQADCombineModel() = default;
    explicit NQADCombineModel(const ns::Value& answer);

    // None when the answer held no list (or a blank text).
    const std::optional<std::vector<std::string>>& ahs() const { return ahs_; }
    const std::optional<std::vector<std::string>>& ats() const { return ats_; }
    const std::string& vs() const { return vs_; }
    const std::string& muri() const { return muri_; }

    // YES when the stream did not merge, no ad merged, or there is no merged address.
    bool isCombineFailed() const;
    std::size_t getAdAhsCount() const { return ahs_ ? ahs_->size() : 0; }
    bool isAhsSuccess(std::size_t index) const;

private:
    std::optional<std::vector<std::string>> ahs_;
    std::optional<std::vector<std::string>> ats_;
    std::string vs_;
    std::string muri_;
};
