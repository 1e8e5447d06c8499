#pragma once
// A search answer of the older, channel-list form: album and video detail records, split into films and series
// when the answer has no plain list, with sub-navigation entries and a total; and the two short detail lines and
// the episode-progress text of a list row. Keys are the field names except the entry's "c" (its `cid`); every
// field is optional, but an element that does not map (a detail record without "title", "cid" or "type") fails
// the whole answer.
//
// Threads: pure data; any thread, one record at a time.
#include "platform/foundation/Value.h"
#include "service/ModelFieldReaders.h"
#include "service/NQJSONModel.h"
#include "service/OldMovieDetailModel.h"

#include <memory>
#include <string>
#include <vector>

// One sub-navigation entry: a channel and how many results it has.
class SearchSubNavModel : public NQJSONModel {
public:
    const OptionalText& cid() const { return cid_; }
    void setCid(OptionalText v) { cid_ = std::move(v); }
    const OptionalText& cname() const { return cname_; }
    void setCname(OptionalText v) { cname_ = std::move(v); }
    const OptionalText& num() const { return num_; }
    void setNum(OptionalText v) { num_ = std::move(v); }
    const OptionalText& show() const { return show_; }
    void setShow(OptionalText v) { show_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText cid_;
    OptionalText cname_;
    OptionalText num_;
    OptionalText show_;
};

class SearchModel : public NQJSONModel {
public:
    using Items = modelfields::OptionalModels<OldMovieDetailModel>;
    using ItemList = std::vector<std::shared_ptr<OldMovieDetailModel>>;

    const Items& data() const { return data_; }
    void setData(Items v) { data_ = std::move(v); }
    const modelfields::OptionalModels<SearchSubNavModel>& subNav() const { return subNav_; }
    void setSubNav(modelfields::OptionalModels<SearchSubNavModel> v) { subNav_ = std::move(v); }
    const OptionalText& total() const { return total_; }
    void setTotal(OptionalText v) { total_ = std::move(v); }
    const Items& film() const { return film_; }
    void setFilm(Items v) { film_ = std::move(v); }
    const Items& tv() const { return tv_; }
    void setTv(Items v) { tv_ = std::move(v); }

    bool totalValueExist() const;
    // No `data`, or an empty one.
    bool isEmptyResult() const;
    // `data` when it has items; else, when `film` has items, the series followed by the films; else none (also
    // when only `tv` has items).
    Items dataArray() const;
    // The item at `index` of dataArray, or null past its end.
    std::shared_ptr<OldMovieDetailModel> dataModel(long index) const;
    std::shared_ptr<SearchSubNavModel> subNavModel(long index) const;

    // The row's two detail lines, chosen by the item's channel: {"name": "导演: ", "value": ...} dictionaries,
    // a line left out when both its parts are blank. Channels without detail lines give an empty list.
    ns::Value getSpec(const OldMovieDetailModel& item) const;
    // Whether the item at `index` is a series shown by episode numbers (type 1, style 1).
    bool isJujiAtIndexDataArray(long index, const ItemList& list) const;
    // A series' progress: "更新至N集" while it is being updated, "N集全" once complete when `needEndInfo`, else "".
    std::string getUpdateInfoAtIndexIsNeedEndInfoDataArray(long index, bool needEndInfo, const ItemList& list) const;

protected:
    bool readJSON(Reader& reader) override;

private:
    Items data_;
    modelfields::OptionalModels<SearchSubNavModel> subNav_;
    OptionalText total_;
    Items film_;
    Items tv_;
};
