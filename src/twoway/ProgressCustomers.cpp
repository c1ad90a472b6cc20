/*
 * Works a back-office customer control file for one site. The file's lines are decoded from
 * Windows-1252 and handed one by one to ProgressCustomerGatherer. CustomerFileRun carries out the
 * steps the gatherer returns, either on the site's web database connection or through the REST API
 * when the site has an API key. A marker string follows the stage reached and is named in every
 * failure message. The database connection is opened before the file is read and is closed and
 * released on every exit, but only on that route.
 */
#include "twoway/ProgressCustomers.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/SiteValues.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "orders/TirovanConnection.h"
#include "platform/TirovanXCostCentres.h"
#include "platform/TirovanXCustomerLookups.h"
#include "platform/TirovanXCustomerPush.h"
#include "twoway/ProgressCustomerGatherer.h"
#include "webdb/AddressUpsert.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/ProgressCustomerDetails.h"
#include "webdb/TiroXAddress2Way.h"

#include <QFile>

namespace quorvel {

namespace {

// The reference the invoice address has among the customer's addresses.
const QString kInvoiceAddressReference = QStringLiteral("0");

// One file's run: its steps worked on the site's web database or through
// its REST API.
class CustomerFileRun {
public:
    // The route is fixed for the whole file by whether the site's REST API key is empty.
    CustomerFileRun(Context& ctx, TirovanConnection& connection, const SiteValues& site, bool silent)
        : m_ctx(ctx), m_connection(connection), m_site(site), m_silent(silent),
          m_rest(!site.restApiKey.isEmpty()),
          m_onlyCreateAddresses(ctx.settings.chkXMLOnlyCreateAddresses)
    {
    }

    bool usesRest() const { return m_rest; }

    // Works one step; a failure names the step reached in `marker`.
    Status run(ProgressControlStep& step, QString& marker)
    {
        using Kind = ProgressControlStep::Kind;
        // Each kind sets the marker before it works. WriteCustomer, MissingEmail and SendAddress
        // report success whatever their calls did, so only the database route of the last two
        // kinds can end the file with a failure.
        switch (step.kind) {
        case Kind::WriteCustomer:
            marker = QStringLiteral("7");
            writeCustomer(step.customer, step.addresses);
            return Status::success();
        case Kind::MissingEmail:
            marker = QStringLiteral("4.14");
            reportMissingEmail(step.customer.AccountCode);
            return Status::success();
        case Kind::SendAddress:
            marker = QStringLiteral("7");
            sendAddress(step.addresses);
            return Status::success();
        case Kind::SetAddressDescription:
            marker = QStringLiteral("6.2");
            // The platform keeps no separate address descriptions.
            if (m_rest)
                return Status::success();
            return SetProgressAddressDescription(m_connection, step.account, step.reference, step.description);
        case Kind::AddCostCentre:
            marker = QStringLiteral("5");
            // Looks the customer up by account number and updates its cost centres only when a web
            // id came back. A failed lookup or update does not stop the file.
            if (m_rest) {
                addRestCostCentre(step);
                return Status::success();
            }
            return AddCustomerCostCentre(m_connection, step.account, step.reference, step.description);
        }
        // A kind not handled above counts as success.
        return Status::success();
    }

private:
    void writeCustomer(CustomerRecord& customer, QList<CustomerRecord>& addresses)
    {
        const Settings& settings = m_ctx.settings;
        // The list starts with one default entry, which the insert calls receive.
        NewWebUserList newUsers{NewWebUserEntry{}};
        QString message;
        if (m_rest) {
            QString billingAddressId;
            // The invoice address goes under reference "0". The addresses are written only when
            // the customer insert returned a web id.
            QString webId = InsertTirovanXCustomer(m_ctx, m_site.restEndpoint, m_site.restApiKey, customer, m_silent,
                                                   message, m_onlyCreateAddresses,
                                                   settings.chkDontUpdateDefaultPaymethod,
                                                   settings.chkDontUpdateNewsLetter, newUsers, billingAddressId,
                                                   kInvoiceAddressReference, false);
            if (!webId.isEmpty())
                ProcessTiroXAddress2Way(m_ctx, m_site.restEndpoint, m_site.restApiKey, webId, addresses,
                                        m_onlyCreateAddresses, true, m_silent);
            return;
        }
        QString webId = InsertTirovanCustomer(m_ctx, m_connection, customer, m_silent, message,
                                              CustomerUpdateFlags::fromSettings(settings), newUsers);
        if (!webId.isEmpty())
            UpsertTirovanAddress(m_ctx, m_connection, webId, addresses, m_onlyCreateAddresses, true);
    }

