/*
 * Runs one web site's database pick-up. SiteRun opens the shared connection with the site's
 * settings and reads the shop's default VAT into the settings. It then lists the waiting order ids
 * and hands each one to ProcessWebOrder, which builds the delivery and gives the dispatcher a
 * reader over the same connection. A delivered order is marked taken in one transaction; a failed
 * one is only logged and counted. A failure of the run's own statements throws RunFailure, which
 * skips the rest of the site's orders and reaches handle, which releases the connection and
 * reports the tracking step and the order id.
 */
#include "orders/WebOrderPickup.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/LoggedOrderId.h"
#include "orders/OrderDispatcher.h"
#include "orders/PickupRunFailure.h"
#include "orders/WebOrderReader.h"
#include "webdb/TirovanConnection.h"

#include <QStringList>

namespace quorvel {

namespace {

const char kDefaultVatSql[] = "Select cs_value from _config_store WHERE cs_name = 'cs_defaultVat'";
// The two parameters are the status to process and the channel's opTran value; orders whose
// idCustomer or idDbSessionCart is 0 are never listed.
const char kOrderListSql[] =
    "Select idOrder from orders WHERE orderStatus = ? AND opTran = ? AND idCustomer <> 0 AND idDbSessionCart <> 0";
// The statements of every order are QStrings from the start, not made
// afresh from Latin-1 for each order.
const QString kMarkSql = QStringLiteral("UPDATE orders SET OPTran = ? WHERE idOrder = ?");
// Also moves orderStatus to 1; used when chkUpdateInProgress is "1", in step with the transaction
// text that says so.
const QString kMarkInProgressSql = QStringLiteral("UPDATE orders SET OPTran = ?, orderStatus = 1 WHERE idOrder = ?");
const QString kTransactionSql = QStringLiteral(
    "INSERT INTO orders_transactions (IdOrder, IdUser, transactionType, transaction, dateTime) "
    "VALUES (?, 0, 0, ?, now())");

// A failure of the run's own statements, with what went wrong.
struct RunFailure {
    QString description;
};

// Turns a failed Status into a RunFailure, so each statement of the run is one call and the throw
// skips everything up to run's catch.
void check(const Status& s)
{
    if (!s)
        throw RunFailure{s.errorText()};
}

class SiteRun {
public:
    SiteRun(Context& ctx, TirovanConnection& connection, const SiteValues& site, bool silent)
        : m_ctx(ctx), m_connection(connection), m_site(site), m_silent(silent)
    {
    }

