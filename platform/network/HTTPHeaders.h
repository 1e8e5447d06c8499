#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// HTTP header fields in the order they were set; names compare case-insensitively. Plain value, any thread.
class HTTPHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    // The value of the field, or nullopt when it is not present.
    std::optional<std::string> value(std::string_view name) const;
    bool contains(std::string_view name) const { return value(name).has_value(); }
    // Replaces every field of that name (keeping the first position); adds it at the end when absent.
    void set(std::string_view name, std::string value);
    // Appends to an existing value with ", " (the platform's addValue:forHTTPHeaderField:).
    void add(std::string_view name, std::string_view value);
    void remove(std::string_view name);

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    size_t size() const { return fields_.size(); }

    static bool equalNames(std::string_view a, std::string_view b);

private:
    std::vector<Field> fields_;
};

} // namespace net
