#pragma once

// Date labels. Any thread.

#include "platform/foundation/Date.h"

#include <string>

// "MM月dd日(周X)" in the device's zone: "03月05日(周二)".
std::string getFormatWithDate(ns::Date date);
