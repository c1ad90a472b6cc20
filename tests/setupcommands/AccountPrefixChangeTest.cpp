// The account-prefix change against the loopback MariaDB: a table of web
// databases, each with its old and new prefix, run twice in one opening of
// the window.

#include "setupcommands/MaintenanceCommands.h"
#include "setupcommands/SetupCommandsFixture.h"

#include "core/Settings.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

using testing::TestProgram;
using testing::TestWebDatabase;
using testing::typed;

struct PrefixCase {
    const char* name;
    const char* oldPrefix;
    const char* newPrefix;
    QStringList codes; // customers' account codes before ("<null>" for NULL)
    QStringList after; // ... after the first run, and still after the second
};

const QString kNull = QStringLiteral("<null>");

QStringList columnOf(TestWebDatabase& web, const QString& sql)
{
    QStringList values;
    const SqlRows rows = web.rows(sql);
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant value = rows.value(i, rows.columns().first());
        values << (value.isNull() ? kNull : value.toString());
    }
    return values;
}

class AccountPrefixChange : public ::testing::Test {
protected:
    // One database per case, its codes in customers and the same in addresses.
    void seed(const std::vector<PrefixCase>& cases)
    {
        for (const PrefixCase& c : cases) {
            auto web = std::make_unique<TestWebDatabase>(QStringLiteral("prefix"));
            ASSERT_TRUE(web->ready() && testing::addMaintenanceTables(*web));
            for (int i = 0; i < c.codes.size(); ++i) {
                const QVariant code = c.codes[i] == kNull ? QVariant() : QVariant(c.codes[i]);
                ASSERT_TRUE(web->exec(QStringLiteral("INSERT INTO customers (idcustomer, visionAccount) VALUES (?, ?)"),
                                      {i + 1, code}));
                ASSERT_TRUE(
                    web->exec(QStringLiteral("INSERT INTO addresses (idAddress, idOP) VALUES (?, ?)"), {i + 1, code}));
            }
            databases << web->name();
            oldPrefixes << QString::fromUtf8(c.oldPrefix);
            newPrefixes << QString::fromUtf8(c.newPrefix);
            webs.push_back(std::move(web));
        }
        testing::useAsOwnAccount(p, webs.front()->server());
        // The program as started with these old prefixes in tirovan.ini.
        p.settings.txtNewCustomerPrefix = oldPrefixes.join(QLatin1Char(';'));
        ASSERT_TRUE(writeSettingsFile(settingsFilePath(p.folder()), p.settings));
        fileBefore = testing::readFileBytes(settingsFilePath(p.folder()));
    }
    // The window as it opens: the old prefixes are the setting in memory.
    QString opening() const { return p.settings.txtNewCustomerPrefix; }
    QString line13() const { return storedSettingsLine(settingsFilePath(p.folder()), 13); }
    QStringList customers(size_t i)
    {
        return columnOf(*webs[i], QStringLiteral("SELECT visionAccount FROM customers ORDER BY idcustomer"));
    }
    QStringList addresses(size_t i)
    {
        return columnOf(*webs[i], QStringLiteral("SELECT idOP FROM addresses ORDER BY idAddress"));
    }
    SettingsForm form() const
    {
        return typed({{"txtDatabase", databases.join(QLatin1Char(';'))},
                      {"txtNewCustomerPrefix", newPrefixes.join(QLatin1Char(';'))}});
    }

    TestProgram p;
    std::vector<std::unique_ptr<TestWebDatabase>> webs;
    QStringList databases, oldPrefixes, newPrefixes;
    QByteArray fileBefore;
};

QString changed(const QString& from, const QString& to, const QString& database)
{
    return QStringLiteral("Account Prefixes changed from \"%1\" to \"%2\" for %3").arg(from, to, database);
}

QString noPrefix(const QString& database)
{
    return QStringLiteral("There is no prefix and it wasn't previously set up for database: ") + database;
}

