#pragma once
// A page of older detail items ("data") with the total count ("total", raw), and the texts a list row shows of
// one item: its episode progress and two information lines chosen by the app's local channel index.
//
// The item operations take the list and an index; an index outside the list reads as an item without values
// (no progress, no lines) rather than failing.
//
// Threads: any thread, one model at a time.
#include "platform/foundation/Value.h"
#include "service/NQJSONModel.h"
#include "service/OldMovieDetailModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQSubChannelMode : public NQJSONModel {
public:
    using Items = std::vector<std::shared_ptr<OldMovieDetailModel>>;

    const OptionalText& __total() const { return total_; }
    void set__total(OptionalText v) { total_ = std::move(v); }
    const std::optional<Items>& data() const { return data_; }
    void setData(std::optional<Items> v) { data_ = std::move(v); }

    int total() const;

    // An album shown by episode numbers: type 1 and style 1 (by integer value), type not blank.
    static bool isJujiAtIndexDataArray(int index, const Items& items);
    // "更新至N集" while the series runs ("isend" "0"), else "N集全" when needEndInfo; "" unless an episode-numbered
    // album with a count above 0.
    static std::string getUpdateInfoAtIndexIsNeedEndInfoDataArray(int index, bool needEndInfo, const Items& items);
    // Up to two information lines ({"name", "value"} dictionaries of formatMovieSpecWithNameAndValue) by local
    // channel index; source 1 changes the lines of entertainment (3) and music (14). A line with neither label
    // nor value is left out.
    static std::vector<ns::Value> getSpecAtIndexChannelIDVideoSourceDataArray(int index, int channelIndex, int source,
                                                                              const Items& items);

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText total_;
    std::optional<Items> data_;
};
