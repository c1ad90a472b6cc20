/*
 * Creates or updates one web customer from a back-office CustomerRecord. CustomerUpsert::run
 * drives the steps in a fixed order: find the customer by account, refuse e-mails owned by another
 * account, adopt by e-mail, then create or update it, write its address and users, and link them
 * last. m_idCustomer, m_idUser, m_idAddress and the flags m_creating, m_completing and
 * m_hasSettings carry state between steps, and m_tracking marks the step for error messages.
 * Statements throw WebDbFailure, which run catches and passes to handle, where lost connections
 * and other failures become the message, the outcome or a log line.
 */
#include "webdb/CustomerUpsert.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/EmailLookups.h"
#include "webdb/LostConnection.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

#include <QStringList>
#include <optional>

namespace quorvel {

// Only these three flags come from settings; every other member keeps the default from
// CustomerUpdateFlags.
CustomerUpdateFlags CustomerUpdateFlags::fromSettings(const Settings& settings)
{
    CustomerUpdateFlags flags;
    flags.onlyCreateAddresses = settings.chkXMLOnlyCreateAddresses;
    flags.dontUpdatePayMethod = settings.chkDontUpdateDefaultPaymethod;
    flags.dontUpdateNewsletter = settings.chkDontUpdateNewsLetter;
    return flags;
}

namespace {

// Separator between the addresses in CustomerRecord::Email, which GetField reads field by field
// starting at index 1.
const QString kSemicolon = QStringLiteral(";");

class CustomerUpsert {
public:
    CustomerUpsert(Context& ctx, TirovanConnection& connection, CustomerRecord& customer,
                   const CustomerUpdateFlags& flags)
        : m_ctx(ctx), m_connection(connection), m_sql(connection), m_customer(customer), m_flags(flags),
          m_account(customer.AccountCode)
    {
    }

    // The web id, or "" with `message` set. `outcome`, when given, receives
    // the refusal or failure, which the caller then reports.
    QString run(bool silent, QString& message, NewWebUserList& newUsers, Status* outcome)
    {
        // Kept so that refuse and handle know whether to fill the caller's Status or to write to
        // the log themselves.
        m_outcome = outcome;
        // A blank account would find every web customer that has none.
        if (isBlankText(m_account)) {
            refuse(message,
                   QStringLiteral("The customer ") + m_customer.Name + QStringLiteral(" (") + firstEmail()
                       + QStringLiteral(") has no back office account, so it was not written"),
                   false);
            return QString();
        }
        try {
            // m_tracking names the current step in handle's error message. This probe fails when
            // addresses has no idOP column, and the message then says so.
            m_tracking = QStringLiteral("addresses idOP missing");
            m_sql.query(QStringLiteral("SELECT idOP FROM addresses LIMIT 1"));
            m_tracking = QStringLiteral("1");
            // The country code is normalised in the caller's record before WebCustomerFields is
            // built from it and before the address statements bind it.
            m_customer.CountryCode = webCountryCode(m_customer.CountryCode, m_ctx.settings.txtPulseDefaultCountryCode);
            // Every later step dereferences m_web, so it must be built here, after the record has
            // been adjusted.
            m_web.emplace(m_customer, m_flags.useAddressFields);
            m_tracking = QStringLiteral("4");
            findByAccount();
            // The check also runs for a customer already found by account, so a found customer can
            // still be refused.
            if (!checkEmails(message))
                return QString();
            // Adoption by e-mail is tried only when no web customer has this account.
            if (m_idCustomer.isEmpty())
                adoptByEmail();
            if (m_idCustomer.isEmpty())
                createCustomer();
            else
                updateCustomer();
            // The address comes first because insertUser binds m_idAddress as both the delivery
            // and the invoice address; completeLinks comes last because it needs m_idUser and
            // m_idAddress.
            if (!m_idCustomer.isEmpty()) {
                writeDefaultAddress();
                writeUsers();
                completeLinks();
            }
            m_tracking = QStringLiteral("20.5");
            // The record is the caller's own (a reference), so it receives the web address id,
            // which is "" when none was found or made.
            m_customer.WebAddressId = m_idAddress;
            if (!m_idCustomer.isEmpty())
                reportDeliveryReferences();
            m_tracking = QStringLiteral("22");
            // The list starts with an empty entry at index 0, followed by one entry per user
            // inserted in this run.
            newUsers = m_newUsers;
            return m_idCustomer;
        } catch (const WebDbFailure& failure) {
            handle(failure.status, silent, message);
            return QString();
        }
    }

private:
    // For "a@x;b@y" this gives "a@x".
    QString firstEmail() const { return GetField(m_customer.Email, 1, kSemicolon); }

