/*
 * A forgiving recursive-descent JSON reader over UTF-8 bytes. parse resets all state, requires the
 * text to open with [ or {, and hands off to parseObject or parseArray; these call parseValue at
 * depth+1 for each element, which dispatches on the first significant character. Nothing throws:
 * addError appends capped CR LF lines to m_errors, tooDeep sets m_aborted so every loop unwinds,
 * and endedInside records text that stopped inside a value. Besides strict JSON it accepts
 * single-quoted strings, loosely quoted keys, missing commas, comments and stray ( ) * characters.
 * Item and member buffers are kept per depth and reused.
 */
#include "platform/JsonParser.h"

#include "core/TextHelpers.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace quorvel {

namespace {

// The description a dictionary gives when a member name is added twice.
const QString kDuplicateKey = QStringLiteral("This key is already associated with an element of this collection");
// Up to this many members a repeated name is found by a plain scan.
constexpr size_t kScanLimit = 16;

// Any order of these characters is scanned; isJsonNumberText checks the grammar afterwards, so
// "1-2" is read as one run and then rejected.
bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hex digits at `at`, or -1.
int readHex4(std::string_view text, size_t at)
{
    if (at + 4 > text.size())
        return -1;
    int value = 0;
    for (size_t i = 0; i < 4; ++i) {
        int h = hexValue(text[at + i]);
        if (h < 0)
            return -1;
        value = value * 16 + h;
    }
    return value;
}

// Picks 1 to 4 bytes by range; U+00E9 takes the two-byte branch: 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// Looser than strict JSON: a leading + is allowed and the fraction may stand alone or trail, so
// "+1", ".5" and "5." pass. At least one mantissa digit is required, and an exponent marker needs
// digits after its sign, so "-", "." and "1e+" fail. The whole view must be consumed.
bool isJsonNumberText(std::string_view t)
{
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == t.size();
}

JsonValue parseJson(std::string_view utf8)
{
    JsonParser parser;
    return parser.parse(utf8);
}

JsonValue JsonParser::parse(const QString& text)
{
    // utf8 outlives the nested parse, which clears m_text before returning, so the view never
    // outlasts this buffer.
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// Only an abort on depth or text ending inside a value counts as a problem; other recorded errors,
// such as a repeated key or a bad boolean, still return the parsed value with problem empty.
JsonValue parseWholeReply(const QString& reply, QString& problem)
{
    JsonParser parser;
    JsonValue value = parser.parse(reply);
    problem.clear();
    if (parser.aborted())
        problem = QStringLiteral("The reply is nested too deep to be read: ") + parser.firstError();
    else if (parser.cutShort())
        problem = QStringLiteral("The reply is cut short: its JSON value is not complete: ") + parser.firstError();
    return problem.isEmpty() ? value : JsonValue();
}

QString JsonParser::firstError() const
{
    // Errors are stored as CR LF terminated lines, so the first one ends at the first separator;
    // with no errors the result is empty.
    const qsizetype end = m_errors.indexOf(kCrLf);
    return end < 0 ? m_errors : m_errors.left(end);
}

JsonValue JsonParser::parse(std::string_view utf8)
{
    // All state, the position cache included, is reset so one parser can run several parses.
    m_text = utf8;
    m_pos = 0;
    m_aborted = false;
    m_cutShort = false;
    m_errors.clear();
    m_errorLines = 0;
    m_countedTo = 0;
    m_countedUnits = 0;
    JsonValue result;
    skipChar();
    // Only a container may stand at the top. A bare string, a number or whitespace-only text
    // leaves a default value and "Invalid JSON"; text that is empty from the start gives a default
    // value and no error.
    if (!atEnd() && current() == '[')
        result = parseArray(1);
    else if (!atEnd() && current() == '{')
        result = parseObject(1);
    else if (!m_text.empty())
        m_errors = QStringLiteral("Invalid JSON");
    // m_text views bytes the caller owns; clearing it keeps no view of them after the call.
    m_text = {};
    return result;
}

void JsonParser::skipChar()
{
    const size_t n = m_text.size();
    while (m_pos < n) {
        const char c = m_text[m_pos];
        // Parentheses and asterisks are skipped like whitespace. A slash starts a line comment or
        // a block comment (an unclosed one skips to the end); any other slash is skipped alone.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == '*') {
            ++m_pos;
        } else if (c == '/') {
            const char next = m_pos + 1 < n ? m_text[m_pos + 1] : '\0';
            if (next == '/') {
                m_pos += 2;
                while (m_pos < n && m_text[m_pos] != '\r' && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (next == '*') {
                size_t close = m_text.find("*/", m_pos + 2);
                m_pos = close == std::string_view::npos ? n : close + 2;
            } else {
                ++m_pos;
            }
        } else {
            return;
        }
    }
}

JsonValue JsonParser::parseValue(int depth)
{
    skipChar();
    if (atEnd()) {
        endedInside(); // a value was due
        return JsonValue();
    }
    // A character no case recognises goes to parseNumber, which reads nothing and returns a
    // default value; the container's stall check then ends that container.
    switch (current()) {
    case '"':
    case '\'':
        return parseString();
    case '[':
        return parseArray(depth);
    case '{':
        return parseObject(depth);
    case 't':
    case 'f':
    // Capital T and F arrive here, but parseBoolean matches only the lowercase words, so "True"
    // records an error and yields false.
    case 'T':
    case 'F':
        return parseBoolean();
    case 'n':
    case 'N':
        return parseNull();
    default:
        return parseNumber();
    }
}

bool JsonParser::tooDeep(int depth)
{
    // The top container is depth 1; one past kMaxDepth sets m_aborted, which every container loop
    // checks, so the whole parse unwinds without reading further.
    if (depth <= kMaxDepth)
        return false;
    addError(QStringLiteral("Nesting deeper than %1 levels at position %2").arg(kMaxDepth).arg(position()));
    m_aborted = true;
    return true;
}

JsonValue JsonParser::parseObject(int depth)
{
    skipChar();
    if (atEnd() || current() != '{') {
        addError(QStringLiteral("Invalid Object at position %1 : %2").arg(position()).arg(excerpt()));
        return JsonValue();
    }
    if (tooDeep(depth))
        return JsonValue();
    ++m_pos;
    JsonValue result;
    // Children are parsed at depth+1 and fill that depth's buffer, so this object's members stay
    // intact while nested values are read.
    std::vector<JsonMember>& members = membersAt(depth);
    std::unique_ptr<std::unordered_set<std::string>> names; // made only for large objects
    while (!m_aborted) {
        skipChar();
        // A comma is consumed before the key, and members with no comma between them are also
        // accepted.
        if (!atEnd() && current() == ',') {
            ++m_pos;
            skipChar();
        } else if (!atEnd() && current() == '}') {
            ++m_pos;
            break;
        } else if (atEnd()) {
            endedInside();
            addError(QStringLiteral("Missing '}': ") + lastChars(20));
            break;
        }
        std::string key = parseKey();
        // Lets the stall check below see whether parseValue consumed anything.
        const size_t before = m_pos;
        JsonValue value = parseValue(depth + 1);
        if (m_aborted)
            break;

        bool taken = false;
        // With fewer than kScanLimit members read, names are compared one by one. Once that many
        // are read, the set is filled once from them, and every later key is inserted; a failed
        // insert means a repeat.
        if (members.size() < kScanLimit) {
            for (const JsonMember& m : members)
                taken = taken || m.name == key;
        } else {
            if (!names) {
                names = std::make_unique<std::unordered_set<std::string>>();
                for (const JsonMember& m : members)
                    names->insert(m.name);
            }
            taken = !names->insert(key).second;
        }
        // A repeated name records an error and ends the object: the repeat and all that follows
        // are dropped, and only earlier members reach the result.
        if (taken) {
            addError(kDuplicateKey + QStringLiteral(": ") + fromUtf8(key));
            break;
        }
        // Stalled means nothing was consumed and no separator follows, e.g. {"a":@}: parseNumber
        // reads nothing and "@" is left. The key text is copied before key is moved into the list.
        const bool stalled = m_pos == before && !atEnd() && current() != ',' && current() != '}';
        const QString keyText = stalled ? fromUtf8(key) : QString();
        members.push_back(JsonMember{std::move(key), std::move(value)});
        if (stalled) {
            // Nothing here can be read: end the object rather than trying the same place again.
            addError(QStringLiteral("Unreadable value at position %1: ").arg(position()) + keyText);
            break;
        }
    }
    result.adoptMembers(members);
    return result;
}

JsonValue JsonParser::parseArray(int depth)
{
    JsonValue result = JsonValue::array();
    skipChar();
    // A mismatch gives an empty array, while a too-deep array gives a default value.
    if (atEnd() || current() != '[') {
        addError(QStringLiteral("Invalid Array at position %1 : %2").arg(position()).arg(nextChars(20)));
        return result;
    }
    if (tooDeep(depth))
        return JsonValue();
    ++m_pos;
    std::vector<JsonValue>& items = itemsAt(depth);
    while (!m_aborted) {
        skipChar();
        if (!atEnd() && current() == ']') {
            ++m_pos;
            break;
        }
        // An empty slot becomes an item: in [1,,2] the second comma leaves parseNumber nothing to
        // read, a default value is pushed, and the loop goes on because a comma follows.
        if (!atEnd() && current() == ',') {
            ++m_pos;
            skipChar();
        } else if (atEnd()) {
            endedInside();
            addError(QStringLiteral("Missing ']': ") + lastChars(20));
            break;
        }
        const size_t before = m_pos;
        items.push_back(parseValue(depth + 1));
        if (m_aborted)
            break;
        if (m_pos == before && !atEnd() && current() != ',' && current() != ']') {
            // Nothing here can be read: end the array rather than trying the same place again.
            addError(QStringLiteral("Unreadable value at position %1: ").arg(position()) + nextChars(20));
            break;
        }
    }
    result.adoptItems(items);
    return result;
}

std::vector<JsonValue>& JsonParser::itemsAt(int depth)
{
    // Grows the list up to depth and clears that slot, so every container starts with an empty
    // buffer.
    while (m_items.size() <= size_t(depth))
        m_items.emplace_back();
    m_items[size_t(depth)].clear();
    return m_items[size_t(depth)];
}

std::vector<JsonMember>& JsonParser::membersAt(int depth)
{
    while (m_members.size() <= size_t(depth))
        m_members.emplace_back();
    m_members[size_t(depth)].clear();
    return m_members[size_t(depth)];
}

JsonValue JsonParser::parseString()
{
    skipChar();
    // Either quote kind may open a string and only the same kind closes it, so 'it"s' holds a
    // double quote.
    const char quote = current();
    ++m_pos;
    const size_t n = m_text.size();
    // Most strings hold no escape: take them straight from the text.
    size_t end = m_pos;
    // Fast path: when the closing quote comes before any backslash, the bytes are taken as they
    // stand.
    while (end < n && m_text[end] != quote && m_text[end] != '\\')
        ++end;
    if (end < n && m_text[end] == quote) {
        JsonValue plain = JsonValue::string(m_text.substr(m_pos, end - m_pos));
        m_pos = end + 1;
        return plain;
    }
    std::string out;
    while (m_pos < n) {
        // Copy the plain run up to the next quote or backslash in one go.
        size_t run = m_pos;
        while (run < n && m_text[run] != quote && m_text[run] != '\\')
            ++run;
        out.append(m_text.data() + m_pos, run - m_pos);
        m_pos = run;
        if (m_pos >= n)
            break;
        if (m_text[m_pos] == quote) {
            ++m_pos;
            return JsonValue::string(out);
        }
        ++m_pos; // the backslash
        if (m_pos >= n)
            break;
        const char c = m_text[m_pos];
        switch (c) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            int unit = readHex4(m_text, m_pos + 1);
            if (unit < 0) {
                addError(QStringLiteral("Invalid escape at position %1 : %2").arg(position()).arg(nextChars(5)));
                out += 'u';
                break;
            }
            // m_pos stays on the last hex digit; the ++m_pos after the switch steps past it.
            m_pos += 4;
            char32_t cp = char32_t(unit);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A high surrogate joins the low one that follows it.
                int low = -1;
                if (m_pos + 2 < n && m_text[m_pos + 1] == '\\' && m_text[m_pos + 2] == 'u')
                    low = readHex4(m_text, m_pos + 3);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                    m_pos += 6;
                } else {
                    // A high surrogate without a valid low one, and a lone low one, become U+FFFD;
                    // a following escape is then read on its own.
                    cp = 0xFFFD;
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                cp = 0xFFFD;
            }
            appendUtf8(out, cp);
            break;
        }
        default:
            out += c; // ", ', / and \ as they are; the backslash of any other escape is dropped
            break;
        }
        ++m_pos;
    }
    // Reached only when the text ends before the closing quote.
    endedInside();
    return JsonValue::string(out); // not closed: what was read
}

