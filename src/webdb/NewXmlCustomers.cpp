#include "webdb/NewXmlCustomers.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/BatchRows.h"
#include "webdb/BatchStatementText.h"
#include "webdb/CostCentres.h"
#include "webdb/CustomerContracts.h"
#include "webdb/EmailLookups.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"

#include <QSet>
#include <algorithm>

namespace quorvel {

namespace {

const QString kSemicolon = QStringLiteral(";");

// The customer's e-mail addresses as the customer writer takes them: each
// field of the ";" list up to the first empty one.
QStringList mainEmails(const CustomerRecord& c)
{
    QStringList emails;
    for (int k = 1;; ++k) {
        const QString email = GetField(c.Email, k, kSemicolon);
        if (email.isEmpty())
            return emails;
        emails << email;
    }
}

// A further user's address as its writer takes it; "" passes the user over.
QString otherUserEmail(const CustomerRecord& user)
{
    return QString(user.Email).remove(QLatin1Char(' '));
}

} // namespace

NewXmlCustomers::NewXmlCustomers(Context& ctx, TirovanConnection& connection) : m_ctx(ctx), m_connection(connection)
{
}

bool NewXmlCustomers::available()
{
    return givesConsecutiveKeys(m_connection);
}

QString NewXmlCustomers::groupContractId(const QString& name)
{
    const QString bound = EscapeSqlValue(name);
    const auto known = m_groupContracts.constFind(bound);
    if (known != m_groupContracts.cend())
        return *known;
    WebDbStatements db(m_connection);
    const QString id = db.firstText(QStringLiteral("SELECT idContract FROM group_contracts WHERE contractName = ?"),
                                    {bound}, QStringLiteral("idContract"));
    m_groupContracts.insert(bound, id);
    return id;
}

std::vector<bool> NewXmlCustomers::findNew(const QList<const XmlCustomer*>& customers)
{
    std::vector<bool> isNew(customers.size(), false);
    const bool byReference = keyDeliveryAddressByReference(m_ctx.settings, false);
    QVariantList accounts, emails;
    QList<qsizetype> accountOf, emailOf;
    for (qsizetype i = 0; i < customers.size(); ++i) {
        const XmlCustomer& x = *customers[i];
        const CustomerRecord& c = x.record;
        const QStringList main = mainEmails(c);
        QStringList all = main;
        for (const CustomerRecord& user : x.otherUsers)
            if (!otherUserEmail(user).isEmpty())
                all << otherUserEmail(user);
        QStringList descriptions, codes;
        for (const CustomerRecord& a : x.deliveryAddresses)
            descriptions << deliveryAddressDescription(a, m_ctx.settings, false);
        for (const CostCentreEntry& cc : x.costCentres)
            codes << cc.Code;
        QList<PriceBandDiscount> discounts;
        if (isBlankText(c.AccountCode) || main.isEmpty() || isBlankText(main.first())
            || c.DeliveryAddressRefs.size() > 1 || (byReference && !x.deliveryAddresses.isEmpty()) || !allDifferent(all)
            || !allDifferent(descriptions) || !allDifferent(codes) || !priceBandDiscounts(x.discounts, discounts))
            continue;
        QSet<QString> contracts;
        bool contractsApart = true;
        for (const QString& name : x.groupContracts) {
            const QString id = groupContractId(name);
            if (!id.isEmpty() && contracts.contains(id))
                contractsApart = false;
            contracts.insert(id);
        }
        if (!contractsApart)
            continue;
        isNew[size_t(i)] = true;
        accounts << webCode(c.AccountCode);
        accountOf << i;
        for (const QString& email : all) {
            emails << emailParameter(email);
            emailOf << i;
        }
    }
    for (qsizetype at :
         foundValues(m_connection, {QStringLiteral("customers"), QStringLiteral("VisionAccount")}, accounts))
        isNew[size_t(accountOf[at])] = false;
    for (qsizetype at : foundValues(m_connection, emailLookup(m_connection, EmailColumn::Customers), emails))
        isNew[size_t(emailOf[at])] = false;
    for (qsizetype at : foundValues(m_connection, emailLookup(m_connection, EmailColumn::Users), emails))
        isNew[size_t(emailOf[at])] = false;
    return isNew;
}

void NewXmlCustomers::write(const QList<const XmlCustomer*>& customers)
{
    if (customers.isEmpty())
        return;
    const Settings& settings = m_ctx.settings;
    const QString defaultCountry = settings.txtPulseDefaultCountryCode;
    const qsizetype n = customers.size();

    // The customer rows, as the customer writer inserts a new one.
    QList<CustomerRecord> records;
    QList<WebCustomerFields> fields;
    QVariantList params;
    for (const XmlCustomer* x : customers) {
        CustomerRecord c = x->record;
        c.CountryCode = webCountryCode(c.CountryCode, defaultCountry);
        const WebCustomerFields w(c, true);
        params << webText(w.name.first) << webText(w.name.last) << webText(c.CompanyName)
               << webText(GetField(c.Email, 1, kSemicolon)) << webText(c.Telephone) << webText(c.Fax)
               << webText(c.Mobile) << w.type << webCode(c.AccountCode) << webCode(c.AccountCode) << w.gender
               << w.newsletter << w.enforcePO;
        records << c;
        fields << w;
    }
    const QList<qlonglong> ids = insertRows(
        m_connection,
        QStringLiteral("INSERT INTO customers (name, lastName, customerCompany, email, phone, fax, mobileNumber,"
                       " idCustomerType, active, visionAccount, password, gender, receiveNewsletter,"
                       " registrationDate, EnforcePONumber) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?, ?, ?, CURDATE(), ?)"), 13, params, true);

    // Each customer's default address, then its delivery addresses.
    params.clear();
    QList<qsizetype> defaultAt; // the default address's position among the rows
    qsizetype rows = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const CustomerRecord& c = records[i];
        const WebCustomerFields& w = fields[i];
        defaultAt << rows++;
        params << ids[i] << webText(w.description) << webText(w.lines[0]) << webText(w.lines[1]) << webText(w.lines[2])
               << webText(EscapeSqlValue(c.Postcode)) << webText(w.lines[3]) << webCode(c.CountryCode)
               << webCode(c.AccountCode) << QVariant(QStringLiteral("0"));
        for (const CustomerRecord& a : customers[i]->deliveryAddresses) {
            ++rows;
            params << ids[i] << webText(deliveryAddressDescription(a, settings, false)) << webText(a.Address1)
                   << webText(webSecondAddressLine(a.Address2, a.Address3)) << webText(a.City) << webText(a.Postcode)
                   << webText(a.County) << webCode(webCountryCode(a.CountryCode, defaultCountry))
                   << webCode(a.AccountCode) << webCode(a.DeliveryBranchCode);
        }
    }
    const QList<qlonglong> addressIds =
        insertRows(m_connection,
                   QStringLiteral("INSERT INTO addresses (idCustomer, description, address, address1, city, zip, state,"
                                  " countryCode, active, idOP, BackOfficeAccount) VALUES "),
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, -1, ?, ?)"), 10, params, true);

