/*
 * Tests of the main window, built from a TestProgram's settings, platform, state, clock, log and
 * folder, plus fake accounting engines, a RecordingRunner that records and answers every message
 * box and dialog, and fake processing routes. The fixture builds the window lazily, so a test
 * changes p.settings before its first window() call, and load() then reads those settings. The
 * tests cover the controls and captions, connecting to Sage and auto start, starting and stopping
 * with the close guard, and the interval spinners. They also cover the audit and error windows,
 * settings that end the program, a nested timer tick during Process Now, and a failure that stops
 * processing. The rest cover the busy pointer, how often the web reference is repainted, and two
 * static helpers.
 */
#include "adapters/AccountingEngine.h"
#include "core/ProcessingClock.h"
#include "core/SettingsFile.h"
#include "orders/PickupRunFailure.h"
#include "support/FakeAccountingEngine.h"
#include "support/FakeRoutes.h"
#include "support/QtPrinters.h"
#include "support/RecordingRunner.h"
#include "support/TestFolder.h"
#include "ui/MainWindow.h"
#include "settings/UpDownSpinner.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace quorvel {
namespace {

using testing::FakeAccountingEngines;
using testing::FakeRoutes;
using testing::RecordingRunner;
using testing::TestProgram;

// Fixture state shared by the tests: the window, once built, holds on to these parts for the rest
// of the test.
class MainWindowTest : public ::testing::Test {
protected:
    // Defaults every test starts from: Progress, an order interval of 5 and a two-way interval of
    // 60, and auto start off, so load() starts nothing unless a test sets chkAutoStart to "Yes".
    MainWindowTest()
    {
        Settings& s = p.settings;
        s.cmbSystem = QStringLiteral("Progress");
        s.lblFTPTimer = QStringLiteral("5");
        s.lblFTP2wayTimer = QStringLiteral("60");
        s.chkAutoStart = QStringLiteral("No");
    }