    // By account, a complete row first; a half-written one is completed.
    void findByAccount()
    {
        // Rows with both links come first, so row 0 is the most complete web customer of the
        // account. m_completing marks one that an interrupted run left without its user or address
        // link.
        const SqlRows rows = webCustomersOfAccount(m_sql, m_account);
        if (rows.isEmpty())
            return;
        m_idCustomer = textOf(rows, 0, QStringLiteral("idCustomer"));
        m_idUser = textOf(rows, 0, QStringLiteral("idUser"));
        m_idAddress = textOf(rows, 0, QStringLiteral("idAddress"));
        m_completing = m_idUser.isEmpty() || m_idAddress.isEmpty();
    }

    // False, with the customer refused, when one of its e-mail addresses is
    // already the main address or a user of a web customer of another
    // back-office account: a login must not end up under two companies.
    // Addresses of web customers without an account are no conflict.
    bool checkEmails(QString& message)
    {
        // The loop ends at the first empty field; each address is checked on its own.
        for (int k = 1;; ++k) {
            const QString email = GetField(m_customer.Email, k, kSemicolon);
            if (email.isEmpty())
                return true;
            // The escaped address goes into the tracking text so a failure message names it.
            m_tracking = QStringLiteral("9 - email: \"") + EscapeSqlValue(email) + QLatin1Char('"');
            // The main addresses, then the users, each through its own key:
            // an OR of the two would read every pair of customer and user.
            const SqlRows rows = m_sql.query(
                QStringLiteral("SELECT c.VisionAccount FROM customers c WHERE ")
                    + emailIs(m_connection, EmailColumn::Customers, QStringLiteral("c.email"))
                    + QStringLiteral(" AND EXISTS (SELECT 1 FROM customers_users cu WHERE cu.idCustomer = c.idCustomer)"
                                     " UNION SELECT c.VisionAccount FROM customers_users cu"
                                     " JOIN customers c ON c.idCustomer = cu.idCustomer WHERE ")
                    + emailIs(m_connection, EmailColumn::Users, QStringLiteral("cu.email")),
                {emailParameter(email), emailParameter(email)});
            // A row with a blank owner is a customer without an account. A matching account
            // compares trimmed and ignoring case, so " ab12" and "AB12" count as the same.
            for (int r = 0; r < rows.size(); ++r) {
                const QString owner = textOf(rows, r, QStringLiteral("VisionAccount"));
                // The database finds an account in any letter case.
                if (isBlankText(owner) || owner.trimmed().compare(m_account.trimmed(), Qt::CaseInsensitive) == 0)
                    continue;
                m_tracking = QStringLiteral("10");
                refuse(message, refusal(email, owner), true);
                return false;
            }
        }
    }

    // A new account takes over the web customer whose main address is its
    // first one, when that customer has users and no account (checkEmails
    // has refused one of another account).
    void adoptByEmail()
    {
        const QString email = firstEmail();
        m_tracking = QStringLiteral("9 - email: \"") + EscapeSqlValue(email) + QLatin1Char('"');
        // Customers without an address would all match one another's blank
        // e-mail: such a customer is simply new.
        if (isBlankText(email))
            return;
        // The ORDER BY makes the choice fixed when several match: the lowest customer id, and its
        // lowest user id.
        const SqlRows rows = m_sql.query(QStringLiteral("SELECT c.VisionAccount, c.idCustomer, cu.idUser, c.idAddress"
                                                        " FROM customers c, customers_users cu"
                                                        " WHERE c.idCustomer = cu.idCustomer AND ")
                                             + emailIs(m_connection, EmailColumn::Customers, QStringLiteral("c.email"))
                                             + QStringLiteral(" ORDER BY c.idCustomer, cu.idUser"),
                                         {emailParameter(email)});
        if (rows.isEmpty())
            return;
        m_idCustomer = textOf(rows, 0, QStringLiteral("idCustomer"));
        m_idUser = textOf(rows, 0, QStringLiteral("idUser"));
        m_idAddress = textOf(rows, 0, QStringLiteral("idAddress"));
    }

