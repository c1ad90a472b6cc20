/*
 * Checks checkRecordField. It passes a value that holds none of the given separator characters.
 * Otherwise it fails with a text that names the field, shows the value with control characters
 * written as tags such as <TAB> or <0x01>, and names the separator found: by word when it has one,
 * quoted when not.
 */
#include "orders/writers/RecordFieldCheck.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(RecordFieldCheck, NamesTheFieldTheVisibleValueAndTheSeparator)
{
    struct Case {
        QString value;
        // The characters the value must not hold. Either named set or any literal string may be
        // passed.
        QStringView separators;
        const char* found; // "" when the value fits
    };
    // "A,B" passes against kLineBreakChars but fails against kCommaOrLineBreak, so only the chosen
    // set counts. In the fourth case both CR and LF are present, and the report names CR.
    const Case cases[] = {
        {QStringLiteral("PEN-9"), kCommaOrLineBreak, ""},
        {QStringLiteral("A,B"), kLineBreakChars, ""},
        {QStringLiteral("A,B"), kCommaOrLineBreak, "\"A,B\" holds a comma"},
        {QStringLiteral("A\tB\x01\r\n"), kLineBreakChars, "\"A<TAB>B<0x01><CR><LF>\" holds a line break (CR)"},
        {QStringLiteral("A\\B"), u"\\\r\n", "\"A\\B\" holds a backslash"},
        {QStringLiteral("A|B"), u"|", "\"A|B\" holds \"|\""},
    };
    for (const Case& c : cases) {
        const Status s = checkRecordField(QStringLiteral("product code of line 3"), c.value, c.separators);
        SCOPED_TRACE(c.value.toStdString());
        // An empty `found` marks a value that is expected to pass.
        if (QLatin1String(c.found).isEmpty()) {
            EXPECT_TRUE(s);
            continue;
        }
        // The failure text is "The ", the field name, a space, the quoted value with what it
        // holds, then a fixed closing sentence.
        EXPECT_EQ(s.errorText(), QStringLiteral("The product code of line 3 ") + QLatin1String(c.found)
                                     + QStringLiteral(", which would change the structure of the order file; "
                                                      "correct it on the web shop"));
    }
    // A long value is cut in the text.
    const Status s = checkRecordField(QStringLiteral("notes"), QString(200, QLatin1Char('n')) + QLatin1Char('\n'),
                                      kLineBreakChars);
    // Only the shown copy of the value is cut. At least 80 of the 200 characters come before the
    // "...", and the LF past the cut is still found and named.
    EXPECT_TRUE(s.errorText().contains(QString(80, QLatin1Char('n')) + QStringLiteral("...\" holds a line break (LF)")))
        << s.errorText().toStdString();
}

} // namespace
} // namespace quorvel
