#include "twoway/pulse/PulseLink.h"

#include "adapters/PulseDatabase.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/DeadServers.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/SiteValues.h"
#include "core/TextHelpers.h"
#include "twoway/pulse/PulseCustomer.h"
#include "twoway/pulse/PulseCustomerBatches.h"
#include "twoway/pulse/PulseProduct.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/TirovanConnection.h"
#include "webdb/TirovanStoreId.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

const QString kOn = QStringLiteral("1");

// What ended a run, for its report.
struct RunFailure {
    QString context;     // what could not be done
    QString description; // the reason
};

class PulsePass {
public:
    PulsePass(PulseRun& run, QString& marker) : m_run(run), m_marker(marker) {}

    void products();
    void customers();

private:
    bool openWeb();
    void closeWeb();
    void readCatalogueIds();
    void customerPass(const QString& sql, bool logStart);
    // Runs `process` for each row from `first`; true when every row had its
    // turn. After a row that found the web database gone, the rest are
    // counted as waiting for it (as `what`) and left flagged.
    template <typename Process>
    bool eachRow(const SqlRows& rows, const QString& what, Process process);
    // The web database went away (m_run.webGone()): it is given up for the
    // run, and the `waiting` rows not sent are counted as waiting for it (as
    // `what`), left flagged.
    void giveUpWeb(int waiting, const QString& what);

    PulseRun& m_run;
    QString& m_marker;
};

// Opens site 1's web database for one pass. A web database that cannot be
// reached ends the run, so nothing is taken (or has its flag cleared) that
// could not be written. False when it went away earlier in this pass: the
// link sends it nothing more.
bool PulsePass::openWeb()
{
    if (m_run.restRoute())
        return true;
    if (m_run.ctx.state.deadServers.isDown(m_run.webServerName()))
        return false;
    QString database = m_run.site.databaseName;
    QString why;
    if (!openTirovan(m_run.ctx, m_run.web, database, true, QString(), &why))
        throw RunFailure{QStringLiteral("Couldn't connect onto Web Site"), why};
    return true;
}

template <typename Process>
bool PulsePass::eachRow(const SqlRows& rows, const QString& what, Process process)
{
    for (int i = 0; i < rows.size(); ++i) {
        m_run.webFailure = Status::success();
        process(i);
        if (!m_run.webGone())
            continue;
        giveUpWeb(rows.size() - i - 1, what);
        return false;
    }
    return true;
}

void PulsePass::giveUpWeb(int waiting, const QString& what)
{
    DeadServers& dead = m_run.ctx.state.deadServers;
    const QString server = m_run.webServerName();
    dead.markDown(server, m_run.webFailure.errorText());
    for (int i = 0; i < waiting; ++i)
        dead.countWaiting(server, what);
}

void PulsePass::closeWeb()
{
    if (m_run.restRoute())
        return;
    m_run.web.close();
    m_run.web.release();
}

void PulsePass::products()
{
    m_run.ctx.person.setStatus(QStringLiteral("Processing Products"));
    m_marker = QStringLiteral("2.6");
    const SqlRows items = m_run.pulse().query(QString::fromLatin1(kPulseFlaggedItems));
    // Products go only into the web database: on the REST route the items
    // keep their flags.
    if (m_run.restRoute() || items.isEmpty())
        return;
    // A database name without a store number would fail every product, and
    // each would lose its flag; the items wait instead.
    if (Status s = checkTirovanStoreId(m_run.ctx.state.TirovanStoreId, m_run.site.databaseName); !s) {
        Context& ctx = m_run.ctx;
        const QString text = QStringLiteral(" Pulse products not imported: ") + s.errorText();
        logStamped(ctx, text);
        ctx.state.ErrorText += kCrLf + ctx.log.stamp() + text;
        return;
    }
    m_marker = QStringLiteral("2.8");
    if (!openWeb()) {
        for (int i = 0; i < items.size(); ++i)
            m_run.ctx.state.deadServers.countWaiting(m_run.webServerName(), QStringLiteral("Pulse items"));
        return;
    }
    m_marker = QStringLiteral("2.9");
    m_run.webFailure = Status::success();
    const int waiting = ProcessPulseProducts(m_run, items);
    if (m_run.webGone())
        giveUpWeb(waiting, QStringLiteral("Pulse items"));
    closeWeb();
}

