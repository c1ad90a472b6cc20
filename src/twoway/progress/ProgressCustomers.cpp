/*
 * Reads one customer control file, turns each line into steps through a ProgressCustomerGatherer
 * and works those steps through CustomerFileRun, either on the platform's REST API (when the site
 * has an API key) or in the site's web database. Through the platform the steps run one by one as
 * each line yields them; into the web database they go through ProgressCustomerBatches, which
 * calls back into the same run and FileOutcome. FileOutcome gathers every result: it counts each
 * failing account bad once, adds reasons to the shared error text and the log, and decides at the
 * end whether the file is done with. The `marker` string is shared by reference between the run
 * and the failure messages, so a reported error names the stage last reached.
 */
#include "twoway/progress/ProgressCustomers.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/SiteValues.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXCostCentres.h"
#include "platform/TirovanXCustomerLookups.h"
#include "platform/TirovanXCustomerPush.h"
#include "twoway/progress/ProgressCustomerBatches.h"
#include "twoway/progress/ProgressCustomerGatherer.h"
#include "webdb/AddressUpsert.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/ProgressCustomerDetails.h"
#include "webdb/TiroXAddress2Way.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebWriteFailure.h"

#include <QFile>
#include <QSet>

namespace quorvel {

namespace {

// The reference the invoice address has among the customer's addresses.
const QString kInvoiceAddressReference = QStringLiteral("0");

// Heads each per-customer error text and each stop message, so that the shared error text shows
// which import they came from.
const QLatin1String kErrorHeading("Error encountered in Progress 2-way");

// One file's run: its steps worked on the site's web database or through
// its REST API.
class CustomerFileRun {
public:
    // Whether the site has an API key is read once here, so every step of the file goes the same
    // way: all through the platform or all into the web database.
    CustomerFileRun(Context& ctx, TirovanConnection& connection, const SiteValues& site, bool silent)
        : m_ctx(ctx), m_connection(connection), m_site(site), m_silent(silent), m_rest(!site.restApiKey.isEmpty()),
          m_onlyCreateAddresses(ctx.settings.chkXMLOnlyCreateAddresses)
    {
    }

    bool usesRest() const { return m_rest; }

    // Works one step; `marker` names the step reached.
    ProgressCustomerOutcome run(ProgressControlStep& step, QString& marker)
    {
        using Kind = ProgressControlStep::Kind;
        // Each kind sets `marker` before it writes anything, so the caller's marker always names
        // the kind of the step last worked.
        switch (step.kind) {
        case Kind::WriteCustomer:
            marker = QStringLiteral("7");
            if (m_rest)
                return pushCustomer(step.customer, step.addresses);
            return writeCustomer(step.customer, step.addresses);
        // Nothing is written for a missing e-mail address: the step turns straight into a refusal,
        // so the account counts bad while the file goes on.
        case Kind::MissingEmail:
            marker = QStringLiteral("4.14");
            return ProgressCustomerOutcome::refused(QStringLiteral("No email address for account: ")
                                                    + step.customer.AccountCode);
        case Kind::SendAddress:
            marker = QStringLiteral("7");
            return sendAddress(step.addresses);
        case Kind::SetAddressDescription:
            marker = QStringLiteral("6.2");
            // The platform keeps no separate address descriptions.
            if (m_rest)
                return ProgressCustomerOutcome::written();
            return judged(SetProgressAddressDescription(m_connection, step.account, step.reference, step.description),
                          QStringLiteral("Address description: "));
        case Kind::AddCostCentre:
            marker = QStringLiteral("5");
            if (m_rest)
                return addRestCostCentre(step);
            return judged(AddCustomerCostCentre(m_connection, step.account, step.reference, step.description),
                          QStringLiteral("Cost centre: "));
        }
        // Reached only by a kind value outside the enum, which is treated as written.
        return ProgressCustomerOutcome::written();
    }

    // The platform stopped answering before the file began: it waits for the
    // next pass with nothing sent.
    bool platformDown() const { return m_rest && m_ctx.state.deadServers.isDown(platformServer()); }
    void countWaiting() { m_ctx.state.deadServers.countWaiting(platformServer(), QStringLiteral("customer files")); }

private:
    // The dead-server state is keyed by this name, which is derived from the site's REST endpoint.
    QString platformServer() const { return platformServerName(m_site.restEndpoint); }