QString already(const QString& prefix, const QString& database)
{
    return QStringLiteral("Account Prefixes are already \"%1\" for %2: nothing changed").arg(prefix, database);
}

TEST_F(AccountPrefixChange, EachDatabaseMovesFromItsOldPrefixToItsNewOneOnceWhateverTheClicks)
{
    const std::vector<PrefixCase> cases{
        {"OldToNew", "AB", "XY", {"AB123", "C9", "", kNull, "AB"}, {"XY123", "XYC9", "", kNull, "XYAB"}},
        {"BlankOld", "", "XY", {"123", "AB1"}, {"XY123", "XYAB1"}},
        {"BlankNew", "AB", "", {"AB123", "C9"}, {"123", "C9"}},
        {"AnsweredNo", "AB", "XY", {"AB123"}, {"AB123"}},
        {"NoPrefixAtAll", "", "", {"AB123"}, {"AB123"}},
        // "%" and "_" match only themselves; "é" is one character.
        {"WildcardsAndAccents",
         "\xc3\xa9_%",
         "N",
         {"\xc3\xa9_%1", "\xc3\xa9x%1", "\xc3\xa9_y1"},
         {"N1", "N\xc3\xa9x%1", "N\xc3\xa9_y1"}},
    };
    seed(cases);
    ASSERT_EQ(webs.size(), cases.size());
    const QStringList& db = databases;
    const QString accent = QString::fromUtf8("\xc3\xa9_%");

    // The second click of the same opening compares with the prefixes the
    // first one left, so nothing is prefixed twice.
    QString previous = opening();
    struct Run {
        std::deque<bool> answers;
        QStringList shown;
    };
    const Run runs[] = {
        {{true, true, true, false, true},
         {changed("AB", "XY", db[0]), changed("", "XY", db[1]), changed("AB", "", db[2]), noPrefix(db[4]),
          changed(accent, "N", db[5])}},
        {{false}, {already("XY", db[0]), already("XY", db[1]), noPrefix(db[2]), noPrefix(db[4]), already("N", db[5])}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(previous.toStdString());
        p.person.messages.clear();
        p.person.answers = run.answers;
        cmdUpdateProgressAccountPrefix_Click(p.ctx, form(), previous);
        EXPECT_EQ(p.person.messages, run.shown);
        EXPECT_TRUE(p.person.answers.empty());
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(customers(i), cases[i].after);
            EXPECT_EQ(addresses(i), cases[i].after);
        }
    }
    EXPECT_EQ(previous, QStringLiteral("XY;XY;;AB;;N"));
    EXPECT_EQ(p.settings.txtNewCustomerPrefix, previous);
    EXPECT_EQ(line13(), previous);
    EXPECT_EQ(p.person.questions.first(),
              QStringLiteral("Do you want Account Prefixes changed from \"AB\" to \"XY\" for ") + db[0]);
}

// Update, Cancel, open the window again (or start the program again) and
// Update with the same new prefix: the codes get it once. The new prefix is
// saved in memory and in tirovan.ini (line 13 only) as soon as the database
// has it.
TEST_F(AccountPrefixChange, ALaterOpeningStartsFromThePrefixTheCodesCarry)
{
    seed({{"Shop", "AB", "XY", {"AB123", "C9", "AB"}, {"XY123", "XYC9", "XYAB"}}});
    const QStringList after = {"XY123", "XYC9", "XYAB"};
    QString previous = opening();
    p.person.answers = {true};
    cmdUpdateProgressAccountPrefix_Click(p.ctx, form(), previous);
    EXPECT_EQ(customers(0), after);
    EXPECT_EQ(p.person.messages, QStringList{changed("AB", "XY", databases[0])});

    // Cancel, then the window opens again on the settings in memory.
    QString reopened = opening();
    EXPECT_EQ(reopened, QStringLiteral("XY"));
    p.person.messages.clear();
    cmdUpdateProgressAccountPrefix_Click(p.ctx, form(), reopened);
    EXPECT_EQ(p.person.messages, QStringList{already("XY", databases[0])});
    EXPECT_EQ(customers(0), after);
    EXPECT_EQ(addresses(0), after);

    // The program starts again and reads tirovan.ini.
    ReadSettingsFile(p.ctx, nullptr);
    EXPECT_EQ(opening(), QStringLiteral("XY"));
    QByteArray expected = fileBefore;
    expected.replace("\r\nAB\r\n", "\r\nXY\r\n"); // line 13, and nothing else
    EXPECT_EQ(testing::readFileBytes(settingsFilePath(p.folder())), expected);
    EXPECT_EQ(p.person.questions.size(), 1);
}

