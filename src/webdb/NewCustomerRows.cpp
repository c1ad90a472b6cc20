/*
 * Inserts customers that are new to the shop one table at a time, with many rows per statement:
 * customers, then addresses, users and settings. A last UPDATE links each customer to its main
 * user and its default address. insertRows returns one key per inserted row. The position lists
 * defaultAt, mainUserAt and settingsOf record where each customer's rows fall in a table, so a
 * later table can pick the right keys. checkNoClashingRows counts duplicates once the rows are in.
 * writeCustomerBatch runs a whole batch in a transaction and turns WebDbFailure and ClashingRows
 * into a failed Status.
 */
#include "webdb/NewCustomerRows.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/BatchRows.h"
#include "webdb/EmailLookups.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"

#include <algorithm>

namespace quorvel {

// Fields are numbered from 1 and reading stops at the first empty one. So "a@x;;b@y" gives only
// "a@x", and an empty Email gives an empty list.
QStringList customerEmails(const CustomerRecord& customer)
{
    QStringList emails;
    for (int k = 1;; ++k) {
        const QString email = GetField(customer.Email, k, QStringLiteral(";"));
        if (email.isEmpty())
            return emails;
        emails << email;
    }
}

NewCustomerKeys insertNewCustomers(const Settings& settings, TirovanConnection& connection,
                                   const QList<NewWebCustomer>& customers, const FurtherUserRows& furtherUsers)
{
    NewCustomerKeys keys;
    // An empty list returns empty keys without running any statement.
    if (customers.isEmpty())
        return keys;
    const QString defaultCountry = settings.txtPulseDefaultCountryCode;
    const qsizetype n = customers.size();

    // The customer rows, as the customer writer inserts a new one.
    QList<CustomerRecord> records;
    QList<WebCustomerFields> fields;
    QVariantList params;
    for (const NewWebCustomer& x : customers) {
        CustomerRecord c = x.record;
        // The country code is normalised before WebCustomerFields is built, so the fields derived
        // from the record see the web form of the code.
        c.CountryCode = webCountryCode(c.CountryCode, defaultCountry);
        WebCustomerFields w(c, x.useAddressFields);
        // The default address of the invoice lines is written as the shop
        // stores text ("'" as "&#39;"), split after that.
        c.Address = EscapeSqlValue(c.Address);
        c.Postcode = EscapeSqlValue(c.Postcode);
        // w was built before Address and Postcode were escaped. Only this path puts the escaped
        // address into the lines; with useAddressFields the lines stay as WebCustomerFields set
        // them.
        if (!x.useAddressFields)
            w.setLines(c.Address);
        // There are 13 values per row, in the order of the 13 placeholders. AccountCode is bound
        // twice: once to visionAccount and once to password.
        params << webText(w.name.first) << webText(w.name.last) << webText(c.CompanyName)
               << webText(GetField(c.Email, 1, QStringLiteral(";"))) << webText(c.Telephone) << webText(c.Fax)
               << webText(c.Mobile) << w.type << webCode(c.AccountCode) << webCode(c.AccountCode) << w.gender
               << w.newsletter << w.enforcePO;
        records << c;
        fields << w;
    }
    keys.customers = insertRows(
        connection,
        QStringLiteral("INSERT INTO customers (name, lastName, customerCompany, email, phone, fax, mobileNumber,"
                       " idCustomerType, active, visionAccount, password, gender, receiveNewsletter,"
                       " registrationDate, EnforcePONumber) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?, ?, ?, CURDATE(), ?)"), 13, params, true);
    // ids[i] is the key of customers[i]'s row. The address and user rows below bind it as
    // idCustomer.
    const QList<qlonglong>& ids = keys.customers;

    // Each customer's default address, then its delivery addresses.
    params.clear();
    QList<qsizetype> defaultAt; // the default address's position among the rows
    qsizetype rows = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const CustomerRecord& c = records[i];
        const WebCustomerFields& w = fields[i];
        // The default address comes first among a customer's address rows. Example: customer 0
        // with two delivery addresses fills rows 0 to 2, so customer 1's default address is
        // recorded at row 3.
        defaultAt << rows++;
        // In the default address row, idOP gets the customer's account and BackOfficeAccount gets
        // the text "0".
        params << ids[i] << webText(w.description) << webText(w.lines[0]) << webText(w.lines[1]) << webText(w.lines[2])
               << webText(c.Postcode) << webText(w.lines[3]) << webCode(c.CountryCode) << webCode(c.AccountCode)
               << QVariant(QStringLiteral("0"));
        for (const CustomerRecord& a : customers[i].deliveryAddresses) {
            ++rows;
            // In a delivery address row, idOP takes the address's own account. BackOfficeAccount
            // takes its branch code, or a null QVariant when the link leaves that column out.
            params << ids[i] << webText(deliveryAddressDescription(a, settings, false)) << webText(a.Address1)
                   << webText(webSecondAddressLine(a.Address2, a.Address3)) << webText(a.City) << webText(a.Postcode)
                   << webText(a.County) << webCode(webCountryCode(a.CountryCode, defaultCountry))
                   << webCode(a.AccountCode)
                   << (customers[i].deliveryBackOfficeAccount ? webCode(a.DeliveryBranchCode) : QVariant());
        }
    }
    const QList<qlonglong> addressIds =
        insertRows(connection,
                   QStringLiteral("INSERT INTO addresses (idCustomer, description, address, address1, city, zip, state,"
                                  " countryCode, active, idOP, BackOfficeAccount) VALUES "),
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?)"), 10, params, true);
    // The address keys come back interleaved across customers; the recorded positions pick out
    // each customer's default address.
    for (qsizetype i = 0; i < n; ++i)
        keys.defaultAddresses << addressIds[defaultAt[i]];