    void run()
    {
        const QString& database = m_site.databaseName;
        m_ctx.person.setStatus(QStringLiteral("Checking for orders"));
        // m_tracking names the step reached, from 1 to 7, and goes into the failure report, so a
        // failure shows how far the run got.
        m_tracking = QStringLiteral("1");
        // m_setBusy is true only when this run raised OrdersBusy, so a run started while the flag
        // was already set leaves it set.
        m_setBusy = !m_ctx.state.OrdersBusy;
        m_ctx.state.OrdersBusy = true;
        try {
            // Replaces whatever the shared connection held with a new, unopened object before this
            // site's run.
            m_connection.renew();
            Settings& s = m_ctx.settings;
            // A stored password under 4 characters is replaced by platform.ini's
            // FallbackDatabasePassword, written back into the settings so later runs in this
            // context use it too; with no fallback the run ends before connecting.
            if (s.DatabasePassword.size() < 4) {
                if (m_ctx.platform.FallbackDatabasePassword.isEmpty())
                    throw RunFailure{QStringLiteral("The web database password is shorter than 4 characters and "
                                                    "platform.ini holds no FallbackDatabasePassword")};
                s.DatabasePassword = m_ctx.platform.FallbackDatabasePassword;
            }
            const QString connectionString = webDbConnectionString(s.cmbODBC, s.txtServer, database, s.txtPort,
                                                                   s.txtLogin, s.DatabasePassword);
            m_tracking = QStringLiteral("2");
            check(m_connection.open(connectionString, database));

            // The shop's cs_defaultVat becomes txtDefaultTaxRate before any order is read, because
            // ProcessWebOrder and the reader take every order's VAT rate from that setting.
            s.txtDefaultTaxRate = defaultVat();

            m_tracking = QStringLiteral("3");
            // The status setting is text, compared with orderStatus as a number: for example "2"
            // selects orderStatus 2.
            const std::optional<double> status = parseNumber(s.optStatusToProcess);
            if (!status)
                throw RunFailure{QStringLiteral("The order status to process is not a number: ")
                                 + s.optStatusToProcess};
            m_tracking = QStringLiteral("4");
            SqlRows list;
            // lblOPTranValue is the channel's marker: only orders whose opTran equals it are
            // listed, and markTaken moves them on to the next value.
            check(m_connection.query(QLatin1String(kOrderListSql), {*status, int(s.lblOPTranValue)}, list));
            // Every id is in memory before the first order's statements run.
            QStringList ids;
            for (int i = 0; i < list.size(); ++i)
                ids << list.value(i, QStringLiteral("idOrder")).toString();

            m_tracking = QStringLiteral("5");
            if (!ids.isEmpty()) {
                m_ctx.person.setStatus(QStringLiteral("Processing orders"));
                m_tracking = QStringLiteral("6");
                // A failed delivery does not throw, so the loop goes on to the next id; only a
                // RunFailure, such as one from markTaken, stops it.
                for (const QString& id : ids)
                    processOne(id);
            }
            // Reached only by a run that threw nothing; on failure handle releases the object
            // without closing it.
            m_connection.close();
            m_connection.release();
            m_ctx.person.setStatus(QStringLiteral("Process running (sleeping)"));
            if (m_setBusy)
                m_ctx.state.OrdersBusy = false;
        } catch (const RunFailure& failure) {
            handle(failure.description);
        }
    }

private:
    // Reads the first row's cs_value; no row, or a value that is not a number, ends the run before
    // any order is listed.
    double defaultVat()
    {
        SqlRows rows;
        check(m_connection.query(QLatin1String(kDefaultVatSql), {}, rows));
        if (rows.isEmpty())
            throw RunFailure{QStringLiteral("The shop's _config_store has no cs_defaultVat row")};
        const QString text = rows.value(0, QStringLiteral("cs_value")).toString();
        const std::optional<double> rate = parseNumber(text);
        if (!rate)
            throw RunFailure{QStringLiteral("The shop's cs_defaultVat is not a number: ") + text};
        return *rate;
    }

    void processOne(const QString& id)
    {
        // Kept so that a failure report names the order being worked on; before the first order it
        // is empty.
        m_orderId = id;
        const QString shownId = loggedOrderId(id);
        m_ctx.person.setWebReference(shownId + QStringLiteral(" (") + m_site.databaseName + QStringLiteral(")"));
        m_ctx.log.writeStamped(QStringLiteral(" (") + m_site.databaseName + QStringLiteral(") Web ref: ") + shownId
                               + QStringLiteral(" started"));
        m_tracking = QStringLiteral("7");
        const bool delivered = ProcessWebOrder(m_ctx, m_connection, id, m_site, m_silent);
        Counters& counters = m_ctx.state.counters;
        if (delivered) {
            // Only a delivered order is marked; an undelivered one keeps its opTran and status, so
            // the next pass lists it again.
            markTaken(id);
            m_ctx.log.writeStamped(QStringLiteral(" (") + m_site.sitePrefix + QStringLiteral(") Web ref: ") + shownId
                                   + QStringLiteral(" processed OK"));
            ++counters.OrdersGoodCount;
        } else {
            m_ctx.log.writeStamped(QStringLiteral(" (") + m_site.sitePrefix + QStringLiteral(") Web ref: ") + shownId
                                   + QStringLiteral(" DID NOT process"));
            ++counters.OrdersBadCount;
        }
        m_ctx.person.showCounters(counters);
    }

