#pragma once
// What both web-page jump targets carry: the address of the page. The two targets differ only in where the page
// opens, so they share this base and keep their own types.
// Every key is required; an object missing one builds no target.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class WebTargetModel : public NQJSONModel {
public:
    const OptionalText& url() const { return url_; }
    void setUrl(OptionalText v) { url_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText url_;
};