    // Nothing of the customer is written; the caller is told why, and the log
    // unless the caller reports it (`withAccount`: the log line starts with
    // the account).
    void refuse(QString& message, const QString& reason, bool withAccount)
    {
        // The message is always set. With an outcome, the caller reports the refusal and nothing
        // is logged here.
        message = reason;
        if (m_outcome) {
            *m_outcome = webDataRefusal(reason);
            return;
        }
        m_ctx.log.write(withAccount ? m_account + QStringLiteral(" - ") + reason : reason);
    }

    static QString refusal(const QString& email, const QString& owner)
    {
        return QStringLiteral("The email address: ") + email
               + QStringLiteral(" already exists for back office account: ") + owner + kCrLf + kCrLf
               + QStringLiteral("If you want to set up this account with this email address and not use it against the "
                                "existing Tirovan customer, you need to go into your \"Tirovan\" admin page and:")
               + kCrLf + QStringLiteral("Find the customer in the \"Customer Manager\" screen") + kCrLf
               + QStringLiteral("Go to the user in the \"Users\" tab") + kCrLf
               + QStringLiteral("And click the \"+ Edit User Information\" option") + kCrLf
               + QStringLiteral("You can then change the \"Email:\" to a nonsense email address so that you "
                                "can then save "
                                "this customer again.");
    }

    void createCustomer()
    {
        m_tracking = QStringLiteral("11");
        const WebCustomerFields& w = *m_web;
        // Both visionAccount and password are bound to the account code. Active is -1 and the
        // registration date is the server's current date.
        m_sql.execute(QStringLiteral(
                          "INSERT INTO customers (name, lastName, customerCompany, email, phone, fax, mobileNumber,"
                          " idCustomerType, active, visionAccount, password, gender, receiveNewsletter,"
                          " registrationDate, EnforcePONumber)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?, ?, ?, CURDATE(), ?)"),
                      {webText(w.name.first), webText(w.name.last), webText(m_customer.CompanyName),
                       webText(firstEmail()), webText(m_customer.Telephone), webText(m_customer.Fax),
                       webText(m_customer.Mobile), w.type, webCode(m_account), webCode(m_account), w.gender,
                       w.newsletter, w.enforcePO});
        m_tracking = QStringLiteral("12");
        m_idCustomer = m_sql.lastInsertId(QStringLiteral("idCustomer"));
        // Marks the row as new, so the address is inserted rather than updated, the first user
        // gets settings, and completeLinks links them.
        m_creating = true;
    }

    void updateCustomer()
    {
        m_tracking = QStringLiteral("18");
        const WebCustomerFields& w = *m_web;
        // The flags are text: only "0" lets a column be updated. For example, dontUpdatePayMethod
        // "1" leaves idCustomerType alone on the customer and on its users.
        const bool payMethod = m_flags.dontUpdatePayMethod == QLatin1String("0");
        QString sql = QStringLiteral(
            "UPDATE customers SET name = ?, lastName = ?, customerCompany = ?, phone = ?, fax = ?,"
            " mobileNumber = ?, gender = ?, active = -1,");
        QVariantList params{webText(w.name.first),
                            webText(w.name.last),
                            webText(m_customer.CompanyName),
                            webText(m_customer.Telephone),
                            webText(m_customer.Fax),
                            webText(m_customer.Mobile),
                            w.gender};
        if (payMethod) {
            sql += QStringLiteral(" idCustomerType = ?,");
            params << w.type;
        }
        if (m_flags.dontUpdateNewsletter == QLatin1String("0")) {
            sql += QStringLiteral(" receiveNewsletter = ?,");
            params << w.newsletter;
        }
        if (m_flags.dontUpdateEnforcePO == QLatin1String("0")) {
            sql += QStringLiteral(" EnforcePONumber = ?,");
            params << w.enforcePO;
        }
        // Each optional fragment ends with a comma, so VisionAccount must come last for the SET
        // list to be valid. Rewriting it also stores the account as webCode gives it.
        sql += QStringLiteral(" VisionAccount = ? WHERE idCustomer = ?");
        params << webCode(m_account) << webIdParameter(m_idCustomer);
        m_sql.execute(sql, params);
        // The users' customer type follows the customer's only when the pay method is being
        // updated.
        if (payMethod)
            m_sql.execute(QStringLiteral("UPDATE customers_users SET idCustomerType = ? WHERE idCustomer = ?"),
                          {w.type, webIdParameter(m_idCustomer)});
    }

