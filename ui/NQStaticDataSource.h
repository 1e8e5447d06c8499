#pragma once

// A list of items handed over whole by its owner, also presented cut into groups of a fixed size (the rows of
// a grid). While the group size is above 0 the groups concatenated equal the items and every group but the
// last is full; a size of 0 or less leaves the groups as they were.
// Thread: main thread only; no callbacks.

#include "platform/foundation/Value.h"

#include <vector>

class NQStaticDataSource {
public:
    using Items = std::vector<ns::Value>;
    using Groups = std::vector<Items>;

    NQStaticDataSource() = default;
    explicit NQStaticDataSource(int groupSize) : groupSize_(groupSize) {}

    // An array replaces the items; anything else (absent included) leaves the source unchanged.
    void setData(const ns::Value& data);
    void setGroupSize(int groupSize);
    int groupSize() const { return groupSize_; }
    const Items& getData() const { return data_; }
    const Groups& getGroupData() const { return groupData_; }
    // Empties items and groups; the group size stays.
    void clear();
    void reFillGroup();
    void appendToGroupStartIndex(const Items& items, int startIndex);

    // Appends items[startIndex...] to the groups, topping up a short last group first, so pages continue
    // seamlessly. Shared with the paged source.
    static void appendItemsToGroups(Groups& groups, const Items& items, int startIndex, int groupSize);

private:
    Items data_;
    Groups groupData_;
    int groupSize_ = 0;
};
