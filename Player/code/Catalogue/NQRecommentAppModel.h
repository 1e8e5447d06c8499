#pragma once
// The recommended-apps answer: the requested page of one exchange channel, the channels and the focus pictures.
// Every key is optional. One item model serves three roles: a channel (name, exchid), a focus picture (icon,
// name, url) and an app (icon, name, desc, url).
//
// Threads: pure; any thread, one model at a time.
#include "service/NQJSONModel.h"

#include <memory>
#include <optional>
#include <vector>

class NQRecommentAppInfo : public NQJSONModel {
public:
    const OptionalText& desc() const { return desc_; }
    const OptionalText& icon() const { return icon_; }
    const OptionalText& name() const { return name_; }
    const OptionalText& url() const { return url_; }
    const OptionalText& exchid() const { return exchid_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText desc_;
    OptionalText icon_;
    OptionalText name_;
    OptionalText url_;
    OptionalText exchid_;
};

using NQRecommentAppInfos = std::vector<std::shared_ptr<NQRecommentAppInfo>>;

class NQExchangeModel : public NQJSONModel {
public:
    const NQRecommentAppInfos& data() const { return data_; }
    const OptionalText& exchid() const { return exchid_; }
    const OptionalText& total() const { return total_; }
    // The integer of total; 0 when missing.
    int totalCount() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    NQRecommentAppInfos data_;
    OptionalText exchid_;
    OptionalText total_;
};

class NQRecommentAppModel : public NQJSONModel {
public:
    const std::shared_ptr<NQExchangeModel>& exchange() const { return exchange_; }
    // Absent (none) when the answer has no such list.
    const std::optional<NQRecommentAppInfos>& exchangechannel() const { return exchangechannel_; }
    const std::optional<NQRecommentAppInfos>& exchangefocus() const { return exchangefocus_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    std::shared_ptr<NQExchangeModel> exchange_;
    std::optional<NQRecommentAppInfos> exchangechannel_;
    std::optional<NQRecommentAppInfos> exchangefocus_;
};