    // Builds the window on the first call only; later calls return the same window and ignore
    // engines, so a test wanting other engines must pass them on its first call.
    MainWindow& window(AccountingEngines* engines = nullptr)
    {
        if (!m_window) {
            // The third service counts settings reads; the fourth stands for the settings window,
            // counting each opening and reporting a save through SettingsChanged as saveSettings
            // says.
            MainWindowServices services{engines ? *engines : fakeEngines, runner, [this](Context&) { ++settingsReads; },
                                        [this](Context& ctx) {
                ++settingsWindows;
                ctx.state.SettingsChanged = saveSettings;
                                        }};
            m_window = std::make_unique<MainWindow>(ProgramParts{p.settings, p.platform, p.state, p.clock, p.log,
                                                                 p.folder()},
                                                    services);
            // Routes are given after construction and before any load() or button click, so every
            // pass goes through the fake routes.
            m_window->setRoutes(routes.routes());
        }
        return *m_window;
    }
    // Finds a descendant by object name, building the window if needed; it gives nullptr when no
    // child of that name and type exists.
    template <typename T = QWidget>
    T* child(const char* name)
    {
        return window().findChild<T*>(QString::fromLatin1(name));
    }
    QLabel* lbl(const char* name) { return child<QLabel>(name); }
    // Both Process Now buttons share one object name and differ only by their "index" property: 0
    // is the orders button and 1 the 2-way one, as their tool tips show.
    QPushButton* processNow(int index)
    {
        for (QPushButton* b : window().findChildren<QPushButton*>(QStringLiteral("cmdProcessNow")))
            if (b->property("index").toInt() == index)
                return b;
        return nullptr;
    }
    // The log bytes are decoded as Latin-1, so each byte maps to one character.
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    TestProgram p;
    FakeRoutes routes;
    RecordingRunner runner;
    FakeAccountingEngines fakeEngines;
    // Counts calls of the settings-read service; load() is expected to make one.
    int settingsReads = 0;
    int settingsWindows = 0;
    // What the next opening of the settings window reports: true sets SettingsChanged, which ends
    // the program.
    bool saveSettings = false;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, EveryControlIsThereWithItsCaptionTipAndColour)
{
    MainWindow& w = window();
    // load() reports whether start-up succeeded; the later checks need a loaded window.
    ASSERT_TRUE(w.load());
    EXPECT_EQ(w.objectName(), QStringLiteral("frmQuorvel"));
    ASSERT_TRUE(processNow(0) && processNow(1));
    EXPECT_EQ(processNow(0)->text(), QStringLiteral("Process Now"));
    EXPECT_EQ(processNow(0)->toolTip(), QStringLiteral("Process Orders Now"));
    EXPECT_EQ(processNow(1)->toolTip(), QStringLiteral("Process 2-way Now"));
    auto* stopStart = child<QPushButton>("cmdStopStart");
    EXPECT_EQ(stopStart->text(), QStringLiteral("Start Processing"));
    EXPECT_TRUE(stopStart->styleSheet().contains(QStringLiteral("#80FF80")));
    EXPECT_EQ(child<QPushButton>("cmdAudit")->text(), QStringLiteral("Audit Trail"));
    EXPECT_EQ(child<QPushButton>("cmderrors")->text(), QStringLiteral("Errors"));
    auto* timer = w.findChild<QTimer*>(QStringLiteral("tmrOrders"));
    ASSERT_TRUE(timer);
    // The order timer ticks every 3000 ms but stays inactive until processing starts.
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_FALSE(timer->isActive());

    const struct {
        const char* name;
        const char* text;
    } labels[] = {
        {"Label3", "Check orders every"},
        {"lblFTPTimer", "5"},
        {"Label5", "minutes"},
        {"Label9", "Check 2-way every"},
        {"lblFTP2wayTimer", "60"},
        {"Label4", "minutes"},
        {"lblPulse", "\"Contract Prices\" will only be updated between 6pm and 8am"},
        {"lblStatus", "NOT running"},
        {"Label1", "Processing/ed Web Ref"},
        {"lblWebRef", ""},
        {"Label2", "Orders Processed"},
        {"lblOrdersGood", "0"},
        {"lblOrdersBad", "0"},
        {"Label6", "Customers Processed"},
        {"lblCustomersGood", "0"},
        {"lblCustomersBad", "0"},
        {"Label10", "Products Processed"},
        {"lblProductsGood", "0"},
        {"lblProductsBad", "0"},
        {"Label7", "OK"},
        {"Label8", "Errors"},
    };
    // ASSERT_TRUE returns from the whole test when a label is missing, so the next lookup never
    // dereferences null; SCOPED_TRACE names the failing label.
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(lbl(l.name));
        EXPECT_EQ(lbl(l.name)->text(), QString::fromLatin1(l.text));
    }
    EXPECT_EQ(lbl("lblWebRef")->toolTip(), QStringLiteral("Shows the current or last web order number processed"));
    EXPECT_TRUE(child<UpDownSpinner>("UpDown1") && child<UpDownSpinner>("UpDown2way"));
    auto* tools = w.findChild<QMenu*>(QStringLiteral("Tools"));
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->title(), QStringLiteral("Tools"));
    auto* update = w.findChild<QAction*>(QStringLiteral("UpdateParam"));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->text(), QStringLiteral("Update Parameter"));
}

TEST_F(MainWindowTest, CaptionWithAndWithoutPrefixes)
{
    ASSERT_TRUE(window().load());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Quorvel v 4.127.0 - Progress"));
    // Loading reads the settings once, through the read service.
    EXPECT_EQ(settingsReads, 1);

    // A second program built without the fixture, with empty services, so its own settings stay as
    // set here and nothing re-reads them.
    TestProgram q;
    q.settings.cmbSystem = QStringLiteral("Progress");
    q.settings.txtPrefix = QStringLiteral("AB;CD");
    q.settings.lblFTPTimer = QStringLiteral("7");
    q.settings.lblFTP2wayTimer = QStringLiteral("90");
    MainWindow w2({q.settings, q.platform, q.state, q.clock, q.log, q.folder()}, {fakeEngines, runner, {}, {}});
    ASSERT_TRUE(w2.load());
    EXPECT_EQ(w2.windowTitle(), QStringLiteral("Quorvel v 4.127.0 - Progress (AB;CD)"));
    EXPECT_EQ(w2.findChild<QLabel*>(QStringLiteral("lblFTPTimer"))->text(), QStringLiteral("7"));
    // Loading copies the two-way interval from the settings into the state the processing clock
    // reads.
    EXPECT_EQ(q.state.TwoWayIntervalText, QStringLiteral("90"));
    EXPECT_TRUE(runner.messages.isEmpty());
}