    // What the platform's answers mean for the file: a call it failed keeps
    // the file, one it refused does not, and a platform that stopped
    // answering stops the file (counted as waiting in the pass's report).
    ProgressCustomerOutcome settled(const PlatformOutcome& outcome, const QString& message = QString())
    {
        // A refusal that comes with the caller's message keeps only that message; in every other
        // case the platform's reason is added after it. For example, message "X" with a failed
        // call whose reason is "timeout" gives "X", CR LF, "timeout", while the same message with
        // a refusal gives just "X".
        QString reason = message;
        if (reason.isEmpty() || outcome.fault != PlatformFault::Refused)
            reason += (reason.isEmpty() ? QString() : kCrLf) + outcome.reason;
        switch (outcome.fault) {
        case PlatformFault::None:
            break;
        case PlatformFault::Refused:
            return ProgressCustomerOutcome::refused(reason);
        case PlatformFault::Failed:
            return ProgressCustomerOutcome::targetFailed(reason);
        // A platform that stopped answering is counted as waiting and then reported as a lost
        // connection, so the file stops and stays for the next pass.
        case PlatformFault::Down:
            countWaiting();
            return ProgressCustomerOutcome::connectionLost(platformServer() + QStringLiteral(" did not answer (")
                                                           + m_ctx.state.deadServers.reasonFor(platformServer())
                                                           + QLatin1Char(')'));
        }
        return ProgressCustomerOutcome::written();
    }

    // The customer and its delivery addresses through the platform, each
    // checked there and made when missing, so that a customer a failed
    // cycle left half-pushed is completed by the next.
    ProgressCustomerOutcome pushCustomer(CustomerRecord& customer, QList<CustomerRecord>& addresses)
    {
        const Settings& settings = m_ctx.settings;
        NewWebUserList newUsers{NewWebUserEntry{}};
        QString message;
        QString billingAddressId;
        PlatformOutcome outcome;
        QString webId = InsertTirovanXCustomer(m_ctx, m_site.restEndpoint, m_site.restApiKey, customer, m_silent,
                                               message, m_onlyCreateAddresses, settings.chkDontUpdateDefaultPaymethod,
                                               settings.chkDontUpdateNewsLetter, newUsers, billingAddressId,
                                               kInvoiceAddressReference, false, outcome);
        // Addresses are sent only when the insert returned a web id and the platform did not go
        // down during it; their outcome is added to the customer's.
        if (!webId.isEmpty() && !outcome.platformDown())
            outcome.add(ProcessTiroXAddress2Way(m_ctx, m_site.restEndpoint, m_site.restApiKey, webId, addresses,
                                                m_onlyCreateAddresses, true, m_silent));
        // An empty web id with no fault reported still becomes a target failure, so the file is
        // kept instead of being taken as done.
        if (webId.isEmpty() && outcome.ok())
            outcome.add(PlatformOutcome::failure(PlatformFault::Failed,
                                                 QStringLiteral("The customer was not written to the web site")));
        // The insert's message is passed on only when no web id came back; otherwise the outcome's
        // own reasons stand alone.
        return settled(outcome, webId.isEmpty() ? message : QString());
    }

    ProgressCustomerOutcome writeCustomer(CustomerRecord& customer, QList<CustomerRecord>& addresses)
    {
        const Settings& settings = m_ctx.settings;
        NewWebUserList newUsers{NewWebUserEntry{}};
        QString message;
        Status outcome = Status::success();
        QString webId = InsertTirovanCustomer(m_ctx, m_connection, customer, m_silent, message,
                                              CustomerUpdateFlags::fromSettings(settings), newUsers, &outcome);
        // Without a web id the customer was not written and no address is attempted. A status that
        // still reads success becomes a failure, and the insert's message, if any, replaces its
        // text while the native code is kept for judged to classify.
        if (webId.isEmpty()) {
            if (outcome)
                outcome = Status::failure(QStringLiteral("The customer was not written to the web site"));
            return judged(Status::failure(message.isEmpty() ? outcome.errorText() : message, outcome.nativeCode()),
                          QString());
        }
        // Once the customer has a web id, the address upsert alone decides the outcome, and its
        // reasons carry the "Delivery addresses: " prefix.
        return judged(UpsertTirovanAddress(m_ctx, m_connection, webId, addresses, m_onlyCreateAddresses, true, false),
                      QStringLiteral("Delivery addresses: "));
    }

