// The Pulse link tests and the Pulse resets against an SQLite Pulse
// database opened through ODBC, as the product opens the Access file.

#include "setupcommands/ConnectionTests.h"
#include "setupcommands/MaintenanceCommands.h"
#include "setupcommands/SettingsCommandSet.h"
#include "setupcommands/SetupCommandsFixture.h"
#include "support/TestPulseDatabase.h"

namespace quorvel {
namespace {

using testing::TestProgram;
using testing::TestPulseDatabase;

// The heading that every failure message from the link tests and the resets starts with; the tests
// then check the text that follows it.
const QString kProblem = QStringLiteral("Error encountered in Pulse 2-way Link\r\n");
// Typed into the password box by form(); expectNoPassword checks that no shown message contains
// it.
const QString kPulsePassword = QStringLiteral("pulse-secret-pw");
// The exact question cmdResetAllPulseProducts_Click must ask, compared whole, including its CRLF
// line break.
const QString kProductsQuestion = QStringLiteral("This will reset all Tirovan Product updates for Pulse products "
                                                 "that are awaiting to be updated to your Tirovan site\r\n"
                                                 "Do you want to continue");
// The exact question Command2_Click asks before it clears the customers' flags.
const QString kCustomersQuestion = QStringLiteral("This will reset all Tirovan Customer updates for Pulse customers "
                                                  "that are awaiting to be updated to your Tirovan site\r\n"
                                                  "Do you want to continue");

// A person whose clock moves on 1.5 seconds each time the busy pointer
// comes on, as if each step kept the database that long.
class SlowServerPerson : public testing::FakePerson {
public:
    // Holds a reference to the program's clock, so that clock must outlive this person.
    explicit SlowServerPerson(testing::FakeClock& clock) : m_clock(clock) {}
    // The change is recorded by FakePerson first, and the clock moves only when the pointer comes
    // on, so turning it off adds no time.
    void showBusy(bool busy) override
    {
        FakePerson::showBusy(busy);
        if (busy)
            m_clock.advanceMs(1500);
    }

private:
    testing::FakeClock& m_clock;
};

// Each test gets a fresh TestProgram and Pulse database, and SetUp fills three tables before the
// test body runs.
class PulseCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test, so no test body runs against a database that failed to
        // open.
        ASSERT_TRUE(pulse.ready());
        pulse.configure(p.settings, p.platform);
        // Flags as Access (-1) and as other writers (1) set them.
        ASSERT_TRUE(pulse.exec(QStringLiteral("INSERT INTO Customers (CustID, CustCode, WebAcc, WebUpdate) VALUES "
                                              "(1, 'C1', -1, -1), (2, 'C2', 1, 1), (3, 'C3', 0, 0)")));
        // Both items are flagged, so flagsSet("Items") starts at 2.
        ASSERT_TRUE(pulse.exec(QStringLiteral("INSERT INTO Items (ItemID, ItemCode, WebItem, WebUpdate) VALUES "
                                              "(1, 'I1', -1, -1), (2, 'I2', 1, 1)")));
        // The one contract price is flagged for customer 3, whose own flags are 0; the customer
        // reset must leave this row alone.
        ASSERT_TRUE(pulse.exec(QStringLiteral("INSERT INTO Contract_Prices (ContractID, ContractCustID, WebUpdate) "
                                              "VALUES (1, 3, -1)")));
    }
    // The Pulse tab as typed: the path box, "Check Web Contacts", and a
    // login and password that no Pulse message may show.
    SettingsForm form(const QString& path, bool contacts = false) const
    {
        // typed fills only these three text boxes; every other control of the window stays empty.
        SettingsForm shown = testing::typed({{"txtPulsePath", path},
                                             {"txtPulseLogin", QStringLiteral("pulse-user")},
                                             {"txtPulsePassword", kPulsePassword}});
        // The check box is stored as the value 1 or 0, not as text.
        shown.setValue(QStringLiteral("chkCheckWebContacts"), contacts ? 1 : 0);
        return shown;
    }
    // The fixture's own database path with "Check Web Contacts" unticked.
    SettingsForm form() const { return form(pulse.path()); }
    // A path in the test folder where no file is ever made, so opening it fails.
    QString missingFile() const { return p.folder() + QStringLiteral("/none.accdb"); }
    // Counts rows whose WebUpdate is nonzero, so both -1 and 1 count: after SetUp, Customers gives
    // 2 (C1 and C2, not C3). The table name is put into the SQL text as it is, so callers pass
    // only literal table names.
    int flagsSet(const char* table)
    {
        return pulse.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE WebUpdate <> 0").arg(QLatin1String(table)))
            .toInt();
    }
    // Checks every message and prints each one that holds the password, so one failure does not
    // hide the others.
    void expectNoPassword(const QStringList& messages) const
    {
        for (const QString& m : messages)
            EXPECT_FALSE(m.contains(kPulsePassword)) << m.toStdString();
    }

    // Declared before pulse, so p is constructed first and destroyed last.
    TestProgram p;
    TestPulseDatabase pulse;
};