    // One user per e-mail address, then the link's further users; each
    // customer's first user and every further user has a settings row.
    params.clear();
    QList<qsizetype> mainUserAt;
    QList<std::pair<qsizetype, bool>> settingsOf; // user position, administrator
    rows = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const CustomerRecord& c = records[i];
        const WebCustomerFields& w = fields[i];
        const qlonglong address = keys.defaultAddresses[i];
        const QStringList emails = customerEmails(c);
        // Only the user of the first e-mail address is the customer's main user and gets an
        // administrator settings row. The users of later e-mail addresses get no settings row.
        for (qsizetype k = 0; k < emails.size(); ++k) {
            if (k == 0) {
                mainUserAt << rows;
                settingsOf << std::pair{rows, true};
            }
            ++rows;
            params << webText(w.name.first) << webText(w.name.last) << webText(c.CompanyName) << webText(emails[k])
                   << webText(w.password) << webText(c.Telephone) << webText(c.Fax) << webText(c.Mobile) << w.type
                   << address << address << ids[i] << w.gender << w.newsletter;
        }
        if (!furtherUsers)
            continue;
        const QVariantList further = furtherUsers(i, ids[i], address);
        // Further users are numbered on from the same counter. Their settingsOf positions
        // therefore index the same key list as the main users.
        for (qsizetype u = 0; u < further.size() / kUserRowValues; ++u)
            settingsOf << std::pair{rows++, false};
        params += further;
    }
    // Each row takes 14 values. active, idCostCentre and idDepartment are written as literals.
    const QList<qlonglong> userIds = insertRows(
        connection,
        QStringLiteral("INSERT INTO customers_users (name, lastName, userCompanyName, email, password,"
                       " userPhone, userFax, userMobile, idCustomerType, idAddressDelivery,"
                       " idAddressInvoice, active, idCostCentre, idDepartment, idCustomer, gender,"
                       " newsletter) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, ?, ?, ?)"), kUserRowValues, params, true);
    params.clear();
    // The settings rows follow the users' order; a user's customer is the
    // one whose users it is among.
    QList<qlonglong> customerOfUser;
    for (qsizetype i = 0; i < n; ++i) {
        // A customer's users run from its main user's position up to the next customer's main
        // user. Example: with mainUserAt {0, 3} and 5 user keys, customer 0 owns users 0 to 2 and
        // customer 1 owns users 3 and 4. This needs one main user per customer, that is, a first
        // e-mail address.
        const qsizetype users = (i + 1 < n ? mainUserAt[i + 1] : userIds.size()) - mainUserAt[i];
        for (qsizetype u = 0; u < users; ++u)
            customerOfUser << ids[i];
    }
    for (const auto& [user, administrator] : settingsOf)
        params << (administrator ? -1 : 0) << customerOfUser[user] << userIds[user];
    insertRows(connection,
               QStringLiteral("INSERT INTO customers_settings (maximumProductOrderValue, maximumLineOrderValue,"
                              " maximumTotalOrderValue, maximumSpendTimeFrame, maximumSpendTimeFrameDate,"
                              " administrator, allowOrders, allowDepartmentSelection, allowCostCentreSelection,"
                              " allowAddressSelection, authoriseAllOrders, costCentre, department, idCustomer,"
                              " idUser) VALUES "),
               QStringLiteral("(0, 0, 0, 0, 0, ?, -1, 0, 0, -1, -1, 0, 0, ?, ?)"), 3, params, false);

    // Each customer linked to its first user and default address last, as
    // the customer writer does.
    WebDbStatements db(connection);
    // Each customer uses five parameters in the UPDATE: two per CASE and one in the IN list. That
    // caps the number of customers per statement.
    const qsizetype perStatement = kBatchParameters / 5;
    for (qsizetype first = 0; first < n; first += perStatement) {
        const qsizetype count = std::min(perStatement, n - first);
        QString users, addresses;
        QVariantList userParams, addressParams, customerKeys;
        for (qsizetype i = first; i < first + count; ++i) {
            users += QStringLiteral(" WHEN ? THEN ?");
            addresses += QStringLiteral(" WHEN ? THEN ?");
            userParams << ids[i] << userIds[mainUserAt[i]];
            addressParams << ids[i] << keys.defaultAddresses[i];
            customerKeys << ids[i];
        }
        // The parameters follow the order of the text: every user pair, then every address pair,
        // then the keys of the IN list.
        db.execute(QStringLiteral("UPDATE customers SET idUser = CASE idCustomer") + users
                       + QStringLiteral(" END, idAddress = CASE idCustomer") + addresses
                       + QStringLiteral(" END WHERE idCustomer IN ") + valueList(count),
                   userParams + addressParams + customerKeys);
    }
    return keys;
}