    // A delivery address of no pending customer goes to the customer its
    // account names.
    void sendAddress(QList<CustomerRecord>& addresses)
    {
        // webId is passed empty to both address calls.
        QString webId;
        if (m_rest)
            ProcessTiroXAddress2Way(m_ctx, m_site.restEndpoint, m_site.restApiKey, webId, addresses,
                                    m_onlyCreateAddresses, true, m_silent);
        else
            UpsertTirovanAddress(m_ctx, m_connection, webId, addresses, m_onlyCreateAddresses, true);
        // The log line names the second entry of the list, so the list must hold at least two.
        const CustomerRecord& address = addresses.at(1);
        logStamped(m_ctx, QStringLiteral("inserted delivery address ") + address.DeliveryBranchCode
                              + QLatin1Char(' ') + address.AccountCode);
    }

    void reportMissingEmail(const QString& account)
    {
        const QString text = QStringLiteral("No email address for account: ") + account;
        m_ctx.state.ErrorText += kCrLf + kCrLf + text;
        m_ctx.log.write(text);
        // An account without an email address counts as a bad customer.
        ++m_ctx.state.counters.CustomersBadCount;
        m_ctx.person.showCounters(m_ctx.state.counters);
    }

    void addRestCostCentre(const ProgressControlStep& step)
    {
        const CostCentreList costCentres{CostCentreEntry{step.reference, step.description, 1}};
        QString billingAddressId;
        const QString webId = TiroXidCustomerFromAccountNumber(m_ctx, m_site.restEndpoint, m_site.restApiKey,
                                                               step.account, billingAddressId, m_silent);
        if (!webId.isEmpty())
            UpdateTirovanXCostCentres(m_ctx, m_site.restEndpoint, m_site.restApiKey, costCentres, webId);
    }

    Context& m_ctx;
    TirovanConnection& m_connection;
    const SiteValues& m_site;
    bool m_silent;
    bool m_rest;
    QString m_onlyCreateAddresses;
};

// The file's lines as the back office wrote them (Windows-1252), without
// their line ends (CR LF, LF or CR alone).
QStringList controlFileLines(const QByteArray& bytes)
{
    // CR LF is replaced before a lone CR, so that the pair becomes one line end and not two.
    QString text = decodeWindows1252(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end would leave an empty last line, and it is dropped: "a\r\nb\r\n" gives ["a",
    // "b"], and an empty file gives no lines.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

ProgressCustomers::ProgressCustomers(Context& ctx, TirovanConnection& connection)
    : m_ctx(ctx), m_connection(connection)
{
}

bool ProgressCustomers::processProgressCustomers(const QString& path, const SiteValues& site, bool silent)
{
    CustomerFileRun run(m_ctx, m_connection, site, silent);
    QString marker = QStringLiteral("1");
    int linesRead = 0;
    // The status reports one line fewer than were read, never below zero. For example, five lines
    // read shows "4 customer lines processed".
    const auto finish = [&](bool result) {
        if (!run.usesRest()) {
            m_connection.close();
            m_connection.release();
        }
        m_ctx.person.setStatus(QString::number(std::max(linesRead - 1, 0))
                               + QStringLiteral(" customer lines processed"));
        return result;
    };
    // Every failure after this point names the marker reached and ends through finish.
    const auto fail = [&](const QString& description) {
        const QString message = description + QStringLiteral(". Error in processProgressCustomers - ref: ") + marker;
        m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QStringLiteral(" - ") + message;
        logStamped(m_ctx, QStringLiteral(" - ") + message);
        return finish(false);
    };

    QFile file(path);
    // The file is opened before any database connection, so a missing file fails without
    // connecting.
    if (!file.open(QIODevice::ReadOnly))
        return fail(path + QStringLiteral(": ") + file.errorString());
    if (!run.usesRest()) {
        QString database = site.databaseName;
        if (!openTirovan(m_ctx, m_connection, database, silent)) {
            const QString text = QStringLiteral(" - cannot connect to Tirovan Server");
            m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + text;
            logStamped(m_ctx, text);
            return finish(false);
        }
    }
    marker = QStringLiteral("2");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(path + QStringLiteral(": ") + file.errorString());
    file.close();

    ProgressCustomerGatherer gatherer(ProgressControlOptions::fromSettings(m_ctx.settings, site.newCustomerPrefix));
    // The first failing step ends the list; the steps after it are not run.
    const auto work = [&](QList<ProgressControlStep> steps) {
        for (ProgressControlStep& step : steps) {
            if (Status status = run.run(step, marker); !status)
                return status;
        }
        return Status::success();
    };
    // Each step overwrites the marker with its own, so each new line sets it back to 3.
    for (const QString& line : controlFileLines(bytes)) {
        ++linesRead;
        marker = QStringLiteral("3");
        if (Status status = work(gatherer.take(line)); !status)
            return fail(status.errorText());
    }
    // The gatherer's finish gives its last steps once every line has been taken; they run like the
    // others.
    marker = QStringLiteral("4.16");
    if (Status status = work(gatherer.finish()); !status)
        return fail(status.errorText());
    return finish(true);
}

} // namespace quorvel
