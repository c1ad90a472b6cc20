/*
 * Drives ProcessingClock through FakeRoutes, which records each route call as a short text such as
 * "web 1 shop_1" together with a silent flag. FakeRoutes also runs an optional `during` hook
 * inside each call, so a test can re-enter the clock, stop processing or throw. TestProgram
 * supplies the context, settings, state, log and a scripted person who answers questions. The
 * tests cover the heartbeat and the two interval clocks that tick() advances, and the walk over
 * the ';'-separated site lists. They also cover Process Now, start and stop, the DeadServers
 * bookkeeping that a pass clears and reports, the interval spinner steps and the logging two-way
 * routes.
 */
#include "core/LoggingRoutes.h"
#include "core/ProcessingClock.h"
#include "core/SiteWalk.h"
#include "support/FakeRoutes.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <stdexcept>

namespace quorvel {
namespace {

using testing::FakeRoutes;
using testing::TestProgram;

// Fixture with one program, one set of fake routes and a clock wired to both; the constructor sets
// txtTirovanX2, which readSiteValues gives back as restBatchSize, to 100.
class ClockTest : public ::testing::Test {
protected:
    ClockTest() { p.settings.txtTirovanX2 = 100; }

    // Ticks until `pred` holds; returns the tick number (0 when it never did).
    template <typename Pred>
    int ticksUntil(int limit, Pred pred)
    {
        for (int t = 1; t <= limit; ++t) {
            clock.tick();
            if (pred())
                return t;
        }
        return 0;
    }
    QString log() const { return QString::fromLatin1(p.logBytes()); }
    // Counts recorded route calls whose text starts with `prefix`, so a test can see whether a
    // tick added a heartbeat.
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& c : routes.calls)
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }

    TestProgram p;
    FakeRoutes routes;
    // Declared after p and routes because members are built in declaration order, and the clock
    // takes p.ctx and routes.routes() when it is built.
    ProcessingClock clock{p.ctx, routes.routes()};
};

TEST_F(ClockTest, HeartbeatGoesOnTheFirstTickAfterAStartThenEvery51Ticks)
{
    p.settings.txtDatabase = QStringLiteral("shop_1");
    p.settings.txtTirovanX0 = QStringLiteral("https://api.example");
    p.settings.txtTirovanX1 = QStringLiteral("KEY1");
    p.state.OrderIntervalText = p.state.TwoWayIntervalText = QStringLiteral("100000");
    // Starting sets MinutesSinceHeartbeat to 2.5, so the first tick sends a heartbeat at once; the
    // huge intervals keep the order and 2-way clocks from firing within 160 ticks.
    clock.startSequence(QStringLiteral(" Process Started"));

    QList<int> beats;
    for (int t = 1; t <= 160; ++t) {
        int before = count(QStringLiteral("heartbeat"));
        clock.tick();
        if (count(QStringLiteral("heartbeat")) > before)
            beats << t;
    }
    // After a heartbeat the counter goes back to 0 and takes 51 ticks to be due again, so the
    // beats come at 1, 52, 103 and 154.
    EXPECT_EQ(beats, (QList<int>{1, 52, 103, 154}));
    EXPECT_EQ(routes.calls.first(), QStringLiteral("heartbeat https://api.example KEY1"));
    // Heartbeats sent from the timer run silently.
    EXPECT_TRUE(routes.silentFlags.first());
}

TEST_F(ClockTest, IntervalsFallDueOnTheTickTheirSumReachesThem)
{
    p.settings.txtDatabase = QStringLiteral("shop_1");
    struct Case {
        const char* interval;
        int tick;
    };
    // A one-minute interval falls due on tick 20, so each tick adds a twentieth of a minute. The
    // counter is a running floating-point sum, which reaches 5 and 60 one tick late, at 101 and
    // 1201 rather than 100 and 1200.
    for (Case c : {Case{"1", 20}, Case{"5", 101}, Case{"60", 1201}}) {
        SCOPED_TRACE(c.interval);
        TestProgram q;
        q.settings.txtDatabase = QStringLiteral("shop_1");
        FakeRoutes r;
        ProcessingClock clk(q.ctx, r.routes());
        // With no REST endpoint or key set, no heartbeat is recorded, so the first recorded call
        // is the order walk for site 1.
        clk.startSequence(QStringLiteral(" Process Started"));
        q.state.OrderIntervalText = QString::fromLatin1(c.interval);
        q.state.TwoWayIntervalText = QStringLiteral("100000");
        int due = 0;
        for (int t = 1; t <= 2000 && !due; ++t) {
            clk.tick();
            if (!r.calls.isEmpty())
                due = t;
        }
        EXPECT_EQ(due, c.tick);
        // The order counter is reset when the check runs.
        EXPECT_EQ(q.state.MinutesSinceOrderCheck, 0.0);

        // The 2-way clock counts the same way.
        TestProgram w;
        w.settings.txtDatabase = QStringLiteral("shop_1");
        FakeRoutes r2;
        // This clock is never started with startSequence, yet its 2-way counter advances on each
        // tick all the same.
        ProcessingClock clk2(w.ctx, r2.routes());
        w.state.OrderIntervalText = QStringLiteral("100000");
        w.state.TwoWayIntervalText = QString::fromLatin1(c.interval);
        int due2 = 0;
        for (int t = 1; t <= 2000 && !due2; ++t) {
            clk2.tick();
            if (r2.calls.contains(QStringLiteral("pulse 1")))
                due2 = t;
        }
        EXPECT_EQ(due2, c.tick);
    }
}