void PulsePass::readCatalogueIds()
{
    m_run.catalogueIds.clear();
    if (m_run.restRoute())
        return;
    m_marker = QStringLiteral("Processing Customers (1)");
    if (!openWeb())
        return;
    const SqlRows rows = WebDbStatements(m_run.web).query(QStringLiteral("SELECT idCatalogue FROM catalogues"));
    m_marker = QStringLiteral("Processing Customers (2)");
    for (int i = 0; i < rows.size(); ++i)
        m_run.catalogueIds << rows.value(i, QStringLiteral("idCatalogue")).toString();
    closeWeb();
}

void PulsePass::customerPass(const QString& sql, bool logStart)
{
    // Read whole before any customer is written, so clearing flags of the
    // table being read cannot disturb the walk.
    const SqlRows customers = m_run.pulse().query(sql);
    if (customers.isEmpty())
        return;
    const QString what = QStringLiteral("Pulse customers");
    if (!openWeb()) {
        // Those the first pass counted already are not counted again.
        if (logStart) {
            for (int i = 0; i < customers.size(); ++i)
                m_run.ctx.state.deadServers.countWaiting(m_run.webServerName(), what);
        }
        return;
    }
    if (logStart && !m_run.restRoute()) {
        // The first pass into the web database goes in batches.
        m_run.webFailure = Status::success();
        const int waiting = ProcessPulseCustomerBatches(m_run, customers);
        if (m_run.webGone())
            giveUpWeb(waiting, what);
        closeWeb();
        return;
    }
    eachRow(customers, what, [&](int i) {
        if (logStart)
            logStamped(m_run.ctx,
                       QStringLiteral(" Starting customer: ") + pulseText(customers, i, QStringLiteral("CustCode")));
        ProcessPulseCustomer(m_run, customers, i);
    });
    closeWeb();
}

void PulsePass::customers()
{
    m_run.ctx.person.setStatus(QStringLiteral("Processing Customers"));
    readCatalogueIds();
    const QString columns = QString::fromLatin1(kPulseCustomerColumns);
    m_marker = QStringLiteral("6");
    customerPass(QStringLiteral("SELECT ") + columns
                     + QStringLiteral(" FROM Customers WHERE Customers.WebUpdate <> 0 AND Customers.WebAcc <> 0"),
                 true);
    // Customers whose only change is in their contract prices, and those the
    // first pass left flagged: each once, however many contracts it has.
    m_marker = QStringLiteral("10");
    customerPass(QStringLiteral("SELECT DISTINCT ") + columns
                     + QStringLiteral(" FROM Customers, Contract_Prices"
                                      " WHERE Customers.CustID = Contract_Prices.ContractCustID"
                                      " AND (Customers.WebUpdate <> 0 OR Contract_Prices.WebUpdate <> 0)"
                                      " AND Customers.WebAcc <> 0"),
                 false);
}

} // namespace

PulseLink::PulseLink(Context& ctx, TirovanConnection& web, DatabaseFactory pulseFactory)
    : m_ctx(ctx), m_web(web), m_pulseFactory(std::move(pulseFactory))
{
}

void PulseLink::ProcessPulseTwoWay(const SiteValues& site, bool silent)
{
    const Settings& settings = m_ctx.settings;
    // No Pulse database is set up: this program serves another back office.
    if (isBlankText(settings.txtPulsePath))
        return;

    const std::unique_ptr<Database> pulseDb = m_pulseFactory();
    PulseRun run{m_ctx, *pulseDb, m_web, site, silent, {}};
    QString marker = QStringLiteral("1");
    std::optional<RunFailure> ended;
    try {
        const std::optional<QString> failure = failureOf([&] {
            marker = QStringLiteral("4");
            if (Status s = openPulseDatabase(*pulseDb, m_ctx.platform.PulseOdbcDriver, settings.txtPulsePath); !s)
                throw PulseFailure{s.errorText()};
            marker = QStringLiteral("5");
            PulsePass pass(run, marker);
            if (settings.chkPulseIncludeProducts == kOn)
                pass.products();
            if (settings.chkPulseIncludeCustomers == kOn)
                pass.customers();
        });
        if (failure)
            ended = RunFailure{kPulseConnectionProblem, *failure};
    } catch (const RunFailure& failure) {
        ended = failure;
    }
    pulseDb->close();
    if (!ended)
        return;

    m_web.release();
    const QString text = maskEncryptionKey(ended->context + kCrLf + ended->description + kCrLf
                                               + QStringLiteral("Track ref: ") + marker,
                                           m_ctx.platform.GdprEncryptionKey);
    if (!silent)
        m_ctx.person.showMessage(text);
    logStamped(m_ctx, QLatin1Char(' ') + text);
    m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QStringLiteral(" - ")
                             + maskEncryptionKey(ended->description, m_ctx.platform.GdprEncryptionKey);
}

} // namespace quorvel
