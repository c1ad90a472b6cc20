#pragma once
// One parsed JSON value, as the platform's replies are read by every caller.
//
// Kinds: empty (no value: an absent member, a number that did not read),
// null (written null in the text, distinct from empty), boolean, number,
// string, array (1-based positions) and object (members in the order of the
// text, names compared exactly). Text is held as UTF-8; a number keeps the
// literal it was written with, so no digit is lost.

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct JsonMember;

// The elements of an array or the members of an object: one block holding
// its size and then the elements, made at its final size. Read like a
// vector (range-for, size(), operator[]).
template <typename T>
class JsonList {
public:
    using value_type = T;
    using const_iterator = const T*;

    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }
    size_t size() const { return size_t(m_size); }
    bool empty() const { return m_size == 0; }
    const T& operator[](size_t i) const { return data()[i]; }
    const T& front() const { return data()[0]; }
    const T& back() const { return data()[m_size - 1]; }

    // A new list holding the elements of `from`, moved; nullptr when empty.
    static JsonList* take(std::vector<T>& from)
    {
        if (from.empty())
            return nullptr;
        JsonList* list = allocate(from.size());
        T* out = list->data();
        for (size_t i = 0; i < from.size(); ++i)
            new (out + i) T(std::move(from[i]));
        from.clear();
        return list;
    }
    static JsonList* copyOf(const JsonList* other)
    {
        if (!other)
            return nullptr;
        JsonList* list = allocate(other->size());
        for (size_t i = 0; i < other->size(); ++i)
            new (list->data() + i) T((*other)[i]);
        return list;
    }
    // Moves the elements to the end of `into` and frees the list.
    static void moveOut(JsonList* list, std::vector<T>& into)
    {
        if (!list)
            return;
        for (size_t i = 0; i < list->size(); ++i)
            into.push_back(std::move(list->data()[i]));
        destroy(list);
    }
    static void destroy(JsonList* list) noexcept
    {
        if (!list)
            return;
        for (size_t i = 0; i < list->size(); ++i)
            list->data()[i].~T();
        ::operator delete(list);
    }
    static const JsonList& none()
    {
        static const JsonList empty;
        return empty;
    }

private:
    JsonList() = default;
    static constexpr size_t kHeader = sizeof(uint64_t);
    T* data() const
    {
        static_assert(alignof(T) <= kHeader);
        return reinterpret_cast<T*>(reinterpret_cast<char*>(const_cast<JsonList*>(this)) + kHeader);
    }
    static JsonList* allocate(size_t n)
    {
        JsonList* list = new (::operator new(kHeader + n * sizeof(T))) JsonList();
        list->m_size = n;
        return list;
    }
    uint64_t m_size = 0;
};

class JsonValue {
public:
    enum class Kind : uint8_t { Empty, Null, Boolean, Number, String, Array, Object };
    using Array = JsonList<JsonValue>;
    using Object = JsonList<JsonMember>;

    JsonValue() noexcept { m_raw.fill(0); }
    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept : m_raw(other.m_raw) { other.m_raw.fill(0); }
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue() { release(); }

    static JsonValue null();
    static JsonValue boolean(bool value);
    // `literal` must be a number as the parser accepts it (see JsonParser).
    static JsonValue number(std::string_view literal);
    static JsonValue string(std::string_view utf8);
    static JsonValue string(const QString& text);
    static JsonValue array();
    static JsonValue object();

    Kind kind() const { return static_cast<Kind>(m_raw[kKindAt]); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Boolean; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }
    // Neither empty nor null.
    bool hasValue() const { return kind() > Kind::Null; }

    bool toBool() const;
    // The value as text, as the platform code reads it: a string as it stands,
    // a number in plain decimal ("1e3" -> "1000", "1.50" -> "1.5"), booleans
    // "True"/"False", empty and null "" (test isNull() where null matters),
    // arrays and objects "".
    QString text() const;
    // The string's UTF-8 bytes, or the number's literal as written.
    std::string_view rawText() const;
    // The value as a number: numbers, numeric strings, booleans (true = -1,
    // false = 0) and empty (0). `ok` is false for null, arrays, objects,
    // strings that are no number ("NaN" and "inf" are none), and numbers
    // beyond a double's range (1e999, 1e-999), which `outOfRange` tells
    // apart; the result is then 0.
    double toDouble(bool* ok = nullptr, bool* outOfRange = nullptr) const;

    // Arrays: element count; objects: member count; anything else 0.
    int count() const;
    // Array element at 1-based `position`; empty when out of range or no array.
    const JsonValue& at(int position) const;
    // Object member; empty when absent or no object.
    const JsonValue& operator[](std::string_view name) const;
    const JsonValue* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    const Array& items() const;
    const Object& members() const;

    // Building (the parser and tests). append() needs an array; insert() an
    // object and returns false, changing nothing, when the name is taken.
    void append(JsonValue value);
    bool insert(std::string name, JsonValue value);

private:
    friend class JsonParser; // fills arrays and objects in place

    // 16 bytes: text of up to 14 bytes inline, else a pointer and a size;
    // arrays and objects by pointer; then the length byte and the kind.
    static constexpr size_t kInline = 14;
    static constexpr size_t kLengthAt = 14;
    static constexpr size_t kKindAt = 15;
    static constexpr uint8_t kOnHeap = 0xFF;

    void setKind(Kind k) { m_raw[kKindAt] = static_cast<unsigned char>(k); }
    void setText(Kind k, std::string_view text);
    template <typename T>
    T* pointer() const
    {
        T* p;
        std::memcpy(&p, m_raw.data(), sizeof p);
        return p;
    }
    template <typename T>
    void setPointer(T* p)
    {
        std::memcpy(m_raw.data(), &p, sizeof p);
    }
    // The list of an array or object (nullptr when it has no elements).
    Array* arrayData() const { return isArray() ? pointer<Array>() : nullptr; }
    Object* objectData() const { return isObject() ? pointer<Object>() : nullptr; }
    // Turns this value into an array / object holding what `from` holds (moved).
    void adoptItems(std::vector<JsonValue>& from);
    void adoptMembers(std::vector<JsonMember>& from);
    void release() noexcept;

    alignas(8) std::array<unsigned char, 16> m_raw;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// Plain decimal text of a number literal (no exponent, no superfluous zeros).
QString jsonNumberText(std::string_view literal);

} // namespace quorvel
