#pragma once
// The filter rows of every channel (one answer for all channels) and the models inside it. Every key is optional.
//
//   NQChannelFilterModel  { filter: [NQFilterModel] }                 one entry per channel
//   NQFilterModel         { cid, name, filter: [NQFilterKeyModel] }   a channel's rows, the sort row first
//   NQFilterKeyModel      { key, val: [NQFilterValueModel] }          one row; key "or" is the sort row
//   NQFilterValueModel    { id, name, key }                           one tab; its own key, when set, wins
//
// The filtered list also keeps its current selection as one NQFilterValueModel per row.
//
// Threads: pure; any thread, one model at a time.
#include "service/NQJSONModel.h"

#include <memory>
#include <vector>

class NQFilterValueModel : public NQJSONModel {
public:
    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const OptionalText& key() const { return key_; }
    void setKey(OptionalText v) { key_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText id_;
    OptionalText name_;
    OptionalText key_;
};

class NQFilterKeyModel : public NQJSONModel {
public:
    using Values = std::vector<std::shared_ptr<NQFilterValueModel>>;
    const OptionalText& key() const { return key_; }
    void setKey(OptionalText v) { key_ = std::move(v); }
    const Values& val() const { return val_; }
    void setVal(Values v) { val_ = std::move(v); }
    bool isSortRow() const { return key_ && *key_ == "or"; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText key_;
    Values val_;
};

class NQFilterModel : public NQJSONModel {
public:
    using Rows = std::vector<std::shared_ptr<NQFilterKeyModel>>;
    const OptionalText& cid() const { return cid_; }
    void setCid(OptionalText v) { cid_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const Rows& filter() const { return filter_; }
    void setFilter(Rows v) { filter_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText cid_;
    OptionalText name_;
    Rows filter_;
};

class NQChannelFilterModel : public NQJSONModel {
public:
    const std::vector<std::shared_ptr<NQFilterModel>>& filter() const { return filter_; }
    void setFilter(std::vector<std::shared_ptr<NQFilterModel>> v) { filter_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    std::vector<std::shared_ptr<NQFilterModel>> filter_;
};