    // A new or half-written customer gets its default address (a half-written
    // one may already have it, unlinked); an existing one has it updated.
    void writeDefaultAddress()
    {
        m_tracking = QStringLiteral("19");
        // A half-written customer may already have an address row that was never linked. Reusing
        // the lowest one made under this account avoids inserting a second default address.
        if (m_completing && m_idAddress.isEmpty())
            m_idAddress = m_sql.firstText(QStringLiteral(
                                              "SELECT idAddress FROM addresses WHERE idCustomer = ? AND idOP = ?"
                                              " AND BackOfficeAccount = '0' ORDER BY idAddress LIMIT 1"),
                                          {webIdParameter(m_idCustomer), webCode(m_account)},
                                          QStringLiteral("idAddress"));
        // A new customer, or a half-written one still without an address, gets one inserted; this
        // is independent of onlyCreateAddresses.
        if (m_idAddress.isEmpty() && (m_creating || m_completing)) {
            insertDefaultAddress();
            return;
        }
        // An update is skipped for a row just created, when there is no address, or when the
        // onlyCreateAddresses flag is anything but "0".
        if (m_creating || m_idAddress.isEmpty() || m_flags.onlyCreateAddresses != QLatin1String("0"))
            return;
        const WebCustomerFields& w = *m_web;
        m_sql.execute(QStringLiteral(
                          "UPDATE addresses SET description = ?, address = ?, address1 = ?, city = ?, zip = ?,"
                          " active = -1, state = ?, countryCode = ? WHERE idAddress = ?"),
                      {webText(w.description), webText(w.lines[0]), webText(w.lines[1]), webText(w.lines[2]),
                       webText(m_customer.Postcode), webText(w.lines[3]), webCode(m_customer.CountryCode),
                       webIdParameter(m_idAddress)});
    }

    void insertDefaultAddress()
    {
        m_tracking = QStringLiteral("13");
        // The caller's Address and Postcode are rewritten in place with EscapeSqlValue before they
        // are split and bound.
        m_customer.Address = EscapeSqlValue(m_customer.Address);
        m_customer.Postcode = EscapeSqlValue(m_customer.Postcode);
        WebCustomerFields& w = *m_web;
        // Without separate address fields, the lines are split from the Address text.
        if (!m_flags.useAddressFields)
            w.setLines(m_customer.Address);
        m_sql.execute(QStringLiteral(
                          "INSERT INTO addresses (idCustomer, description, address, address1, city, zip, state,"
                          " countryCode, active, idOP, BackOfficeAccount)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1, ?, '0')"),
                      {webIdParameter(m_idCustomer), webText(w.description), webText(w.lines[0]), webText(w.lines[1]),
                       webText(w.lines[2]), webText(m_customer.Postcode), webText(w.lines[3]),
                       webCode(m_customer.CountryCode), webCode(m_account)});
        m_tracking = QStringLiteral("14");
        m_idAddress = m_sql.lastInsertId(QStringLiteral("idAddress"));
    }