TEST_F(ClockTest, ABusyTickSendsHeartbeatsOnlyAndDoesNotAdvanceTheOtherClocks)
{
    p.settings.txtDatabase = QStringLiteral("shop_1");
    p.settings.txtTirovanX1 = QStringLiteral("KEY1");
    clock.startSequence(QStringLiteral(" Process Started"));
    p.state.MinutesSinceOrderCheck = 4.0;
    p.state.MinutesSinceTwoWayCheck = 7.0;
    // Either flag alone makes the tick a busy one: the heartbeat, due from 2.5, is sent and its
    // counter reset, while the order and 2-way counters keep their values.
    for (bool AppState::*flag : {&AppState::OrdersBusy, &AppState::PassRunning}) {
        p.state.*flag = true;
        p.state.MinutesSinceHeartbeat = 2.5;
        clock.tick();
        EXPECT_EQ(p.state.MinutesSinceOrderCheck, 4.0);
        EXPECT_EQ(p.state.MinutesSinceTwoWayCheck, 7.0);
        EXPECT_EQ(p.state.MinutesSinceHeartbeat, 0.0);
        p.state.*flag = false;
    }
    // The empty endpoint leaves two spaces between heartbeat and the key.
    EXPECT_EQ(routes.calls, (QStringList{QStringLiteral("heartbeat  KEY1"), QStringLiteral("heartbeat  KEY1")}));
}

TEST_F(ClockTest, HeartbeatsGoToEverySiteWithAKeyUpToTheFirstSiteWithNeither)
{
    // Site 1 has a key but no database and gets a heartbeat. Site 2 has a database but no key and
    // is passed over. Site 3 has both. Site 4 has no database, endpoint or key, so the walk ends
    // there and K5 is never used.
    p.settings.txtDatabase = QStringLiteral(";db2;db3;;db5");
    p.settings.txtTirovanX0 = QStringLiteral("E1;;E3");
    p.settings.txtTirovanX1 = QStringLiteral("K1;;K3;;K5");
    p.state.OrderIntervalText = p.state.TwoWayIntervalText = QStringLiteral("100000");
    clock.startSequence(QStringLiteral(" Process Started"));
    clock.tick();
    EXPECT_EQ(routes.calls, (QStringList{QStringLiteral("heartbeat E1 K1"), QStringLiteral("heartbeat E3 K3")}));
}

// One pass through the whole walk with both clocks due.
class WalkTest : public ClockTest {
protected:
    // Interval texts of 0 make both clocks due on this tick, and a zero heartbeat counter keeps
    // the heartbeat out of the recorded calls.
    void dueTick()
    {
        p.state.OrderIntervalText = p.state.TwoWayIntervalText = QStringLiteral("0");
        p.state.MinutesSinceHeartbeat = 0.0;
        clock.tick();
    }
};

TEST_F(WalkTest, TheWalkStopsAtTheFirstFollowingSiteWithAnEmptyPrefix)
{
    // The empty second prefix ends the walk after site 1, even though site 3 has a prefix and a
    // database.
    p.settings.txtPrefix = QStringLiteral("A;;C");
    p.settings.txtDatabase = QStringLiteral("d_1;d_2;d_3");
    p.state.OrderIntervalText = QStringLiteral("0");
    p.state.TwoWayIntervalText = QStringLiteral("100000");
    clock.tick();
    EXPECT_EQ(routes.calls, QStringList{QStringLiteral("web 1 d_1")});
    EXPECT_TRUE(log().contains(QStringLiteral(" check for orders - A")));
}

TEST_F(WalkTest, DatabaseRouteRunsBeforeRestAndSitesWithNeitherAreSkipped)
{
    p.settings.txtPrefix = QStringLiteral("A;B;C");
    // Site 2 has no database and no key, so it is skipped, but its prefix B keeps the walk going
    // to site 3; site 1 runs its database route before its REST route.
    p.settings.txtDatabase = QStringLiteral("shop_11;;shop_33");
    p.settings.txtTirovanX1 = QStringLiteral("K1");
    p.state.OrderIntervalText = QStringLiteral("0");
    p.state.TwoWayIntervalText = QStringLiteral("100000");
    p.state.counters.OrdersGoodCount = 3;
    p.state.MinutesSinceHeartbeat = 0.0;
    clock.tick();
    EXPECT_EQ(routes.calls, (QStringList{QStringLiteral("web 1 shop_11"), QStringLiteral("rest 1 K1"),
                                         QStringLiteral("web 3 shop_33")}));
    EXPECT_EQ(p.person.lastCounters.OrdersGoodCount, 3);
    EXPECT_EQ(p.person.counterUpdates, 2);
    // The store id comes from the last database name walked: the part of shop_33 after the
    // underscore.
    EXPECT_EQ(p.state.TirovanStoreId, QStringLiteral("33"));
    // A timed pass leaves the status as sleeping, and every route in it runs silently.
    EXPECT_EQ(p.person.statuses.last(), QStringLiteral("Process running (sleeping)"));
    for (bool silent : routes.silentFlags)
        EXPECT_TRUE(silent);
}

