#include "platform/JsonValue.h"

#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

// The shared empty value returned by reference by at() and operator[] on a miss, so lookups such
// as parsed["data"].at(1)["x"] chain without checks.
const JsonValue& emptyValue()
{
    static const JsonValue empty;
    return empty;
}

enum class Read { Number, NotANumber, OutOfRange };

// The whole text must be consumed, so "12abc" is NotANumber. One leading '+' is dropped because
// from_chars rejects it, and a second one ("++1") is refused.
Read parseDouble(std::string_view text, double& out)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return Read::NotANumber;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ptr != end)
        return Read::NotANumber;
    // from_chars leaves `out` as it was when the value is beyond a double
    // (1e999, 1e-999): such an amount must not read as 0.
    if (ec == std::errc::result_out_of_range)
        return Read::OutOfRange;
    // "nan", "inf" and "infinity" read as numbers to from_chars; no amount is one.
    if (ec != std::errc() || !std::isfinite(out))
        return Read::NotANumber;
    return Read::Number;
}

} // namespace

// Inline text and scalars own nothing; heap text is freed only when the length byte is kOnHeap.
// Zeroing every byte makes the value Empty, so a later release or destructor frees nothing twice.
void JsonValue::release() noexcept
{
    switch (kind()) {
    case Kind::Number:
    case Kind::String:
        if (m_raw[kLengthAt] == kOnHeap)
            delete[] pointer<char>();
        break;
    case Kind::Array:
        Array::destroy(pointer<Array>());
        break;
    case Kind::Object:
        Object::destroy(pointer<Object>());
        break;
    default:
        break;
    }
    m_raw.fill(0);
}

// Text of up to 14 bytes goes inline with its length in byte 14. Longer text, such as 20 bytes, is
// copied to the heap: the pointer goes first, then a 32-bit size, and byte 14 holds kOnHeap, which
// rawText checks.
void JsonValue::setText(Kind k, std::string_view text)
{
    if (text.size() <= kInline) {
        std::memcpy(m_raw.data(), text.data(), text.size());
        m_raw[kLengthAt] = static_cast<unsigned char>(text.size());
    } else {
        char* copy = new char[text.size()];
        std::memcpy(copy, text.data(), text.size());
        setPointer(copy);
        const uint32_t size = uint32_t(text.size());
        std::memcpy(m_raw.data() + sizeof copy, &size, sizeof size);
        m_raw[kLengthAt] = kOnHeap;
    }
    setKind(k);
}

JsonValue::JsonValue(const JsonValue& other) : JsonValue()
{
    *this = other;
}

