#pragma once
// A topic the item opens (jump code 4).
// Every key is required; an object missing one builds no target.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class AtSubjectModel : public NQJSONModel {
public:
    const OptionalText& specialId() const { return specialId_; }
    void setSpecialId(OptionalText v) { specialId_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText specialId_;
};
