/*
 * Turns JSON text into Value trees and back, with nlohmann's ordered_json as the stage between.
 * Reading screens the raw bytes first, then parses, then convert walks the result; writing and
 * validation go through toJson, which builds the ordered tree or reports that something inside has
 * no JSON form. Both walks recurse, which is why a nesting limit guards the text on the way in and
 * the values on the way out. Nothing is shared between calls.
 */
#include "platform/foundation/JSONSerialization.h"

#include "platform/foundation/Strings.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace ns {

namespace {

using Json = nlohmann::ordered_json;

// Deeper nesting is refused before parsing: conversions recurse.
constexpr int kMaxDepth = 512;

// Counts open brackets in one pass without building anything. Brackets inside strings are text and
// must not count, so the scan tracks quotes and backslashes: in "a\"[" the escaped quote does not
// end the string and the bracket is skipped. 512 open levels pass, the 513th answers false.
// Unbalanced text may drive the count below zero; refusing it is left to the parser.
bool nestingWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Recurses once per level and keeps entries in source order. Binary nodes do not arise from JSON
// text, but trees handed to fromJSON can hold them; they become data, which toJson will not take
// back.
Value convert(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return Value::null();
    case Json::value_t::boolean:
        return Value(j.get<bool>());
    case Json::value_t::number_integer:
        return Value(j.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return Value(j.get<std::uint64_t>());
    case Json::value_t::number_float:
        return Value(j.get<double>());
    case Json::value_t::string:
        return Value(j.get_ref<const std::string&>());
    case Json::value_t::array: {
        Value::Items items;
        items.reserve(j.size());
        for (const auto& item : j) {
            items.push_back(convert(item));
        }
        return Value::arrayOf(std::move(items));
    }
    case Json::value_t::object: {
        Value::Entries entries;
        entries.reserve(j.size());
        for (auto it = j.begin(); it != j.end(); ++it) {
            entries.emplace_back(it.key(), convert(it.value()));
        }
        return Value::dictionaryOf(std::move(entries));
    }
    case Json::value_t::binary: {
        const auto& bin = j.get_binary();
        return Value::data(Value::Bytes(bin.begin(), bin.end()));
    }
    case Json::value_t::discarded:
        return Value();
    }
    return Value();
}

// Fills out and answers true, or answers false at the first value with no JSON form, however deep
// it sits. After false, out may be half built, so callers drop it. The depth starts at 0 for the
// root and grows by one per container.
bool toJson(const Value& v, Json& out, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    switch (v.kind()) {
    case ValueKind::Null:
        out = nullptr;
        return true;
    case ValueKind::Bool:
        out = v.boolValue();
        return true;
    case ValueKind::Integer:
        out = v.integerValue();
        return true;
    case ValueKind::Double:
        // JSON has no spelling for NaN or infinity, so one such number fails the whole tree.
        if (!std::isfinite(v.doubleValue())) {
            return false;
        }
        out = v.doubleValue();
        return true;
    case ValueKind::Text:
        // Checked here, and for keys below, because the strict dump in write throws on malformed
        // UTF-8.
        if (!isValidUtf8(v.text())) {
            return false;
        }
        out = v.text();
        return true;
    case ValueKind::Array:
        out = Json::array();
        for (const auto& item : v.items()) {
            Json j;
            if (!toJson(item, j, depth + 1)) {
                return false;
            }
            out.push_back(std::move(j));
        }
        return true;
    case ValueKind::Dictionary:
        out = Json::object();
        for (const auto& [key, value] : v.entries()) {
            Json j;
            if (!isValidUtf8(key) || !toJson(value, j, depth + 1)) {
                return false;
            }
            out[key] = std::move(j);
        }
        return true;
    default: // absent, data, object handles
        return false;
    }
}

} // namespace

std::optional<Value> JSONSerialization::parse(std::string_view bytes, bool allowFragments) {
    // A NUL byte is never valid JSON text (the parser would stop there and accept what came before).
    if (bytes.find('\0') != std::string_view::npos || !isValidUtf8(bytes) || !nestingWithinLimit(bytes)) {
        return std::nullopt;
    }
    try {
        // With exceptions turned off, malformed text comes back as a discarded value, tested next.
        Json j = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (j.is_discarded()) {
            return std::nullopt;
        }
        if (!allowFragments && !j.is_object() && !j.is_array()) {
            return std::nullopt;
        }
        return convert(j);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Value> JSONSerialization::parse(std::span<const std::uint8_t> bytes, bool allowFragments) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), allowFragments);
}

bool JSONSerialization::isValidJSONObject(const Value& v) {
    if (!v.isArray() && !v.isDictionary()) {
        return false;
    }
    Json j;
    return toJson(v, j, 0);
}

std::optional<std::string> JSONSerialization::write(const Value& v) {
    Json j;
    if (!toJson(v, j, 0)) {
        return std::nullopt;
    }
    try {
        return j.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Value JSONSerialization::fromJSON(const nlohmann::ordered_json& json) {
    return convert(json);
}

std::optional<nlohmann::ordered_json> JSONSerialization::toJSON(const Value& v) {
    Json j;
    if (!toJson(v, j, 0)) {
        return std::nullopt;
    }
    return j;
}

} // namespace ns
