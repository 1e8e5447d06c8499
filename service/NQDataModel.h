#pragma once
// The envelope of every answer of the service API: a header and a body (the answer proper, a JSON object read by
// the features' own models). An object without "header" or "body", or whose body is no object, is no envelope.
//
// Threads: any thread, one model at a time.
#include "service/NQHeaderModel.h"

class NQDataModel : public NQJSONModel {
public:
    const std::shared_ptr<NQHeaderModel>& header() const { return header_; }
    void setHeader(std::shared_ptr<NQHeaderModel> v) { header_ = std::move(v); }
    const ns::Value& body() const { return body_; }
    void setBody(ns::Value v) { body_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    std::shared_ptr<NQHeaderModel> header_;
    ns::Value body_;
};
