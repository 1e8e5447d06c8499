#pragma once

// JSON text ↔ ns::Value. Pure functions: any thread. Nothing throws: failures are empty optionals.
// Integers that fit in 64 bits read as integers, every other number as a double; dictionaries keep the order of
// the text. Object handles and data never serialise.

#include "platform/foundation/Value.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ns {

class JSONSerialization {
public:
    // Top level must be an object or an array unless allowFragments. Invalid UTF-8 or malformed text → nullopt.
    static std::optional<Value> parse(std::string_view bytes, bool allowFragments = false);
    static std::optional<Value> parse(std::span<const std::uint8_t> bytes, bool allowFragments = false);
    // A dictionary or array whose leaves are texts, numbers (finite), booleans and nulls, with text keys.
    static bool isValidJSONObject(const Value& v);
    // Compact UTF-8 text. Any value made of texts, numbers (finite), booleans, nulls, arrays and dictionaries;
    // nullopt for absent values, data, object handles and non-finite numbers anywhere inside.
    static std::optional<std::string> write(const Value& v);

    // Conversions for code that already holds nlohmann JSON (network answers, property lists).
    static Value fromJSON(const nlohmann::ordered_json& json);
    static std::optional<nlohmann::ordered_json> toJSON(const Value& v);
};

} // namespace ns
