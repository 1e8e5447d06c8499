#pragma once

// ns::Value: the one dynamic value of the app (answers, settings, userInfo entries).
//
// Kinds: absent (nil), null (the JSON null object), bool, 64-bit integer, double, text (UTF-8), data (bytes), array,
// dictionary (keeps insertion order) and an object handle carrying any shared_ptr (never serialised).
// Values are immutable shared storage: copies are cheap; the mutation helpers copy on write.
// Every accessor is kind-checked and answers an absent/empty value on a mismatch; nothing here throws.
// Thread use: a Value may be read from any thread; a single Value object must not be mutated while another thread
// reads that same object (copies are independent).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ns {

enum class ValueKind { Absent, Null, Bool, Integer, Double, Text, Data, Array, Dictionary, Object };

class Value {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Entry = std::pair<std::string, Value>;
    using Entries = std::vector<Entry>;
    using Items = std::vector<Value>;

    Value() = default; // absent
    Value(bool b);
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (v > static_cast<T>(INT64_MAX)) {
                initDouble(static_cast<double>(v));
                return;
            }
        }
        initInteger(static_cast<std::int64_t>(v));
    }
    Value(double d);
    Value(float f) : Value(static_cast<double>(f)) {}
    Value(const char* text); // nullptr gives absent
    Value(std::string text);
    Value(std::string_view text);

    static Value null();
    static Value data(Bytes bytes);
    static Value emptyArray();
    static Value arrayOf(Items items);
    static Value arrayOf(std::initializer_list<Value> items);
    static Value emptyDictionary();
    static Value dictionaryOf(Entries entries); // a later duplicate key replaces the earlier value in place
    static Value dictionaryOf(std::initializer_list<Entry> entries);
    // An object handle: as<T>() answers it back when asked for the same T it was stored as.
    template <class T> static Value object(std::shared_ptr<T> handle) {
        return makeObject(std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(handle)),
                          typeid(std::remove_const_t<T>));
    }

    ValueKind kind() const;
    bool isAbsent() const { return kind() == ValueKind::Absent; }
    bool exists() const { return !isAbsent(); }
    bool isNull() const { return kind() == ValueKind::Null; }
    bool isAbsentOrNull() const { return isAbsent() || isNull(); }
    bool isBool() const { return kind() == ValueKind::Bool; }
    bool isInteger() const { return kind() == ValueKind::Integer; }
    bool isDouble() const { return kind() == ValueKind::Double; }
    bool isNumber() const { return isBool() || isInteger() || isDouble(); } // NSNumber
    bool isText() const { return kind() == ValueKind::Text; }
    bool isData() const { return kind() == ValueKind::Data; }
    bool isArray() const { return kind() == ValueKind::Array; }
    bool isDictionary() const { return kind() == ValueKind::Dictionary; }
    bool isObject() const { return kind() == ValueKind::Object; }

    // Readings (PLATFORM.md §1): texts are read as the platform read them, numbers converted, everything else 0/NO.
    int intValue() const; // 32-bit, clamps
    std::int64_t integerValue() const;
    long long longLongValue() const;
    double doubleValue() const;
    float floatValue() const;
    bool boolValue() const;

    // The text of a text value; "" for every other kind (use description() for "%@" of any kind).
    const std::string& text() const;
    // The bytes of a data value; empty for every other kind.
    const Bytes& bytes() const;
    template <class T> std::shared_ptr<T> as() const {
        return std::static_pointer_cast<T>(objectHandle(typeid(std::remove_const_t<T>)));
    }

    // Arrays and dictionaries. count() is the number of items or entries (0 for other kinds).
    std::size_t count() const;
    bool empty() const { return count() == 0; }
    const Items& items() const;     // empty unless an array
    const Entries& entries() const; // empty unless a dictionary
    // Iterates the items of an array (nothing for other kinds); `for (auto& x : v.array("list"))` is safe.
    Items::const_iterator begin() const { return items().begin(); }
    Items::const_iterator end() const { return items().end(); }
    Value at(std::size_t index) const;       // absent when out of range or not an array
    Value value(std::string_view key) const; // absent when missing or not a dictionary
    bool hasKey(std::string_view key) const;
    std::vector<std::string> keys() const;
    std::string text(std::string_view key) const; // "" unless the entry is a text
    Value dict(std::string_view key) const;       // absent unless the entry is a dictionary
    Value array(std::string_view key) const;      // absent unless the entry is an array

    // Mutation (copy on write). An absent or null value becomes a dictionary/array on the first set/append;
    // other kinds are left alone and the call answers false. Setting an absent value removes the key.
    bool set(std::string key, Value v);
    bool remove(std::string_view key);
    bool append(Value v);
    bool insert(std::size_t index, Value v); // index clamps to count()
    bool removeAt(std::size_t index);

    // The platform's "%@" text: PLATFORM.md "Descriptions and formats".
    std::string description() const;

    // Deep equality: dictionaries regardless of order, numbers by value (true == 1 == 1.0), handles by identity.
    bool equals(const Value& other) const;
    friend bool operator==(const Value& a, const Value& b) { return a.equals(b); }

    struct Storage;

private:
    void initInteger(std::int64_t v);
    void initDouble(double v);
    static Value makeObject(std::shared_ptr<void> handle, const std::type_info& type);
    std::shared_ptr<void> objectHandle(const std::type_info& type) const;
    Storage& mutableStorage();

    std::shared_ptr<const Storage> storage_; // null means absent
};

// Test failure messages show description() (GoogleTest finds this by argument-dependent lookup).
void PrintTo(const Value& v, std::ostream* os);

} // namespace ns
