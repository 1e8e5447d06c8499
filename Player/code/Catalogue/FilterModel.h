#pragma once
// One preset filter value of a channel: a block link's filter, or the filter a channel page opens its filtered
// list with. Every key is optional.
//
// Threads: pure; any thread.
#include "service/NQJSONModel.h"

class FilterModel : public NQJSONModel {
public:
    // Matched against the ids of the channel's filter rows.
    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    // The filter key the value belongs to (the sort key is "or").
    const OptionalText& key() const { return key_; }
    void setKey(OptionalText v) { key_ = std::move(v); }
    // Display text; the app does not read it.
    const OptionalText& value() const { return value_; }
    void setValue(OptionalText v) { value_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText id_;
    OptionalText key_;
    OptionalText value_;
};