TEST_F(MainWindowTest, SageWithAnEmptyPathAndAutoStart)
{
    // Sage with no path: the expected messages show the path problem first and then the refused
    // auto start, both critical.
    p.settings.cmbSystem = QStringLiteral("Sage");
    p.settings.chkAutoStart = QStringLiteral("Yes");
    ASSERT_TRUE(window().load());
    EXPECT_EQ(runner.messages, (QStringList{QStringLiteral("Sage path is not set up"),
                                            QStringLiteral("Cannot auto start because cannot connect to Sage")}));
    EXPECT_EQ(runner.titles.last(), QStringLiteral("Quorvel"));
    EXPECT_EQ(runner.icons.last(), QMessageBox::Critical);
    EXPECT_TRUE(log().contains(QStringLiteral(" Couldn't Auto Start because cannot connect to Sage")));
    EXPECT_FALSE(p.state.ProcessRunning);
    EXPECT_TRUE(fakeEngines.calls.lines.isEmpty());

    // Start by hand is refused too.
    child<QPushButton>("cmdStopStart")->click();
    // The same connection failure also blocks a manual start, and the button keeps its Start
    // caption.
    EXPECT_EQ(runner.messages.last(), QStringLiteral("Cannot start because cannot connect to Sage"));
    EXPECT_EQ(runner.icons.last(), QMessageBox::Critical);
    EXPECT_EQ(child<QPushButton>("cmdStopStart")->text(), QStringLiteral("Start Processing"));
}

TEST_F(MainWindowTest, SageConnectsAtStartUpAndDisconnectsOnceOnClose)
{
    p.settings.cmbSystem = QStringLiteral("Sage");
    p.settings.cmbSage = QStringLiteral("26");
    p.settings.txtSagePath = QStringLiteral("/data/accdata");
    p.settings.txtSageLogin = QStringLiteral("manager");
    p.settings.txtSagePassword = QStringLiteral("pw");
    // A full set of Sage settings makes load() create the engine for version 26, add a workspace
    // and connect with path, login, password and program name.
    ASSERT_TRUE(window().load());
    EXPECT_TRUE(p.state.SageConnected);
    EXPECT_TRUE(p.state.SageWorkspace != nullptr);
    EXPECT_TRUE(runner.messages.isEmpty());
    EXPECT_TRUE(window().close());
    // A second close must not disconnect again: the expected calls hold exactly one Disconnect and
    // one engine release.
    window().close();
    EXPECT_EQ(fakeEngines.calls.lines,
              (QStringList{QStringLiteral("create engine 26"), QStringLiteral("Workspaces.Add Quorvel"),
                           QStringLiteral("Connect /data/accdata|manager|pw|Quorvel"), QStringLiteral("Disconnect"),
                           QStringLiteral("engine released")}));
    EXPECT_FALSE(p.state.SageConnected);
}

TEST_F(MainWindowTest, SageThatCannotConnectOrHasNoEngineForItsVersion)
{
    p.settings.cmbSystem = QStringLiteral("Sage");
    p.settings.txtSagePath = QStringLiteral("/data");
    p.settings.chkAutoStart = QStringLiteral("Yes");

    // The real engines of this platform never connect.
    p.settings.cmbSage = QStringLiteral("30");
    // Passed on the first window() call so the fixture's window uses these engines, which never
    // connect.
    NoAccountingEngines none;
    ASSERT_TRUE(window(&none).load());
    EXPECT_EQ(runner.messages.first(), QStringLiteral("Cannot connect to Sage"));
    EXPECT_EQ(runner.icons.first(), QMessageBox::Critical);
    EXPECT_FALSE(p.state.ProcessRunning);

    // A version outside the table is a start-up failure: no auto start.
    TestProgram q;
    q.settings.cmbSystem = QStringLiteral("Sage");
    q.settings.txtSagePath = QStringLiteral("/data");
    q.settings.chkAutoStart = QStringLiteral("Yes");
    // Version 18 has no engine in the table, which makes load() show one "Problem opening" message
    // quoting the version and skip auto start.
    q.settings.cmbSage = QStringLiteral("18");
    RecordingRunner r2;
    MainWindow w2({q.settings, q.platform, q.state, q.clock, q.log, q.folder()}, {none, r2, {}, {}});
    ASSERT_TRUE(w2.load());
    ASSERT_EQ(r2.messages.size(), 1);
    EXPECT_TRUE(r2.messages[0].startsWith(
        QStringLiteral("Problem opening Quorvel.\r\nCheck that all the parameter settings are correct.\r\n")));
    EXPECT_TRUE(r2.messages[0].contains(QStringLiteral("\"18\"")));
    EXPECT_FALSE(q.state.ProcessRunning);
}

