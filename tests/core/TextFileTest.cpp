/*
 * Checks that text encodes to windows-1252 bytes, with one question mark for each character the
 * code page lacks, and that those bytes decode back to the text.
 */
#include "core/TextFile.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TextFile, Windows1252BytesAndQuestionMarksForWhatTheCodePageLacks)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    } const cases[] = {
        {"ascii", QStringLiteral("abc\r\n"), QByteArray("abc\r\n")},
        {"pound, euro, not sign", QStringLiteral("\u00a3\u20ac\u00ac"), QByteArray("\xa3\x80\xac")},
        {"control byte kept", QString(QChar(0x1a)), QByteArray("\x1a")},
        {"missing letter", QStringLiteral("a\u0151b"), QByteArray("a?b")},
        {"emoji is one character", QString::fromUtf8("x\U0001F600y"), QByteArray("x?y")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeWindows1252(c.text), c.bytes) << c.name;
        // No case's text contains a literal '?', so each '?' in the expected bytes marks a
        // character outside the code page.
        EXPECT_EQ(fitsWindows1252(c.text), !c.bytes.contains('?')) << c.name;
    }
    EXPECT_EQ(decodeWindows1252(QByteArray("\xa3\x80")), QStringLiteral("\u00a3\u20ac"));
}

} // namespace
} // namespace quorvel
