// "Check Connection to Tirovan Server" and "Test Connection" against the
// loopback MariaDB.

#include "setupcommands/ConnectionTests.h"
#include "setupcommands/SetupCommandsFixture.h"
#include "support/AccountWithoutTemporaryTables.h"

#include <unistd.h>

namespace quorvel {
namespace {

using testing::TestProgram;
using testing::TestWebDatabase;
using testing::typed;

// The title of both messages in the first check, whether or not any box differs.
const QString kCheckPassed = QStringLiteral("Quorvel Connection to the Server is Successful");
// Used only to make the code box in the test of a missing account.
const QString kPassword = QStringLiteral("quorvel-root");

TEST(CheckConnection, ConnectsWithTheOwnAccountAndListsEveryBoxThatDiffers)
{
    TestProgram p;
    TestWebDatabase web(QStringLiteral("check"));
    ASSERT_TRUE(web.ready());
    // platform.ini's account and server are set to the loopback MariaDB, which the check connects
    // with.
    testing::useAsOwnAccount(p, web.server());

    // Every box differs from the own account, the port included, because "3306x" is not a number.
    SettingsForm wrong = typed({{"txtLogin", QStringLiteral("quorvel")},
                                {"txtPasscode", testing::codeOf(QStringLiteral("not-the-password"))},
                                {"txtServer", QStringLiteral("db.example")},
                                {"txtPort", QStringLiteral("3306x")}});
    cmdCheckConnection_Click(p.ctx, wrong);
    SettingsForm right;
    testing::typeServer(right, web.server(), web.server().password);
    cmdCheckConnection_Click(p.ctx, right);

    // Both clicks connect, because the check uses platform.ini's account and not the typed boxes;
    // the typed boxes are only compared with it, so the first message lists all four and the
    // second lists none.
    EXPECT_EQ(p.person.messages,
              (QStringList{QStringLiteral("Quorvel can connect to the server  :-)\r\n\r\n"
                                          "The following settings are incorrect:\r\n"
                                          "\r\nTirovan Login is incorrect    :-("
                                          "\r\nTirovan Code is incorrect    :-("
                                          "\r\nTirovan Server is incorrect  :-("
                                          "\r\nTirovan Port is incorrect      :-("),
                           QStringLiteral("Quorvel can connect to the server  :-)\r\n\r\n"
                                          "If the \"Test Connection\" button reported an error check that "
                                          "your database is entered correctly.")}));
    // The same title goes with both messages.
    EXPECT_EQ(p.person.titles, (QStringList{kCheckPassed, kCheckPassed}));
    EXPECT_EQ(p.settings.DatabasePassword, web.server().password);
    // Neither check writes to the log.
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST(CheckConnection, AServerThatCannotBeReachedIsReportedWithTheStepReached)
{
    TestProgram p;
    // The server's settings give a real login and password; only the address is then pointed at a
    // closed port.
    testing::MysqlServer server;
    ASSERT_TRUE(server.load());
    testing::useAsOwnAccount(p, server);
    p.platform.WebDbServer = QLatin1String(testing::kClosedServer);
    // Distinct passwords in platform.ini and in the code box let the test check that neither
    // reaches the message.
    p.platform.WebDbAccountPassword = QStringLiteral("own-secret-pw");
    cmdCheckConnection_Click(p.ctx, typed({{"txtPasscode", testing::codeOf(QStringLiteral("typed-secret"))}}));

    ASSERT_EQ(p.person.messages.size(), 1);
    const QString& shown = p.person.messages[0];
    // The host shown is the part of WebDbServer before the colon, and ".CursorLocation OK" is the
    // last step that passed before connecting failed.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Problem with connection to Tirovan server\r\n"
                                                "Check that you can ping 127.0.0.1\r\n"
                                                "Also check that the MySQL connector is installed\r\n"
                                                ".CursorLocation OK\r\n")))
        << shown.toStdString();
    // The expected start is 148 characters (43 + 35 + 50 + 20), so a length over 160 needs at
    // least 13 more characters of driver text after it.
    EXPECT_GT(shown.size(), 160) << "the driver's reason follows";
    EXPECT_FALSE(shown.contains(QStringLiteral("own-secret-pw")));
    EXPECT_FALSE(shown.contains(QStringLiteral("typed-secret")));
    // A connection failure has its own title instead of the success one.
    EXPECT_EQ(p.person.titles, QStringList{QStringLiteral("Quorvel Connection Problem")});
}

