#include "twoway/xml/CustomerXmlImport.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXCostCentres.h"
#include "platform/TirovanXCustomerPush.h"
#include "twoway/xml/CustomerXmlFile.h"
#include "twoway/xml/OtherUsersToTiroX.h"
#include "webdb/AddressUpsert.h"
#include "webdb/BatchRows.h"
#include "webdb/CostCentres.h"
#include "webdb/CustomerContracts.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/GroupContracts.h"
#include "webdb/NewXmlCustomers.h"
#include "webdb/TiroXAddress2Way.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebWriteFailure.h"
#include "webdb/XmlOtherUsers.h"

#include <QFile>
#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

const QLatin1String kInvalidEmail("Invalid or no email address");
const QLatin1String kErrorHeading("Error encountered in xml 2-way");

// The address writers take their lists as every link hands them on: an
// unused element 0, the entries from index 1.
QList<CustomerRecord> fromIndexOne(const QList<CustomerRecord>& entries)
{
    QList<CustomerRecord> list{CustomerRecord{}};
    list.append(entries);
    return list;
}

// A customer of the file as read, waiting for its batch.
struct Pending {
    int index = 0; // in the file
    XmlCustomer customer;
    QString errors; // what keeps it from being written ("" none)
};

// What writing one customer into the web database gave.
struct Written {
    QString errors;                        // each refusal or failure, with its step
    Status target = Status::success();     // the first failure of the server
    Status connection = Status::success(); // the failed connection that stopped it
};

class CustomerFileImport {
public:
    CustomerFileImport(Context& ctx, TirovanConnection& connection, const QString& path, const QString& apiEndpoint,
                       const QString& apiKey, bool silent, int customersPerBatch)
        : m_ctx(ctx), m_connection(connection), m_path(path), m_endpoint(apiEndpoint), m_key(apiKey), m_silent(silent),
          m_perBatch(std::max(1, customersPerBatch))
    {
    }

    bool run()
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            reportUnreadable(file.errorString());
            return false;
        }
        CustomerXmlFile customers;
        QString reason;
        if (!customers.load(file.readAll(), reason)) {
            reportUnreadable(reason);
            return false;
        }
        file.close();

        if (!m_key.isEmpty() && m_ctx.state.deadServers.isDown(platformServer())) {
            // Counted in the pass's report; nothing is sent to a dead platform.
            m_ctx.state.deadServers.countWaiting(platformServer(), QStringLiteral("customer files"));
            return false;
        }
        if (m_key.isEmpty())
            return toWebDatabase(customers);
        for (int i = 0; i < customers.customerCount(); ++i) {
            XmlCustomer customer;
            QString errors = readCustomer(customers, i, customer);
            if (errors.isEmpty() && !toPlatform(customer, errors)) {
                reportPlatformDown(customer.record.AccountCode, customers.customerCount() - i);
                return false;
            }
            report(customer.record.AccountCode, errors);
        }
        return m_complete;
    }

