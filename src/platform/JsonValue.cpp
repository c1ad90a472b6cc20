#include "platform/JsonValue.h"

#include <charconv>

namespace quorvel {

namespace {

const JsonValue& emptyValue()
{
    static const JsonValue empty;
    return empty;
}

const JsonValue::Array& emptyArray()
{
    static const JsonValue::Array empty;
    return empty;
}

const JsonValue::Object& emptyObject()
{
    static const JsonValue::Object empty;
    return empty;
}

bool parseDouble(std::string_view text, double& out)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ec == std::errc::result_out_of_range)
        return ptr == end; // too large or too small for a double: keep from_chars' limit
    return ec == std::errc() && ptr == end;
}

} // namespace

JsonValue JsonValue::null()
{
    JsonValue v;
    v.m_data.emplace<NullTag>();
    return v;
}

JsonValue JsonValue::boolean(bool value)
{
    JsonValue v;
    v.m_data.emplace<bool>(value);
    return v;
}

JsonValue JsonValue::number(std::string literal)
{
    JsonValue v;
    v.m_data.emplace<NumberText>(NumberText{std::move(literal)});
    return v;
}

JsonValue JsonValue::string(std::string utf8)
{
    JsonValue v;
    v.m_data.emplace<std::string>(std::move(utf8));
    return v;
}

JsonValue JsonValue::string(const QString& text)
{
    return string(text.toStdString());
}

JsonValue JsonValue::array()
{
    JsonValue v;
    v.m_data.emplace<Array>();
    return v;
}

JsonValue JsonValue::object()
{
    JsonValue v;
    v.m_data.emplace<Object>();
    return v;
}

bool JsonValue::toBool() const
{
    if (auto b = std::get_if<bool>(&m_data))
        return *b;
    bool ok = false;
    double d = toDouble(&ok);
    return ok && d != 0.0;
}

QString JsonValue::text() const
{
    switch (kind()) {
    case Kind::String: {
        const auto& s = std::get<std::string>(m_data);
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    case Kind::Number:
        return jsonNumberText(std::get<NumberText>(m_data).literal);
    case Kind::Boolean:
        return std::get<bool>(m_data) ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return QString();
    }
}

std::string_view JsonValue::rawText() const
{
    if (auto s = std::get_if<std::string>(&m_data))
        return *s;
    if (auto n = std::get_if<NumberText>(&m_data))
        return n->literal;
    return {};
}

double JsonValue::toDouble(bool* ok) const
{
    double out = 0.0;
    bool good = true;
    switch (kind()) {
    case Kind::Empty:
        break;
    case Kind::Boolean:
        out = std::get<bool>(m_data) ? -1.0 : 0.0;
        break;
    case Kind::Number:
        good = parseDouble(std::get<NumberText>(m_data).literal, out);
        break;
    case Kind::String: {
        std::string_view s = std::get<std::string>(m_data);
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        good = parseDouble(s, out);
        break;
    }
    default:
        good = false;
        break;
    }
    if (!good)
        out = 0.0;
    if (ok)
        *ok = good;
    return out;
}

int JsonValue::count() const
{
    if (auto a = std::get_if<Array>(&m_data))
        return int(a->size());
    if (auto o = std::get_if<Object>(&m_data))
        return int(o->size());
    return 0;
}

const JsonValue& JsonValue::at(int position) const
{
    auto a = std::get_if<Array>(&m_data);
    if (!a || position < 1 || size_t(position) > a->size())
        return emptyValue();
    return (*a)[size_t(position) - 1];
}

const JsonValue* JsonValue::find(std::string_view name) const
{
    auto o = std::get_if<Object>(&m_data);
    if (!o)
        return nullptr;
    for (const JsonMember& m : *o) {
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
    auto a = std::get_if<Array>(&m_data);
    return a ? *a : emptyArray();
}

const JsonValue::Object& JsonValue::members() const
{
    auto o = std::get_if<Object>(&m_data);
    return o ? *o : emptyObject();
}

void JsonValue::append(JsonValue value)
{
    if (auto a = std::get_if<Array>(&m_data))
        a->push_back(std::move(value));
}

bool JsonValue::insert(std::string name, JsonValue value)
{
    auto o = std::get_if<Object>(&m_data);
    if (!o || find(name))
        return false;
    o->push_back(JsonMember{std::move(name), std::move(value)});
    return true;
}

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