TEST(CheckConnection, AnAccountMissingFromPlatformIniIsNamed)
{
    TestProgram p;
    p.platform.WebDbServer = QStringLiteral("db.example");
    p.platform.WebDbAccountLogin = QStringLiteral("Quorvel");
    // A code box holding a valid password does not stand in for platform.ini's missing password.
    cmdCheckConnection_Click(p.ctx, typed({{"txtPasscode", testing::codeOf(kPassword)}}));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].endsWith(QStringLiteral(
        "\r\nplatform.ini holds no WebDbAccountPassword: the settings window's own web-database account is not set "
        "up")))
        << p.person.messages[0].toStdString();
}

TEST(TestConnection, EachDatabaseOfTheListGetsItsMessageAndAnEmptyFieldIsPassedOver)
{
    TestProgram p;
    TestWebDatabase first(QStringLiteral("test1")), third(QStringLiteral("test3"));
    ASSERT_TRUE(first.ready() && third.ready());
    ASSERT_TRUE(first.exec(QStringLiteral("INSERT INTO orders (idOrder) VALUES (1), (2)")));
    SettingsForm form = typed(
        {{"txtDatabase", first.name() + QStringLiteral(";;") + third.name()}, {"txtPrefix", QStringLiteral("A;B;C")}});
    testing::typeServer(form, first.server(), first.server().password);
    cmdTest_Click(p.ctx, form);

    // One success message per database that was tried, in the order listed.
    EXPECT_EQ(p.person.messages, (QStringList{QStringLiteral("Tirovan Connection OK for database ") + first.name(),
                                              QStringLiteral("Tirovan Connection OK for database ") + third.name()}));
    EXPECT_EQ(p.person.titles,
              (QStringList{QStringLiteral("Quorvel Successful"), QStringLiteral("Quorvel Successful")}));
    // The password decoded from the code box is kept in the settings.
    EXPECT_EQ(p.settings.DatabasePassword, first.server().password);
}

TEST(TestConnection, AFailureEndsTheWalkAndNeverShowsThePassword)
{
    TestProgram p;
    TestWebDatabase last(QStringLiteral("after_failure"));
    ASSERT_TRUE(last.ready());
    // In both rounds the first database in the list fails, with the wrong password or because it
    // does not exist, and the database after it is never tried.
    for (const QString& password : {QStringLiteral("wrong-secret-pw"), last.server().password}) {
        // Only messages are cleared, so titles build up and the last one is checked.
        p.person.messages.clear();
        SettingsForm form = typed({{"txtDatabase", QStringLiteral("q_no_such_database;") + last.name()},
                                   {"txtPrefix", QStringLiteral("A;B")}});
        testing::typeServer(form, last.server(), password);
        cmdTest_Click(p.ctx, form);

        ASSERT_EQ(p.person.messages.size(), 1) << password.toStdString();
        const QString& shown = p.person.messages[0];
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Problem with connection to Tirovan server to database "
                                                    "q_no_such_database\r\n.CursorLocation OK\r\n")))
            << shown.toStdString();
        // Neither the wrong nor the right password appears in the failure message.
        EXPECT_FALSE(shown.contains(password));
        EXPECT_EQ(p.person.titles.last(), QStringLiteral("Quorvel Problem"));
    }
}