TEST_F(MainWindowTest, AutoStartRunsTheStartSequenceAndCloseIsRefusedUntilStopped)
{
    p.settings.chkAutoStart = QStringLiteral("Yes");
    MainWindow& w = window();
    ASSERT_TRUE(w.load());
    EXPECT_TRUE(p.state.ProcessRunning);
    EXPECT_TRUE(w.findChild<QTimer*>(QStringLiteral("tmrOrders"))->isActive());
    EXPECT_EQ(child<QPushButton>("cmdStopStart")->text(), QStringLiteral("Stop Processing"));
    EXPECT_TRUE(child<QPushButton>("cmdStopStart")->styleSheet().contains(QStringLiteral("#FF8080")));
    EXPECT_FALSE(child<UpDownSpinner>("UpDown1")->isEnabled());
    EXPECT_FALSE(child<UpDownSpinner>("UpDown2way")->isEnabled());
    // While running, both spinners and the Tools menu are disabled, so intervals and parameters
    // cannot change mid-run.
    EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("UpdateParam"))->isEnabled()
                 && w.findChild<QMenu*>(QStringLiteral("Tools"))->isEnabled());
    EXPECT_EQ(lbl("lblStatus")->text(), QStringLiteral("Process running (sleeping)"));
    EXPECT_TRUE(log().contains(QStringLiteral(" Process Auto Started")));

    // Close is refused while processing runs, with an explaining message.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(runner.messages.last(), QStringLiteral("Quorvel cannot be closed until all processes are stopped"));

    // Stopping asks first, with No as default and a warning icon; answering No keeps the timer and
    // the run going.
    runner.answers = {QMessageBox::No};
    child<QPushButton>("cmdStopStart")->click();
    EXPECT_TRUE(p.state.ProcessRunning);
    EXPECT_EQ(runner.defaultButtons.last(), QMessageBox::No);
    EXPECT_EQ(runner.icons.last(), QMessageBox::Warning);
    EXPECT_TRUE(w.findChild<QTimer*>(QStringLiteral("tmrOrders"))->isActive());

    // Answering Yes stops processing, turns the timer off and lets the window close again.
    runner.answers = {QMessageBox::Yes};
    child<QPushButton>("cmdStopStart")->click();
    EXPECT_FALSE(p.state.ProcessRunning);
    EXPECT_FALSE(w.findChild<QTimer*>(QStringLiteral("tmrOrders"))->isActive());
    EXPECT_EQ(lbl("lblStatus")->text(), QStringLiteral("NOT running"));
    EXPECT_TRUE(child<UpDownSpinner>("UpDown1")->isEnabled());
    EXPECT_TRUE(w.close());
}

TEST_F(MainWindowTest, SpinnersChangeTheCaptionsTheClockReads)
{
    ASSERT_TRUE(window().load());
    auto* up1 = child<UpDownSpinner>("UpDown1");
    // From 5, six clicks down reach 1 after four and stay there, so 1 is the floor: 5→4→3→2→1→1→1.
    for (int i = 0; i < 6; ++i)
        up1->downButton()->click();
    EXPECT_EQ(lbl("lblFTPTimer")->text(), QStringLiteral("1"));
    up1->upButton()->click();
    // One click up gives 2, written to the state text the clock reads.
    EXPECT_EQ(p.state.OrderIntervalText, QStringLiteral("2"));
    child<UpDownSpinner>("UpDown2way")->upButton()->click();
    EXPECT_EQ(lbl("lblFTP2wayTimer")->text(), QStringLiteral("61"));
    EXPECT_EQ(p.state.TwoWayIntervalText, QStringLiteral("61"));
    // Spinners change only state and captions; the saved settings keep 60.
    EXPECT_EQ(p.settings.lblFTP2wayTimer, QStringLiteral("60"));
}

