#pragma once

// The empty test of any value: nil, the null object, a blank text, data of length 0, or an array or dictionary
// without elements. Numbers, object handles and everything else are not empty. Pure: any thread.

#include "platform/foundation/Value.h"

bool isEmpty(const ns::Value& value);