TEST_F(WalkTest, BothDueRunsOrdersThen2WayForEachSiteBeforeTheNext)
{
    // Site 2 is switched off in txtXmlSitesToUse. So site 1 is told that C is the next XML site,
    // while site 3 is marked last, gets C as its file prefix and is given no next prefix. Site 1's
    // file prefix is empty. Each site finishes its order and 2-way work before the next site
    // starts.
    p.settings.txtPrefix = QStringLiteral("A;B;C");
    p.settings.txtDatabase = QStringLiteral("s_1;s_2;s_3");
    p.settings.txtXmlSitesToUse = QStringLiteral("1;0;1");
    p.settings.txtXML2WayPath = QStringLiteral("/xml");
    dueTick();
    EXPECT_EQ(routes.calls,
              (QStringList{QStringLiteral("web 1 s_1"), QStringLiteral("xml 1 next=C file="),
                           QStringLiteral("progress 1"), QStringLiteral("pulse 1"), QStringLiteral("web 2 s_2"),
                           QStringLiteral("web 3 s_3"), QStringLiteral("xml 3 last next= file=C"),
                           QStringLiteral("progress 3 last")}));
    EXPECT_EQ(p.state.MinutesSinceOrderCheck, 0.0);
    EXPECT_EQ(p.state.MinutesSinceTwoWayCheck, 0.0);
    EXPECT_TRUE(p.person.statuses.contains(QStringLiteral("Checking 2-way Link")));
}

TEST(SiteWalk, SiteValuesFallBackToField1OnlyWhereTheTableSaysSo)
{
    TestProgram p;
    Settings& s = p.settings;
    s.txtPrefix = QStringLiteral("A;B;C");
    s.txtDatabase = QStringLiteral("x_1;;x_3");
    s.txtDocumentPath = QStringLiteral("/doc1;;/doc3");
    s.txtXML2WayPath = QStringLiteral("/xml1");
    s.txtTirovanX0 = QStringLiteral("https://one");
    s.txtTirovanX1 = QStringLiteral("K1");
    s.txtFTPAddress = QStringLiteral("ftp1");
    s.txtftp2way0 = QStringLiteral("f1;f2");
    s.txtftpHorizon3 = QStringLiteral(";;/h3");
    s.txtTirovanX2 = 25;
    s.txtXmlSitesToUse = QStringLiteral("0;1;1");

    // Site 2's empty database does not fall back to site 1, but its document path, XML folder and
    // REST endpoint do. Its REST key and FTP address stay empty, its 2-way FTP server is read from
    // its own field, and the batch size is one value for all sites.
    SiteValues v = readSiteValues(s, 2, lastXmlSite(s));
    EXPECT_EQ(v.databaseName, QString());
    EXPECT_EQ(v.documentPath, QStringLiteral("/doc1"));
    EXPECT_EQ(v.xml2WayFolder, QStringLiteral("/xml1"));
    EXPECT_EQ(v.restEndpoint, QStringLiteral("https://one"));
    EXPECT_EQ(v.restApiKey, QString());
    EXPECT_EQ(v.ftpAddress, QString());
    EXPECT_EQ(v.twoWayFtp.server, QStringLiteral("f2"));
    EXPECT_EQ(v.restBatchSize, 25);
    EXPECT_EQ(v.filePrefix, QStringLiteral("B"));
    EXPECT_EQ(v.nextXmlSitePrefix, QStringLiteral("C"));

    SiteValues v3 = readSiteValues(s, 3, lastXmlSite(s));
    EXPECT_EQ(v3.documentPath, QStringLiteral("/doc3"));
    // The folder is read from the third field of the list, for site 3.
    EXPECT_EQ(v3.horizonFtp.folder, QStringLiteral("/h3"));
    EXPECT_EQ(v3.nextXmlSitePrefix, QString());
    // Site 1 gets no file prefix even though its prefix is A.
    EXPECT_EQ(readSiteValues(s, 1, 3).filePrefix, QString());
}