    // One user per e-mail address, then the further users; each customer's
    // first user and every further user has a settings row.
    params.clear();
    QList<qsizetype> mainUserAt;
    QList<std::pair<qsizetype, bool>> settingsOf; // user position, administrator
    rows = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const CustomerRecord& c = records[i];
        const WebCustomerFields& w = fields[i];
        const qlonglong address = addressIds[defaultAt[i]];
        const QStringList emails = mainEmails(c);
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
        const QString delivery = c.UserDeliveryAddressId.isEmpty() ? QString::number(address) : c.UserDeliveryAddressId;
        for (const CustomerRecord& other : customers[i]->otherUsers) {
            const QString email = otherUserEmail(other);
            if (email.isEmpty())
                continue;
            settingsOf << std::pair{rows++, false};
            const QString company = other.CompanyName.isEmpty() ? c.CompanyName : other.CompanyName;
            params << EscapeSqlValue(GetField(other.Name, 1, QStringLiteral(" ")))
                   << EscapeSqlValue(GetField(other.Name, 2, QStringLiteral(" "), 4)) << EscapeSqlValue(company)
                   << EscapeSqlValue(email) << EscapeSqlValue(other.Password) << EscapeSqlValue(other.Telephone)
                   << EscapeSqlValue(other.Fax) << EscapeSqlValue(other.Mobile) << w.type << webIdParameter(delivery)
                   << address << ids[i] << genderNumber(other.Gender) << (other.ReceiveNewsletter == 1 ? -1 : 0);
        }
    }
    const QList<qlonglong> userIds =
        insertRows(m_connection,
                   QStringLiteral("INSERT INTO customers_users (name, lastName, userCompanyName, email, password,"
                                  " userPhone, userFax, userMobile, idCustomerType, idAddressDelivery,"
                                  " idAddressInvoice, active, idCostCentre, idDepartment, idCustomer, gender,"
                                  " newsletter) VALUES "),
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, ?, ?, ?)"), 14, params, true);
    params.clear();
    // The settings rows follow the users' order; a user's customer is the
    // one whose users it is among.
    QList<qlonglong> customerOfUser;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype users = (i + 1 < n ? mainUserAt[i + 1] : userIds.size()) - mainUserAt[i];
        for (qsizetype u = 0; u < users; ++u)
            customerOfUser << ids[i];
    }
    for (const auto& [user, administrator] : settingsOf)
        params << (administrator ? -1 : 0) << customerOfUser[user] << userIds[user];
    insertRows(m_connection,
               QStringLiteral("INSERT INTO customers_settings (maximumProductOrderValue, maximumLineOrderValue,"
                              " maximumTotalOrderValue, maximumSpendTimeFrame, maximumSpendTimeFrameDate,"
                              " administrator, allowOrders, allowDepartmentSelection, allowCostCentreSelection,"
                              " allowAddressSelection, authoriseAllOrders, costCentre, department, idCustomer,"
                              " idUser) VALUES "),
               QStringLiteral("(0, 0, 0, 0, 0, ?, -1, 0, 0, -1, -1, 0, 0, ?, ?)"), 3, params, false);

    // Each customer linked to its first user and default address last, as
    // the customer writer does.
    WebDbStatements db(m_connection);
    const qsizetype perStatement = kBatchParameters / 5;
    for (qsizetype first = 0; first < n; first += perStatement) {
        const qsizetype count = std::min(perStatement, n - first);
        QString users, addresses;
        QVariantList userParams, addressParams, keys;
        for (qsizetype i = first; i < first + count; ++i) {
            users += QStringLiteral(" WHEN ? THEN ?");
            addresses += QStringLiteral(" WHEN ? THEN ?");
            userParams << ids[i] << userIds[mainUserAt[i]];
            addressParams << ids[i] << addressIds[defaultAt[i]];
            keys << ids[i];
        }
        db.execute(QStringLiteral("UPDATE customers SET idUser = CASE idCustomer") + users
                       + QStringLiteral(" END, idAddress = CASE idCustomer") + addresses
                       + QStringLiteral(" END WHERE idCustomer IN ") + valueList(count),
                   userParams + addressParams + keys);
    }

    // Group contract links, each put in place of any the customer had.
    QVariantList links;
    for (qsizetype i = 0; i < n; ++i)
        for (const QString& name : customers[i]->groupContracts) {
            const QString id = groupContractId(name);
            if (!id.isEmpty())
                links << webIdParameter(id) << ids[i];
        }
    if (!links.isEmpty()) {
        QVariantList pairs;
        for (qsizetype at = 0; at < links.size(); at += 2)
            pairs << links[at + 1] << links[at];
        const qsizetype perDelete = kBatchParameters / 2;
        for (qsizetype first = 0; first < pairs.size() / 2; first += perDelete) {
            const qsizetype count = std::min(perDelete, pairs.size() / 2 - first);
            QStringList any;
            for (qsizetype i = 0; i < count; ++i)
                any << QStringLiteral("(idCustomer = ? AND idContract = ?)");
            db.execute(QStringLiteral("DELETE FROM group_customers WHERE ") + any.join(QStringLiteral(" OR ")),
                       pairs.mid(first * 2, count * 2));
        }
        insertRows(m_connection, QStringLiteral("INSERT INTO group_customers (idContract, idCustomer) VALUES "),
                   QStringLiteral("(?, ?)"), 2, links, false);
    }

    // Cost centres.
    params.clear();
    for (qsizetype i = 0; i < n; ++i)
        for (const CostCentreEntry& cc : customers[i]->costCentres)
            params << webText(cc.Code) << webText(cc.Description) << ids[i] << kXmlLinkUser;
    insertRows(m_connection,
               QStringLiteral("INSERT INTO customers_costcentres (costCentreCode, costCentredescription,"
                              " idCustomer, active, idUser) VALUES "),
               QStringLiteral("(?, ?, ?, '-1', ?)"), 4, params, false);

    // The price-band contract of each customer with discounts, and its rows.
    const QDate today = m_ctx.clock.now().date();
    const QString start = FormatDateDMY(today);
    const QString end = FormatDateDMY(today.addDays(366));
    const QString priority = settings.txtXMLMatrixPriority;
    params.clear();
    QList<qsizetype> contractOwner;
    QList<QList<PriceBandDiscount>> discounts;
    for (qsizetype i = 0; i < n; ++i) {
        QList<PriceBandDiscount> rowsOf;
        priceBandDiscounts(customers[i]->discounts, rowsOf);
        if (rowsOf.isEmpty())
            continue;
        contractOwner << i;
        discounts << rowsOf;
        params << priceBandContractName(records[i].AccountCode) << start << end << priority << ids[i];
    }
    const QList<qlonglong> contractIds =
        insertRows(m_connection,
                   QStringLiteral("INSERT INTO customers_contracts (contractName, contractStart, contractEnd,"
                                  " contractPriority, idCustomer, active) VALUES "),
                   QStringLiteral("(?, ?, ?, ?, ?, -1)"), 5, params, true);
    if (!contractIds.isEmpty()) {
        const qsizetype perDelete = kBatchParameters / 2;
        for (qsizetype first = 0; first < contractIds.size(); first += perDelete) {
            const qsizetype count = std::min(perDelete, contractIds.size() - first);
            QStringList any;
            QVariantList pairs;
            for (qsizetype c = first; c < first + count; ++c) {
                any << QStringLiteral("(idCustomer = ? AND idContract = ?)");
                pairs << ids[contractOwner[c]] << contractIds[c];
            }
            db.execute(QStringLiteral("DELETE FROM discountsmatrix WHERE ") + any.join(QStringLiteral(" OR ")), pairs);
        }
        params.clear();
        for (qsizetype c = 0; c < contractIds.size(); ++c)
            for (const PriceBandDiscount& r : discounts[c])
                params << ids[contractOwner[c]] << r.letter << r.percentage << r.type << contractIds[c] << start
                       << r.catalogue;
        insertRows(m_connection,
                   QStringLiteral("INSERT INTO discountsmatrix (idCustomer, discountLetter, discountPercentage,"
                                  " discountType, idContract, date, catalogue) VALUES "),
                   QStringLiteral("(?, ?, ?, ?, ?, ?, ?)"), 7, params, false);
    }

    // Anything the shop now holds twice that the one-customer writers would
    // have found the first of: an account, a main e-mail address or a user's,
    // a delivery address by its description within its customer (the
    // default address apart), a cost centre by its code.
    QVariantList customerIds;
    QVariantList defaults;
    for (qsizetype i = 0; i < n; ++i) {
        customerIds << ids[i];
        defaults << addressIds[defaultAt[i]];
    }
    const QString in = valueList(n);
    const QString defaultsIn = valueList(n);
    const SqlRows clashes = db.query(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM customers a JOIN customers b ON b.VisionAccount = a.VisionAccount"
                       " AND b.idCustomer <> a.idCustomer WHERE a.idCustomer IN ")
            + in + QStringLiteral(") + (SELECT COUNT(*) FROM customers a JOIN customers b ON ")
            + emailsMatch(m_connection, EmailColumn::Customers, QStringLiteral("b.email"), QStringLiteral("a.email"))
            + QStringLiteral(" AND b.idCustomer <> a.idCustomer WHERE a.idCustomer IN ") + in
            + QStringLiteral(") + (SELECT COUNT(*) FROM customers_users a JOIN customers_users b ON ")
            + emailsMatch(m_connection, EmailColumn::Users, QStringLiteral("b.email"), QStringLiteral("a.email"))
            + QStringLiteral(" AND b.idUser <> a.idUser WHERE a.idCustomer IN ") + in
            + QStringLiteral(") + (SELECT COUNT(*) FROM addresses a JOIN addresses b ON b.idCustomer = a.idCustomer"
                             " AND b.idAddress <> a.idAddress AND b.description = a.description"
                             " WHERE a.idCustomer IN ")
            + in + QStringLiteral(" AND a.idAddress NOT IN ") + defaultsIn + QStringLiteral(" AND b.idAddress NOT IN ")
            + defaultsIn
            + QStringLiteral(") + (SELECT COUNT(*) FROM customers_costcentres a JOIN customers_costcentres b"
                             " ON b.idCustomer = a.idCustomer AND b.idCostCentre <> a.idCostCentre"
                             " AND b.costCentreCode = a.costCentreCode WHERE a.idCustomer IN ")
            + in + QStringLiteral(") AS clashes"),
        customerIds + customerIds + customerIds + customerIds + defaults + defaults + customerIds);
    if (clashes.value(0, QStringLiteral("clashes")).toLongLong() != 0)
        throw ClashingRows{};
}

} // namespace quorvel
