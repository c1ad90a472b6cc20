/*
 * Bulk path for customers from an XML file. findNew screens them. write inserts the shared rows
 * through insertNewCustomers, with a callback that adds each customer's further users. It then
 * adds group-contract links, cost centres and price-band contracts with their discount rows, and
 * finally runs the description-keyed clash check. groupContractId caches its lookups by escaped
 * name in m_groupContracts for the object's lifetime, so findNew and write resolve a name to the
 * same id. An unknown name is cached as "".
 */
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
#include "webdb/NewCustomerRows.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"

#include <QSet>
#include <algorithm>

namespace quorvel {

namespace {

// A further user's address as its writer takes it; "" passes the user over.
QString otherUserEmail(const CustomerRecord& user)
{
    // Spaces are removed wherever they occur. An address made only of spaces becomes "", so
    // findNew and write both pass that user over.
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
    // The name is escaped once so that the cache key and the bound value match. The cache is never
    // cleared, so a name that missed stays "" even if the contract appears later.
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
    CandidateValues accounts, emails;
    for (qsizetype i = 0; i < customers.size(); ++i) {
        const XmlCustomer& x = *customers[i];
        const CustomerRecord& c = x.record;
        const QStringList main = customerEmails(c);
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
        // Customers with delivery addresses are left out when addresses are keyed by reference,
        // because this path's clash check compares delivery addresses by description. The
        // discounts list filled here is thrown away; only the success of the parse matters.
        if (isBlankText(c.AccountCode) || main.isEmpty() || isBlankText(main.first())
            || c.DeliveryAddressRefs.size() > 1 || (byReference && !x.deliveryAddresses.isEmpty()) || !allDifferent(all)
            || !allDifferent(descriptions) || !allDifferent(codes) || !priceBandDiscounts(x.discounts, discounts))
            continue;
        QSet<QString> contracts;
        bool contractsApart = true;
        // Two names that resolve to the same known id rule the customer out. Unknown names, which
        // give "", may repeat.
        for (const QString& name : x.groupContracts) {
            const QString id = groupContractId(name);
            if (!id.isEmpty() && contracts.contains(id))
                contractsApart = false;
            contracts.insert(id);
        }
        if (!contractsApart)
            continue;
        isNew[size_t(i)] = true;
        accounts.add(i, webCode(c.AccountCode));
        for (const QString& email : all)
            emails.add(i, emailParameter(email));
    }
    // Unlike the Progress path, the account is not checked against addresses.idOP.
    accounts.passOverFound(m_connection, {QStringLiteral("customers"), QStringLiteral("VisionAccount")}, isNew);
    emails.passOverFound(m_connection, emailLookup(m_connection, EmailColumn::Customers), isNew);
    emails.passOverFound(m_connection, emailLookup(m_connection, EmailColumn::Users), isNew);
    return isNew;
}

void NewXmlCustomers::write(const QList<const XmlCustomer*>& customers)
{
    if (customers.isEmpty())
        return;
    const Settings& settings = m_ctx.settings;
    const qsizetype n = customers.size();

    // The rows of the customer writer and the delivery addresses, then the
    // further users with the main ones.
    QList<NewWebCustomer> rowsOf;
    for (const XmlCustomer* x : customers)
        rowsOf << NewWebCustomer{x->record, true, x->deliveryAddresses};
    const auto furtherUsers = [&customers](qsizetype i, qlonglong idCustomer, qlonglong address) {
        const CustomerRecord& c = customers[i]->record;
        // A further user's delivery address is the record's UserDeliveryAddressId when one is set,
        // otherwise the default address key. The invoice address is always the default address.
        const QString delivery = c.UserDeliveryAddressId.isEmpty() ? QString::number(address) : c.UserDeliveryAddressId;
        QVariantList params;
        for (const CustomerRecord& other : customers[i]->otherUsers) {
            const QString email = otherUserEmail(other);
            if (email.isEmpty())
                continue;
            const QString company = other.CompanyName.isEmpty() ? c.CompanyName : other.CompanyName;
            // Fourteen values are bound in the users column order, each escaped with
            // EscapeSqlValue. The newsletter value is -1 only when ReceiveNewsletter is 1.
            params << EscapeSqlValue(GetField(other.Name, 1, QStringLiteral(" ")))
                   << EscapeSqlValue(GetField(other.Name, 2, QStringLiteral(" "), 4)) << EscapeSqlValue(company)
                   << EscapeSqlValue(email) << EscapeSqlValue(other.Password) << EscapeSqlValue(other.Telephone)
                   << EscapeSqlValue(other.Fax) << EscapeSqlValue(other.Mobile) << WebCustomerFields(c, true).type
                   << webIdParameter(delivery) << address << idCustomer << genderNumber(other.Gender)
                   << (other.ReceiveNewsletter == 1 ? -1 : 0);
        }
        return params;
    };
    const NewCustomerKeys keys = insertNewCustomers(settings, m_connection, rowsOf, furtherUsers);
    const QList<qlonglong>& ids = keys.customers;
    QVariantList params;
    WebDbStatements db(m_connection);

    // Group contract links, each put in place of any the customer had.
    QVariantList links;
    // links holds pairs of contract id and customer key, in the INSERT's column order.
    for (qsizetype i = 0; i < n; ++i)
        for (const QString& name : customers[i]->groupContracts) {
            const QString id = groupContractId(name);
            if (!id.isEmpty())
                links << webIdParameter(id) << ids[i];
        }
    if (!links.isEmpty()) {
        QVariantList pairs;
        // The pairs are swapped to customer then contract, to match the placeholder order of the
        // DELETE.
        for (qsizetype at = 0; at < links.size(); at += 2)
            pairs << links[at + 1] << links[at];
        // Each OR term binds two parameters, which caps the number of terms per statement.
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
    // The start and end dates are worked out once for all of the batch's price-band contracts.
    const QString start = FormatDateDMY(today);
    const QString end = FormatDateDMY(today.addDays(366));
    const QString priority = settings.txtXMLMatrixPriority;
    params.clear();
    QList<qsizetype> contractOwner;
    QList<QList<PriceBandDiscount>> discounts;
    for (qsizetype i = 0; i < n; ++i) {
        QList<PriceBandDiscount> rowsOf;
        // The result is not checked, because findNew admitted only customers whose discounts
        // parsed.
        priceBandDiscounts(customers[i]->discounts, rowsOf);
        if (rowsOf.isEmpty())
            continue;
        contractOwner << i;
        discounts << rowsOf;
        // There is one contract per customer with discounts. contractOwner maps a contract's
        // position to its customer. Example: if customers 0 and 2 have discounts, contractOwner is
        // {0, 2} and contract 1 belongs to customer 2.
        params << priceBandContractName(customers[i]->record.AccountCode) << start << end << priority << ids[i];
    }
    const QList<qlonglong> contractIds =
        insertRows(m_connection,
                   QStringLiteral("INSERT INTO customers_contracts (contractName, contractStart, contractEnd,"
                                  " contractPriority, idCustomer, active) VALUES "),
                   QStringLiteral("(?, ?, ?, ?, ?, -1)"), 5, params, true);
    if (!contractIds.isEmpty()) {
        // Any discount rows of each customer and contract pair are deleted before the new ones go
        // in, batched two parameters per term.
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

    // Description is the key used here, matching findNew's check that a customer's delivery
    // address descriptions are all different.
    checkNoClashingRows(m_connection, keys, DeliveryAddressKey::Description);
}

} // namespace quorvel
