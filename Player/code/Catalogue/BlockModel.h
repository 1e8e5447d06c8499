#pragma once
// One block of the home answer: a titled group of posters shown on the home page's block strip and grid.
// Every key is required; "video" is kept raw and its items are mapped the first time they are read.
//
// Threads: building is pure (any thread); the page reads and changes a block on the main thread only.
#include "service/MovieDetailModel.h"
#include "service/NQJSONModel.h"

#include <memory>
#include <optional>
#include <vector>

class BlockModel : public NQJSONModel {
public:
    const OptionalText& cname() const { return cname_; }
    void setCname(OptionalText v) { cname_ = std::move(v); }
    // Category number sent with statistics; blank is reported as -1.
    const OptionalText& cate() const { return cate_; }
    void setCate(OptionalText v) { cate_ = std::move(v); }
    bool islink() const { return islink_; }
    bool ismask() const { return ismask_; }
    // New items since the user last looked; the page sets it to 0 once the block has been looked at.
    int stampnum() const { return stampnum_; }
    void setStampnum(int v) { stampnum_ = v; }

    // The posters in order. Items that do not map to a detail model are left out.
    const std::vector<std::shared_ptr<MovieDetailModel>>& video() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText cname_;
    OptionalText cate_;
    bool islink_ = false;
    bool ismask_ = false;
    int stampnum_ = 0;
    ns::Value rawVideo_;
    mutable std::optional<std::vector<std::shared_ptr<MovieDetailModel>>> video_;
};