TEST(TestConnection, EmptyListsShowNothing)
{
    TestProgram p;
    // With no database listed nothing is tried and nothing is shown.
    cmdTest_Click(p.ctx, typed({}));
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST(TestConnection, ACodeOfFewerThanFourCharactersLeavesTheFallbackPasswordInForce)
{
    TestProgram p;
    p.platform.FallbackDatabasePassword = QStringLiteral("fallback-password-1");
    // The decoded password is three characters long, so it is not used and the fallback from
    // platform.ini stays in force.
    cmdTest_Click(p.ctx, typed({{"txtPasscode", testing::codeOf(QStringLiteral("abc"))}}));
    EXPECT_EQ(p.settings.DatabasePassword, QStringLiteral("fallback-password-1"));
    // No database is listed, so nothing is tried or shown.
    EXPECT_TRUE(p.person.messages.isEmpty());

    TestProgram without;
    // Without a fallback, the short password stops the walk at the first listed database, after
    // the "Started" step.
    cmdTest_Click(without.ctx, typed({{"txtPasscode", testing::codeOf(QStringLiteral("abc"))},
                                      {"txtDatabase", QStringLiteral("shop_1")}}));
    EXPECT_EQ(without.person.messages,
              QStringList{QStringLiteral("Problem with connection to Tirovan server to database shop_1\r\nStarted\r\n"
                                         "The web database password is shorter than 4 characters and platform.ini "
                                         "holds no FallbackDatabasePassword")});
}

// ";" and "}" in a password cannot change the connection string.
TEST(TestConnection, APasswordWithConnectionStringCharactersStillLogsIn)
{
    TestProgram p;
    TestWebDatabase web(QStringLiteral("quoting"));
    ASSERT_TRUE(web.ready());
    // The process id makes the account name unique to this run.
    const QString user = QStringLiteral("q_quote_%1").arg(getpid());
    const QString password = QStringLiteral("pa;ss}w=rd{x");
    // Any account left by an earlier run with the same name is removed first.
    ASSERT_TRUE(web.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(user)));
    // The SQL literal spells the same password as `password`, so the login uses the exact
    // characters the account was made with.
    ASSERT_TRUE(web.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'pa;ss}w=rd{x'").arg(user)));
    ASSERT_TRUE(
        web.exec(QStringLiteral("GRANT SELECT, CREATE TEMPORARY TABLES ON `%1`.* TO '%2'@'%'").arg(web.name(), user)));
    SettingsForm form = typed({{"txtDatabase", web.name()}, {"txtPrefix", QStringLiteral("A")}});
    testing::typeServer(form, web.server(), password);
    // The login typed by typeServer is replaced with the new account's.
    form.setText(QStringLiteral("txtLogin"), user);
    cmdTest_Click(p.ctx, form);
    // The account is dropped right after the click and before the check, and the result of the
    // drop is not checked.
    web.exec(QStringLiteral("DROP USER '%1'@'%'").arg(user));
    EXPECT_EQ(p.person.messages, QStringList{QStringLiteral("Tirovan Connection OK for database ") + web.name()});
}

// An account that may not make temporary tables reaches the database, and
// the test says what it lacks: the product files would go one product at a
// time.
TEST(TestConnection, AnAccountWithoutTheTemporaryTablesGrantIsToldWhatItLacks)
{
    TestProgram p;
    TestWebDatabase web(QStringLiteral("notemp"));
    ASSERT_TRUE(web.ready());
    // An account that can reach the database but lacks the CREATE TEMPORARY TABLES grant.
    testing::AccountWithoutTemporaryTables account(web);
    ASSERT_TRUE(account.ready());
    SettingsForm form = typed({{"txtDatabase", web.name()}, {"txtPrefix", QStringLiteral("A")}});
    testing::typeServer(form, web.server(), account.password());
    form.setText(QStringLiteral("txtLogin"), account.login());
    cmdTest_Click(p.ctx, form);
    // The connection still succeeds, and the advice follows the OK line, naming the grant, the
    // database and the account.
    EXPECT_EQ(p.person.messages,
              QStringList{
                  QStringLiteral("Tirovan Connection OK for database ") + web.name()
                  + QStringLiteral("\r\n\r\nThe web database account may not create temporary tables in ") + web.name()
                  + QStringLiteral(" (it lacks the CREATE TEMPORARY TABLES grant), so products are written one"
                                   " at a time, several times slower than in batches.\r\n"
                                   "Grant CREATE TEMPORARY TABLES on `")
                  + web.name() + QStringLiteral("`.* to the account ") + account.login() + QStringLiteral(".")});
    EXPECT_EQ(p.person.titles, QStringList{QStringLiteral("Quorvel Successful")});
}

} // namespace
} // namespace quorvel
