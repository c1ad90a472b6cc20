// The message that names the lines of tirovan.ini start-up could not read.

#include "settings/LinesNotRead.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Builds a file of count lines, each "v<n>" so that every line differs, then overwrites the listed
// 1-based lines with the given texts. Every listed line must lie within 1 to count.
QStringList fileOf(int count, const QList<std::pair<int, const char*>>& texts = {})
{
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << QStringLiteral("v%1").arg(n);
    for (const auto& [line, text] : texts)
        lines[line - 1] = QString::fromUtf8(text);
    return lines;
}

// Inclusive list from first to last; empty when first is greater than last.
QList<int> range(int first, int last)
{
    QList<int> lines;
    for (int n = first; n <= last; ++n)
        lines << n;
    return lines;
}

TEST(LinesNotRead, EachLineIsNamedWithItsPlaceAndWhy)
{
    const struct {
        const char* name;
        QList<int> lines;
        QStringList file;
        QStringList entries; // the lines of the message between its first and last line
    } cases[] = {
        {"NotANumber",
         {8, 125},
         fileOf(176, {{8, "17,5"}, {125, "x"}}),
         {"line 8 \"Default Tax Rate\" (tab \"Progress, Prima, Pulse, Vision, Sage, Horizon\"): \"17,5\" is not a number",
          "line 125 \"Channel\" (main area): \"x\" is not a whole number from -32768 to 32767"}},
        {"ShortFile",
         range(171, 176),
         fileOf(170),
         {"line 171 \"P/W\" (tab \"Horizon\", frame \"ftp details\"): missing, the file ends after line 170",
          "line 172 \"Path\" (tab \"Horizon\", frame \"ftp details\"): missing, the file ends after line 170",
          "line 173 \"Use Additional Line Notes\" (tab \"Horizon\"): missing, the file ends after line 170",
          "line 174 \"Don't Limit P/O field to 20 characters\" (tab \"Vision\"): missing, the file ends after line 170",
          "line 175 \"Include Card Authorisation Information\" (tab \"Horizon\"): missing, the file ends after line 170",
          "line 176 \"Contract Price Type\" (tab \"Horizon\"): missing, the file ends after line 170"}},
        {"LongGap",
         QList<int>{151} + range(160, 176),
         fileOf(159, {{151, ""}}),
         {"line 151 \"Process Orders in batches of\" (tab \"tirovanX Settings\"): \"\" is not a whole number from "
          "-32768 to 32767",
          "lines 160 to 176: missing, the file ends after line 159"}},
        {"NotOnTheWindowAndSecondBox",
         {29, 43},
         fileOf(20),
         {"line 29 \"Tirovan Database / Prefix  (allows ;), second box\" (main area): missing, the file ends after "
          "line 20",
          "line 43 txtReservedLine43 (not on the window): missing, the file ends after line 20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message joins its lines with CR LF. The first and last lines are fixed sentences,
        // and the entries lie between them.
        QStringList message = linesNotReadMessage(c.lines, c.file).split(QStringLiteral("\r\n"));
        ASSERT_GE(message.size(), 2);
        EXPECT_TRUE(message.first().startsWith(QStringLiteral("Quorvel could not read these lines of tirovan.ini.")));
        EXPECT_EQ(message.last(), QStringLiteral("Every other setting shows what the file holds."));
        // mid(1, size - 2) drops the fixed first and last lines, leaving only the entries.
        EXPECT_EQ(message.mid(1, message.size() - 2), c.entries);
    }
}

TEST(LinesNotRead, AnEmptyFileNoLinesAndTheShortList)
{
    // An empty file leaves every line unread, and the message then becomes a single sentence about
    // defaults instead of 176 entries.
    EXPECT_EQ(linesNotReadMessage(range(1, 176), {}),
              QStringLiteral("tirovan.ini is empty: every setting shows its default value, and \"Accept\" saves "
                             "what the window shows."));
    // No unread lines give an empty string, whatever the file holds.
    EXPECT_TRUE(linesNotReadMessage({}, fileOf(176)).isEmpty());
    EXPECT_EQ(lineNumbersText({8, 125, 151}), QStringLiteral("8, 125, 151"));
    // Consecutive numbers fold into a first-last range, so 101 to 176 becomes "101-176", while 8,
    // 125 and 151 stay separate.
    EXPECT_EQ(lineNumbersText(QList<int>{8} + range(101, 176)), QStringLiteral("8, 101-176"));
}

} // namespace
} // namespace quorvel
