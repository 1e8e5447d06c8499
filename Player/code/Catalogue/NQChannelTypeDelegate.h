#pragma once
// What the filter panel tells its list: a tab of a filter strip was chosen (the strip's tag value 2000 + row, the
// tab's index). Required. Called on the main thread, inside touch dispatch or a strip's selecting call.

class NQChannelTypeDelegate {
public:
    virtual ~NQChannelTypeDelegate() = default;
    virtual void channelTypeSelected(int tagValue, int index) = 0;
};