// When tirovan.ini cannot take the new prefix the change still counts for
// the running program, and the person is told to save it with "Accept".
TEST_F(AccountPrefixChange, ANewPrefixTheFileCannotTakeIsSaidSo)
{
    seed({{"Shop", "AB", "XY", {"AB1"}, {"XY1"}}});
    ASSERT_TRUE(QFile::remove(settingsFilePath(p.folder())));
    QString previous = opening();
    cmdUpdateProgressAccountPrefix_Click(p.ctx, form(), previous);
    EXPECT_EQ(customers(0), QStringList{"XY1"});
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(
        changed("AB", "XY", databases[0]) + QStringLiteral("\r\nThe new prefix could not be saved in tirovan.ini")));
    EXPECT_TRUE(p.person.messages[0].endsWith(QStringLiteral("\"Accept\" saves it.")));
    EXPECT_EQ(opening(), QStringLiteral("XY"));
}

// A tirovan.ini that is there but could not be read at start-up is one
// "Accept" will not replace: the person is not told that it saves the prefix.
TEST_F(AccountPrefixChange, ANewPrefixAFileThatCannotBeReadCannotTakeIsNotLeftToAccept)
{
    seed({{"Shop", "AB", "XY", {"AB1"}, {"XY1"}}});
    const QString path = settingsFilePath(p.folder());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    p.settings.FileFound = SettingsFileFound::Unreadable;
    QString previous = opening();
    cmdUpdateProgressAccountPrefix_Click(p.ctx, form(), previous);
    EXPECT_EQ(customers(0), QStringList{"XY1"});
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(
        p.person.messages[0].endsWith(QStringLiteral("put it into line 13 of tirovan.ini once the file can be read.")))
        << p.person.messages[0].toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(AccountPrefixChange, AFailureLeavesTheDatabaseAsItWasAndEndsTheWalk)
{
    seed({{"Broken", "AB", "XY", {"AB123"}, {"AB123"}}, {"After", "AB", "XY", {"AB123"}, {"AB123"}}});
    // The customers are stripped before the addresses fail.
    ASSERT_TRUE(webs[0]->exec(QStringLiteral("ALTER TABLE addresses DROP COLUMN idOP")));
    QString previous = opening();
    cmdUpdateProgressAccountPrefix_Click(p.ctx, form(), previous);

    EXPECT_EQ(customers(0), QStringList{"AB123"});
    EXPECT_EQ(customers(1), QStringList{"AB123"});
    EXPECT_EQ(p.person.questions.size(), 1);
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(QStringLiteral("Problem with ther update\r\n")));
    EXPECT_EQ(previous, QStringLiteral("AB;AB"));
    EXPECT_EQ(testing::readFileBytes(settingsFilePath(p.folder())), fileBefore);
}

TEST_F(AccountPrefixChange, NoDatabasesDoNothing)
{
    QString previous = QStringLiteral("AB");
    cmdUpdateProgressAccountPrefix_Click(p.ctx, typed({{"txtNewCustomerPrefix", QStringLiteral("XY")}}), previous);
    EXPECT_TRUE(p.person.questions.isEmpty());
    EXPECT_TRUE(p.person.messages.isEmpty());
}

} // namespace
} // namespace quorvel
