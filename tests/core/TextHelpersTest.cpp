/*
 * Checks the text helpers against tables: field extraction, date reformatting, connection-spec
 * building, SQL and XML escaping, fixed-width padding, and folder creation, with the log read back
 * through the test program.
 */
#include "core/TextHelpers.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TextHelpers, GetField)
{
    const struct {
        const char* list;
        int first;
        const char* delimiter;
        int last;
        const char* field;
    } cases[] = {
        {"a;b;c", 2, ";", 0, "b"},    {"a;b;c", 2, ";", 3, "b;c"},
        {"a;b;c", 2, ";", 9, "b;c"},  {"a;b;c", 4, ";", 0, ""},
        {"a;b;c", 3, ";", 2, ""},     {"a;b;c", 1, ";", 1, "a"},
        {"a;;c", 2, ";", 0, ""},      {"a;;c", 3, ";", 0, "c"},
        {"a;b;", 3, ";", 0, ""},      {"", 1, ";", 0, ""},
        {"", 2, ";", 5, ""},          {"a;b", 0, ";", 0, ""},
        {"x||y||z", 2, "||", 0, "y"}, {"x||y||z", 1, "||", 2, "x||y"},
        {"aXbxc", 2, "x", 0, "c"},    {"|Quorvel|host|3306|db|pw", 2, "|", 0, "Quorvel"},
    };
    // Fields count from 1, and a last of 0 means the first field alone. A last beyond the field
    // count stops at the end. A first of 0, a first past the count, or a first after last gives an
    // empty string. Delimiters match case-sensitively, so "X" does not split "aXbxc".
    for (const auto& c : cases)
        EXPECT_EQ(GetField(QLatin1String(c.list), c.first, QLatin1String(c.delimiter), c.last), QLatin1String(c.field))
            << c.list << " " << c.first << " " << c.last;
    EXPECT_EQ(siteField(QStringLiteral("shop_1;shop_2"), 2), QStringLiteral("shop_2"));
}

TEST(TextHelpers, FormatDateDMY)
{
    const struct {
        const char* in;
        const char* writtenBack;
        const char* result;
    } cases[] = {
        {"2026-12-05 18:40:00", "05/12/2026", "2026-12-05"},
        {"2026-12-05T18:40:00", "05/12/2026", "2026-12-05"},
        {"2026-01-31", "31/01/2026", "2026-01-31"},
        {"05/12/2026 18:40:00", "05/12/2026", "2026-12-05"},
        {"5/2/2026", "05/02/2026", "2026-02-05"},
        {"", "", "--"},
        {"not a date", "not a date", "date- a-no"},
    };
    for (const auto& c : cases) {
        QString date = QLatin1String(c.in);
        // FormatDateDMY rewrites its argument to dd/MM/yyyy, then returns characters 7-10, 4-5 and
        // 1-2 of it joined by hyphens. "05/12/2026" gives "2026-12-05". Text that is not a date is
        // kept as it is, and the same slices give "date- a-no".
        EXPECT_EQ(FormatDateDMY(date), QLatin1String(c.result)) << c.in;
        EXPECT_EQ(date, QLatin1String(c.writtenBack)) << c.in;
    }
    EXPECT_EQ(FormatDateDMY(QDate(2027, 3, 9)), QStringLiteral("2027-03-09"));
}

TEST(TextHelpers, WebDbConnectionSpec)
{
    Settings s;
    s.txtLogin = QStringLiteral("Quorvel");
    s.txtServer = QStringLiteral("db.example");
    s.txtPort = QStringLiteral("3306");
    s.txtDatabase = QStringLiteral("shop_1");
    s.DatabasePassword = QStringLiteral("p|w");
    QString spec;
    GetWebDbConnectionSpec(s, spec);
    // Login, server, port, database and password each follow their own "|", so the spec starts
    // with a delimiter. The "|" inside the password is passed through unchanged.
    EXPECT_EQ(spec, QStringLiteral("|Quorvel|db.example|3306|shop_1|p|w"));
}

TEST(TextHelpers, EscapeSqlAndXml)
{
    // EscapeSqlText turns the quote into a numeric reference and doubles the backslash;
    // EscapeSqlValue changes only the quote.
    EXPECT_EQ(EscapeSqlText(QStringLiteral("O'Neil \\ Co")), QStringLiteral("O&#39;Neil \\\\ Co"));
    EXPECT_EQ(EscapeSqlValue(QStringLiteral("O'Neil \\ Co")), QStringLiteral("O&#39;Neil \\ Co"));
    const struct {
        const char* in;
        const char* out;
    } xml[] = {
        {"A & <b>B</b>", "A &amp;  b B /b "},
        {"`q\" it's", "'q' it's"},
        {"\xc2\xb0\xc2\xa0", "''"},
        {"\xc2\xa3"
         "5 \xe2\x82\xac"
         "6",
         "&#163;5 &#8364;6"},
        {"&#163;", "&amp;#163;"},
    };
    // & becomes &amp; and < and > become spaces. Backticks, double quotes, the degree sign and the
    // no-break space become single quotes, and pound and euro become numeric references. An
    // existing reference has its & escaped again.
    for (const auto& c : xml)
        EXPECT_EQ(EscapeXmlText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextHelpers, PadFixedWidth)
{
    const struct {
        const char* in;
        int width;
        bool right;
        const char* out;
    } cases[] = {
        {"ABCDEFG", 4, false, "ABCD"}, {"ABCDEFG", 4, true, "ABCD"}, {"AB", 4, false, "AB  "}, {"AB", 4, true, "  AB"},
        {"AB", 0, false, ""},          {"", 3, false, "   "},        {"AB", -1, false, ""},
    };
    // Text longer than the width is cut to its first width characters whichever side is chosen.
    // When right is true, the padding spaces go in front. A width of 0 or less gives an empty
    // string.
    for (const auto& c : cases)
        EXPECT_EQ(PadFixedWidth(QLatin1String(c.in), c.width, c.right), QLatin1String(c.out)) << c.in << " " << c.width;
}

TEST(TextHelpers, CreateFolderPathCreatesMissingLevels)
{
    testing::TestProgram p;
    const QString root = p.folder();
    // Backslashes and slashes both act as separators.
    CreateFolderPath(p.ctx, root + QStringLiteral("\\out/orders\\2026"));
    EXPECT_TRUE(QDir(root + QStringLiteral("/out/orders/2026")).exists());

    // Everything exists: nothing created, nothing logged.
    CreateFolderPath(p.ctx, root + QStringLiteral("/out/orders"));
    // A trailing separator stops at the last named level; a doubled one at the doubling.
    CreateFolderPath(p.ctx, root + QStringLiteral("/a/"));
    CreateFolderPath(p.ctx, root + QStringLiteral("/b//c"));
    EXPECT_TRUE(QDir(root + QStringLiteral("/a")).exists());
    EXPECT_TRUE(QDir(root + QStringLiteral("/b")).exists());
    EXPECT_FALSE(QDir(root + QStringLiteral("/c")).exists());
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST(TextHelpers, CreateFolderPathLogsWhatItCannotCreate)
{
    testing::TestProgram p;
    QFile blocker(p.folder() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = p.folder() + QStringLiteral("/file/sub");
    // A file standing where the first level should be makes creation fail. The log gets one entry,
    // with the path on a line of its own, and each line ends in CR LF.
    CreateFolderPath(p.ctx, path);
    EXPECT_EQ(p.logBytes(),
              "v 4.127.0 - 12/12/2026 10:30:00 - could not create following folder: \r\n" + path.toUtf8() + "\r\n");
}

} // namespace
} // namespace quorvel
