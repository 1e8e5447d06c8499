#pragma once

// ns::IndexPath: a row in a section of a table or matrix. A plain value; any thread.

#include <compare>

namespace ns {

struct IndexPath {
    int section = 0;
    int row = 0;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

} // namespace ns
