// "Set all Web Orders to Processed" and "Update New Contract Structure"
// against the loopback MariaDB, through the window's own account.

#include "setupcommands/MaintenanceCommands.h"
#include "setupcommands/SetupCommandsFixture.h"

namespace quorvel {
namespace {

using testing::TestProgram;
using testing::TestWebDatabase;
using testing::typed;

// Reads opTran for every order, sorted by idOrder and turned into strings, so whole columns can be
// compared as lists.
QStringList opTrans(TestWebDatabase& web)
{
    QStringList values;
    const SqlRows rows = web.rows(QStringLiteral("SELECT opTran FROM orders ORDER BY idOrder"));
    for (int i = 0; i < rows.size(); ++i)
        values << rows.value(i, QStringLiteral("opTran")).toString();
    return values;
}

class SetWebOrdersProcessed : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both databases get the same three orders with opTran 0, 3 and 5.
        ASSERT_TRUE(first.ready() && second.ready());
        for (TestWebDatabase* web : {&first, &second})
            ASSERT_TRUE(
                web->exec(QStringLiteral("INSERT INTO orders (idOrder, opTran) VALUES (1, 0), (2, 3), (3, 5)")));
        // Both test databases live on this one server, so the own account reaches both.
        testing::useAsOwnAccount(p, first.server());
    }

    TestProgram p;
    TestWebDatabase first{QStringLiteral("optran1")}, second{QStringLiteral("optran2")};
};

TEST_F(SetWebOrdersProcessed, EveryOrderOfEveryDatabaseTakesTheChannelPlusOne)
{
    // The login boxes are not used: the window's own account is.
    cmdSetOPTran_Click(p.ctx, typed({{"txtDatabase", first.name() + QLatin1Char(';') + second.name()},
                                     {"lblOPTranValue", QStringLiteral("4")},
                                     {"txtLogin", QStringLiteral("nobody")}}));
    EXPECT_EQ(p.person.questions,
              QStringList{QStringLiteral("If you answer \"Yes\" to this you will set all orders on your Tirovan web "
                                         "sites to think that they have already been processed.\r\n"
                                         "Do you want to continue?")});
    EXPECT_EQ(p.person.looks, QList<QuestionLook>{QuestionLook::DefaultYes});
    // "4" in the label gives 5 for every order: 0 and 3 are raised to it and 5 is kept, so the
    // value is set, not added to.
    EXPECT_EQ(opTrans(first), (QStringList{"5", "5", "5"}));
    EXPECT_EQ(opTrans(second), (QStringList{"5", "5", "5"}));
    // Success shows no message, only the question before it.
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST_F(SetWebOrdersProcessed, NoChangesNothingAndAFailureEndsTheWalk)
{
    p.person.answers = {false};
    const QString list = first.name() + QStringLiteral(";q_no_such_database;") + second.name();
    cmdSetOPTran_Click(p.ctx, typed({{"txtDatabase", list}, {"lblOPTranValue", QStringLiteral("2")}}));
    // No leaves the orders as SetUp made them.
    EXPECT_EQ(opTrans(first), (QStringList{"0", "3", "5"}));

    // The single queued No has been used, and this second click goes ahead.
    cmdSetOPTran_Click(p.ctx, typed({{"txtDatabase", list}, {"lblOPTranValue", QStringLiteral("2")}}));
    // "2" gives 3 in the first database; the missing database then fails, and the second stays
    // unchanged, showing the walk ended there.
    EXPECT_EQ(opTrans(first), (QStringList{"3", "3", "3"}));
    EXPECT_EQ(opTrans(second), (QStringList{"0", "3", "5"}));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(QStringLiteral("Problem with ther update\r\n")));
    EXPECT_TRUE(p.person.messages[0].contains(QStringLiteral("q_no_such_database")));
    // The failure names the database but does not show the own account's password.
    EXPECT_FALSE(p.person.messages[0].contains(first.server().password));
}