// The copy is built in a separate value and then moved in, so an allocation that throws leaves
// this value as it was.
JsonValue& JsonValue::operator=(const JsonValue& other)
{
    if (this == &other)
        return *this;
    JsonValue copy;
    switch (other.kind()) {
    case Kind::Number:
    case Kind::String:
        copy.setText(other.kind(), other.rawText());
        break;
    case Kind::Array:
        copy.setPointer(Array::copyOf(other.pointer<Array>()));
        copy.setKind(Kind::Array);
        break;
    case Kind::Object:
        copy.setPointer(Object::copyOf(other.pointer<Object>()));
        copy.setKind(Kind::Object);
        break;
    default:
        // Empty, null and boolean own no memory, so their bytes are copied as they stand.
        copy.m_raw = other.m_raw;
        break;
    }
    return *this = std::move(copy);
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept
{
    if (this != &other) {
        release();
        m_raw = other.m_raw;
        // The zeroed source becomes Empty, and its destructor then frees nothing that now belongs
        // here.
        other.m_raw.fill(0);
    }
    return *this;
}

JsonValue JsonValue::null()
{
    JsonValue v;
    v.setKind(Kind::Null);
    return v;
}

JsonValue JsonValue::boolean(bool value)
{
    JsonValue v;
    v.m_raw[0] = value ? 1 : 0;
    v.setKind(Kind::Boolean);
    return v;
}

JsonValue JsonValue::number(std::string_view literal)
{
    JsonValue v;
    v.setText(Kind::Number, literal);
    return v;
}

JsonValue JsonValue::string(std::string_view utf8)
{
    JsonValue v;
    v.setText(Kind::String, utf8);
    return v;
}

JsonValue JsonValue::string(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return string(std::string_view(utf8.constData(), size_t(utf8.size())));
}

JsonValue JsonValue::array()
{
    JsonValue v;
    v.setKind(Kind::Array);
    return v;
}

JsonValue JsonValue::object()
{
    JsonValue v;
    v.setKind(Kind::Object);
    return v;
}

// Booleans return their flag. Anything else is true only when it reads as a nonzero number: "2" is
// true, while "0", "abc", null and arrays are false.
bool JsonValue::toBool() const
{
    if (isBool())
        return m_raw[0] != 0;
    bool ok = false;
    double d = toDouble(&ok);
    return ok && d != 0.0;
}

QString JsonValue::text() const
{
    switch (kind()) {
    case Kind::String: {
        const std::string_view s = rawText();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    case Kind::Number:
        return jsonNumberText(rawText());
    case Kind::Boolean:
        return toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return QString();
    }
}

std::string_view JsonValue::rawText() const
{
    if (!isString() && !isNumber())
        return {};
    if (m_raw[kLengthAt] != kOnHeap)
        return std::string_view(reinterpret_cast<const char*>(m_raw.data()), m_raw[kLengthAt]);
    uint32_t size = 0;
    std::memcpy(&size, m_raw.data() + sizeof(char*), sizeof size);
    return std::string_view(pointer<char>(), size);
}

double JsonValue::toDouble(bool* ok, bool* outOfRange) const
{
    double out = 0.0;
    Read read = Read::Number;
    switch (kind()) {
    case Kind::Empty:
        break;
    case Kind::Boolean:
        out = toBool() ? -1.0 : 0.0;
        break;
    case Kind::Number:
        read = parseDouble(rawText(), out);
        break;
    case Kind::String: {
        std::string_view s = rawText();
        // Only spaces and tabs around a string are ignored, so " 12 " reads as 12 but "12"
        // followed by a newline does not.
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        read = parseDouble(s, out);
        break;
    }
    default:
        read = Read::NotANumber;
        break;
    }
    // Whatever from_chars left in out is discarded on failure, so every non-number returns 0.
    if (read != Read::Number)
        out = 0.0;
    if (ok)
        *ok = read == Read::Number;
    if (outOfRange)
        *outOfRange = read == Read::OutOfRange;
    return out;
}

int JsonValue::count() const
{
    if (isArray())
        return int(items().size());
    if (isObject())
        return int(members().size());
    return 0;
}

// Positions are 1-based: with three elements, at(3) reads index 2, while at(0) and at(4) give the
// empty value. A non-array has no items, so every position misses.
const JsonValue& JsonValue::at(int position) const
{
    const Array& a = items();
    if (position < 1 || size_t(position) > a.size())
        return emptyValue();
    return a[size_t(position) - 1];
}

// A linear scan in text order that returns the first exact name match. A non-object scans the
// shared empty list and gives nullptr.
const JsonValue* JsonValue::find(std::string_view name) const
{
    for (const JsonMember& m : members()) {
        if (m.name == name)
            return &m.value;
    }
    return nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view name) const
{
    const JsonValue* v = find(name);
    return v ? *v : emptyValue();
}

const JsonValue::Array& JsonValue::items() const
{
    const Array* a = arrayData();
    return a ? *a : Array::none();
}

const JsonValue::Object& JsonValue::members() const
{
    const Object* o = objectData();
    return o ? *o : Object::none();
}

void JsonValue::adoptItems(std::vector<JsonValue>& from)
{
    release();
    setPointer(Array::take(from));
    setKind(Kind::Array);
}

void JsonValue::adoptMembers(std::vector<JsonMember>& from)
{
    release();
    setPointer(Object::take(from));
    setKind(Kind::Object);
}

// A list is made at its final size, so each call moves every element out, adds one and packs a new
// block.
void JsonValue::append(JsonValue value)
{
    if (!isArray())
        return;
    std::vector<JsonValue> all;
    all.reserve(items().size() + 1);
    Array::moveOut(pointer<Array>(), all);
    // moveOut already freed the old block; clearing the pointer stops the release() inside
    // adoptItems from freeing it again.
    setPointer<Array>(nullptr);
    all.push_back(std::move(value));
    adoptItems(all);
}

bool JsonValue::insert(std::string name, JsonValue value)
{
    // A taken name is refused before anything moves, so a false return leaves the object
    // unchanged.
    if (!isObject() || find(name))
        return false;
    std::vector<JsonMember> all;
    all.reserve(members().size() + 1);
    Object::moveOut(pointer<Object>(), all);
    setPointer<Object>(nullptr);
    all.push_back(JsonMember{std::move(name), std::move(value)});
    adoptMembers(all);
    return true;
}

// Example: "1.50" gives digits 150 with the point two places from the right; one trailing zero
// goes, leaving "1.5". "1e3" gives digits 1 with the point at -3, written "1000".
QString jsonNumberText(std::string_view literal)
{
    // Split into sign, digits (point removed) and the power of ten of the
    // last digit, then write the same value without an exponent.
    bool negative = false;
    size_t i = 0;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-'))
        negative = literal[i++] == '-';
    std::string digits;
    long long scale = 0; // digits after the point
    bool afterPoint = false;
    for (; i < literal.size(); ++i) {
        char c = literal[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (afterPoint)
                ++scale;
        } else if (c == '.') {
            afterPoint = true;
        } else {
            break;
        }
    }
    long long exponent = 0;
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-'))
            expNegative = literal[i++] == '-';
        // Accumulation stops growing past 100000 so that a long run of exponent digits cannot
        // overflow long long. The cap then makes "1e99999" write 1 followed by 9999 zeros.
        for (; i < literal.size() && literal[i] >= '0' && literal[i] <= '9'; ++i) {
            if (exponent < 100000) // beyond any real amount; keeps the text bounded
                exponent = exponent * 10 + (literal[i] - '0');
        }
        if (exponent > 9999)
            exponent = 9999;
        if (expNegative)
            exponent = -exponent;
    }
    long long pointFromRight = scale - exponent; // digits right of the point
    // Drop leading zeros.
    size_t firstNonZero = digits.find_first_not_of('0');
    // A literal whose digits are all zero gives "0" without a sign, so "-0.00" and "0e5" both
    // write "0".
    if (firstNonZero == std::string::npos)
        return QStringLiteral("0");
    digits.erase(0, firstNonZero);
    // Drop trailing zeros that sit right of the point.
    while (pointFromRight > 0 && !digits.empty() && digits.back() == '0') {
        digits.pop_back();
        --pointFromRight;
    }
    std::string out;
    if (negative)
        out += '-';
    // When the point is at or beyond the right end, zeros are appended. When it is at or left of
    // the first digit, the text starts "0." plus fillers, so "0.05" keeps its form. Otherwise the
    // point goes inside the digits.
    if (pointFromRight <= 0) {
        out += digits;
        out.append(size_t(-pointFromRight), '0');
    } else if (size_t(pointFromRight) >= digits.size()) {
        out += "0.";
        out.append(size_t(pointFromRight) - digits.size(), '0');
        out += digits;
    } else {
        out += digits.substr(0, digits.size() - size_t(pointFromRight));
        out += '.';
        out += digits.substr(digits.size() - size_t(pointFromRight));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace quorvel