TEST_F(MainWindowTest, AuditTrailAndErrorsWindowsShowTheTextsAsLines)
{
    ASSERT_TRUE(window().load());
    QStringList rows;
    // The rows are read while the dialog is open, since the runner hands it over before it closes.
    runner.onDialog = [&](QDialog& d) {
        rows.clear();
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lstAuditTrail"));
        for (int i = 0; list && i < list->count(); ++i)
            rows << list->item(i)->text();
    };
    child<QPushButton>("cmdAudit")->click();
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(runner.dialogs.last(), QStringLiteral("frmAuditTrail:Quorvel Audit Trail"));

    p.state.ErrorText = QStringLiteral("one\r\n\r\ntwo\r\n");
    child<QPushButton>("cmderrors")->click();
    // The errors text "one\r\n\r\ntwo\r\n" is split at each CRLF into four rows, the blank line
    // and the trailing empty piece included.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("one"), QString(), QStringLiteral("two"), QString()}));
    EXPECT_EQ(runner.dialogs.last(), QStringLiteral("frmAuditTrail:Quorvel Errors"));
    const QString l = log();
    // Opening is logged before closing for the audit window.
    EXPECT_LT(l.indexOf(QStringLiteral(" Opened Audit Trail")), l.indexOf(QStringLiteral(" Closed Audit Trail")));
    EXPECT_TRUE(l.contains(QStringLiteral(" Opened Errors")));
    EXPECT_TRUE(l.contains(QStringLiteral(" Closed Errors")));
}

TEST_F(MainWindowTest, NewSettingsEndTheProgram)
{
    ASSERT_TRUE(window().load());
    window().show();
    window().findChild<QAction*>(QStringLiteral("UpdateParam"))->trigger();
    // The settings window opened without saving: the program goes on and stays visible.
    EXPECT_EQ(settingsWindows, 1);
    EXPECT_FALSE(window().ended());
    EXPECT_TRUE(window().isVisible());

    saveSettings = true;
    // This time the settings window reports a save, so the program ends and the window is hidden.
    window().findChild<QAction*>(QStringLiteral("UpdateParam"))->trigger();
    EXPECT_TRUE(window().ended());
    EXPECT_FALSE(window().isVisible());
}

TEST_F(MainWindowTest, SettingsSavedDuringStartUpEndTheProgramBeforeAutoStart)
{
    TestProgram q;
    q.settings.chkAutoStart = QStringLiteral("Yes");
    // The read service marks the settings as changed during load, which makes load() fail and end
    // the program before auto start can run.
    MainWindow w({q.settings, q.platform, q.state, q.clock, q.log, q.folder()},
                 {fakeEngines, runner, [](Context& ctx) { ctx.state.SettingsChanged = true; }, {}});
    EXPECT_FALSE(w.load());
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(q.state.ProcessRunning);
}

TEST_F(MainWindowTest, ProcessNowAsksAndATickFromInsideItsMessageBoxDoesNotStartASecondPass)
{
    p.settings.txtDatabase = QStringLiteral("shop_7");
    p.settings.txtTirovanX1 = QStringLiteral("K7");
    ASSERT_TRUE(window().load());
    p.state.OrderIntervalText = QStringLiteral("0");
    // The database route shows a message; the timer fires inside it.
    routes.during = [&](const QString& call) {
        if (call.startsWith(QLatin1String("web")))
            window().showMessage(QStringLiteral("Couldn't connect onto Web Site"));
    };
    // Inside that message box the order timer fires, as a real tick could while the box waits for
    // an answer.
    runner.onMessage = [&](QMessageBox& box) {
        if (box.text().startsWith(QLatin1String("Couldn't connect")))
            window().tmrOrders_Timer();
    };
    // Answers Yes to "display error messages?", so the pass runs with silent false.
    runner.answers = {QMessageBox::Yes};
    bool closedDuringPass = true;
    // The init-capture copies the first handler before routes.during is replaced; capturing
    // routes.during by reference would call this lambda again without end.
    routes.during = [&, inner = routes.during](const QString& call) {
        inner(call);
        if (call.startsWith(QLatin1String("rest")))
            closedDuringPass = window().close();
    };
    processNow(0)->click();
    // Close is refused while the pass runs.
    EXPECT_FALSE(closedDuringPass);
    EXPECT_EQ(runner.messages.first(), QStringLiteral("Do you want to display error messages?"));
    EXPECT_EQ(runner.defaultButtons.first(), QMessageBox::No);
    EXPECT_EQ(runner.icons.first(), QMessageBox::NoIcon);
    // heartbeat from the nested tick only; no second order pass
    EXPECT_EQ(routes.calls, (QStringList{QStringLiteral("web 1 shop_7"), QStringLiteral("heartbeat  K7"),
                                         QStringLiteral("rest 1 K7")}));
    EXPECT_EQ(routes.silentFlags.first(), false);
    EXPECT_FALSE(p.state.OrdersBusy);
    EXPECT_EQ(lbl("lblStatus")->text(), QStringLiteral("NOT running"));
}