JsonValue JsonParser::parseNumber()
{
    skipChar();
    const size_t start = m_pos;
    const size_t n = m_text.size();
    while (m_pos < n && isNumberChar(m_text[m_pos]))
        ++m_pos;
    // Reaching the end of the text inside the run means the number may have been cut off, so the
    // parse is marked as ending inside a value.
    if (m_pos >= n) {
        endedInside();
        return JsonValue();
    }
    std::string_view literal = m_text.substr(start, m_pos - start);
    // A run that fails the grammar, an empty one included, gives a default value without an error
    // line; the container's stall check may add one.
    if (!isJsonNumberText(literal))
        return JsonValue();
    return JsonValue::number(literal);
}

JsonValue JsonParser::parseBoolean()
{
    skipChar();
    // substr clamps at the end of the text, so a short tail simply compares unequal.
    if (m_text.substr(m_pos, 4) == "true") {
        m_pos += 4;
        return JsonValue::boolean(true);
    }
    if (m_text.substr(m_pos, 5) == "false") {
        m_pos += 5;
        return JsonValue::boolean(false);
    }
    // Text that ends partway through the word, such as "fal", is marked as ending inside a value;
    // any other mismatch gets only the error line. Either way the value is false.
    if (endsWithStartOf("true") || endsWithStartOf("false"))
        endedInside();
    addError(QStringLiteral("Invalid Boolean at position %1 : %2").arg(position()).arg(excerpt()));
    return JsonValue::boolean(false);
}

