/*
 * Implements a dynamically typed value whose body lies behind a shared pointer and is copied on
 * write. Constructors and factories build a body through make(), and set, remove, insert and
 * removeAt reach it through mutableStorage(), which clones it first when another value shares it.
 * kind() guards access: readers test it before touching the body and answer a wrong kind with
 * zero, something empty or an absent value instead of an error. Description and comparison walk
 * nested containers by recursion.
 */
#include "platform/foundation/Value.h"

#include "platform/foundation/Strings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <unordered_map>
#include <variant>

namespace ns {

// `kind` tells which field counts: b, i, d or the payload. It must agree with the alternative held
// in the payload, because std::get throws on a mismatch.
struct Value::Storage {
    struct Handle {
        std::shared_ptr<void> object;
        // A plain pointer is enough, since type_info objects live until the program ends.
        const std::type_info* type = nullptr;
    };
    ValueKind kind = ValueKind::Absent;
    bool b = false;
    std::int64_t i = 0;
    double d = 0;
    // Only the kinds with a body pay for one.
    std::variant<std::monostate, std::string, Bytes, Items, Entries, Handle> payload;

    std::string& s() { return std::get<std::string>(payload); }
    const std::string& s() const { return std::get<std::string>(payload); }
    Bytes& bytes() { return std::get<Bytes>(payload); }
    const Bytes& bytes() const { return std::get<Bytes>(payload); }
    Items& items() { return std::get<Items>(payload); }
    const Items& items() const { return std::get<Items>(payload); }
    Entries& entries() { return std::get<Entries>(payload); }
    const Entries& entries() const { return std::get<Entries>(payload); }
    Handle& handle() { return std::get<Handle>(payload); }
    const Handle& handle() const { return std::get<Handle>(payload); }
};

namespace {

// Accessors that return references answer with these for a wrong kind, so the reference stays
// valid after the call.
const std::string kEmptyText;
const Value::Bytes kEmptyBytes;
const Value::Items kEmptyItems;
const Value::Entries kEmptyEntries;

// Sets the kind and the matching payload alternative together, so the typed accessors work on the
// result at once. Kinds without a body keep the empty alternative.
std::shared_ptr<Value::Storage> make(ValueKind kind) {
    auto s = std::make_shared<Value::Storage>();
    s->kind = kind;
    switch (kind) {
    case ValueKind::Text:
        s->payload.emplace<std::string>();
        break;
    case ValueKind::Data:
        s->payload.emplace<Value::Bytes>();
        break;
    case ValueKind::Array:
        s->payload.emplace<Value::Items>();
        break;
    case ValueKind::Dictionary:
        s->payload.emplace<Value::Entries>();
        break;
    case ValueKind::Object:
        s->payload.emplace<Value::Storage::Handle>();
        break;
    default:
        break;
    }
    return s;
}

// Converts toward zero and pins values out of range to the nearest limit, because casting such a
// double directly is undefined. For int, 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647.
template <class Int> Int clampDouble(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    d = std::trunc(d);
    // The minimum is a negative power of two and so exact as a double; negative infinity ends here
    // too.
    if (d <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    // 2^63 is representable, INT64_MAX is not: compare with >= on the power of two.
    if (d >= std::ldexp(1.0, std::numeric_limits<Int>::digits)) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(d);
}

// Exact comparison of an integer with a double (no rounding of large integers).
bool sameNumber(std::int64_t i, double d) {
    // A number with a fraction equals no integer, and NaN equals nothing.
    if (std::isnan(d) || d != std::trunc(d)) {
        return false;
    }
    // Keeps the cast below defined. Infinities pass the test above, being their own truncation,
    // and are turned away here.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
        return false;
    }
    // The double becomes an integer, not the other way round: 9007199254740993 as a double would
    // round to 9007199254740992 and wrongly match it.
    return static_cast<std::int64_t>(d) == i;
}

// Bool counts as a number, so true equals 1 and 1.0 in equals().
bool isNumberKind(ValueKind k) {
    return k == ValueKind::Bool || k == ValueKind::Integer || k == ValueKind::Double;
}

std::string doubleText(double d) {
    if (std::isnan(d)) {
        return "nan";
    }
    if (std::isinf(d)) {
        return d < 0 ? "-inf" : "inf";
    }
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale: 12.7 stays "12.7". That always fits the buffer.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// Plist-style quoting of a text inside a container description.
std::string quoted(const std::string& s) {
    // An empty text is not plain; it needs its quotes to be visible at all.
    bool plain = !s.empty();
    // unsigned char, because isalnum is undefined for negative values.
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_')) {
            plain = false;
            break;
        }
    }
    if (plain) {
        return s;
    }
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

// Appends to `out`, four spaces per level. `inContainer` is false only for the outermost value,
// whose text is shown bare, while nested texts go through quoted().
void describe(const Value& v, int depth, bool inContainer, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    const std::string inner(static_cast<std::size_t>(depth + 1) * 4, ' ');
    switch (v.kind()) {
    case ValueKind::Text:
        out += inContainer ? quoted(v.text()) : v.text();
        return;
    case ValueKind::Array: {
        out += "(\n";
        const auto& items = v.items();
        for (std::size_t n = 0; n < items.size(); ++n) {
            out += inner;
            describe(items[n], depth + 1, true, out);
            // Commas stand between items, so the last one gets none; dictionary entries each end
            // in a semicolon instead.
            out += n + 1 < items.size() ? ",\n" : "\n";
        }
        out += indent + ")";
        return;
    }
    case ValueKind::Dictionary:
        out += "{\n";
        for (const auto& [key, value] : v.entries()) {
            out += inner + quoted(key) + " = ";
            describe(value, depth + 1, true, out);
            out += ";\n";
        }
        out += indent + "}";
        return;
    case ValueKind::Data:
    case ValueKind::Object:
        // No endless recursion: description() formats these two kinds itself and calls describe()
        // only for containers.
        out += v.description();
        return;
    // An integer 42 stays bare, as digits are plain, but 12.7 gets quotes because of its dot.
    default:
        // Numbers and null are shown as texts inside containers ("12.7", "<null>"), as the platform did.
        out += inContainer ? quoted(v.description()) : v.description();
    }
}

} // namespace

Value::Value(bool b) {
    auto s = make(ValueKind::Bool);
    s->b = b;
    storage_ = std::move(s);
}

void Value::initInteger(std::int64_t v) {
    auto s = make(ValueKind::Integer);
    s->i = v;
    storage_ = std::move(s);
}

void Value::initDouble(double v) {
    auto s = make(ValueKind::Double);
    s->d = v;
    storage_ = std::move(s);
}

Value::Value(double d) {
    initDouble(d);
}

Value::Value(const char* text) {
    // A null pointer leaves the value absent, whereas "" makes a Text that is empty.
    if (text) {
        auto s = make(ValueKind::Text);
        s->s() = text;
        storage_ = std::move(s);
    }
}

Value::Value(std::string text) {
    auto s = make(ValueKind::Text);
    s->s() = std::move(text);
    storage_ = std::move(s);
}

Value::Value(std::string_view text) : Value(std::string(text)) {}

Value Value::null() {
    // All nulls share this one body. Nothing writes into it: set() and insert() replace a null by
    // a new container first.
    static const std::shared_ptr<const Storage> shared = make(ValueKind::Null);
    Value v;
    v.storage_ = shared;
    return v;
}

Value Value::data(Bytes bytes) {
    auto s = make(ValueKind::Data);
    s->bytes() = std::move(bytes);
    Value v;
    v.storage_ = std::move(s);
    return v;
}

Value Value::emptyArray() {
    return arrayOf(Items{});
}

Value Value::arrayOf(Items items) {
    auto s = make(ValueKind::Array);
    s->items() = std::move(items);
    Value v;
    v.storage_ = std::move(s);
    return v;
}

Value Value::arrayOf(std::initializer_list<Value> items) {
    return arrayOf(Items(items));
}

Value Value::emptyDictionary() {
    Value v;
    v.storage_ = make(ValueKind::Dictionary);
    return v;
}

// Makes keys unique, the rule value(), remove() and equals() build on, and keeps the order of
// first appearance.
Value Value::dictionaryOf(Entries entries) {
    // A later duplicate replaces the earlier value in place (large JSON objects: no quadratic scan).
    std::unordered_map<std::string_view, std::size_t> seen;
    seen.reserve(entries.size());
    Entries unique;
    unique.reserve(entries.size());
    for (auto& entry : entries) {
        const auto it = seen.find(entry.first);
        if (it != seen.end()) {
            // The first position with the last value: a=1, b=2, a=3 becomes a=3, b=2.
            unique[it->second].second = std::move(entry.second);
        } else {
            // Views into `unique`: reserved, so its strings never move.
            unique.push_back(std::move(entry));
            seen.emplace(unique.back().first, unique.size() - 1);
        }
    }
    // Absent values were never stored; a duplicate absent one removes its key.
    Value v = emptyDictionary();
    auto& stored = v.mutableStorage().entries();
    for (auto& entry : unique) {
        if (entry.second.exists()) {
            stored.push_back(std::move(entry));
        }
    }
    return v;
}

Value Value::dictionaryOf(std::initializer_list<Entry> entries) {
    return dictionaryOf(Entries(entries));
}

Value Value::makeObject(std::shared_ptr<void> handle, const std::type_info& type) {
    // An object value therefore always holds a real handle; a null one becomes absent.
    if (!handle) {
        return Value();
    }
    auto s = make(ValueKind::Object);
    s->handle().object = std::move(handle);
    s->handle().type = &type;
    Value v;
    v.storage_ = std::move(s);
    return v;
}

std::shared_ptr<void> Value::objectHandle(const std::type_info& type) const {
    // The type must match exactly: asking for a base class of the stored type also gives nullptr.
    if (kind() != ValueKind::Object || !storage_->handle().type || *storage_->handle().type != type) {
        return nullptr;
    }
    return storage_->handle().object;
}

ValueKind Value::kind() const {
    // An empty storage_ is the absent value. Other methods rely on this test: once kind() names a
    // real kind, storage_ can be dereferenced.
    return storage_ ? storage_->kind : ValueKind::Absent;
}

int Value::intValue() const {
    switch (kind()) {
    case ValueKind::Text:
        // The ns:: is needed, because the member of the same name would hide the free function.
        return ns::intValue(storage_->s());
    case ValueKind::Integer:
        // Pinned rather than wrapped: 3000000000 gives 2147483647.
        return static_cast<int>(
            std::clamp<std::int64_t>(storage_->i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    case ValueKind::Double:
        return clampDouble<int>(storage_->d);
    case ValueKind::Bool:
        return storage_->b ? 1 : 0;
    default:
        return 0;
    }
}

std::int64_t Value::integerValue() const {
    switch (kind()) {
    case ValueKind::Text:
        return ns::integerValue(storage_->s());
    case ValueKind::Integer:
        return storage_->i;
    case ValueKind::Double:
        return clampDouble<std::int64_t>(storage_->d);
    case ValueKind::Bool:
        return storage_->b ? 1 : 0;
    default:
        return 0;
    }
}

long long Value::longLongValue() const {
    return static_cast<long long>(integerValue());
}

double Value::doubleValue() const {
    switch (kind()) {
    case ValueKind::Text:
        return ns::doubleValue(storage_->s());
    case ValueKind::Integer:
        // Integers beyond 2^53 may be rounded here, which is why equals() does not compare through
        // this method.
        return static_cast<double>(storage_->i);
    case ValueKind::Double:
        return storage_->d;
    case ValueKind::Bool:
        return storage_->b ? 1 : 0;
    default:
        return 0;
    }
}

float Value::floatValue() const {
    if (kind() == ValueKind::Text) {
        return ns::floatValue(storage_->s());
    }
    // Other kinds become a double first and are then narrowed, so the integer 16777217 reads as
    // 16777216.
    return static_cast<float>(doubleValue());
}

bool Value::boolValue() const {
    switch (kind()) {
    case ValueKind::Text:
        return ns::boolValue(storage_->s());
    case ValueKind::Integer:
        return storage_->i != 0;
    case ValueKind::Double:
        // Tests the number itself, not its integer part: 0.5 is true although integerValue() gives
        // 0 for it.
        return storage_->d != 0;
    case ValueKind::Bool:
        return storage_->b;
    default:
        return false;
    }
}

const std::string& Value::text() const {
    // The reference points into this value's body, so copy the text before changing or dropping
    // the value.
    return kind() == ValueKind::Text ? storage_->s() : kEmptyText;
}

const Value::Bytes& Value::bytes() const {
    return kind() == ValueKind::Data ? storage_->bytes() : kEmptyBytes;
}

std::size_t Value::count() const {
    switch (kind()) {
    case ValueKind::Array:
        return storage_->items().size();
    case ValueKind::Dictionary:
        return storage_->entries().size();
    default:
        return 0;
    }
}

const Value::Items& Value::items() const {
    return kind() == ValueKind::Array ? storage_->items() : kEmptyItems;
}

const Value::Entries& Value::entries() const {
    return kind() == ValueKind::Dictionary ? storage_->entries() : kEmptyEntries;
}

Value Value::at(std::size_t index) const {
    const auto& list = items();
    // items() is empty for other kinds, so any index on a non-array gives an absent value.
    return index < list.size() ? list[index] : Value();
}

Value Value::value(std::string_view key) const {
    // A linear scan; keys are unique, so the first match is the only one. set() and dictionaryOf()
    // never store an absent value, so an absent answer means that the key is missing, while a
    // stored null comes back as null.
    for (const auto& entry : entries()) {
        if (entry.first == key) {
            return entry.second;
        }
    }
    return Value();
}

bool Value::hasKey(std::string_view key) const {
    const auto& list = entries();
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.first == key; });
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    for (const auto& entry : entries()) {
        out.push_back(entry.first);
    }
    return out;
}

std::string Value::text(std::string_view key) const {
    for (const auto& entry : entries()) {
        if (entry.first == key) {
            return entry.second.text();
        }
    }
    return std::string();
}

Value Value::dict(std::string_view key) const {
    Value v = value(key);
    // A missing key and a value of another kind give the same absent answer.
    return v.isDictionary() ? v : Value();
}

Value Value::array(std::string_view key) const {
    Value v = value(key);
    return v.isArray() ? v : Value();
}

// The gate for every change in place. Callers check the kind first, since a body made here for an
// absent value has no container in it.
Value::Storage& Value::mutableStorage() {
    if (!storage_ || storage_.use_count() != 1) {
        // Clones one level only: nested values go on sharing their bodies until they are changed
        // themselves.
        storage_ = storage_ ? std::make_shared<Storage>(*storage_) : std::make_shared<Storage>();
    }
    // The bodies are created non-const by make_shared and only pointed to as const, so writing
    // through the cast is defined.
    return const_cast<Storage&>(*storage_);
}

// Absent and null values turn into a dictionary on the first set; text, numbers, arrays and the
// rest are refused and stay as they were.
bool Value::set(std::string key, Value v) {
    const ValueKind k = kind();
    if (k != ValueKind::Dictionary && k != ValueKind::Absent && k != ValueKind::Null) {
        return false;
    }
    if (k != ValueKind::Dictionary) {
        *this = emptyDictionary();
    }
    // Setting an absent value removes the key and still answers true, even when there was no such
    // key.
    if (v.isAbsent()) {
        remove(key);
        return true;
    }
    // `v` is held by value: a dictionary put into itself shares its body with `v`, so it is cloned
    // here and no cycle arises.
    auto& entries = mutableStorage().entries();
    for (auto& entry : entries) {
        if (entry.first == key) {
            // Replacing keeps the entry's place in the order; new keys go to the end.
            entry.second = std::move(v);
            return true;
        }
    }
    entries.emplace_back(std::move(key), std::move(v));
    return true;
}

bool Value::remove(std::string_view key) {
    // Checked first so that a missing key does not clone a shared body; it also turns away values
    // that are no dictionary.
    if (!hasKey(key)) {
        return false;
    }
    auto& entries = mutableStorage().entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == key; }),
                  entries.end());
    return true;
}

