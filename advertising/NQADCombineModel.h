#pragma once

// The merge service's answer for a stream with its front and tail ads: "ahs" and "ats" (one result per ad; a
// text is split at ","), "vs" (the stream's result) and "muri" (the merged play address). A result above 0
// means merged.
//
// Thread: any; a plain value.

#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class NQADCombineModel {
public:
    NQADCombineModel() = default;
    explicit NQADCombineModel(const ns::Value& answer);

    const std::vector<ns::Value>& ahs() const { return ahs_; }
    const std::vector<ns::Value>& ats() const { return ats_; }
    const std::string& vs() const { return vs_; }
    const std::string& muri() const { return muri_; }

    // YES when the stream did not merge, no ad merged, or there is no merged address.
    bool isCombineFailed() const;
    bool isAhsSuccess(std::size_t index) const;

private:
    std::vector<ns::Value> ahs_;
    std::vector<ns::Value> ats_;
    std::string vs_;
    std::string muri_;
};