TEST(SiteWalk, LastXmlSiteAndNextXmlSitePrefix)
{
    Settings s;
    // Empty settings still count site 1 as the last XML site.
    EXPECT_EQ(lastXmlSite(s), 1);
    s.txtPrefix = QStringLiteral("A;B;;D");
    s.txtXmlSitesToUse = QStringLiteral("1;1;1;1");
    EXPECT_EQ(lastXmlSite(s), 2); // the walk ends at the empty third prefix
    s.txtPrefix = QStringLiteral("A;B;C;D");
    s.txtXmlSitesToUse = QStringLiteral("1;0;0;1");
    EXPECT_EQ(lastXmlSite(s), 4);
    // NextXmlSitePrefix looks after the given site, up to the last XML site. From 1, the next
    // flagged site is 4 (D), and from 0 it is site 1 (A). A last site of 3 finds none, as does
    // starting at the last site, and a negative start is read from site 1.
    EXPECT_EQ(NextXmlSitePrefix(s, 1, 4), QStringLiteral("D"));
    EXPECT_EQ(NextXmlSitePrefix(s, 0, 4), QStringLiteral("A"));
    EXPECT_EQ(NextXmlSitePrefix(s, 1, 3), QString());
    EXPECT_EQ(NextXmlSitePrefix(s, 4, 4), QString());
    EXPECT_EQ(NextXmlSitePrefix(s, -3, 1), QStringLiteral("A"));
    // storeIdOf takes the text after the first underscore, up to the next underscore if there is
    // one; a name without an underscore gives an empty store id.
    EXPECT_EQ(storeIdOf(QStringLiteral("tiro_123_live")), QStringLiteral("123"));
    EXPECT_EQ(storeIdOf(QStringLiteral("plain")), QString());
}

TEST_F(ClockTest, AnIntervalCaptionThatIsNotANumberIsNotDueAndLogsOneLine)
{
    p.settings.txtDatabase = QStringLiteral("shop_1");
    p.state.OrderIntervalText = QStringLiteral("five");
    p.state.TwoWayIntervalText = QStringLiteral("100000");
    // For 200 ticks the text stays unreadable: nothing falls due, and the problem is logged once
    // rather than on every tick.
    for (int t = 0; t < 200; ++t)
        clock.tick();
    EXPECT_TRUE(routes.calls.isEmpty());
    EXPECT_EQ(log().count(QStringLiteral("is not a number")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("The order interval \"five\" is not a number")));
    // The order counter kept growing through those 200 ticks, so with a one-minute interval the
    // very next tick is already due.
    p.state.OrderIntervalText = QStringLiteral("1");
    clock.tick();
    EXPECT_EQ(routes.calls, QStringList{QStringLiteral("web 1 shop_1")});
}

TEST_F(ClockTest, ANestedTickInsideAModalWindowDoesNotStartASecondPass)
{
    // The REST route does not set OrdersBusy; a tick fired from a message box
    // inside it must still only send the heartbeat.
    p.settings.txtDatabase = QStringLiteral("shop_1");
    p.settings.txtTirovanX1 = QStringLiteral("K1");
    p.state.OrderIntervalText = QStringLiteral("0");
    p.state.TwoWayIntervalText = QStringLiteral("100000");
    p.state.MinutesSinceHeartbeat = 0.0;
    int nested = 0;
    // The hook ticks the clock once from inside the first REST call, with the heartbeat due, as a
    // message box's event loop would.
    routes.during = [&](const QString& call) {
        if (call.startsWith(QLatin1String("rest")) && nested++ == 0) {
            p.state.MinutesSinceHeartbeat = 2.5;
            clock.tick();
        }
    };
    clock.tick();
    // The nested tick sends only a heartbeat and starts no second walk, and both flags are clear
    // again when the outer tick returns.
    EXPECT_EQ(routes.calls, (QStringList{QStringLiteral("web 1 shop_1"), QStringLiteral("rest 1 K1"),
                                         QStringLiteral("heartbeat  K1")}));
    EXPECT_FALSE(p.state.PassRunning);
    EXPECT_FALSE(p.state.OrdersBusy);
}

TEST_F(ClockTest, ProcessNowSilentAndInteractive)
{
    p.settings.txtPrefix = QStringLiteral("A;B");
    p.settings.txtDatabase = QStringLiteral("shop_1;shop_2");
    p.settings.txtDocumentPath = p.folder() + QStringLiteral("/docs");
    p.settings.txtXmlSitesToUse = QStringLiteral("1;1");
    p.state.ErrorText = QStringLiteral("old");
    p.state.counters = {5, 4, 3, 2, 1, 9};
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        routes.calls.clear();
        routes.silentFlags.clear();
        // Answering no to the question about error messages makes every route silent, and yes
        // makes them interactive; the hook records whether OrdersBusy is held while a route runs.
        p.person.answers = {answer};
        bool busyInside = false;
        routes.during = [&](const QString&) { busyInside = p.state.OrdersBusy; };
        clock.processNow(0);
        EXPECT_EQ(p.person.questions.last(), QStringLiteral("Do you want to display error messages?"));
        EXPECT_EQ(p.person.looks.last(), QuestionLook::DefaultNo);
        EXPECT_EQ(routes.calls, (QStringList{QStringLiteral("web 1 shop_1"), QStringLiteral("web 2 shop_2")}));
        for (bool silent : routes.silentFlags)
            EXPECT_EQ(silent, !answer);
        EXPECT_TRUE(busyInside);
        EXPECT_FALSE(p.state.OrdersBusy);
        // Processing was never started, so Process Now ends with the status NOT running.
        EXPECT_EQ(p.person.currentStatus(), QStringLiteral("NOT running"));
    }
    // Process Now clears the error text and the bad counts but keeps the good counts, and the
    // store id follows the last database walked, shop_2.
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
    EXPECT_EQ(p.state.counters.OrdersGoodCount, 5);
    EXPECT_EQ(p.state.counters.OrdersBadCount, 0);
    EXPECT_EQ(p.state.counters.CustomersBadCount, 0);
    EXPECT_EQ(p.state.counters.ProductsBadCount, 0);
    EXPECT_EQ(p.state.counters.ProductsGoodCount, 1);
    EXPECT_EQ(p.state.TirovanStoreId, QStringLiteral("2"));
    // Each run logs its own Process Now line instead of the timed walk's check-for-orders line.
    EXPECT_FALSE(log().contains(QStringLiteral("check for orders")));
    EXPECT_EQ(log().count(QStringLiteral(" Process Now - Orders")), 2);
}