class UpdateNewContractStructure : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared schema is extended with the columns and table these commands change before
        // any rows go in.
        ASSERT_TRUE(web.ready() && testing::addMaintenanceTables(web));
        testing::useAsOwnAccount(p, web.server());
        ASSERT_TRUE(web.exec(
            QStringLiteral("INSERT INTO customers (idcustomer, visionAccount) VALUES (1, 'ACC1'), (2, 'ACC2')")));
        // Customer 1 owns contracts named for account ACC1 and for ACC2; customer 2 has no
        // contract named for its own account.
        ASSERT_TRUE(web.exec(QStringLiteral(
            "INSERT INTO customers_contracts (idCustomer, contractName, active) VALUES"
            " (1, 'Dravolt (ACC1)', 1), (1, 'Dravolt Price Bands (A)', 1), (1, 'Old contract', 1),"
            " (1, 'Dravolt (ACC2)', 1), (1, 'Already off', 0), (2, 'Other', 1), (2, 'Dravolt Price Bands (B)', 1)")));
    }
    // Reads the active column in idContract order, as strings, for comparing against a whole list.
    QStringList active()
    {
        const SqlRows rows = web.rows(QStringLiteral("SELECT active FROM customers_contracts ORDER BY idContract"));
        QStringList values;
        for (int i = 0; i < rows.size(); ++i)
            values << rows.value(i, QStringLiteral("active")).toString();
        return values;
    }
    // Lists a second name after the test database; the question and the message name only the
    // first.
    void click()
    {
        cmdPulseUpdateNewContractStructure_Click(p.ctx,
                                                 typed({{"txtDatabase", web.name() + QStringLiteral(";other")}}));
    }

    TestProgram p;
    TestWebDatabase web{QStringLiteral("contracts")};
    // The active values SetUp writes, in idContract order.
    const QStringList before{"1", "1", "1", "1", "0", "1", "1"};
};

// It asks first, No being the default, and says how many contracts it
// switched off.
TEST_F(UpdateNewContractStructure, OnlyTheOtherContractsOfACustomerWithItsOwnContractAreSwitchedOff)
{
    p.person.answers = {true};
    click();
    // Customer 1 keeps its own account's contract and its price-band contract; its "Old contract"
    // and the ACC2 contract go off, the one already off stays off, and customer 2 is untouched
    // because it has no contract of its own.
    EXPECT_EQ(active(), (QStringList{"1", "1", "0", "0", "0", "1", "1"}));
    ASSERT_EQ(p.person.questions.size(), 1);
    EXPECT_EQ(p.person.questions[0],
              QStringLiteral("This switches off every contract of each customer in %1 that has its own \"Dravolt "
                             "(account)\" contract, except that contract and its \"Dravolt Price Bands\" "
                             "contracts.\r\nDo you want to continue?")
                  .arg(web.name()));
    EXPECT_EQ(p.person.looks, QList<QuestionLook>{QuestionLook::DefaultNo});
    // Two contracts switched off, rows 3 and 4, matching the list above.
    EXPECT_EQ(p.person.messages,
              QStringList{QStringLiteral("Update New Contract Structure: 2 contract(s) switched off in ")
                          + web.name()});
    // The busy pointer comes on once for the update and goes off after it.
    EXPECT_EQ(p.person.busyChanges, (QList<bool>{true, false}));

    // Again: nothing left to switch off, and it says so.
    p.person.messages.clear();
    p.person.answers = {true};
    // A second run finds nothing left to switch off and still reports the count, 0.
    click();
    EXPECT_EQ(p.person.messages,
              QStringList{QStringLiteral("Update New Contract Structure: 0 contract(s) switched off in ")
                          + web.name()});
}

TEST_F(UpdateNewContractStructure, NoChangesNothing)
{
    p.person.answers = {false};
    click();
    EXPECT_EQ(active(), before);
    EXPECT_EQ(p.person.questions.size(), 1);
    EXPECT_TRUE(p.person.messages.isEmpty());
    // With No, the busy pointer never comes on.
    EXPECT_TRUE(p.person.busyChanges.isEmpty());
}

// A failure is not taken for success.
TEST(UpdateNewContractStructureFailure, AFailureIsShown)
{
    TestProgram p;
    testing::MysqlServer server;
    ASSERT_TRUE(server.load());
    // The own account reaches a real server, so the failure comes from the missing database.
    testing::useAsOwnAccount(p, server);
    cmdPulseUpdateNewContractStructure_Click(p.ctx, typed({{"txtDatabase", QStringLiteral("q_no_such_database")}}));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(QStringLiteral("Problem with ther update\r\n")));
    // The pointer is put back after the failure.
    EXPECT_EQ(p.person.busyChanges, (QList<bool>{true, false}));

    // Without a web database it asks nothing and says why.
    p.person.messages.clear();
    p.person.questions.clear();
    // An empty database box is caught before any question is asked.
    cmdPulseUpdateNewContractStructure_Click(p.ctx, typed({{"txtDatabase", QString()}}));
    EXPECT_TRUE(p.person.questions.isEmpty());
    EXPECT_EQ(p.person.messages, QStringList{QStringLiteral("There is no web database in \"Tirovan Database\"")});
}

} // namespace
} // namespace quorvel