private:
    // Customer `index` of the file as read, and what keeps it from being
    // written ("" none).
    static QString readCustomer(const CustomerXmlFile& customers, int index, XmlCustomer& customer)
    {
        const Status read = customers.read(index, customer);
        QString errors;
        if (!isXmlCustomerEmail(customer.record.Email))
            errors += kInvalidEmail;
        if (!read)
            errors += kCrLf + read.errorText();
        return errors;
    }

    // The file's customers into the web database, a batch at a time: read
    // a batch, write it, report its customers, then the next.
    bool toWebDatabase(const CustomerXmlFile& customers)
    {
        m_total = customers.customerCount();
        for (int from = 0; from < m_total; from += m_perBatch) {
            std::vector<Pending> batch;
            for (int i = from; i < std::min(m_total, from + m_perBatch); ++i) {
                Pending p;
                p.index = i;
                p.errors = readCustomer(customers, i, p.customer);
                batch.push_back(std::move(p));
            }
            if (!writeBatch(batch, 0, batch.size()))
                return false;
        }
        return m_complete;
    }

    // Customers [from, to) of `batch` as one transaction: those new to the
    // shop many to a statement (NewXmlCustomers), the others one at a time
    // in their place, each reported once the transaction is committed. A
    // customer or a row the shop refuses for its data is refused on its own
    // inside the transaction, as it is without one. Any other failure rolls
    // the batch back and writes it again in halves, down to one customer
    // written on its own without a transaction, as it always was: so a
    // failure of the server concerns only its own customer, with its usual
    // text. After a failed connection nothing more is sent: the file stops
    // at the batch's first customer.
    bool writeBatch(std::vector<Pending>& batch, size_t from, size_t to)
    {
        if (to - from == 1)
            return writeAlone(batch[from]);
        std::vector<Written> written(to - from);
        bool clash = false;
        const Status outcome = writeCustomerBatch(
            m_connection, [&] { return writeTogether(batch, from, to, written); }, clash);
        if (outcome) {
            for (size_t i = from; i < to; ++i)
                report(batch[i].customer.record.AccountCode, batch[i].errors + written[i - from].errors);
            return true;
        }
        m_connection.rollback();
        if (!clash && kindOfWebWriteFailure(outcome, m_connection) == WebWriteFailure::Connection) {
            m_connectionFailure = outcome.errorText();
            reportConnectionLost(batch[from].customer.record.AccountCode, m_total - batch[from].index);
            return false;
        }
        const size_t middle = from + (to - from) / 2;
        return writeBatch(batch, from, middle) && writeBatch(batch, middle, to);
    }

    // The customers of a batch inside its transaction; success, or the
    // failure (not a refusal of a customer's data) that stops the batch.
    Status writeTogether(const std::vector<Pending>& batch, size_t from, size_t to, std::vector<Written>& written)
    {
        NewXmlCustomers rows(m_ctx, m_connection);
        QList<const XmlCustomer*> candidates;
        QList<size_t> positions;
        for (size_t i = from; i < to; ++i) {
            if (batch[i].errors.isEmpty()) {
                candidates << &batch[i].customer;
                positions << i;
            }
        }
        const std::vector<bool> isNew = rows.available() ? rows.findNew(candidates)
                                                         : std::vector<bool>(candidates.size(), false);
        QList<const XmlCustomer*> group;
        for (qsizetype k = 0; k < candidates.size(); ++k) {
            if (isNew[size_t(k)]) {
                group << candidates[k];
                continue;
            }
            rows.write(group);
            group.clear();
            XmlCustomer customer = *candidates[k];
            Written& w = written[positions[k] - from];
            if (!writeCustomer(customer, w))
                return w.connection;
            if (!w.target.ok())
                return w.target;
        }
        rows.write(group);
        return Status::success();
    }

    // One customer on its own, without a transaction, reported at once.
    bool writeAlone(Pending& p)
    {
        QString errors = p.errors;
        if (errors.isEmpty()) {
            Written w;
            if (!writeCustomer(p.customer, w)) {
                m_connectionFailure = w.connection.errorText();
                reportConnectionLost(p.customer.record.AccountCode, m_total - p.index);
                return false;
            }
            if (!w.target.ok())
                m_complete = false;
            errors = w.errors;
        }
        report(p.customer.record.AccountCode, errors);
        return true;
    }

    // The customer and what it brings along, each write judged on its own
    // (see WebWriteFailure.h): a refusal of the data or a failure of the
    // server adds its reason to `w.errors` and the remaining writes still go
    // on. False when the connection failed: nothing more is sent
    // (w.connection says why).
    bool writeCustomer(XmlCustomer& customer, Written& w)
    {
        CustomerRecord& c = customer.record;
        CustomerUpdateFlags flags = CustomerUpdateFlags::fromSettings(m_ctx.settings);
        flags.useAddressFields = true;
        QString message;
        Status outcome = Status::success();
        const QString id = InsertTirovanCustomer(m_ctx, m_connection, c, m_silent, message, flags, m_newUsers,
                                                 &outcome);
        if (id.isEmpty())
            return judge(Status::failure(message.isEmpty() ? outcome.errorText() : message, outcome.nativeCode()),
                         QString(), w);
        if (!judge(LinkCustomerGroupContracts(m_connection, id, customer.groupContracts),
                   QStringLiteral("Group contracts: "), w))
            return false;
        QString addressCustomerId = id;
        QList<CustomerRecord> addresses = fromIndexOne(customer.deliveryAddresses);
        if (!judge(UpsertTirovanAddress(m_ctx, m_connection, addressCustomerId, addresses,
                                        m_ctx.settings.chkXMLOnlyCreateAddresses, false, false),
                   QStringLiteral("Delivery addresses: "), w))
            return false;
        if (!judge(InsertXmlCostCentres(m_connection, id, customer.costCentres), QStringLiteral("Cost centres: "), w))
            return false;
        if (!judge(UpdatePriceBandContract(m_ctx, m_connection, id, customer.discounts, c.AccountCode),
                   QStringLiteral("Price-band contract: "), w))
            return false;
        return judge(InsertXmlOtherUsers(m_connection, customer.otherUsers, id, c.DefaultPaymentMethod,
                                         c.UserDeliveryAddressId, c.WebAddressId, c.CompanyName),
                     QStringLiteral("Other users: "), w);
    }

    // True unless `written` failed for want of the connection.
    bool judge(const Status& written, const QString& step, Written& w)
    {
        if (written)
            return true;
        switch (kindOfWebWriteFailure(written, m_connection)) {
        case WebWriteFailure::Connection:
            w.connection = written;
            return false;
        case WebWriteFailure::Target:
            if (w.target.ok())
                w.target = written;
            break;
        case WebWriteFailure::Refused:
            break;
        }
        w.errors += kCrLf + step + written.errorText();
        return true;
    }

    // The customer and what it brings along, each part of it checked on the
    // platform and made when missing, so that a customer a failed cycle left
    // half-pushed is completed by the next. A call the platform failed keeps
    // the file for the next cycle; one it refused counts the customer bad and
    // the file goes on. False when the platform stopped answering: nothing
    // more is sent to it.
    bool toPlatform(XmlCustomer& customer, QString& errors)
    {
        CustomerRecord& c = customer.record;
        const Settings& s = m_ctx.settings;
        QString message;
        QString billingAddressId;
        PlatformOutcome outcome;
        const QString id = InsertTirovanXCustomer(m_ctx, m_endpoint, m_key, c, m_silent, message,
                                                  s.chkXMLOnlyCreateAddresses, s.chkDontUpdateDefaultPaymethod,
                                                  s.chkDontUpdateNewsLetter, m_newUsers, billingAddressId, QString(),
                                                  true, outcome);
        if (!id.isEmpty() && !outcome.platformDown()) {
            QString addressCustomerId = id;
            QList<CustomerRecord> addresses = fromIndexOne(customer.deliveryAddresses);
            outcome.add(ProcessTiroXAddress2Way(m_ctx, m_endpoint, m_key, addressCustomerId, addresses,
                                                s.chkXMLOnlyCreateAddresses, false, m_silent));
        }
        if (!id.isEmpty() && !outcome.platformDown())
            outcome.add(UpdateTirovanXCostCentres(m_ctx, m_endpoint, m_key, customer.costCentres, id));
        if (!id.isEmpty() && !outcome.platformDown())
            outcome.add(SendOtherUsersToTiroX(m_ctx, m_endpoint, m_key, customer.otherUsers, id, billingAddressId,
                                              c.CompanyName));
        if (id.isEmpty() && outcome.ok())
            outcome.add(PlatformOutcome::failure(PlatformFault::Failed,
                                                 QStringLiteral("The customer was not written to the web site")));
        if (outcome.platformDown())
            return false;
        if (outcome.ok())
            return true;
        if (outcome.targetFailed())
            m_complete = false;
        // The writer's own words first (the e-mail conflict, a look-up that
        // failed), then each call that failed.
        QString text = id.isEmpty() ? message : QString();
        if (text.isEmpty() || outcome.fault != PlatformFault::Refused)
            text += (text.isEmpty() ? QString() : kCrLf)
                    + QStringLiteral("The web site did not take all of the customer:") + kCrLf + outcome.reason;
        errors += kCrLf + text;
        return true;
    }

    QString platformServer() const { return platformServerName(m_endpoint); }

    void count(bool good)
    {
        Counters& c = m_ctx.state.counters;
        ++(good ? c.CustomersGoodCount : c.CustomersBadCount);
        m_ctx.person.showCounters(c);
    }

    void report(const QString& account, const QString& errors)
    {
        if (errors.isEmpty()) {
            count(true);
            m_ctx.state.AuditTrailText += kCrLf + QStringLiteral("Customer: ") + account + QStringLiteral(" updated");
            return;
        }
        count(false);
        const QString text = kErrorHeading + kCrLf + m_path + errors + kCrLf + QStringLiteral("Customer code: ")
                             + account;
        m_ctx.state.ErrorText += kCrLf + kCrLf + text;
        m_ctx.log.write(text);
    }

    // After a failed connection the file stops at once, with one line for
    // the person and the log, and waits whole for the next cycle; the
    // connection is closed so that nothing more of this pass waits on that
    // server.
    void reportConnectionLost(const QString& account, int notWritten)
    {
        count(false);
        const QString text = kErrorHeading + QStringLiteral(": ") + m_path + QStringLiteral(" stopped at customer ")
                             + account + QStringLiteral(" and kept for the next cycle (") + QString::number(notWritten)
                             + QStringLiteral(" customers not written): the web database connection failed: ")
                             + m_connectionFailure;
        m_ctx.state.ErrorText += kCrLf + kCrLf + m_ctx.log.stamp() + QLatin1Char(' ') + text;
        logStamped(m_ctx, QLatin1Char(' ') + text);
        m_connection.close();
    }

    // A platform that stopped answering stops the file at once, with one
    // line, and the file waits whole for the next cycle; it is counted as
    // waiting in the pass's report, and nothing more is sent to it this pass.
    void reportPlatformDown(const QString& account, int notWritten)
    {
        count(false);
        DeadServers& dead = m_ctx.state.deadServers;
        dead.countWaiting(platformServer(), QStringLiteral("customer files"));
        const QString text = kErrorHeading + QStringLiteral(": ") + m_path + QStringLiteral(" stopped at customer ")
                             + account + QStringLiteral(" and kept for the next cycle (") + QString::number(notWritten)
                             + QStringLiteral(" customers not written): ") + platformServer()
                             + QStringLiteral(" did not answer (") + dead.reasonFor(platformServer())
                             + QLatin1Char(')');
        m_ctx.state.ErrorText += kCrLf + kCrLf + m_ctx.log.stamp() + QLatin1Char(' ') + text;
        logStamped(m_ctx, QLatin1Char(' ') + text);
    }

    void reportUnreadable(const QString& reason)
    {
        const QString text = QStringLiteral("You have error opening the xml customer file - ") + m_path;
        m_ctx.state.ErrorText += kCrLf + text + kCrLf + kCrLf + reason;
        m_ctx.log.write(text + kCrLf + kCrLf + reason);
    }

    Context& m_ctx;
    TirovanConnection& m_connection;
    const QString m_path;
    const QString m_endpoint;
    const QString m_key;
    const bool m_silent;
    // The writers record the web users they create here; the XML link has no
    // use for them.
    NewWebUserList m_newUsers{NewWebUserEntry{}};
    bool m_complete = true;
    QString m_connectionFailure;
    const int m_perBatch;
    int m_total = 0;
};

} // namespace

bool isXmlCustomerEmail(const QString& email)
{
    return QString(email).remove(QLatin1Char(' ')).size() >= 5 && email.indexOf(QLatin1Char('.'), 2) >= 0
           && email.indexOf(QLatin1Char('@'), 1) >= 0;
}

bool ImportXmlCustomerFile(Context& ctx, TirovanConnection& connection, const QString& path, const QString& apiEndpoint,
                           const QString& apiKey, bool silent, int customersPerBatch)
{
    return CustomerFileImport(ctx, connection, path, apiEndpoint, apiKey, silent, customersPerBatch).run();
}

} // namespace quorvel