TEST_F(ClockTest, ProcessNow2WayCreatesItsFoldersAndLogsEachSite)
{
    const QString docs = p.folder() + QStringLiteral("/docs");
    const QString xml = p.folder() + QStringLiteral("/xml");
    p.settings.txtPrefix = QStringLiteral("A;B");
    p.settings.txtDatabase = QStringLiteral("shop_1;shop_2");
    p.settings.txtDocumentPath = docs;
    p.settings.txtXML2WayPath = xml;
    p.settings.txtXmlSitesToUse = QStringLiteral("1;0");
    p.person.answers = {false};
    // Mode 1 runs the 2-way work. Site 1 is the only XML site and so the last. Site 2 still gets
    // its log line, though no route call is recorded for it.
    clock.processNow(1);
    EXPECT_EQ(routes.calls, (QStringList{QStringLiteral("xml 1 last next= file="), QStringLiteral("progress 1 last"),
                                         QStringLiteral("pulse 1")}));
    // Process Now itself creates the backup and temp folders under the document and XML paths.
    for (const char* sub : {"/docs/backup", "/docs/prolink/temp", "/docs/contractPrices/temp", "/xml/backup"})
        EXPECT_TRUE(QDir(p.folder() + QLatin1String(sub)).exists()) << sub;
    EXPECT_TRUE(log().contains(QStringLiteral(" A - going in to Progress Two Way")));
    EXPECT_TRUE(log().contains(QStringLiteral(" B - going in to Progress Two Way")));
    EXPECT_TRUE(log().contains(QStringLiteral(" Process Now - 2-way")));
}

TEST_F(ClockTest, ProcessNowRefusesWhileBusyAndHoldsTheFlagAgainstARouteThatSetsItsOwn)
{
    p.settings.txtDatabase = QStringLiteral("shop_1");
    p.settings.txtTirovanX1 = QStringLiteral("K1");
    p.state.OrdersBusy = true;
    // While OrdersBusy is set, Process Now only logs that it is already processing.
    clock.processNow(1);
    EXPECT_TRUE(routes.calls.isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral(" Couldn't Process Now - 2-way (already processing)")));
    p.state.OrdersBusy = false;

    // A database route that owns the flag only when it set it.
    bool busyInRest = false;
    // The web route sees OrdersBusy already held by Process Now, so it leaves the flag set. The
    // REST route then checks that the flag is still held and presses Process Now again, which must
    // be refused.
    routes.during = [&](const QString& call) {
        if (call.startsWith(QLatin1String("web"))) {
            const bool mine = !p.state.OrdersBusy;
            p.state.OrdersBusy = true;
            if (mine)
                p.state.OrdersBusy = false;
        } else if (call.startsWith(QLatin1String("rest"))) {
            busyInRest = p.state.OrdersBusy;
            clock.processNow(0); // a second click from inside a message box
        }
    };
    p.person.defaultAnswer = false;
    clock.processNow(0);
    EXPECT_TRUE(busyInRest);
    EXPECT_EQ(routes.calls, (QStringList{QStringLiteral("web 1 shop_1"), QStringLiteral("rest 1 K1")}));
    EXPECT_TRUE(log().contains(QStringLiteral(" Couldn't Process Now - Orders (already processing)")));
    // The flag Process Now set is cleared once the whole run ends.
    EXPECT_FALSE(p.state.OrdersBusy);
}

