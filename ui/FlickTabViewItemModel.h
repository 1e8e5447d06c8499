#pragma once

// One tab of an NQFlickTabView: the owner's item and whether it is the selected tab. Travels through the list
// machinery as an object value. Thread: main thread only.

#include "platform/foundation/Value.h"

class FlickTabViewItemModel {
public:
    FlickTabViewItemModel() = default;
    explicit FlickTabViewItemModel(ns::Value data) : data_(std::move(data)) {}

    bool isCurrentItem() const { return isCurrentItem_; }
    void setIsCurrentItem(bool current) { isCurrentItem_ = current; }
    const ns::Value& data() const { return data_; }
    void setData(ns::Value data) { data_ = std::move(data); }

private:
    bool isCurrentItem_ = false;
    ns::Value data_;
};