    // The marker, the status and the transaction row together or not at all.
    void markTaken(const QString& id)
    {
        const Settings& s = m_ctx.settings;
        const bool inProgress = s.chkUpdateInProgress == QLatin1String("1");
        check(m_connection.beginTransaction());
        // The new marker is lblOPTranValue + 1: for example 3 becomes 4, which takes the order out
        // of the list query's opTran = 3.
        Status st = m_connection.execute(inProgress ? kMarkInProgressSql : kMarkSql,
                                         {int(s.lblOPTranValue) + 1, orderIdParameter(id)});
        if (st)
            st = m_connection.execute(kTransactionSql,
                                      {orderIdParameter(id), orderTransactionText(s.cmbSystem, inProgress)});
        if (st)
            st = m_connection.commit();
        // Any of the three steps failing rolls all of them back and ends the run, leaving a
        // delivered order unmarked.
        if (!st) {
            m_connection.rollback();
            throw RunFailure{st.errorText()};
        }
    }

    void handle(const QString& description)
    {
        // Only an unattended run clears OrdersBusy here, and only when it set the flag; with a
        // person present the flag is left as it is.
        if (m_silent && m_setBusy)
            m_ctx.state.OrdersBusy = false;
        m_connection.release();
        reportPickupRunFailure(m_ctx, m_silent, m_tracking, m_orderId, description);
    }

    Context& m_ctx;
    TirovanConnection& m_connection;
    const SiteValues& m_site;
    bool m_silent;
    bool m_setBusy = false;
    QString m_tracking;
    QString m_orderId;
};

} // namespace

WebDatabaseOrderRoute::WebDatabaseOrderRoute(Context& ctx, TirovanConnection& connection)
    : m_ctx(ctx), m_connection(connection)
{
}

void WebDatabaseOrderRoute::ProcessWebOrders(const SiteValues& site, bool silent)
{
    // A site with no database name is skipped without touching the connection.
    if (site.databaseName.isEmpty())
        return;
    SiteRun(m_ctx, m_connection, site, silent).run();
}

bool ProcessWebOrder(Context& ctx, TirovanConnection& connection, const QString& orderId, const SiteValues& site,
                     bool silent)
{
    OrderRecords order;
    // Seeded from txtDefaultTaxRate, which the run has just set from the shop's cs_defaultVat.
    order.header.VATRate = ctx.settings.txtDefaultTaxRate;

    OrderDelivery delivery;
    delivery.orderId = orderId;
    delivery.site = site;
    // The database route has no REST, switch-list, additional-order or
    // Horizon FTP values.
    delivery.site.restEndpoint.clear();
    delivery.site.restApiKey.clear();
    delivery.site.switchProductCodes.clear();
    delivery.site.additionalOrderPrefix.clear();
    delivery.site.additionalOrderAccount.clear();
    delivery.site.horizonFtp = FtpAccount{};
    delivery.silent = silent;
    delivery.useAddressLine3 = ctx.settings.chkUseAddLine_3 == QLatin1String("1");
    delivery.webDatabase = &connection;

    const Settings& settings = ctx.settings;
    // The dispatcher calls this reader to fill its records; it reads through the same connection
    // and captures locals by reference, so it is used only within this call.
    const OrderReader reader = [&](OrderRecords& records, OrderTotals& totals, bool& success, QString& errorText) {
        ReadWebOrder(connection, settings, orderId, totals, success, errorText, site.webProductPrefixToStrip,
                     site.itStore, records);
    };
    return SendOrderToBackOffice(ctx, delivery, order, reader);
}

// For example, system "SM" with the status update gives "Quorvel (" + kVersionText + ") processed
// the order for SM and updated status from New Order to In Progress".
QString orderTransactionText(const QString& system, bool updatedToInProgress)
{
    QString text = QStringLiteral("Quorvel (") + QLatin1String(kVersionText)
                   + QStringLiteral(") processed the order for ") + system;
    if (updatedToInProgress)
        text += QStringLiteral(" and updated status from New Order to In Progress");
    return text;
}

} // namespace quorvel