TEST_F(ClockTest, AFailureInsideProcessNowStillRestoresTheFlagAndStatus)
{
    p.settings.txtDatabase = QStringLiteral("shop_1;shop_2");
    p.settings.txtPrefix = QStringLiteral("A;B");
    p.person.setStatus(QStringLiteral("Process running (sleeping)"));
    // Every route call changes the status and then throws, as a failing route would.
    routes.during = [&](const QString& call) {
        p.person.setStatus(QStringLiteral("Checking for orders"));
        throw std::runtime_error("disk gone");
    };
    p.person.answers = {false};
    clock.processNow(0);
    // The exception ends the run at site 1. Afterwards both flags are clear, the status from
    // before the run is back, and the error text is in the log.
    EXPECT_EQ(routes.calls, QStringList{QStringLiteral("web 1 shop_1")});
    EXPECT_FALSE(p.state.OrdersBusy);
    EXPECT_FALSE(p.state.PassRunning);
    EXPECT_EQ(p.person.currentStatus(), QStringLiteral("Process running (sleeping)"));
    EXPECT_TRUE(log().contains(QStringLiteral("disk gone")));
}

TEST_F(ClockTest, StartAndStop)
{
    // The first press starts processing and primes the heartbeat at 2.5, so the first tick sends
    // one.
    clock.stopStart();
    EXPECT_TRUE(p.state.ProcessRunning);
    EXPECT_EQ(p.person.currentStatus(), QStringLiteral("Process running (sleeping)"));
    EXPECT_EQ(p.state.MinutesSinceHeartbeat, 2.5);
    p.state.MinutesSinceOrderCheck = 1.5;
    p.state.MinutesSinceTwoWayCheck = 2.5;
    p.state.MinutesSinceHeartbeat = 0.5;

    // While processing runs, the press asks a warning question that defaults to No; answering no
    // leaves the running flag and every counter as they were.
    p.person.answers = {false};
    clock.stopStart();
    EXPECT_TRUE(p.state.ProcessRunning);
    EXPECT_EQ(p.state.MinutesSinceOrderCheck, 1.5);
    EXPECT_EQ(p.state.MinutesSinceTwoWayCheck, 2.5);
    EXPECT_EQ(p.state.MinutesSinceHeartbeat, 0.5);
    EXPECT_TRUE(
        p.person.questions.last().startsWith(QStringLiteral("The \"Stop Processing\" button will stop ALL orders")));
    EXPECT_EQ(p.person.looks.last(), QuestionLook::WarningDefaultNo);

    // Stopping resets the order counter and primes the heartbeat again, but leaves OrdersBusy to
    // whoever set it.
    p.state.OrdersBusy = true;
    p.person.answers = {true};
    clock.stopStart();
    EXPECT_FALSE(p.state.ProcessRunning);
    EXPECT_TRUE(p.state.OrdersBusy); // Stop leaves it alone
    EXPECT_EQ(p.state.MinutesSinceOrderCheck, 0.0);
    EXPECT_EQ(p.state.MinutesSinceHeartbeat, 2.5);
    EXPECT_EQ(p.person.currentStatus(), QStringLiteral("NOT running"));
    const QString dash(67, QLatin1Char('-'));
    // Each audit entry is two blank lines, the time in brackets, the message and a line of 67
    // dashes, all with CRLF line ends; the time comes from the test program's fixed clock.
    EXPECT_EQ(p.state.AuditTrailText, QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nProcess Started\r\n") + dash
                                          + QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nProcess Stopped\r\n")
                                          + dash);
    EXPECT_TRUE(log().contains(QStringLiteral("12/12/2026 10:30:00 Process Started\r\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("12/12/2026 10:30:00 Prompted to Stop Processing\r\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("12/12/2026 10:30:00 Process Stopped\r\n")));
}

TEST_F(ClockTest, AManualRunThatStopsProcessingEndsStoppedNotSleeping)
{
    p.settings.txtDatabase = QStringLiteral("shop_1");
    clock.startSequence(QStringLiteral(" Process Started"));
    p.state.MinutesSinceOrderCheck = 1.5;
    // A route's interactive failure handler stops timed processing mid-run.
    routes.during = [&](const QString&) {
        stopProcessing(p.ctx);
        p.person.setStatus(QStringLiteral("Error Encountered (sleeping)"));
    };
    p.person.answers = {true};
    clock.processNow(0);
    // At the end of the run the stop wins. Processing is off, the order counter is zero and the
    // running state has been shown once. The status is NOT running, and exactly one stop is logged
    // and written to the audit trail.
    EXPECT_FALSE(p.state.ProcessRunning);
    EXPECT_EQ(p.state.MinutesSinceOrderCheck, 0.0);
    EXPECT_EQ(p.person.runningStateShows, 1);
    EXPECT_EQ(p.person.currentStatus(), QStringLiteral("NOT running"));
    EXPECT_TRUE(p.state.AuditTrailText.endsWith(QStringLiteral("Process Stopped\r\n") + QString(67, QLatin1Char('-'))));
    EXPECT_EQ(log().count(QStringLiteral(" Process Stopped\r\n")), 1);

    // A run that stops what was not running changes nothing more.
    clock.processNow(0);
    // The hook stops processing again in this second run, but nothing was running, so no further
    // show, log line or status change follows.
    EXPECT_EQ(p.person.runningStateShows, 1);
    EXPECT_EQ(log().count(QStringLiteral(" Process Stopped\r\n")), 1);
    EXPECT_EQ(p.person.currentStatus(), QStringLiteral("NOT running"));
}

TEST_F(ClockTest, StartIsRefusedForSageWithoutAConnection)
{
    p.settings.cmbSystem = QStringLiteral("Sage");
    // With the system in cmbSystem needing a connection that has not been made, start is refused
    // with a message; once the connection flag is set, the same press starts processing.
    clock.stopStart();
    EXPECT_FALSE(p.state.ProcessRunning);
    EXPECT_EQ(p.person.messages, QStringList{QStringLiteral("Cannot start because cannot connect to Sage")});
    p.state.SageConnected = true;
    clock.stopStart();
    EXPECT_TRUE(p.state.ProcessRunning);
}

TEST_F(WalkTest, AClockPassStartsWithAnEmptyErrorTextAndNoDeadServers)
{
    p.settings.txtDatabase = QStringLiteral("shop_1");
    p.state.ErrorText = QStringLiteral("an error of the pass before");
    p.state.deadServers.markDown(QStringLiteral("FTP server old:21"), QStringLiteral("left over"));
    QString errorsInside;
    bool oldServerDownInside = true;
    // The hook reads the state from inside the route, after the pass has begun.
    routes.during = [&](const QString&) {
        errorsInside = p.state.ErrorText;
        oldServerDownInside = p.state.deadServers.isDown(QStringLiteral("FTP server old:21"));
    };
    dueTick();
    // A clock pass empties ErrorText and forgets dead servers before its first route runs.
    EXPECT_TRUE(errorsInside.isEmpty());
    EXPECT_FALSE(oldServerDownInside);
}

TEST_F(WalkTest, ItemsLeftForADeadServerAreCountedInOneLineAtTheEndOfThePass)
{
    p.settings.txtPrefix = QStringLiteral("A;B");
    p.settings.txtDatabase = QStringLiteral("shop_1;shop_2");
    const QString server = QStringLiteral("FTP server 10.0.0.1:21");
    // Both database routes count three orders for the server and only the first marks it down, so
    // the one closing line reports 6 with the first route's reason.
    routes.during = [&](const QString& call) {
        if (!call.startsWith(QLatin1String("web")))
            return;
        DeadServers& dead = p.state.deadServers;
        if (call.startsWith(QLatin1String("web 1")))
            dead.markDown(server, QStringLiteral("Connection refused"));
        for (int i = 0; i < 3; ++i)
            dead.countWaiting(server, QStringLiteral("orders"));
    };
    dueTick();
    EXPECT_EQ(log().count(QStringLiteral("left for the next pass")), 1) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral(
        " orders left for the next pass because FTP server 10.0.0.1:21 did not answer (Connection refused): 6")))
        << log().toStdString();
    // The pass clears its dead servers after reporting, so the next pass tries the server again.
    EXPECT_FALSE(p.state.deadServers.isDown(server));

    // The next pass tries the server again.
    bool downAtStart = true;
    routes.during = [&](const QString&) { downAtStart = p.state.deadServers.isDown(server); };
    dueTick();
    EXPECT_FALSE(downAtStart);
}