    // A delivery address of no pending customer goes to the customer its
    // account names (FileOutcome logs it once it stands).
    ProgressCustomerOutcome sendAddress(QList<CustomerRecord>& addresses)
    {
        QString webId;
        ProgressCustomerOutcome outcome = ProgressCustomerOutcome::written();
        if (m_rest)
            outcome = settled(ProcessTiroXAddress2Way(m_ctx, m_site.restEndpoint, m_site.restApiKey, webId, addresses,
                                                      m_onlyCreateAddresses, true, m_silent));
        else
            outcome = judged(UpsertTirovanAddress(m_ctx, m_connection, webId, addresses, m_onlyCreateAddresses, true,
                                                  false),
                             QStringLiteral("Delivery address: "));
        return outcome;
    }

    // What a failed write into the web database means for the file.
    ProgressCustomerOutcome judged(const Status& written, const QString& step) const
    {
        // A failed status is sorted by kindOfWebWriteFailure, which looks at both the status and
        // the connection. The three kinds are: stop the file, a refusal that counts bad, or a
        // target failure that keeps the file.
        if (written)
            return ProgressCustomerOutcome::written();
        switch (kindOfWebWriteFailure(written, m_connection)) {
        case WebWriteFailure::Connection:
            // A lost connection is reported without the step's label; refusals and target failures
            // carry it.
            return ProgressCustomerOutcome::connectionLost(QStringLiteral("the web database connection failed: ")
                                                           + written.errorText());
        case WebWriteFailure::Refused:
            return ProgressCustomerOutcome::refused(step + written.errorText());
        case WebWriteFailure::Target:
            break;
        }
        return ProgressCustomerOutcome::targetFailed(step + written.errorText());
    }

    ProgressCustomerOutcome addRestCostCentre(const ProgressControlStep& step)
    {
        // A single cost centre is built from the step: the reference as its code and the step's
        // description.
        const CostCentreList costCentres{CostCentreEntry{step.reference, step.description, 1}};
        QString billingAddressId;
        PlatformOutcome outcome;
        // The account is looked up on the platform first. With no web id, the cost centre is not
        // sent and only the lookup's outcome is settled.
        const QString webId = TiroXidCustomerFromAccountNumber(m_ctx, m_site.restEndpoint, m_site.restApiKey,
                                                               step.account, billingAddressId, m_silent, &outcome);
        if (!webId.isEmpty())
            outcome.add(UpdateTirovanXCostCentres(m_ctx, m_site.restEndpoint, m_site.restApiKey, costCentres, webId));
        return settled(outcome);
    }

    Context& m_ctx;
    TirovanConnection& m_connection;
    const SiteValues& m_site;
    bool m_silent;
    bool m_rest;
    QString m_onlyCreateAddresses;
};

// The account a step writes for.
QString accountOf(const ProgressControlStep& step)
{
    using Kind = ProgressControlStep::Kind;
    switch (step.kind) {
    case Kind::WriteCustomer:
    case Kind::MissingEmail:
        return step.customer.AccountCode;
    case Kind::SendAddress:
        // A lone delivery address sits at index 1, since index 0 is unused. A list of one element
        // therefore has no account and gives "".
        return step.addresses.size() > 1 ? step.addresses.at(1).AccountCode : QString();
    case Kind::SetAddressDescription:
    case Kind::AddCostCentre:
        return step.account;
    }
    return QString();
}

// What the file's writes came to: each customer that failed is counted bad
// once and reported, and a failure of the target keeps the file.
class FileOutcome {
public:
    FileOutcome(Context& ctx, const QString& path) : m_ctx(ctx), m_path(path) {}

