#pragma once
// The header of the service's answer envelope: the status (1 success, 2 empty, 3 error and every unknown value,
// 4 not changed, 5 token expired) and an optional change marker of the answer.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class NQHeaderModel : public NQJSONModel {
public:
    static constexpr int kStatusSuccess = 1;
    static constexpr int kStatusEmpty = 2;
    static constexpr int kStatusError = 3;
    static constexpr int kStatusNotChanged = 4;
    static constexpr int kStatusTokenExpired = 5;

    int status() const { return status_; }
    void setStatus(int v) { status_ = v; }
    const OptionalText& markid() const { return markid_; }
    void setMarkid(OptionalText v) { markid_ = std::move(v); }
    // "1" to "5" give their value; a blank text and any other text give 3.
    static int statusWithNSString(const std::string& text);

protected:
    bool readJSON(Reader& reader) override;

private:
    int status_ = 0;
    OptionalText markid_;
};