bool Value::append(Value v) {
    // On an absent or null value count() is 0, and insert() makes the array.
    return insert(count(), std::move(v));
}

bool Value::insert(std::size_t index, Value v) {
    const ValueKind k = kind();
    if (k != ValueKind::Array && k != ValueKind::Absent && k != ValueKind::Null) {
        return false;
    }
    if (k != ValueKind::Array) {
        *this = emptyArray();
    }
    auto& items = mutableStorage().items();
    // An index past the end appends: 9 in an array of 3 becomes 3. An absent `v` is kept as an
    // item, where set() would have removed a key.
    index = std::min(index, items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
    return true;
}

bool Value::removeAt(std::size_t index) {
    // Also false for other kinds, whose items() is empty, so mutableStorage() below is sure to
    // hold an array.
    if (index >= items().size()) {
        return false;
    }
    auto& items = mutableStorage().items();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::string Value::description() const {
    switch (kind()) {
    case ValueKind::Absent:
        return "(null)";
    case ValueKind::Null:
        return "<null>";
    case ValueKind::Bool:
        return storage_->b ? "1" : "0";
    case ValueKind::Integer:
        return std::to_string(storage_->i);
    case ValueKind::Double:
        return doubleText(storage_->d);
    case ValueKind::Text:
        return storage_->s();
    case ValueKind::Data: {
        static const char hex[] = "0123456789abcdef";
        std::string out = "<";
        const auto& b = storage_->bytes();
        for (std::size_t n = 0; n < b.size(); ++n) {
            // Bytes are grouped in fours: de ad be ef 01 prints as "<deadbeef 01>".
            if (n > 0 && n % 4 == 0) {
                out += ' ';
            }
            out += hex[b[n] >> 4];
            out += hex[b[n] & 15];
        }
        return out + ">";
    }
    case ValueKind::Object: {
        char buf[48];
        std::snprintf(buf, sizeof buf, "<object %p>", storage_->handle().object.get());
        return buf;
    }
    case ValueKind::Array:
    case ValueKind::Dictionary: {
        std::string out;
        describe(*this, 0, false, out);
        return out;
    }
    }
    return std::string();
}

bool Value::equals(const Value& other) const {
    // Values sharing a body are equal without a walk. This also covers two absent values, and
    // makes a NaN equal to its own copy though not to a NaN made separately.
    if (storage_ == other.storage_) {
        return true;
    }
    const ValueKind a = kind();
    const ValueKind b = other.kind();
    // Numbers compare by value across kinds, so Integer 1, Double 1.0 and Bool true are equal.
    // When one side is a double, sameNumber() keeps the comparison exact.
    if (isNumberKind(a) && isNumberKind(b)) {
        const bool aDouble = a == ValueKind::Double;
        const bool bDouble = b == ValueKind::Double;
        if (aDouble && bDouble) {
            return storage_->d == other.storage_->d;
        }
        if (aDouble) {
            return sameNumber(other.integerValue(), storage_->d);
        }
        if (bDouble) {
            return sameNumber(integerValue(), other.storage_->d);
        }
        return integerValue() == other.integerValue();
    }
    if (a != b) {
        return false;
    }
    switch (a) {
    case ValueKind::Absent:
    case ValueKind::Null:
        return true;
    case ValueKind::Text:
        return storage_->s() == other.storage_->s();
    case ValueKind::Data:
        return storage_->bytes() == other.storage_->bytes();
    case ValueKind::Object:
        // Objects are equal by identity: the same handle, not equal contents.
        return storage_->handle().object == other.storage_->handle().object;
    case ValueKind::Array:
        // Items must match in order, unlike dictionary entries.
        return storage_->items() == other.storage_->items();
    case ValueKind::Dictionary: {
        const auto& mine = storage_->entries();
        if (mine.size() != other.storage_->entries().size()) {
            return false;
        }
        // Order does not matter: {a, b} equals {b, a}. With equal counts and unique keys, finding
        // each key of one side in the other is enough. Each lookup scans the other dictionary, so
        // the cost grows with the square of the size.
        for (const auto& [key, value] : mine) {
            if (!other.hasKey(key) || !value.equals(other.value(key))) {
                return false;
            }
        }
        return true;
    }
    // Number kinds have already returned above.
    default:
        return false;
    }
}

// GoogleTest looks up a function of this name and signature to print a value in a failed
// assertion.
void PrintTo(const Value& v, std::ostream* os) {
    *os << v.description();
}

} // namespace ns