    void take(const ProgressControlStep& step, const ProgressCustomerOutcome& outcome)
    {
        using Kind = ProgressCustomerOutcome::Kind;
        // Only outcomes other than written reach the bad-account handling below. A written lone
        // delivery address is logged here with its branch code and account.
        if (outcome.kind == Kind::Written) {
            if (step.kind == ProgressControlStep::Kind::SendAddress) {
                // Relies on a SendAddress step carrying its address at index 1, as accountOf does.
                const CustomerRecord& address = step.addresses.at(1);
                logStamped(m_ctx, QStringLiteral("inserted delivery address ") + address.DeliveryBranchCode
                                      + QLatin1Char(' ') + address.AccountCode);
            }
            return;
        }
        const QString account = accountOf(step);
        // Only target failures keep the file; a refusal counts the customer bad but still lets the
        // file be done with.
        if (outcome.kind == Kind::TargetFailed)
            ++m_targetFailures;
        // Several failed steps of one account, for example a description and a cost centre, count
        // it bad only once.
        if (!m_badAccounts.contains(account)) {
            m_badAccounts.insert(account);
            ++m_ctx.state.counters.CustomersBadCount;
            m_ctx.person.showCounters(m_ctx.state.counters);
        }
        // A missing e-mail address is reported with its reason alone, without the heading, the
        // path or the customer code.
        if (step.kind == ProgressControlStep::Kind::MissingEmail) {
            m_ctx.state.ErrorText += kCrLf + kCrLf + outcome.reason;
            m_ctx.log.write(outcome.reason);
            return;
        }
        const QString text = kErrorHeading + kCrLf + m_path + kCrLf + outcome.reason + kCrLf
                             + QStringLiteral("Customer code: ") + account;
        m_ctx.state.ErrorText += kCrLf + kCrLf + m_ctx.log.stamp() + QLatin1Char(' ') + text;
        logStamped(m_ctx, QLatin1Char(' ') + text);
    }

    // The file stops at `account`: the connection to the web database failed,
    // or the platform stopped answering; `reason` says which.
    void stopped(const QString& account, const QString& reason)
    {
        // The account counts bad here unless an earlier step already counted it.
        if (!m_badAccounts.contains(account)) {
            ++m_ctx.state.counters.CustomersBadCount;
            m_ctx.person.showCounters(m_ctx.state.counters);
        }
        const QString text = kErrorHeading + QStringLiteral(": ") + m_path + QStringLiteral(" stopped at customer ")
                             + account + QStringLiteral(" and kept for the next cycle: ") + reason;
        m_ctx.state.ErrorText += kCrLf + kCrLf + m_ctx.log.stamp() + QLatin1Char(' ') + text;
        logStamped(m_ctx, QLatin1Char(' ') + text);
    }

