#pragma once

// What the statistics centre's own files share.

#include <string>

namespace nq_statistics {

// The app delegate's user type through the installed access; 2 without one.
int userType();

// A record's value as it travels: one holding "&", "=", "?" or "#" URL-parameter escaped (those would end the
// value, the query or the URL), any other as it is.
std::string travelling(const std::string& value);

} // namespace nq_statistics
