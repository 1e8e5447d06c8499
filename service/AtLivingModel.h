#pragma once
// A live stream the item opens (jump code 6): its addresses in low and high definition, and the time
// value and stream code a live play request carries.
// Every key is required; an object missing one builds no target.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class AtLivingModel : public NQJSONModel {
public:
    const OptionalText& url_low() const { return url_low_; }
    void setUrl_low(OptionalText v) { url_low_ = std::move(v); }
    const OptionalText& url_high() const { return url_high_; }
    void setUrl_high(OptionalText v) { url_high_ = std::move(v); }
    const OptionalText& tm() const { return tm_; }
    void setTm(OptionalText v) { tm_ = std::move(v); }
    const OptionalText& streamCode() const { return streamCode_; }
    void setStreamCode(OptionalText v) { streamCode_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText url_low_;
    OptionalText url_high_;
    OptionalText tm_;
    OptionalText streamCode_;
};