void checkNoClashingRows(TirovanConnection& connection, const NewCustomerKeys& customers, DeliveryAddressKey key)
{
    const qsizetype n = customers.customers.size();
    if (n == 0)
        return;
    QVariantList ids, defaults;
    for (qsizetype i = 0; i < n; ++i) {
        ids << customers.customers[i];
        defaults << customers.defaultAddresses[i];
    }
    // Each subquery repeats the same placeholder list, and each repetition needs its own copy of
    // the parameters. This is why ids appears several times in the parameter list below.
    const QString in = valueList(n);
    // A delivery address keyed by description is one of its customer's;
    // keyed by reference, any address of the shop with its reference and
    // account, or with its reference alone, a default address too.
    QString sameAddress;
    switch (key) {
    case DeliveryAddressKey::Description:
        sameAddress = QStringLiteral("b.idCustomer = a.idCustomer AND b.description = a.description");
        break;
    case DeliveryAddressKey::Reference:
        sameAddress = QStringLiteral("b.idOP = a.idOP AND b.BackOfficeAccount = a.BackOfficeAccount");
        break;
    case DeliveryAddressKey::ReferenceAlone:
        sameAddress = QStringLiteral("b.idOP = a.idOP");
        break;
    }
    // Keyed by reference alone, a default address can share an idOP with another address, so
    // default addresses are not set apart.
    const bool defaultsApart = key != DeliveryAddressKey::ReferenceAlone;
    WebDbStatements db(connection);
    // Five counts are added together, each taken from the batch's side. The parameters bind in the
    // same order the subqueries appear. Any total other than zero throws.
    const SqlRows clashes = db.query(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM customers a JOIN customers b ON b.VisionAccount = a.VisionAccount"
                       " AND b.idCustomer <> a.idCustomer WHERE a.idCustomer IN ")
            + in + QStringLiteral(") + (SELECT COUNT(*) FROM customers a JOIN customers b ON ")
            + emailsMatch(connection, EmailColumn::Customers, QStringLiteral("b.email"), QStringLiteral("a.email"))
            + QStringLiteral(" AND b.idCustomer <> a.idCustomer WHERE a.idCustomer IN ") + in
            + QStringLiteral(") + (SELECT COUNT(*) FROM customers_users a JOIN customers_users b ON ")
            + emailsMatch(connection, EmailColumn::Users, QStringLiteral("b.email"), QStringLiteral("a.email"))
            + QStringLiteral(" AND b.idUser <> a.idUser WHERE a.idCustomer IN ") + in
            + QStringLiteral(") + (SELECT COUNT(*) FROM addresses a JOIN addresses b ON ") + sameAddress
            + QStringLiteral(" AND b.idAddress <> a.idAddress WHERE a.idCustomer IN ") + in
            + QStringLiteral(" AND a.idAddress NOT IN ") + in
            + (defaultsApart ? QStringLiteral(" AND b.idAddress NOT IN ") + in : QString())
            + QStringLiteral(") + (SELECT COUNT(*) FROM customers_costcentres a JOIN customers_costcentres b"
                             " ON b.idCustomer = a.idCustomer AND b.idCostCentre <> a.idCostCentre"
                             " AND b.costCentreCode = a.costCentreCode WHERE a.idCustomer IN ")
            + in + QStringLiteral(") AS clashes"),
        ids + ids + ids + ids + defaults + (defaultsApart ? defaults : QVariantList()) + ids);
    if (clashes.value(0, QStringLiteral("clashes")).toLongLong() != 0)
        throw ClashingRows{};
}

Status writeCustomerBatch(TirovanConnection& connection, const std::function<Status()>& write, bool& clashed)
{
    // When the transaction cannot begin, write is never called and clashed is left unchanged.
    Status outcome = beginBatchTransaction(connection);
    if (!outcome)
        return outcome;
    try {
        outcome = write();
        // A failing write skips the commit, and its own Status is returned.
        if (outcome)
            outcome = connection.commit();
    } catch (const WebDbFailure& failure) {
        outcome = failure.status;
    } catch (const ClashingRows&) {
        // clashed is only ever set to true here and never cleared, so a flag raised by an earlier
        // call stays raised.
        clashed = true;
        outcome = Status::failure(QStringLiteral("two customers of the batch meet in the same rows"));
    }
    return outcome;
}

} // namespace quorvel