    // True when the file is done with; else one line says why it stays.
    bool done() const
    {
        // Refused customers do not keep the file. Two target failures, for example, log " - <path>
        // kept for the next cycle: 2 writes failed on the web site".
        if (m_targetFailures == 0)
            return true;
        logStamped(m_ctx, QStringLiteral(" - ") + m_path + QStringLiteral(" kept for the next cycle: ")
                              + QString::number(m_targetFailures)
                              + (m_targetFailures == 1 ? QStringLiteral(" write") : QStringLiteral(" writes"))
                              + QStringLiteral(" failed on the web site"));
        return false;
    }

private:
    Context& m_ctx;
    QString m_path;
    QSet<QString> m_badAccounts;
    int m_targetFailures = 0;
};

// The file's lines as the back office wrote them (Windows-1252), without
// their line ends (CR LF, LF or CR alone).
QStringList controlFileLines(const QByteArray& bytes)
{
    QString text = decodeWindows1252(bytes);
    // CR LF is replaced first so that it counts as one line end rather than two. For example,
    // "A\r\nB\rC\n" becomes "A\nB\nC\n", which splits into "A", "B", "C" and "".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the empty piece after a final line end is dropped; blank lines inside the file stay and
    // reach the gatherer.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

ProgressCustomers::ProgressCustomers(Context& ctx, TirovanConnection& connection) : m_ctx(ctx), m_connection(connection)
{
}

bool ProgressCustomers::processProgressCustomers(const QString& path, const SiteValues& site, bool silent,
                                                 int stepsPerBatch)
{
    CustomerFileRun run(m_ctx, m_connection, site, silent);
    QString marker = QStringLiteral("1");
    int linesRead = 0;
    // The web database connection is closed and released only when it was used. The status shows
    // the lines read less one, never below zero: 5 lines read show "4 customer lines processed".
    const auto finish = [&](bool result) {
        if (!run.usesRest()) {
            m_connection.close();
            m_connection.release();
        }
        m_ctx.person.setStatus(QString::number(std::max(linesRead - 1, 0))
                               + QStringLiteral(" customer lines processed"));
        return result;
    };
    // The marker is written as the error's ref, so a file that cannot be opened or read shows the
    // stage it reached.
    const auto fail = [&](const QString& description) {
        const QString message = description + QStringLiteral(". Error in processProgressCustomers - ref: ") + marker;
        m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QStringLiteral(" - ") + message;
        logStamped(m_ctx, QStringLiteral(" - ") + message);
        return finish(false);
    };

    // Checked before the file is opened, so a platform already down costs no read and keeps the
    // file for the next pass.
    if (run.platformDown()) {
        // Counted in the pass's report; nothing is sent to a dead platform.
        run.countWaiting();
        return finish(false);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(path + QStringLiteral(": ") + file.errorString());
    if (!run.usesRest()) {
        QString database = site.databaseName;
        QString reason;
        // A connection that cannot be opened is reported without the marker and keeps the file.
        if (!openTirovan(m_ctx, m_connection, database, silent, QString(), &reason)) {
            const QString text = QStringLiteral(" - cannot connect to Tirovan Server");
            m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + text + kCrLf + reason;
            logStamped(m_ctx, text + kCrLf + reason);
            return finish(false);
        }
    }
    marker = QStringLiteral("2");
    const QByteArray bytes = file.readAll();
    // readAll reports no failure itself, so the device's error is checked after it.
    if (file.error() != QFileDevice::NoError)
        return fail(path + QStringLiteral(": ") + file.errorString());
    file.close();

    ProgressCustomerGatherer gatherer(ProgressControlOptions::fromSettings(m_ctx.settings, site.newCustomerPrefix));
    FileOutcome outcome(m_ctx, path);
    // Into the web database the steps go in batches; through the platform
    // one at a time. False when the file stops.
    ProgressCustomerBatches batches(
        m_ctx, m_connection, stepsPerBatch, [&](ProgressControlStep& step) { return run.run(step, marker); },
        [&](const ProgressControlStep& step, const ProgressCustomerOutcome& written) { outcome.take(step, written); },
        [&](const ProgressControlStep& step, const QString& reason) { outcome.stopped(accountOf(step), reason); });
    // Returns false when the file must stop. Through the platform, a lost connection stops at
    // once; the steps of the same line before it stay written.
    const auto work = [&](QList<ProgressControlStep> steps) {
        if (!run.usesRest())
            return batches.add(std::move(steps));
        for (ProgressControlStep& step : steps) {
            const ProgressCustomerOutcome written = run.run(step, marker);
            if (written.kind == ProgressCustomerOutcome::Kind::ConnectionLost) {
                outcome.stopped(accountOf(step), written.reason);
                return false;
            }
            outcome.take(step, written);
        }
        return true;
    };
    for (const QString& line : controlFileLines(bytes)) {
        ++linesRead;
        // Reset for each line, since the steps of the line before may have moved the marker on.
        marker = QStringLiteral("3");
        if (!work(gatherer.take(line)))
            return finish(false);
    }
    marker = QStringLiteral("4.16");
    // The pending customer's steps run first, then the last partial batch is flushed. If the
    // end-of-file steps stop the file, batches.finish is not called.
    if (!work(gatherer.finish()) || !batches.finish())
        return finish(false);
    // A file read and written whole still stays when any write failed on the target.
    return finish(outcome.done());
}

} // namespace quorvel
