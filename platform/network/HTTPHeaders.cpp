/*
 * Stores header fields in a plain vector and finds them by linear search with equalNames(), so
 * order and the spelling of names survive while lookups ignore case.
 */
#include "platform/network/HTTPHeaders.h"

#include <algorithm>

namespace net {

namespace {
// Folds ASCII letters only, whatever the locale; other bytes compare exactly.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
} // namespace

bool HTTPHeaders::equalNames(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal would otherwise read past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> HTTPHeaders::value(std::string_view name) const {
    for (const auto& [n, v] : fields_) {
        if (equalNames(n, name)) {
            return v;
        }
    }
    return std::nullopt;
}

void HTTPHeaders::set(std::string_view name, std::string value) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return equalNames(f.first, name); });
    if (it == fields_.end()) {
        fields_.emplace_back(std::string(name), std::move(value));
        return;
    }
    // Only the value changes: setting "accept" over "Accept" keeps the first spelling and its
    // place.
    it->second = std::move(value);
    fields_.erase(
        std::remove_if(std::next(it), fields_.end(), [&](const Field& f) { return equalNames(f.first, name); }),
        fields_.end());
}

// Adding "b" to a field holding "a" gives "a, b" in one field, written through set().
void HTTPHeaders::add(std::string_view name, std::string_view value) {
    auto existing = this->value(name);
    if (!existing) {
        fields_.emplace_back(std::string(name), std::string(value));
        return;
    }
    set(name, *existing + ", " + std::string(value));
}

void HTTPHeaders::remove(std::string_view name) {
    fields_.erase(
        std::remove_if(fields_.begin(), fields_.end(), [&](const Field& f) { return equalNames(f.first, name); }),
        fields_.end());
}

} // namespace net
