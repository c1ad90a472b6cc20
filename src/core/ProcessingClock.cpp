/*
 * Drives order and 2-way processing from a repeating tick. Each tick adds kClockStepMinutes to the
 * shared minute counters in AppState, sends heartbeats when their interval is reached, and when an
 * interval is due walks every site: walkSites, runSite, runTwoWay, calling whichever routes are
 * set. OrdersBusy and PassRunning keep a tick from starting a pass while another runs. stopStart
 * toggles processing with a confirmation; processNow runs a manual pass whose flags and status
 * ManualRunGuard restores.
 */
#include "core/ProcessingClock.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/SiteWalk.h"
#include "core/TextHelpers.h"

#include <QDir>
#include <exception>

namespace quorvel {

namespace {

// Status-line texts shared by tick, start, stop and the manual-run guard.
const QString kSleeping = QStringLiteral("Process running (sleeping)");
const QString kNotRunning = QStringLiteral("NOT running");
const QString kCheckingTwoWay = QStringLiteral("Checking 2-way Link");

QString joinPath(const QString& folder, const QString& tail)
{
    // Either separator ending the folder is kept, so no doubled separator is added.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + tail;
    return folder + QLatin1Char('/') + tail;
}

// Restores the busy flags and the status line when a manual run ends, however
// it ends. When the run stopped processing (a failure handler did), the
// status says so rather than bring back the running status of before.
class ManualRunGuard {
public:
    // The status and running flag are taken before the run so the destructor can tell whether the
    // run stopped processing.
    ManualRunGuard(AppState& state, Person& person)
        : m_state(state), m_person(person), m_status(person.currentStatus()), m_wasRunning(state.ProcessRunning)
    {
        m_state.OrdersBusy = true;
        m_state.PassRunning = true;
    }
    ~ManualRunGuard()
    {
        m_state.OrdersBusy = false;
        m_state.PassRunning = false;
        // Running before and stopped now shows "NOT running"; otherwise the earlier status comes
        // back.
        m_person.setStatus(m_wasRunning && !m_state.ProcessRunning ? kNotRunning : m_status);
    }

private:
    AppState& m_state;
    Person& m_person;
    QString m_status;
    bool m_wasRunning;
};

void appendAuditBlock(Context& ctx, const QString& what)
{
    const QDateTime now = ctx.clock.now();
    QString& audit = ctx.state.AuditTrailText;
    // Each block: a blank line, "(dd/MM/yyyy - HH:mm:ss)", the text and a line of 67 dashes, CRLF
    // throughout.
    audit += QStringLiteral("\r\n\r\n(") + now.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
             + now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(')');
    audit += QStringLiteral("\r\n") + what;
    audit += QStringLiteral("\r\n") + QString(67, QLatin1Char('-'));
}

void resetClocks(AppState& state)
{
    state.MinutesSinceOrderCheck = 0.0;
    state.MinutesSinceTwoWayCheck = 0.0;
    // Setting the heartbeat counter to its full interval makes the next tick send heartbeats at
    // once.
    state.MinutesSinceHeartbeat = kHeartbeatMinutes;
}

// The stopped state, whatever the running flag said before.
void enterStoppedState(Context& ctx)
{
    ctx.state.ProcessRunning = false;
    resetClocks(ctx.state);
    ctx.person.setStatus(kNotRunning);
    ctx.person.showRunningState();
    appendAuditBlock(ctx, QStringLiteral("Process Stopped"));
    logStamped(ctx, QStringLiteral(" Process Stopped"));
}

} // namespace

void stopProcessing(Context& ctx)
{
    // An already stopped state gets no second audit block or log line.
    if (ctx.state.ProcessRunning)
        enterStoppedState(ctx);
}

ProcessingClock::ProcessingClock(Context& ctx, ProcessingRoutes routes) : m_ctx(ctx), m_routes(routes)
{
}

void ProcessingClock::logLine(const QString& text)
{
    logStamped(m_ctx, text);
}

void ProcessingClock::tick()
{
    AppState& st = m_ctx.state;
    st.MinutesSinceHeartbeat += kClockStepMinutes;
    // Heartbeats go even while a pass runs; the counter restarts from zero after them.
    if (!(st.MinutesSinceHeartbeat < kHeartbeatMinutes)) {
        sendHeartbeats();
        st.MinutesSinceHeartbeat = 0.0;
    }
    // A tick inside a modal window of a running pass only sends heartbeats.
    if (st.OrdersBusy || st.PassRunning)
        return;

    st.MinutesSinceOrderCheck += kClockStepMinutes;
    st.MinutesSinceTwoWayCheck += kClockStepMinutes;
    // Both intervals are checked each tick, so a bad caption is noticed even when the other
    // interval is due.
    const bool ordersDue = isDue(st.OrderIntervalText, st.MinutesSinceOrderCheck, m_badOrderInterval, "order");
    const bool twoWayDue = isDue(st.TwoWayIntervalText, st.MinutesSinceTwoWayCheck, m_badTwoWayInterval, "2-way");
    if (ordersDue || twoWayDue) {
        // Set before the walk, so ticks arriving inside the pass's modal windows return after
        // heartbeats.
        st.PassRunning = true;
        // The error window shows what went wrong in this pass; the log keeps
        // the record of earlier ones.
        st.ErrorText.clear();
        // A std::exception ends the pass with a log line; the flag and counters below are still
        // reset.
        try {
            walkSites({ordersDue, twoWayDue, true, false});
        } catch (const std::exception& e) {
            logLine(QStringLiteral(" Processing pass ended on an error: ") + QString::fromLocal8Bit(e.what()));
        }
        st.PassRunning = false;
        // Only the kinds that ran restart; the other keeps counting toward its interval.
        if (ordersDue)
            st.MinutesSinceOrderCheck = 0.0;
        if (twoWayDue)
            st.MinutesSinceTwoWayCheck = 0.0;
    }
    m_ctx.person.setStatus(kSleeping);
}

bool ProcessingClock::isDue(const QString& caption, double minutes, std::optional<QString>& reported, const char* which)
{
    bool ok = false;
    const double interval = caption.trimmed().toDouble(&ok);
    if (!ok) {
        // The last bad caption is remembered so it is logged once, not every tick; a good value
        // clears it.
        if (reported != caption) {
            reported = caption;
            logLine(QStringLiteral(" The %1 interval \"%2\" is not a number; nothing is due")
                        .arg(QLatin1String(which), caption));
        }
        return false;
    }
    reported.reset();
    return interval <= minutes;
}

void ProcessingClock::sendHeartbeats()
{
    if (!m_routes.heartbeat)
        return;
    const Settings& s = m_ctx.settings;
    // Site 1 is always looked at; the loop ends at the first later site with neither database nor
    // key. A site with no endpoint uses site 1's.
    for (int i = 1;; ++i) {
        const QString database = siteField(s.txtDatabase, i);
        const QString key = siteField(s.txtTirovanX1, i);
        if (i > 1 && database.isEmpty() && key.isEmpty())
            break;
        if (!key.isEmpty()) {
            QString endpoint = siteField(s.txtTirovanX0, i);
            if (endpoint.isEmpty())
                endpoint = siteField(s.txtTirovanX0, 1);
            m_routes.heartbeat->ProcessTirovanXHeartBeat(endpoint, key, true);
        }
    }
}

void ProcessingClock::walkSites(const WalkKind& kind)
{
    DeadServers& dead = m_ctx.state.deadServers;
    // Dead servers are cleared at the start and, through ReportAtEnd, reported and cleared on
    // every exit, exceptions included.
    dead.clear();
    struct ReportAtEnd {
        ProcessingClock& clock;
        DeadServers& dead;
        ~ReportAtEnd()
        {
            for (const QString& line : dead.waitingReport())
                clock.logLine(line);
            dead.clear();
        }
    } report{*this, dead};
    const int lastXml = lastXmlSite(m_ctx.settings);
    SiteValues site = readSiteValues(m_ctx.settings, 1, lastXml);
    for (;;) {
        // Site 1 is offered to siteIsWalked whatever its prefix; later sites stop at the first
        // empty prefix.
        if (siteIsWalked(m_ctx.settings, site.siteNumber))
            runSite(site, lastXml, kind);
        site = readSiteValues(m_ctx.settings, site.siteNumber + 1, lastXml);
        if (site.sitePrefix.isEmpty())
            break;
    }
}

void ProcessingClock::runSite(const SiteValues& site, int lastXml, const WalkKind& kind)
{
    // Manual runs make the site's backup folder before anything writes to it.
    if (kind.manual)
        ensureFolder(joinPath(site.documentPath, QStringLiteral("backup")));
    if (kind.orders) {
        if (!kind.manual)
            logLine(QStringLiteral(" check for orders - ") + site.sitePrefix);
        // Each order route runs only when its own field is filled, so one site can run both.
        if (!site.databaseName.isEmpty() && m_routes.webOrders)
            m_routes.webOrders->ProcessWebOrders(site, kind.silent);
        if (!site.restApiKey.isEmpty() && m_routes.restOrders)
            m_routes.restOrders->ProcessTirovanXOrders(site, kind.silent);
        m_ctx.person.showCounters(m_ctx.state.counters);
    }
    // The store id is set for each site, before any 2-way step reads it.
    m_ctx.state.TirovanStoreId = storeIdOf(site.databaseName);
    if (kind.twoWay)
        runTwoWay(site, lastXml, kind);
}

void ProcessingClock::runTwoWay(const SiteValues& site, int lastXml, const WalkKind& kind)
{
    Person& person = m_ctx.person;
    // Only the exact text "1" makes a site take part.
    const bool takesPart = site.twoWayFlag == QLatin1String("1");
    const bool isLastXml = site.siteNumber == lastXml;
    TwoWayLinks* links = m_routes.twoWay;

    if (!site.xml2WayFolder.isEmpty() && takesPart) {
        person.setStatus(kCheckingTwoWay);
        if (kind.manual)
            ensureFolder(joinPath(site.xml2WayFolder, QStringLiteral("backup")));
        if (links)
            links->ProcessXmlTwoWayFolder(site, isLastXml, kind.silent);
    }
    // A manual run always sets the status and logs; a timed run runs Progress for taking-part
    // sites without a log line.
    if (kind.manual) {
        person.setStatus(kCheckingTwoWay);
        logLine(QLatin1Char(' ') + site.sitePrefix + QStringLiteral(" - going in to Progress Two Way"));
        if (takesPart) {
            ensureFolder(joinPath(site.documentPath, QStringLiteral("prolink/temp")));
            if (links)
                links->ProcessProgressTwoWay(site, isLastXml, kind.silent);
        }
    } else if (takesPart) {
        person.setStatus(kCheckingTwoWay);
        if (links)
            links->ProcessProgressTwoWay(site, isLastXml, kind.silent);
    }
    // Pulse runs only for site 1, whatever its 2-way flag.
    if (site.siteNumber == 1) {
        if (kind.manual)
            ensureFolder(joinPath(site.documentPath, QStringLiteral("contractPrices/temp")));
        person.setStatus(kCheckingTwoWay);
        if (links)
            links->ProcessPulseTwoWay(site, kind.silent);
    }
}

void ProcessingClock::ensureFolder(const QString& path)
{
    // The existence check uses normalised separators; CreateFolderPath gets the path as given.
    if (!QDir(normalizeSeparators(path)).exists())
        CreateFolderPath(m_ctx, path);
}

void ProcessingClock::startSequence(const QString& logText)
{
    AppState& st = m_ctx.state;
    st.ProcessRunning = true;
    st.TextList = QStringList{QString()};
    st.OrdersBusy = false;
    resetClocks(st);
    m_ctx.person.setStatus(kSleeping);
    appendAuditBlock(m_ctx, QStringLiteral("Process Started"));
    logLine(logText);
}

void ProcessingClock::stopStart()
{
    AppState& st = m_ctx.state;
    // The flag is toggled first; the Sage check and a "No" answer below put it back.
    st.ProcessRunning = !st.ProcessRunning;
    if (st.ProcessRunning) {
        if (m_ctx.settings.cmbSystem == QLatin1String("Sage") && !st.SageConnected) {
            m_ctx.person.showCriticalMessage(QStringLiteral("Cannot start because cannot connect to Sage"));
            st.ProcessRunning = false;
            return;
        }
        startSequence(QStringLiteral(" Process Started"));
        return;
    }
    logLine(QStringLiteral(" Prompted to Stop Processing"));
    const bool yes = m_ctx.person.askYesNoAs(
        QStringLiteral("The \"Stop Processing\" button will stop ALL orders being processed from "
                       "your Tirovan Web Site(s).\r\n\r\nAre you sure you want to stop Processing?"),
        QuestionLook::WarningDefaultNo);
    if (!yes) {
        // No keeps processing running, undoing the toggle above.
        st.ProcessRunning = true;
        return;
    }
    enterStoppedState(m_ctx);
}

void ProcessingClock::processNow(int index)
{
    AppState& st = m_ctx.state;
    const bool orders = index == 0;
    // Asked before the busy check, so the question appears even when the run is then refused; "No"
    // means silent.
    const bool silent = !m_ctx.person.askYesNo(QStringLiteral("Do you want to display error messages?"));
    if (st.OrdersBusy || st.PassRunning) {
        logLine(orders ? QStringLiteral(" Couldn't Process Now - Orders (already processing)")
                       : QStringLiteral(" Couldn't Process Now - 2-way (already processing)"));
        return;
    }
    logLine(orders ? QStringLiteral(" Process Now - Orders") : QStringLiteral(" Process Now - 2-way"));
    st.ErrorText.clear();
    // Bad counters start from zero for a manual run and are shown at once.
    st.counters.CustomersBadCount = 0;
    st.counters.ProductsBadCount = 0;
    st.counters.OrdersBadCount = 0;
    m_ctx.person.showCounters(st.counters);
    st.TextList = QStringList{QString()};

    // The guard sets the busy flags so a tick cannot start a pass, and restores them after the
    // catch below.
    ManualRunGuard guard(st, m_ctx.person);
    try {
        // Index 0 runs orders only, any other index 2-way only.
        walkSites({orders, !orders, silent, true});
    } catch (const std::exception& e) {
        logLine(QStringLiteral(" Process Now ended on an error: ") + QString::fromLocal8Bit(e.what()));
    }
}

QString ProcessingClock::intervalDown(const QString& caption)
{
    // The caption one step down on the interval spinner; intervalUp goes one step up.
    return spinStep(caption, kIntervalSpinner, SpinDirection::Down);
}

QString ProcessingClock::intervalUp(const QString& caption)
{
    return spinStep(caption, kIntervalSpinner, SpinDirection::Up);
}

} // namespace quorvel
