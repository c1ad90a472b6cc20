#include "platform/JsonParser.h"
#include "platform/JsonText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// A short picture of a value: {name=value;...}, [a,b], "text", numbers as
// their literal, true/false, null, and ~ for the empty value.
std::string picture(const JsonValue& v)
{
    // Renders any value recursively, so a whole tree compares as one string. Arrays are walked
    // from 1 to count because at() is 1-based, as the ReadsAsTheCallersExpect test shows with
    // at(0) and at(3) empty.
    switch (v.kind()) {
    case JsonValue::Kind::Empty:
        return "~";
    case JsonValue::Kind::Null:
        return "null";
    case JsonValue::Kind::Boolean:
        return v.toBool() ? "true" : "false";
    case JsonValue::Kind::Number:
        // Numbers come out by rawText, so the picture shows the literal as written, not a
        // converted value.
        return std::string(v.rawText());
    case JsonValue::Kind::String:
        // Strings are quoted but not escaped, so expected pictures hold the decoded characters.
        return "\"" + std::string(v.rawText()) + "\"";
    case JsonValue::Kind::Array: {
        std::string out = "[";
        for (int i = 1; i <= v.count(); ++i)
            out += (i > 1 ? "," : "") + picture(v.at(i));
        return out + "]";
    }
    case JsonValue::Kind::Object: {
        std::string out = "{";
        bool first = true;
        // Members are visited in stored order, which the OrderOfTextKept row relies on.
        for (const JsonMember& m : v.members()) {
            out += (first ? "" : ";") + m.name + "=" + picture(m.value);
            first = false;
        }
        return out + "}";
    }
    }
    // Reached only if kind returns something outside the listed enumerators.
    return "?";
}

struct ParseCase {
    const char* name;
    std::string text;
    std::string expected; // picture of the result
    QString errors;       // the parser's error text
};

// Lets gtest name a failing row by its name instead of dumping the struct bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JsonParseTable, GivesTheTreeAndErrorText)
{
    const ParseCase& c = GetParam();
    JsonParser parser;
    // A fresh parser per row, so error text cannot carry from one row to the next.
    JsonValue v = parser.parse(c.text);
    EXPECT_EQ(picture(v), c.expected) << c.text;
    EXPECT_EQ(parser.parserErrors(), c.errors) << c.text;
}

const QString crlf = QStringLiteral("\r\n");