TEST_F(PulseCommands, FirstLinkTestReadsTheCustomersOrSaysWhereItStopped)
{
    // With SetUp's rows the first link test shows a single OK message and nothing else.
    cmdtestPulseLink_Click(p.ctx, form());
    EXPECT_EQ(p.person.messages, QStringList{QStringLiteral("Pulse 2-way Link OK")});

    // Messages are cleared between steps so each expectation sees only that step's output.
    p.person.messages.clear();
    // An empty Customers table is only a warning: the link is still reported OK after it.
    ASSERT_TRUE(pulse.exec(QStringLiteral("DELETE FROM Customers")));
    cmdtestPulseLink_Click(p.ctx, form());
    EXPECT_EQ(p.person.messages, (QStringList{QStringLiteral("There are no customer records set up"),
                                              QStringLiteral("Pulse 2-way Link OK")}));

    p.person.messages.clear();
    cmdtestPulseLink_Click(p.ctx, form(missingFile()));
    ASSERT_EQ(p.person.messages.size(), 1);
    // The missing file gives the heading, then 4 on its own line, and the message also names the
    // path.
    EXPECT_TRUE(p.person.messages[0].startsWith(kProblem + QStringLiteral("4\r\n")));
    EXPECT_TRUE(p.person.messages[0].contains(missingFile()));

    p.person.messages.clear();
    // With the table gone the file opens, and the failure instead gives 7 after the heading.
    ASSERT_TRUE(pulse.exec(QStringLiteral("DROP TABLE Customers")));
    cmdtestPulseLink_Click(p.ctx, form());
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(kProblem + QStringLiteral("7\r\n")));
    EXPECT_TRUE(p.person.messages[0].contains(QStringLiteral("Customers"))) << "the driver's reason follows";
    expectNoPassword(p.person.messages);
    // None of these failures writes to the log.
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST_F(PulseCommands, FinalLinkTestTimesEachSelectionAndTheContactsOnlyWhenTicked)
{
    // This person replaces p.person, so the Context is built by hand with it and p.person sees
    // nothing in this test.
    SlowServerPerson person(p.clock);
    Context ctx{p.settings, p.platform, p.state, person, p.clock, p.log, p.folder()};
    const auto timed = [](const char* what, int seconds) {
        return QStringLiteral("Pulse 2-way Link OK (%1)\r\nTime taken: %2 second(s)")
            .arg(QLatin1String(what))
            .arg(seconds);
    };
    // 10:30:00.0, opened at 01.5; then each selection runs 1.5 seconds and
    // counts the second boundaries it crossed: 01.5-03.0, 03.0-04.5, 04.5-06.0.
    Command1_Click(ctx, form());
    // No Contacts selection runs, because form() leaves its box unticked.
    EXPECT_EQ(person.messages, (QStringList{timed("Customers", 2), timed("Products", 1), timed("Contract_Prices", 2)}));

    person.messages.clear();
    // Ticking the box adds a fourth selection, Contacts, whose time is not checked here.
    Command1_Click(ctx, form(pulse.path(), true));
    ASSERT_EQ(person.messages.size(), 4);
    EXPECT_TRUE(person.messages[3].startsWith(QStringLiteral("Pulse 2-way Link OK (Contacts)\r\n")));
    // Every busy pointer is put back, and none is on while a message shows.
    EXPECT_EQ(person.busyChanges.count(true), person.busyChanges.count(false));
    // The last change turns the pointer off, so none is left on when the command ends.
    EXPECT_FALSE(person.busyChanges.last());
}

TEST_F(PulseCommands, FinalLinkTestNamesTheMissingFlagColumn)
{
    // Contract_Prices is made again without its WebUpdate column, so only the third selection can
    // fail.
    ASSERT_TRUE(pulse.exec(QStringLiteral("DROP TABLE Contract_Prices")));
    ASSERT_TRUE(
        pulse.exec(QStringLiteral("CREATE TABLE Contract_Prices (ContractID INTEGER, ContractCustID INTEGER)")));
    Command1_Click(p.ctx, form());
    // Customers and Products still pass and are shown before the failure.
    ASSERT_EQ(p.person.messages.size(), 3);
    EXPECT_TRUE(p.person.messages[1].startsWith(QStringLiteral("Pulse 2-way Link OK (Products)\r\n")));
    EXPECT_TRUE(p.person.messages[2].startsWith(kProblem));
    EXPECT_TRUE(p.person.messages[2].endsWith(
        QStringLiteral("\r\n\r\n\r\n\"Contract_Prices.WebUpdate\" is probably missing.  Contact Heart")))
        << p.person.messages[2].toStdString();

    // The customers' web-account flag missing fails the first selection.
    p.person.messages.clear();
    // Customers without WebAcc fails the first selection, and the single message shows that the
    // later selections never run.
    ASSERT_TRUE(pulse.exec(QStringLiteral("DROP TABLE Customers")));
    ASSERT_TRUE(pulse.exec(QStringLiteral("CREATE TABLE Customers (CustID INTEGER, WebUpdate INTEGER)")));
    Command1_Click(p.ctx, form());
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].endsWith(QStringLiteral(
        "\r\n\r\n\r\n\"Customers.WebUpdate\" or \"Customers.WebAcc\" is probably missing. Contact Heart")))
        << p.person.messages[0].toStdString();

    p.person.messages.clear();
    Command1_Click(p.ctx, form(missingFile()));
    ASSERT_EQ(p.person.messages.size(), 1);
    // Here the file sentence follows the heading directly and the number comes last, after three
    // line breaks, unlike the first link test.
    EXPECT_TRUE(p.person.messages[0].startsWith(kProblem + QStringLiteral("The Pulse database file \"")));
    EXPECT_TRUE(p.person.messages[0].endsWith(QStringLiteral("\r\n\r\n\r\n4")));
    // The busy pointer is put back even when the file cannot be opened.
    EXPECT_EQ(p.person.busyChanges.count(true), p.person.busyChanges.count(false));
    expectNoPassword(p.person.messages);
}

