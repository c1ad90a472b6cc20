/*
 * Replaces fixed literal substrings of free text, one table entry at a time, using case-sensitive
 * QString::replace; each entry rewrites every non-overlapping occurrence before the next one runs.
 */
#include "orders/WebText.h"

namespace quorvel {

namespace {

// find is matched as Latin-1 text; replaceBy is a null-terminated UTF-16 literal read by
// fromUtf16, and an empty one deletes the match.
struct Replacement {
    const char* find;
    const char16_t* replaceBy;
};

// In this order: each works on the result of the one before.
const Replacement kReplacements[] = {
    {"<br>", u"\r\n"},    {"<BR>", u"\r\n"}, {"<br/>", u"\r\n"}, {"<BR/>", u"\r\n"}, {"<br />", u"\r\n"},
    {"<BR />", u"\r\n"},  {"<br<", u"\r\n"}, {"<BR<", u"\r\n"},  {"<brt>", u"\r\n"}, {"<BRT>", u"\r\n"},
    {"<comma>", u","},    {"<COMMA>", u","}, {"<b>", u""},       {"<B>", u""},       {"<p>", u"\r\n\r\n"},
    {"<P>", u"\r\n\r\n"}, {"&#33;", u"!"},   {"&#34;", u"'"},    {"&#35;", u"#"},    {"&#36;", u"$"},
    {"&#37;", u"%"},      {"&#38;", u"&"},   {"&#40;", u"("},    {"&#41;", u")"},    {"&#42;", u"*"},
    {"&#43;", u"+"},      {"&#44;", u","},   {"&#45;", u"-"},    {"&#46;", u"."},    {"&#47;", u"/"},
    {"&#58;", u":"},      {"&#59;", u";"},   {"&#60;", u"<"},    {"&#61;", u"="},    {"&#62;", u"?"},
    {"&#64;", u"@"},      {"&#91;", u"["},   {"&#92;", u"\\"},   {"&#93;", u"]"},    {"&#94;", u"^"},
    {"&#95;", u"_"},      {"&#123;", u"{"},  {"&#125;", u"}"},   {"&#126;", u"~"},   {"&#163;", u"\u00a3"},
};

} // namespace

// The input is left untouched and a copy is rewritten. Later entries see earlier output:
// "&#38;#40;" becomes "&#40;" at the ampersand entry, then "(" at the later "&#40;" entry.
QString DecodeWebText(const QString& text)
{
    QString t = text;
    for (const Replacement& r : kReplacements)
        t.replace(QLatin1String(r.find), QString::fromUtf16(r.replaceBy), Qt::CaseSensitive);
    return t;
}

} // namespace quorvel
