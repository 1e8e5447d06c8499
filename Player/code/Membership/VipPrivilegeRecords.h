#pragma once
// A membership package as the package answer describes it: its promotion (the tablet picture is the one shown)
// and its description, which nothing shows. JSON rules of NQJSONModel; every field optional.
//
// Threads: pure data; any thread, one record at a time.
#include "service/ModelFieldReaders.h"
#include "service/NQJSONModel.h"

#include <memory>

class NQVIPFocusInfo : public NQJSONModel {
public:
    const OptionalText& url() const { return url_; } // JSON "Url"
    const OptionalText& mobilePic() const { return mobilePic_; }
    const OptionalText& pic1() const { return pic1_; }
    const OptionalText& padPic() const { return padPic_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText url_, mobilePic_, pic1_, padPic_;
};

class NQVIPSupperInfo : public NQJSONModel {
public:
    const modelfields::OptionalTexts& contents() const { return contents_; } // JSON "content"
    const OptionalText& name() const { return name_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalTexts contents_;
    OptionalText name_;
};

class NQVIPPrivilegeModel : public NQJSONModel {
public:
    const std::shared_ptr<NQVIPFocusInfo>& focusInfo() const { return focusInfo_; }
    const std::shared_ptr<NQVIPSupperInfo>& supperInfo() const { return supperInfo_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    std::shared_ptr<NQVIPFocusInfo> focusInfo_;
    std::shared_ptr<NQVIPSupperInfo> supperInfo_;
};
