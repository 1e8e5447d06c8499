#pragma once

// Events of a list: command 0 is a tapped item (data: the item, arg: its row index as a number; in a grid the
// index within its row). The sender is the list or grid view. Called on the main thread.

#include "platform/foundation/Value.h"

namespace ui {
class View;
}

class NQDataAdapterDelegate {
public:
    static constexpr int kCmdItemTapped = 0;

    virtual ~NQDataAdapterDelegate() = default;
    virtual void senderCmdDataArg(ui::View* sender, int cmd, const ns::Value& data, const ns::Value& arg) = 0;
};
