#pragma once
// A web page the item opens inside the app (jump code 5).
// Every key is required; an object missing one builds no target.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class AtWebInnerModel : public NQJSONModel {
public:
    const OptionalText& url() const { return url_; }
    void setUrl(OptionalText v) { url_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText url_;
};
