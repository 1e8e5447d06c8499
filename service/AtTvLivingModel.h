#pragma once
// A television live stream (jump code 8): its addresses in low and high definition and the channel code.
// Every key is required; an object missing one builds no target.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class AtTvLivingModel : public NQJSONModel {
public:
    const OptionalText& url_low() const { return url_low_; }
    void setUrl_low(OptionalText v) { url_low_ = std::move(v); }
    const OptionalText& url_high() const { return url_high_; }
    void setUrl_high(OptionalText v) { url_high_ = std::move(v); }
    const OptionalText& tv_code() const { return tv_code_; }
    void setTv_code(OptionalText v) { tv_code_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText url_low_;
    OptionalText url_high_;
    OptionalText tv_code_;
};