    // One user per e-mail address; an address that a web user has already
    // (of this customer, or of one without an account) is passed over.
    void writeUsers()
    {
        // emailTaken counts users of any customer, so an address already used anywhere is never
        // given a second user.
        m_tracking = m_creating ? QStringLiteral("15") : QStringLiteral("20");
        for (int k = 1;; ++k) {
            const QString email = GetField(m_customer.Email, k, kSemicolon);
            if (email.isEmpty())
                break;
            if (emailTaken(email)) {
                // When the first address already has a user and the half-written customer lacks
                // its main user, that user of this customer is taken as the main user.
                if (k == 1 && m_completing && m_idUser.isEmpty())
                    m_idUser = m_sql.firstText(QStringLiteral(
                                                   "SELECT idUser FROM customers_users WHERE idCustomer = ? AND ")
                                                   + emailIs(m_connection, EmailColumn::Users, QStringLiteral("email"))
                                                   + QStringLiteral(" ORDER BY idUser LIMIT 1"),
                                               {webIdParameter(m_idCustomer), emailParameter(email)},
                                               QStringLiteral("idUser"));
                continue;
            }
            insertUser(email);
            // Only the first address's new user becomes the main user and gets a
            // customers_settings row; later addresses only get user rows.
            if (k == 1) {
                m_tracking = m_creating ? QStringLiteral("16") : QStringLiteral("20");
                m_idUser = m_sql.lastInsertId(QStringLiteral("idUser"));
                insertSettings();
                m_hasSettings = true;
            }
        }
    }

    bool emailTaken(const QString& email)
    {
        const SqlRows rows = m_sql.query(QStringLiteral("SELECT COUNT(*) as tempCount FROM customers_users WHERE ")
                                             + emailIs(m_connection, EmailColumn::Users, QStringLiteral("email")),
                                         {emailParameter(email)});
        return rows.value(0, QStringLiteral("TempCount")).toLongLong() > 0;
    }

    void insertUser(const QString& email)
    {
        const WebCustomerFields& w = *m_web;
        // The entry is added before the insert. If the insert fails, run returns through its catch
        // without handing the list to the caller.
        m_newUsers.append(NewWebUserEntry{m_customer.Name, email, w.password});
        m_sql.execute(QStringLiteral("INSERT INTO customers_users (name, lastName, userCompanyName, email, password,"
                                     " userPhone, userFax, userMobile, idCustomerType, idAddressDelivery,"
                                     " idAddressInvoice, active, idCostCentre, idDepartment, idCustomer, gender,"
                                     " newsletter) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, ?, ?, ?)"),
                      {webText(w.name.first), webText(w.name.last), webText(m_customer.CompanyName), webText(email),
                       webText(w.password), webText(m_customer.Telephone), webText(m_customer.Fax),
                       webText(m_customer.Mobile), w.type, webIdParameter(m_idAddress), webIdParameter(m_idAddress),
                       webIdParameter(m_idCustomer), w.gender, w.newsletter});
    }

    void insertSettings()
    {
        m_tracking = m_creating ? QStringLiteral("17") : QStringLiteral("20");
        // The row belongs to m_idUser, so it must run after the main user's id is known.
        m_sql.execute(QStringLiteral("INSERT INTO customers_settings (maximumProductOrderValue, maximumLineOrderValue,"
                                     " maximumTotalOrderValue, maximumSpendTimeFrame, maximumSpendTimeFrameDate,"
                                     " administrator, allowOrders, allowDepartmentSelection, allowCostCentreSelection,"
                                     " allowAddressSelection, authoriseAllOrders, costCentre, department, idCustomer,"
                                     " idUser) VALUES (0, 0, 0, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, ?, ?)"),
                      {webIdParameter(m_idCustomer), webIdParameter(m_idUser)});
    }

    // A new or half-written customer is linked to its main user and default
    // address last of all: until then the next run finds it half written and
    // completes it (a half-written one whose main user has no settings row
    // gets it first).
    void completeLinks()
    {
        // An existing complete customer is already linked.
        if (!(m_creating || m_completing))
            return;
        m_tracking = QStringLiteral("20.1");
        // Settings written by an earlier, interrupted run are counted first, so the main user
        // never gets two rows.
        if (m_completing && !m_hasSettings && !m_idUser.isEmpty()) {
            const SqlRows rows = m_sql.query(QStringLiteral(
                                                 "SELECT COUNT(*) AS n FROM customers_settings WHERE idUser = ?"),
                                             {webIdParameter(m_idUser)});
            if (rows.value(0, QStringLiteral("n")).toLongLong() == 0)
                insertSettings();
        }
        // This runs last: if the run stops before it, the customer still has no links, and the
        // next run's findByAccount treats it as half written.
        m_sql.execute(QStringLiteral("UPDATE customers SET idUser = ?, idAddress = ? WHERE idCustomer = ?"),
                      {webIdParameter(m_idUser), webIdParameter(m_idAddress), webIdParameter(m_idCustomer)});
    }