TEST_F(MainWindowTest, AnInteractiveFailureThatStopsProcessingShowsTheStoppedStateEverywhere)
{
    p.settings.chkAutoStart = QStringLiteral("Yes");
    p.settings.txtDatabase = QStringLiteral("shop_7");
    MainWindow& w = window();
    ASSERT_TRUE(w.load());
    ASSERT_TRUE(p.state.ProcessRunning);
    auto* timer = w.findChild<QTimer*>(QStringLiteral("tmrOrders"));
    auto* stopStart = child<QPushButton>("cmdStopStart");
    bool timerOffAtOnce = false;
    routes.during = [&](const QString& call) {
        if (!call.startsWith(QLatin1String("web")))
            return;
        // The order route's run fails; asked to show errors, its handler stops timed processing.
        reportPickupRunFailure(w.context(), false, QStringLiteral("2"), QString(), QStringLiteral("no server"));
        // Checked inside the route, so the timer and the button must change when the failure is
        // reported, not when the pass ends.
        timerOffAtOnce = !timer->isActive() && stopStart->text() == QStringLiteral("Start Processing");
    };
    runner.answers = {QMessageBox::Yes};
    processNow(0)->click();

    EXPECT_TRUE(timerOffAtOnce) << "ticks stop with the failure, not when the pass ends";
    EXPECT_FALSE(p.state.ProcessRunning);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(stopStart->text(), QStringLiteral("Start Processing"));
    EXPECT_TRUE(stopStart->styleSheet().contains(QStringLiteral("#80FF80")));
    EXPECT_EQ(lbl("lblStatus")->text(), QStringLiteral("NOT running"));
    EXPECT_TRUE(child<UpDownSpinner>("UpDown1")->isEnabled());
    EXPECT_TRUE(child<UpDownSpinner>("UpDown2way")->isEnabled());
    EXPECT_TRUE(w.findChild<QMenu*>(QStringLiteral("Tools"))->isEnabled());
    // The audit trail ends with a stopped entry stamped by the test clock and a rule of 67 dashes.
    EXPECT_TRUE(p.state.AuditTrailText.endsWith(QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nProcess Stopped\r\n")
                                                + QString(67, QLatin1Char('-'))));
    EXPECT_TRUE(log().contains(QStringLiteral("12/12/2026 10:30:00 Process Stopped\r\n")));
    EXPECT_TRUE(runner.messages.contains(QStringLiteral(
        "There is a problem connecting to the Tirovan server\r\n\r\nCheck that this PC can connect to the "
        "internet\r\n\r\nno server\r\nerr tracking: 2")));
    // Once stopped, the close guard no longer refuses.
    EXPECT_TRUE(w.close()) << "stopped: the window may close";
}

TEST_F(MainWindowTest, NoSettingsFileAsksWithYesAsTheDefaultAndGoesOnWithDefaults)
{
    TestProgram q;
    MainWindow w({q.settings, q.platform, q.state, q.clock, q.log, q.folder()},
                 {fakeEngines, runner, [](Context& ctx) { ReadSettingsFile(ctx, nullptr); }, {}});
    runner.answers = {QMessageBox::No};
    ASSERT_TRUE(w.load());
    ASSERT_EQ(runner.messages.size(), 1);
    EXPECT_EQ(runner.messages[0], QStringLiteral("Problem opening parameter file. Update tirovan ini file"));
    EXPECT_EQ(runner.titles[0], QStringLiteral("Quorvel"));
    EXPECT_EQ(runner.icons[0], QMessageBox::NoIcon);
    // The question has Yes as its default; answering No still loads with defaults, the Progress
    // caption and a two-way interval of 60.
    EXPECT_EQ(runner.defaultButtons[0], QMessageBox::Yes);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorvel v 4.127.0 - Progress"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblFTP2wayTimer"))->text(), QStringLiteral("60"));
}

