#pragma once
// ns::KeyedArchiver: a value graph as bytes and back (user-default entries such as the user record, files such
// as the version file). Archiving nothing (an absent value) gives bytes that read back as nothing stored.
// Unarchiving checks the expected shape: bytes of another shape, malformed bytes and foreign bytes all read as
// nothing stored, never as a wrong value.
//
// Threads: pure functions, any thread. Nothing throws.

#include "platform/foundation/Value.h"

#include <optional>
#include <span>
#include <string>

namespace ns {

class KeyedArchiver {
public:
    enum class Shape {
        Any,
        Text,
        Number, // bool, integer or double
        Data,
        Array,
        Dictionary,
        ArrayOfTexts,
        ArrayOfDictionaries,
        DictionaryOfTexts, // every value a text
    };

    // Texts, numbers, booleans, data, JSON null and containers of them archive; a tree holding an object handle
    // cannot, and answers empty bytes (which unarchive as nothing stored).
    static Value::Bytes archive(const Value& root);
    static std::optional<Value> unarchive(std::span<const std::uint8_t> bytes, Shape shape = Shape::Any);

    // Files, written atomically; false when the value cannot be archived or the write fails.
    static bool archiveToFile(const Value& root, const std::string& path);
    static std::optional<Value> unarchiveFile(const std::string& path, Shape shape = Shape::Any);

    static bool hasShape(const Value& v, Shape shape);
};

} // namespace ns