// The table pins down several rules. Member names lose blanks, tabs and CR/LF. A repeated name
// ends the object at the first copy, with one error line. An unreadable value ends the enclosing
// array, leaving an empty element. A trailing or doubled comma gives an empty element with no
// error. Numbers keep their written text. Positions count characters, not bytes: é and € are one
// each, so the x in PositionsCountCharacters is at 7. Every error line ends in CRLF, and each
// row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonParseTable,
    ::testing::Values(
        ParseCase{"EmptyTextIsNoObject", "", "~", ""}, ParseCase{"PlainTextIsInvalid", "hello", "~", "Invalid JSON"},
        ParseCase{"CommentsBeforeTheValue", " // note\r\n /* more */ {\"a\":1}", "{a=1}", ""},
        ParseCase{"OrderOfTextKept", "{\"z\":1,\"a\":2,\"m\":3}", "{z=1;a=2;m=3}", ""},
        ParseCase{"NameLosesBlanksTabsCrLf", "{\"first name\":1, \"de\tfault\r\n_x\" :2}", "{firstname=1;default_x=2}",
                  ""},
        ParseCase{"UnquotedAndSingleQuoted", "{a:1, 'b':'x'}", "{a=1;b=\"x\"}", ""},
        ParseCase{"DuplicateNameEndsObject", "{\"a\":1,\"a\":2,\"b\":3}", "{a=1}",
                  "This key is already associated with an element of this collection: a\r\n"},
        ParseCase{"MissingCommaBetweenMembers", "{\"a\":1 \"b\":2}", "{a=1;b=2}", ""},
        ParseCase{"TextEndsInsideArray", "{\"a\":[1,2", "{a=[1,~]}",
                  "Missing ']': {\"a\":[1,2\r\nMissing '}': {\"a\":[1,2\r\n"},
        ParseCase{"TrailingCommaGivesEmptyElement", "[1,]", "[1,~]", ""},
        ParseCase{"DoubleCommaGivesEmptyElement", "[1,,2]", "[1,~,2]", ""},
        ParseCase{"NumbersKeptAsWritten", "[1.5,-0.25,12345678901234567890123456789,1e3]",
                  "[1.5,-0.25,12345678901234567890123456789,1e3]", ""},
        ParseCase{"TwoPointsIsEmpty", "[1.2.3,4]", "[~,4]", ""},
        ParseCase{"NumberAsStringStaysText", "{\"id\":\"0042\"}", "{id=\"0042\"}", ""},
        ParseCase{"NullDistinctFromEmpty", "[null,\"\",]", "[null,\"\",~]", ""},
        ParseCase{"CapitalTrueIsInvalidBoolean", "[True]", "[false]",
                  "Invalid Boolean at position 2 : True]\r\nUnreadable value at position 2: True]\r\n"},
        ParseCase{"MisspeltNull", "{\"a\":nul}", "{a=~}",
                  "Invalid null value at position 6 : nul}\r\nUnreadable value at position 6: a\r\n"},
        ParseCase{"UnreadableValueEndsArray", "[1,x,2]", "[1,~]", "Unreadable value at position 4: x,2]\r\n"},
        ParseCase{"UnreadableInsideNestedArrays", "[[x],[y]]", "[[~],~]",
                  "Unreadable value at position 3: x],[y]]\r\nUnreadable value at position 3: x],[y]]\r\n"},
        ParseCase{"PositionsCountCharacters", "[\"\xc3\xa9\xe2\x82\xac\",x]", "[\"\xc3\xa9\xe2\x82\xac\",~]",
                  "Unreadable value at position 7: x]\r\n"},
        ParseCase{"EscapesAndUnknownEscape", "[\"a\\u0041\\qb\",'it\\'s',\"\\/\\\\\\\"\\t\"]",
                  "[\"aAqb\",\"it's\",\"/\\\"\t\"]", ""},
        ParseCase{"SurrogatePairJoined", "[\"\\uD83D\\uDE00\",\"\\uDE00\"]", "[\"\xf0\x9f\x98\x80\",\"\xef\xbf\xbd\"]",
                  ""},
        ParseCase{"BadUnicodeEscapeKeepsTheText", "[\"a\\u12G4\"]", "[\"au12G4\"]",
                  "Invalid escape at position 5 : u12G4\r\n"},
        ParseCase{"UnclosedStringKeepsWhatWasRead", "[\"abc", "[\"abc\"]", "Missing ']': [\"abc\r\n"},
        ParseCase{"TextAfterValueIgnored", "{\"a\":true} trailing", "{a=true}", ""},
        ParseCase{"StrayBracketsAndSlashesSkipped", "(/{\"a\":(1)}", "{a=1}", ""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(JsonParser, DeepNestingEndsWithAnErrorLine)
{
    // Parsing stops at the 2000-level limit. The result is still an array, and only one error line
    // is written rather than one per level.
    std::string deep(100000, '[');
    JsonParser parser;
    JsonValue v = parser.parse(deep);
    EXPECT_TRUE(v.isArray());
    EXPECT_TRUE(parser.parserErrors().startsWith(QStringLiteral("Nesting deeper than 2000 levels at position 2001")));
    // Counting CRLFs counts error lines.
    EXPECT_EQ(parser.parserErrors().count(crlf), 1);
}

TEST(JsonParser, AHostileReplyGivesASmallErrorText)
{
    // 2,000 levels, a value no routine can read at the bottom, then 300 KB:
    // every level used to retry the value and quote the rest of the text.
    const std::string deep = std::string(2000, '[') + "T" + std::string(300000, 'x') + std::string(2000, ']');
    JsonParser parser;
    parser.parse(deep);
    const QString& errors = parser.parserErrors();
    // At most kMaxErrorLines problem lines are kept, plus one closing line, hence the +1.
    EXPECT_EQ(errors.count(crlf), JsonParser::kMaxErrorLines + 1);
    EXPECT_TRUE(errors.endsWith(QStringLiteral("Further problems are not listed\r\n")));
    EXPECT_LT(errors.size(), 5000);
    // The first error keeps its whole message but quotes only 40 characters of the remaining text
    // (T and 39 x) followed by "...". T is at position 2001 because the 2000 brackets come before
    // it.
    EXPECT_EQ(parser.firstError(),
              QStringLiteral("Invalid Boolean at position 2001 : T") + QString(39, QLatin1Char('x')) + "...");

    // A long member name is quoted cut short too.
    parser.parse("{\"" + std::string(100000, 'k') + "\" 1}");
    // A 100000-character name followed by no colon: the quoted name in the error is cut short as
    // well.
    EXPECT_LT(parser.parserErrors().size(), 300);
}

TEST(JsonParser, TellsATextCutShortFromAWholeOne)
{
    struct Case {
        const char* text;
        bool cutShort;
    };
    // cutShort is true only when the text ends while a string, name, literal, number or container
    // is still open. It stays true even after a repeated name has ended the object. Complete text,
    // text followed by trailing words, a bad literal inside a closed object, empty text and plain
    // text all give false.
    const Case cases[] = {
        {R"({"a":[1,2)", true},
        {R"({"a":"abc)", true},
        {R"({"a)", true},
        {R"({"a":1,"a":"x)", true},
        {R"({"a":1,"a":tr)", true},
        {R"({"a":1,"a":nu)", true},
        {R"({"a":1,"a)", true},
        {R"({"a":12)", true},
        {R"({"a":)", true},
        {R"({"a":1})", false},
        {R"({"a":1,"a":2})", false},
        {"[1,]", false},
        {R"({"a":true} trailing)", false},
        {R"({"a":Tru})", false},
        {"", false},
        {"hello", false},
    };
    for (const Case& c : cases) {
        JsonParser parser;
        parser.parse(std::string_view(c.text));
        EXPECT_EQ(parser.cutShort(), c.cutShort) << c.text;
        // aborted is set only by the nesting limit, so none of these rows trips it.
        EXPECT_FALSE(parser.aborted()) << c.text;
    }
    JsonParser parser;
    // One bracket past the limit sets aborted.
    parser.parse(std::string(2001, '['));
    EXPECT_TRUE(parser.aborted());

    QString problem;
    // parseWholeReply returns an empty value for a cut-short reply and fills problem with a fixed
    // lead-in followed by the parser's first error.
    EXPECT_TRUE(parseWholeReply(QStringLiteral(R"({"status":"success","data":[{"id":1},{"id")"), problem).isEmpty());
    EXPECT_EQ(problem, QStringLiteral("The reply is cut short: its JSON value is not complete: Invalid Key at "
                                      "position 43 : id"));
    // Too-deep nesting is reported with its own lead-in, even though the text is closed by a
    // bracket.
    EXPECT_TRUE(parseWholeReply(QString(2001, QLatin1Char('[')) + "]", problem).isEmpty());
    EXPECT_EQ(problem, QStringLiteral("The reply is nested too deep to be read: Nesting deeper than 2000 levels at "
                                      "position 2001"));
    // A repeated name is not treated as a problem: the first value is returned and problem is
    // reset to empty.
    EXPECT_EQ(parseWholeReply(QStringLiteral(R"({"a":1,"a":2})"), problem)["a"].text(), QStringLiteral("1"));
    EXPECT_EQ(problem, QString());
}

TEST(JsonValue, ReadsAsTheCallersExpect)
{
    JsonValue v = parseJson(R"({"id":1e3,"amount":"12.50","price":1.50,"neg":-0.0,"ok":true,"no":null,
                               "data":[{"x":1},{"x":2}],"big":12345678901234567890.5})");
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v["id"].text(), QStringLiteral("1000"));
    EXPECT_EQ(v["price"].text(), QStringLiteral("1.5"));
    EXPECT_EQ(v["neg"].text(), QStringLiteral("0"));
    EXPECT_EQ(v["big"].text(), QStringLiteral("12345678901234567890.5"));
    EXPECT_DOUBLE_EQ(v["amount"].toDouble(), 12.5);
    EXPECT_EQ(v["ok"].text(), QStringLiteral("True"));
    EXPECT_TRUE(v["no"].isNull());
    EXPECT_FALSE(v["no"].hasValue());
    bool ok = true;
    v["no"].toDouble(&ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(v["absent"].isEmpty());
    EXPECT_FALSE(v.contains("absent"));
    EXPECT_EQ(v["data"].count(), 2);
    EXPECT_EQ(v["data"].at(1)["x"].text(), QStringLiteral("1"));
    EXPECT_EQ(v["data"].at(2)["x"].text(), QStringLiteral("2"));
    // Index 0 and one past count both give the empty value.
    EXPECT_TRUE(v["data"].at(0).isEmpty());
    EXPECT_TRUE(v["data"].at(3).isEmpty());
    // jsonNumberText drops trailing zeros and a leading plus and applies the exponent: "+25E-1"
    // gives 2.5 and "120e1" gives 1200.
    EXPECT_EQ(jsonNumberText("0.000120"), QStringLiteral("0.00012"));
    EXPECT_EQ(jsonNumberText("+25E-1"), QStringLiteral("2.5"));
    EXPECT_EQ(jsonNumberText("120e1"), QStringLiteral("1200"));
}

TEST(JsonValue, NumbersBeyondADoubleAndNonFiniteTextsAreNoNumbers)
{
    // Overflow or underflow beyond a double, whether written as a number or as text, sets
    // outOfRange. NaN and infinity texts, in any case and with blanks around them, are refused
    // without setting it. Every row yields 0.0 with ok false.
    const struct {
        const char* json;
        bool outOfRange;
    } cases[] = {{"[1e999]", true},     {"[-1e999]", true},         {"[1e-999]", true},
                 {"[\"1e999\"]", true}, {"[\"NaN\"]", false},       {"[\"nan\"]", false},
                 {"[\"inf\"]", false},  {"[\"-Infinity\"]", false}, {"[\" INF \"]", false}};
    for (const auto& c : cases) {
        const JsonValue v = parseJson(c.json).at(1);
        bool ok = true;
        bool outOfRange = !c.outOfRange;
        EXPECT_EQ(v.toDouble(&ok, &outOfRange), 0.0) << c.json;
        EXPECT_FALSE(ok) << c.json;
        EXPECT_EQ(outOfRange, c.outOfRange) << c.json;
    }
    bool ok = false;
    bool outOfRange = true;
    // A large but finite value converts normally and leaves both flags clear.
    EXPECT_EQ(parseJson("[1e300]").at(1).toDouble(&ok, &outOfRange), 1e300);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(outOfRange);
}

TEST(JsonValue, LargeObjectStillRefusesARepeatedName)
{
    // With 40 distinct names before the repeat, the repeated k7 is still caught and the first
    // value 7 kept.
    std::string text = "{";
    for (int i = 0; i < 40; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k7\":99}";
    JsonParser parser;
    JsonValue v = parser.parse(text);
    EXPECT_EQ(v.count(), 40);
    EXPECT_EQ(v["k7"].text(), QStringLiteral("7"));
    EXPECT_EQ(parser.parserErrors(),
              QStringLiteral("This key is already associated with an element of this collection: k7\r\n"));
}

TEST(JsonValue, CopiesAreDeepAndBuildingWorks)
{
    JsonValue original = parseJson(R"({"long name that is stored apart":"a text longer than fourteen",)"
                                   R"("list":[1,"x",{"k":null}],"empty":[],"none":{}})");
    JsonValue copy = original;
    JsonValue moved = std::move(original);
    // A moved-from value is left empty.
    EXPECT_TRUE(original.isEmpty());
    EXPECT_EQ(picture(copy), picture(moved));
    EXPECT_EQ(picture(copy),
              "{longnamethatisstoredapart=\"a text longer than fourteen\";list=[1,\"x\",{k=null}];empty=[];none={}}");
    // Assigns a member of copy to copy itself; the result must be the list, intact.
    copy = copy["list"];
    EXPECT_EQ(picture(copy), "[1,\"x\",{k=null}]");

    JsonValue built = JsonValue::object();
    // insert returns false for a name already present and leaves the first value in place.
    EXPECT_TRUE(built.insert("a", JsonValue::number("1")));
    EXPECT_FALSE(built.insert("a", JsonValue::null()));
    JsonValue list = JsonValue::array();
    list.append(JsonValue::string(QStringLiteral("\u00e9t\u00e9 is longer than fourteen bytes")));
    list.append(JsonValue::boolean(true));
    EXPECT_TRUE(built.insert("b", list));
    EXPECT_EQ(picture(built), "{a=1;b=[\"\xc3\xa9t\xc3\xa9 is longer than fourteen bytes\",true]}");
    // The size of every JsonValue is fixed at 16 bytes, whatever it holds.
    EXPECT_EQ(sizeof(JsonValue), 16u);
}

struct JsonifyCase {
    const char* name;
    QString value;
    bool raw;
    QString expected;
};

void PrintTo(const JsonifyCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonifyTable : public ::testing::TestWithParam<JsonifyCase> {};

TEST_P(JsonifyTable, WritesOneMember)
{
    const JsonifyCase& c = GetParam();
    // JSONifyString writes "name":value. With raw set, the value goes out unquoted and unescaped.
    EXPECT_EQ(JSONifyString(QStringLiteral("note"), c.value, c.raw), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonifyTable,
    ::testing::Values(JsonifyCase{"SlashEscaped", "a/b", false, R"("note":"a\/b")"},
                      JsonifyCase{"RawUnquoted", "12.5", true, R"("note":12.5)"},
                      JsonifyCase{"QuoteAndBackslash", "say \"hi\" \\o", false, R"("note":"say \"hi\" \\o")"},
                      JsonifyCase{"CrLfBecomesCr", "a\r\nb", false, R"("note":"a\rb")"},
                      JsonifyCase{"LoneCrAndLf", "a\rb\nc\td", false, R"("note":"a\rb\nc\td")"},
                      JsonifyCase{"OtherControlCharacters",
                                  QString::fromUtf8("a\x01"
                                                    "b\x1f"
                                                    "c\bd"),
                                  false, R"("note":"a\u0001b\u001fc\u0008d")"},
                      JsonifyCase{"NonAsciiAsItStands", QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), false,
                                  QString::fromUtf8("\"note\":\"caf\xc3\xa9 \xe2\x82\xac\"")}),
    [](const ::testing::TestParamInfo<JsonifyCase>& info) { return std::string(info.param.name); });

TEST(JsonText, NameIsNotEscapedAndRoundTripsThroughTheParser)
{
    // The name is written without escaping, unlike the value.
    EXPECT_EQ(JSONifyString(QStringLiteral("a/b"), QStringLiteral("x"), false), QStringLiteral("\"a/b\":\"x\""));
    const QString value = QString::fromUtf8("l\xc3\xadne 1\nline \"2\"\t/\\ \x02");
    // A value with non-ASCII, newline, quotes, tab, slash, backslash and a control character,
    // written and then parsed back, must give the same text.
    JsonValue v = parseJson(("{" + JSONifyString(QStringLiteral("v"), value, false) + "}").toStdString());
    EXPECT_EQ(v["v"].text(), value);
}

} // namespace
} // namespace quorvel