JsonValue JsonParser::parseNull()
{
    skipChar();
    if (m_text.substr(m_pos, 4) == "null") {
        m_pos += 4;
        return JsonValue::null();
    }
    // As for booleans: only a tail such as "nu" at the end of the text marks the parse as ending
    // inside a value.
    if (endsWithStartOf("null"))
        endedInside();
    addError(QStringLiteral("Invalid null value at position %1 : %2").arg(position()).arg(excerpt()));
    return JsonValue();
}

std::string JsonParser::parseKey()
{
    skipChar();
    bool inDouble = false;
    bool inSingle = false;
    std::string key;
    const size_t n = m_text.size();
    // Fast path: a double-quoted name with no quote or whitespace inside. Anything else falls to
    // the scan below, which restarts at the opening quote.
    if (m_pos < n && m_text[m_pos] == '"') {
        // The usual name: double-quoted, nothing to drop. Read it whole.
        size_t end = m_pos + 1;
        while (end < n && m_text[end] != '"' && m_text[end] != '\'' && m_text[end] != ' ' && m_text[end] != '\t'
               && m_text[end] != '\r' && m_text[end] != '\n')
            ++end;
        if (end < n && m_text[end] == '"') {
            key.assign(m_text.data() + m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            skipChar();
            // Without a colon the error is recorded and the key still returned, so the caller
            // reads a value from wherever m_pos stands.
            if (atEnd() || current() != ':') {
                if (atEnd())
                    endedInside();
                addError(QStringLiteral("Invalid Key at position %1 : ").arg(position()) + fromUtf8(key));
                return key;
            }
            ++m_pos;
            return key;
        }
    }
    // The scan drops CR, LF, tab and space everywhere, even inside quotes, flips one flag per
    // quote kind, and stops at the first colon outside quotes: 'first name' : 1 gives the key
    // firstname. Unquoted names are kept as they stand.
    while (m_pos < n) {
        const char c = m_text[m_pos];
        if (c == '"' || c == '\'') {
            bool& flag = c == '"' ? inDouble : inSingle;
            flag = !flag;
            ++m_pos;
            if (!flag) {
                skipChar();
                if (atEnd() || current() != ':') {
                    if (atEnd())
                        endedInside();
                    addError(QStringLiteral("Invalid Key at position %1 : ").arg(position()) + fromUtf8(key));
                    return key;
                }
            }
            continue;
        }
        if (c == ':' && !inDouble && !inSingle) {
            ++m_pos;
            return key;
        }
        if (c != '\r' && c != '\n' && c != '\t' && c != ' ')
            key += c;
        ++m_pos;
    }
    endedInside(); // no ":" before the end
    return key;
}

// Gives a 1-based offset in UTF-16 units: each non-continuation byte counts one and a four-byte
// lead counts two. Counting is cached up to m_countedTo, so forward moves scan only new bytes; a
// smaller m_pos restarts it. E.g. after "é{" (bytes C3 A9 7B) it returns 3.
qsizetype JsonParser::position() const
{
    const size_t end = std::min(m_pos, m_text.size());
    if (end < m_countedTo) {
        m_countedTo = 0;
        m_countedUnits = 0;
    }
    for (size_t i = m_countedTo; i < end; ++i) {
        const unsigned char b = static_cast<unsigned char>(m_text[i]);
        if ((b & 0xC0) != 0x80)
            m_countedUnits += b >= 0xF0 ? 2 : 1;
    }
    m_countedTo = end;
    return m_countedUnits + 1;
}

QString JsonParser::excerpt() const
{
    // One extra character is fetched only to learn whether "..." is due.
    const QString shown = nextChars(kExcerptLength + 1);
    return shown.size() > kExcerptLength ? shown.left(kExcerptLength) + QStringLiteral("...") : shown;
}

bool JsonParser::endsWithStartOf(std::string_view word) const
{
    const std::string_view rest = m_pos < m_text.size() ? m_text.substr(m_pos) : std::string_view();
    // True when the rest of the text is a proper prefix of word, an empty rest included: "fal" at
    // the very end counts for "false".
    return rest.size() < word.size() && word.substr(0, rest.size()) == rest;
}

QString JsonParser::nextChars(qsizetype count) const
{
    // Nothing is shown past the end; count*4 bytes always hold count characters, and left trims
    // the decode to count.
    if (m_pos >= m_text.size())
        return QString();
    // 4 bytes per character at most.
    return fromUtf8(m_text.substr(m_pos, size_t(count) * 4)).left(count);
}

QString JsonParser::lastChars(qsizetype count) const
{
    // Takes up to count*4 bytes from the end, clamped to the text's size, and keeps the last count
    // characters.
    const size_t take = std::min(m_text.size(), size_t(count) * 4);
    return fromUtf8(m_text.substr(m_text.size() - take)).right(count);
}

void JsonParser::addError(const QString& line)
{
    // Past the limit a hostile reply's errors would only repeat: one line
    // says so and the rest are dropped.
    if (m_errorLines > kMaxErrorLines)
        return;
    // The call that finds kMaxErrorLines lines stored writes the notice instead and pushes the
    // counter past the limit, so later calls return at once: with a limit of N, N lines are kept,
    // then one notice.
    if (m_errorLines++ == kMaxErrorLines) {
        m_errors += QStringLiteral("Further problems are not listed") + kCrLf;
        return;
    }
    // Each kept line is cut to kMaxErrorLineLength characters plus "...", then ended with CR LF,
    // which firstError relies on.
    m_errors += line.size() > kMaxErrorLineLength ? line.left(kMaxErrorLineLength) + QStringLiteral("...") : line;
    m_errors += kCrLf;
}

} // namespace quorvel
