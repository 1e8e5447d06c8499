#pragma once
// The link behind a channel block's title and "更多": the channel it opens and that channel's preset filter.
// Every key is optional.
//
// Threads: pure; any thread.
#include "Player/code/Catalogue/FilterModel.h"

#include <memory>
#include <vector>

class LinkPropertyModel : public NQJSONModel {
public:
    // The channel the link opens (its own channel: the filtered list; another: that channel's page); blank: none.
    const OptionalText& cid() const { return cid_; }
    void setCid(OptionalText v) { cid_ = std::move(v); }
    const std::vector<std::shared_ptr<FilterModel>>& filter() const { return filter_; }
    void setFilter(std::vector<std::shared_ptr<FilterModel>> v) { filter_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText cid_;
    std::vector<std::shared_ptr<FilterModel>> filter_;
};