TEST_F(MainWindowTest, SpicersDisablesTheOrdersProcessNow)
{
    p.settings.cmbSystem = QStringLiteral("Spicers");
    // With Spicers only the orders Process Now button is disabled; 2-way stays enabled.
    ASSERT_TRUE(window().load());
    EXPECT_FALSE(processNow(0)->isEnabled());
    EXPECT_TRUE(processNow(1)->isEnabled());
}

// The settings window's tests title their own messages and show the busy
// pointer while they wait for a server.
TEST_F(MainWindowTest, TitledMessagesAndTheBusyPointer)
{
    // The window is used through its Person interface, as the settings window's tests use it.
    Person& person = window();
    person.showTitledMessage(QStringLiteral("Tirovan Connection OK for database shop_1"),
                             QStringLiteral("Quorvel Successful"));
    EXPECT_EQ(runner.messages.last(), QStringLiteral("Tirovan Connection OK for database shop_1"));
    EXPECT_EQ(runner.titles.last(), QStringLiteral("Quorvel Successful"));
    {
        // BusyPointer sets the wait cursor as the application's override cursor while it lives and
        // removes it when it leaves scope.
        BusyPointer busy(person);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    // Paint events seen since the filter was installed.
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base class filter returns false, so each paint still reaches the widget and only
        // gets counted.
        return QObject::eventFilter(watched, event);
    }
};

// A pass shows each order's reference at once, but paints it no more often
// than ten times a second however many orders go by; the last one is shown
// once the pass hands the thread back.
TEST_F(MainWindowTest, WebReferenceIsPaintedAtOnceButNoMoreThanTenTimesASecond)
{
    // Showing the window and processing events lets its first paints happen before counting
    // starts.
    window().show();
    QApplication::processEvents();
    QLabel* ref = lbl("lblWebRef");
    ASSERT_NE(ref, nullptr);
    PaintCounter counter;
    ref->installEventFilter(&counter);
    Person& person = window();

    QElapsedTimer elapsed;
    elapsed.start();
    person.setWebReference(QStringLiteral("1 (shop_1)"));
    // The first reference is painted synchronously, while the caller still holds the thread.
    EXPECT_EQ(counter.paints, 1); // at once, with the pass still running
    for (int i = 2; i <= 2000; ++i)
        person.setWebReference(QString::number(i) + QStringLiteral(" (shop_1)"));
    const qint64 ms = elapsed.elapsed();
    // Allows ten paints a second plus the first one and one margin: in 350 ms, at most 3 + 2 = 5
    // paints.
    EXPECT_LE(counter.paints, ms / 100 + 2) << "in " << ms << " ms";
    EXPECT_EQ(ref->text(), QStringLiteral("2000 (shop_1)"));

    // The pass's last texts may not be painted yet; handing the thread back to the event loop must
    // paint the newest one.
    const int duringPass = counter.paints;
    QApplication::processEvents();
    EXPECT_GT(counter.paints, duringPass); // the newest text is painted too
    ref->removeEventFilter(&counter);
}

TEST(MainWindowHelpers, FitToWidthAndAddUniqueToList)
{
    // FitToWidth pads on the right when its flag is false and on the left when true, to exactly
    // the width.
    EXPECT_EQ(MainWindow::FitToWidth(QStringLiteral("abc"), 5, false), QStringLiteral("abc  "));
    EXPECT_EQ(MainWindow::FitToWidth(QStringLiteral("abc"), 5, true), QStringLiteral("  abc"));
    // A longer text is cut to the width and keeps its start, whatever the flag.
    EXPECT_EQ(MainWindow::FitToWidth(QStringLiteral("abcdef"), 4, true), QStringLiteral("abcd"));
    AppState st;
    // A first "x" gives false and a repeated "x" gives true; "X" gives false, so the comparison is
    // case-sensitive, and three entries are kept in all.
    EXPECT_TRUE(AddUniqueToList(st, QString()));
    EXPECT_FALSE(AddUniqueToList(st, QStringLiteral("x")));
    EXPECT_TRUE(AddUniqueToList(st, QStringLiteral("x")));
    EXPECT_FALSE(AddUniqueToList(st, QStringLiteral("X")));
    EXPECT_EQ(st.TextList.size(), 3);
}

} // namespace
} // namespace quorvel