    // The back-office delivery references name rows of a back-office
    // customer database that this program has no connection to.
    void reportDeliveryReferences()
    {
        m_tracking = QStringLiteral("21");
        // Starts at 1 because index 0 is the list's empty element; each reference only gets a
        // stamped log line.
        for (int i = 1; i < m_customer.DeliveryAddressRefs.size(); ++i)
            logStamped(m_ctx,
                       QStringLiteral(" Back Office Account Ref: ") + m_account
                           + QStringLiteral(" - delivery address reference ") + m_customer.DeliveryAddressRefs[i]
                           + QStringLiteral(" not copied: there is no back-office customer database to read it from"));
    }

    void handle(const Status& failure, bool silent, QString& message)
    {
        if (m_outcome)
            *m_outcome = failure;
        // With an outcome, the caller gets the failure status and the lost-connection message.
        // Without one, the connection is reopened and the message is logged.
        if (isLostConnection(failure)) {
            message = customerConnectionLostMessage(m_account);
            // The site being processed, not the whole list of the database
            // setting: the next customer of this site must land in it.
            // A caller that takes the outcome sends nothing more to the server
            // in this pass.
            if (m_outcome)
                return;
            // The connection's current database name, not the setting, so the reopen returns to
            // the same site.
            QString database = m_connection.databaseName();
            openTirovan(m_ctx, m_connection, database, silent);
        } else {
            // The step marker in m_tracking shows how far the write got. The encryption key is
            // masked out of the error text before it goes anywhere.
            message = QStringLiteral("Error occurred with customer update to web site.") + kCrLf
                      + QStringLiteral("Back Office Account Ref: ") + m_account + kCrLf + m_tracking + kCrLf
                      + maskEncryptionKey(failure.errorText(), m_ctx.platform.GdprEncryptionKey);
        }
        if (!m_outcome)
            m_ctx.log.writeLog(message);
    }

    Context& m_ctx;
    TirovanConnection& m_connection;
    WebDbStatements m_sql;
    CustomerRecord& m_customer;
    const CustomerUpdateFlags& m_flags;
    const QString m_account;
    // Empty until run builds it, after the country code has been normalised.
    std::optional<WebCustomerFields> m_web;
    // The current step's marker, which handle puts into error messages.
    QString m_tracking;
    QString m_idCustomer;
    QString m_idUser;
    QString m_idAddress;
    bool m_creating = false;    // the customer row was inserted by this run
    bool m_completing = false;  // found by account, left half written before
    bool m_hasSettings = false; // the main user's settings row was written by this run
    // Starts with the empty entry so that real users are at index 1 onward.
    NewWebUserList m_newUsers{NewWebUserEntry{}};
    // Set by run; null means the failure is logged here rather than handed to the caller.
    Status* m_outcome = nullptr;
};

} // namespace

QString customerConnectionLostMessage(const QString& account)
{
    return QStringLiteral("Quorvel lost its connection to the Tirovan MySQL server whilst processing Back Office "
                          "Account Ref: ")
           + account;
}

// A blank account returns no rows without querying. In the ORDER BY, `IS NULL` sorts false before
// true, so rows (5, null, 9) and (3, 7, 8) come back as customer 3 first.
SqlRows webCustomersOfAccount(WebDbStatements& sql, const QString& account)
{
    if (isBlankText(account))
        return SqlRows();
    return sql.query(QStringLiteral("SELECT idCustomer, idUser, idAddress FROM customers WHERE VisionAccount = ?"
                                    " ORDER BY idUser IS NULL, idAddress IS NULL, idCustomer"),
                     {webCode(account)});
}

// Each call builds its own CustomerUpsert, so ids and flags never carry over between customers.
QString InsertTirovanCustomer(Context& ctx, TirovanConnection& connection, CustomerRecord& customer, bool silent,
                              QString& message, const CustomerUpdateFlags& flags, NewWebUserList& newUsers,
                              Status* outcome)
{
    return CustomerUpsert(ctx, connection, customer, flags).run(silent, message, newUsers, outcome);
}

} // namespace quorvel