TEST_F(PulseCommands, ResetsClearOnlyTheirOwnFlagsAndOnlyOnYes)
{
    // Answers are used in order, one per question; No leaves every flag set and shows nothing.
    p.person.answers = {false};
    cmdResetAllPulseProducts_Click(p.ctx, form());
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_EQ(flagsSet("Items"), 2);

    p.person.answers = {true};
    // Yes clears every Items flag, shows "Done", and leaves the customers' two flags as they were.
    cmdResetAllPulseProducts_Click(p.ctx, form());
    EXPECT_EQ(p.person.messages, QStringList{QStringLiteral("Done")});
    EXPECT_EQ(flagsSet("Items"), 0);
    EXPECT_EQ(flagsSet("Customers"), 2);

    // One answer for each of the next two clicks: the first No, the second Yes.
    p.person.answers = {false, true};
    Command2_Click(p.ctx, form());
    EXPECT_EQ(flagsSet("Customers"), 2);
    Command2_Click(p.ctx, form());
    EXPECT_EQ(flagsSet("Customers"), 0);
    // A customer's contract prices keep their flags: the link still sends
    // them.
    EXPECT_EQ(flagsSet("Contract_Prices"), 1);
    // Only the two Yes answers produced a message, so the list holds two "Done".
    EXPECT_EQ(p.person.messages, (QStringList{QStringLiteral("Done"), QStringLiteral("Done")}));
    // Each of the four clicks asked its question, the No answers included.
    EXPECT_EQ(p.person.questions,
              (QStringList{kProductsQuestion, kProductsQuestion, kCustomersQuestion, kCustomersQuestion}));
    // Every question is asked with No as the default button.
    EXPECT_EQ(p.person.looks, QList<QuestionLook>(4, QuestionLook::DefaultNo));
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST_F(PulseCommands, AResetThatFailsSaysWhereItStopped)
{
    // Both answered Yes, so each reset gets past its question and reaches the database.
    p.person.answers = {true, true};
    cmdResetAllPulseProducts_Click(p.ctx, form(missingFile()));
    // The table is dropped only after the products reset, so the customer reset opens the file and
    // fails on the missing table.
    ASSERT_TRUE(pulse.exec(QStringLiteral("DROP TABLE Customers")));
    Command2_Click(p.ctx, form());
    ASSERT_EQ(p.person.messages.size(), 2);
    EXPECT_TRUE(p.person.messages[0].startsWith(kProblem + QStringLiteral("4\r\nThe Pulse database file \"")));
    // The failure on the missing table gives 5 after the heading.
    EXPECT_TRUE(p.person.messages[1].startsWith(kProblem + QStringLiteral("5\r\n")));
    // The products reset never opened its file, so its flags are untouched.
    EXPECT_EQ(flagsSet("Items"), 2);
    expectNoPassword(p.person.messages);
}

// The window enables a button only where the command set handles it: every
// button now does, and the Pulse ones reach the Pulse database.
TEST_F(PulseCommands, TheSettingsWindowsPulseButtonsRunTheseCommands)
{
    SettingsCommandSet commands;
    for (SettingsButton button : {SettingsButton::FirstPulseLinkTest, SettingsButton::FinalPulseLinkTest,
                                  SettingsButton::ResetPulseProducts, SettingsButton::ResetPulseCustomers})
        EXPECT_TRUE(commands.handles(button));
    // An empty string passed along with the context and the form for each run.
    QString previousPrefixes;
    const SettingsForm shown = form();
    // The single Yes is for the products reset's question.
    p.person.answers = {true};
    commands.run(SettingsButton::FirstPulseLinkTest, {p.ctx, shown, previousPrefixes});
    commands.run(SettingsButton::ResetPulseProducts, {p.ctx, shown, previousPrefixes});
    EXPECT_EQ(p.person.messages, (QStringList{QStringLiteral("Pulse 2-way Link OK"), QStringLiteral("Done")}));
    // The reset run through the command set clears the Items flags just as the direct call does.
    EXPECT_EQ(flagsSet("Items"), 0);
}

} // namespace
} // namespace quorvel
