#pragma once
// The forgiving reader of the platform's JSON replies.
//
// It accepts single-quoted strings, unquoted member names, // and /* */
// comments, stray "(", ")", "/" and "*", and missing commas, and it never
// fails to its caller: what it cannot read it notes in parserErrors() (one
// line per problem, each ended by CR LF) and skips. Positions in those lines
// count UTF-16 code units from 1.
//
// Member names lose every blank, tab, CR and LF (also inside quotes) and
// their quotes; escapes are not decoded in names. A number is kept as its
// literal when it reads as a number, else it becomes an empty value. The
// value of a member named twice is not kept: the object ends there.
//
// The result is an object or an array, or an empty value ("no object") when
// the text starts with neither "{" nor "[". Text after the first complete
// value is ignored.
//
// The error text stays small whatever the reply: each line quotes at most
// 40 characters of the text, and after 20 lines one last line says that
// more problems were not listed.

#include "platform/JsonValue.h"

#include <QString>

#include <deque>
#include <string_view>
#include <vector>

namespace quorvel {

class JsonParser {
public:
    // Deeper nesting than this ends the parse with an error line, so that a
    // hostile reply cannot exhaust the stack.
    static constexpr int kMaxDepth = 2000;
    // Bounds of the error text.
    static constexpr qsizetype kExcerptLength = 40;
    static constexpr int kMaxErrorLines = 20;
    static constexpr qsizetype kMaxErrorLineLength = 200;

    JsonValue parse(std::string_view utf8);
    JsonValue parse(const QString& text);

    // The problems of the last parse (`JsonParserErrors`).
    const QString& parserErrors() const { return m_errors; }
    // Its first line, without the line end.
    QString firstError() const;
    // Whether the last parse stopped at nesting deeper than kMaxDepth; what
    // it returned is then only a part of the text's value.
    bool aborted() const { return m_aborted; }
    // Whether the text of the last parse ended inside its value (an array,
    // object, string or name not closed), as a reply broken off on its way
    // does; what it returned is then only a part of the value.
    bool cutShort() const { return m_cutShort; }

private:
    void skipChar();
    JsonValue parseValue(int depth);
    JsonValue parseObject(int depth);
    JsonValue parseArray(int depth);
    JsonValue parseString();
    JsonValue parseNumber();
    JsonValue parseBoolean();
    JsonValue parseNull();
    std::string parseKey();
    bool tooDeep(int depth);

    bool atEnd() const { return m_pos >= m_text.size(); }
    char current() const { return m_text[m_pos]; }
    // Error-text pieces, counted in UTF-16 code units as the positions are.
    qsizetype position() const;
    QString excerpt() const; // the text from the position, cut short
    QString nextChars(qsizetype count) const;
    QString lastChars(qsizetype count) const;
    void addError(const QString& line);
    void endedInside() { m_cutShort = true; }
    // Whether the text ends in the first letters of `word` ("tr" of "true").
    bool endsWithStartOf(std::string_view word) const;

    // Elements gathered per nesting level before they move into their list.
    std::vector<JsonValue>& itemsAt(int depth);
    std::vector<JsonMember>& membersAt(int depth);

    std::string_view m_text;
    std::deque<std::vector<JsonValue>> m_items;
    std::deque<std::vector<JsonMember>> m_members;
    size_t m_pos = 0;
    bool m_aborted = false;
    bool m_cutShort = false;
    QString m_errors;
    int m_errorLines = 0;
    // position() counts from the last place it counted to, not from the start.
    mutable size_t m_countedTo = 0;
    mutable qsizetype m_countedUnits = 0;
};

// One-call form for callers that do not look at the error text.
JsonValue parseJson(std::string_view utf8);

// A reply of the platform's API that is of use only whole: one cut short or
// nested too deep gives an empty value, and `problem` says so with the
// parser's first error ("" for a reply read whole).
JsonValue parseWholeReply(const QString& reply, QString& problem);

// Whether `text` reads as a number to the parser: an optional sign, digits
// with at most one point (at least one digit), and an optional exponent.
bool isJsonNumberText(std::string_view text);

} // namespace quorvel