TEST(DeadServers, KeepTheFirstReasonAndCountEachKindApart)
{
    DeadServers dead;
    const QString a = QStringLiteral("FTP server a:21"), b = QStringLiteral("SQL Server b");
    EXPECT_FALSE(dead.isDown(a));
    EXPECT_TRUE(dead.waitingReport().isEmpty());
    dead.markDown(a, QStringLiteral("first"));
    // A second markDown for a server that is already down keeps the first reason.
    dead.markDown(a, QStringLiteral("second"));
    EXPECT_TRUE(dead.isDown(a));
    EXPECT_EQ(dead.reasonFor(a), QStringLiteral("first"));
    EXPECT_FALSE(dead.isDown(b));
    dead.countWaiting(a, QStringLiteral("orders"));
    dead.countWaiting(b, QStringLiteral("orders"));
    dead.countWaiting(a, QStringLiteral("orders"));
    dead.countWaiting(a, QStringLiteral("price files"));
    // Counts are kept per server and kind: a has 2 orders and 1 price file, b has 1 order, 4 in
    // all.
    EXPECT_EQ(dead.waiting(a, QStringLiteral("orders")), 2);
    EXPECT_EQ(dead.waitingTotal(), 4);
    // Each line names the kind, the server and what it did, and ends with the count. The reason is
    // added in brackets only for a server that was marked down, and b never was. In both tests the
    // expected lines follow the order in which each server and kind was first counted.
    EXPECT_EQ(
        dead.waitingReport(),
        (QStringList{QStringLiteral(" orders left for the next pass because FTP server a:21 did not answer (first): 2"),
                     QStringLiteral(" orders left for the next pass because SQL Server b did not answer: 1"),
                     QStringLiteral(
                         " price files left for the next pass because FTP server a:21 did not answer (first): 1")}));
    // clear forgets both the down servers and the counts.
    dead.clear();
    EXPECT_FALSE(dead.isDown(a));
    EXPECT_EQ(dead.waiting(a, QStringLiteral("orders")), 0);
    EXPECT_EQ(dead.waitingTotal(), 0);
}

