#pragma once
// The pictures of one item, one URL per size (JSON keys "1024*387" ... "300*300"). Every key is optional, so
// any JSON object builds a picture set, possibly an empty one.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class PicCollectionModel : public NQJSONModel {
public:
    const OptionalText& pic1024_387() const { return pic1024_387_; }
    void setPic1024_387(OptionalText v) { pic1024_387_ = std::move(v); }
    const OptionalText& pic800_407() const { return pic800_407_; }
    void setPic800_407(OptionalText v) { pic800_407_ = std::move(v); }
    const OptionalText& pic214_161() const { return pic214_161_; }
    void setPic214_161(OptionalText v) { pic214_161_ = std::move(v); }
    const OptionalText& pic120_90() const { return pic120_90_; }
    void setPic120_90(OptionalText v) { pic120_90_ = std::move(v); }
    const OptionalText& pic150_200() const { return pic150_200_; }
    void setPic150_200(OptionalText v) { pic150_200_ = std::move(v); }
    const OptionalText& pic200_150() const { return pic200_150_; }
    void setPic200_150(OptionalText v) { pic200_150_ = std::move(v); }
    const OptionalText& pic400_300() const { return pic400_300_; }
    void setPic400_300(OptionalText v) { pic400_300_ = std::move(v); }
    const OptionalText& pic300_300() const { return pic300_300_; }
    void setPic300_300(OptionalText v) { pic300_300_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText pic1024_387_;
    OptionalText pic800_407_;
    OptionalText pic214_161_;
    OptionalText pic120_90_;
    OptionalText pic150_200_;
    OptionalText pic200_150_;
    OptionalText pic400_300_;
    OptionalText pic300_300_;
};
