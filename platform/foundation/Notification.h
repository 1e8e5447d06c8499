#pragma once

#include "platform/foundation/Value.h"

#include <string>

// One posted notification. The sender is compared by identity only and never dereferenced.
// Thread: a value; read it on the thread that delivers it.

namespace ns {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    Value object;   // a text ("showToast"), "1"/"0", ... or absent
    Value userInfo; // a dictionary (object handles allowed) or absent
};

} // namespace ns