// A refused login stops that login on that server, nothing else; a server
// that refuses or drops connections, or does not answer, stops every login.
// The closing line says which.
TEST(DeadServers, ARefusedLoginIsKeyedByItsLoginAndTheLineSaysWhatTheServerDid)
{
    DeadServers dead;
    const QString ftp = QStringLiteral("FTP server f:21"), sql = QStringLiteral("SQL Server s");
    // A refused login marks only that login down: other logins and the server as a whole still
    // count as up.
    dead.markDown(ftp, QStringLiteral("530 Login incorrect."), ServerFault::LoginRefused, QStringLiteral("acme"));
    EXPECT_TRUE(dead.isDown(ftp, QStringLiteral("acme")));
    EXPECT_FALSE(dead.isDown(ftp, QStringLiteral("other")));
    EXPECT_FALSE(dead.isDown(ftp));
    EXPECT_EQ(dead.whatHappened(ftp, QStringLiteral("acme")), QStringLiteral("refused the login \"acme\""));
    dead.countWaiting(ftp, QStringLiteral("orders"), QStringLiteral("acme"));
    dead.countWaiting(ftp, QStringLiteral("orders"), QStringLiteral("acme"));

    // A refused connection marks the whole server down, whatever login asks.
    dead.markDown(sql, QStringLiteral("Connection refused"), ServerFault::ConnectionRefused, QStringLiteral("sa"));
    EXPECT_TRUE(dead.isDown(sql, QStringLiteral("anyone")));
    dead.countWaiting(sql, QStringLiteral("orders"), QStringLiteral("anyone"));

    // The whole server goes later in the pass: every login waits behind it.
    dead.markDown(ftp, QStringLiteral("timed out"));
    // After the later whole-server markDown, every login is down and acme's what-happened text
    // changes. Even so, the two acme items already counted are still reported as a refused login,
    // on a line apart from the later item. waiting sums all logins on the server to 3.
    EXPECT_TRUE(dead.isDown(ftp, QStringLiteral("other")));
    EXPECT_EQ(dead.whatHappened(ftp, QStringLiteral("acme")), QStringLiteral("did not answer"));
    dead.countWaiting(ftp, QStringLiteral("orders"), QStringLiteral("other"));
    EXPECT_EQ(dead.waiting(ftp, QStringLiteral("orders")), 3);
    EXPECT_EQ(dead.waitingReport(),
              (QStringList{QStringLiteral(" orders left for the next pass because FTP server f:21 refused the login "
                                          "\"acme\" (530 Login incorrect.): 2"),
                           QStringLiteral(" orders left for the next pass because SQL Server s refused the connection "
                                          "(Connection refused): 1"),
                           QStringLiteral(" orders left for the next pass because FTP server f:21 did not answer "
                                          "(timed out): 1")}));
}

TEST(IntervalSpinners, StepByOneAndStopAtOne)
{
    struct Case {
        const char* in;
        const char* down;
        const char* up;
    };
    // Down stops at 1 but leaves 0 as 0, up always adds one, and text that does not read as a
    // number comes back unchanged.
    for (Case c : {Case{"5", "4", "6"}, Case{"1", "1", "2"}, Case{"60", "59", "61"}, Case{"0", "0", "1"},
                   Case{"x", "x", "x"}, Case{"999999", "999998", "1000000"},
                   // Not numbers as the settings window reads them: kept, never blanked.
                   Case{"inf", "inf", "inf"}, Case{"-inf", "-inf", "-inf"}, Case{"nan", "nan", "nan"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ProcessingClock::intervalDown(QString::fromLatin1(c.in)), QString::fromLatin1(c.down));
        EXPECT_EQ(ProcessingClock::intervalUp(QString::fromLatin1(c.in)), QString::fromLatin1(c.up));
    }
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(LoggingRoutes, EachEntryPointLogsOneLineNamingTheSite)
{
    testing::TestProgram p;
    LoggingTwoWayLinks links(p.ctx);
    SiteValues site;
    site.siteNumber = 2;
    site.sitePrefix = QStringLiteral("AB");
    // The three calls pass different flags, yet each writes one CRLF-ended line naming the site by
    // number and prefix.
    links.ProcessXmlTwoWayFolder(site, true, true);
    links.ProcessProgressTwoWay(site, false, true);
    links.ProcessPulseTwoWay(site, true);
    const QString log = QString::fromLatin1(p.logBytes());
    EXPECT_EQ(log.count(QStringLiteral("\r\n")), 3);
    EXPECT_TRUE(log.contains(QStringLiteral(" XML 2-way link for site 2 (AB) is not available in this build")));
    EXPECT_TRUE(log.contains(QStringLiteral(" Pulse 2-way link for site 2 (AB)")));
    EXPECT_TRUE(log.contains(QStringLiteral(" Progress 2-way link for site 2 (AB)")));
}

} // namespace
} // namespace quorvel
