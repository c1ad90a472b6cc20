/*
 * Adds a web customer's further users, each as a customers_users row followed by its
 * customers_settings row. Users are matched by e-mail. A match that belongs to this customer but
 * lacks settings is completed by completeSettings rather than inserted again. Each user runs in
 * its own try block, so RefusedRows can pass over a refused user and go on, while any other
 * failure stops the list.
 */
#include "webdb/XmlOtherUsers.h"

#include "core/TextHelpers.h"
#include "webdb/EmailLookups.h"
#include "webdb/RefusedRows.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// A further user's settings: ordering allowed, not an administrator.
void insertSettings(WebDbStatements& db, const QVariant& customer, const QVariant& idUser)
{
    // All columns except the last two take fixed values: -1 allows orders, address selection and
    // authorising all orders, and administrator stays 0.
    db.execute(QStringLiteral("INSERT INTO customers_settings (maximumProductOrderValue,"
                              " maximumLineOrderValue, maximumTotalOrderValue, maximumSpendTimeFrame,"
                              " maximumSpendTimeFrameDate, administrator, allowOrders,"
                              " allowDepartmentSelection, allowCostCentreSelection, allowAddressSelection,"
                              " authoriseAllOrders, costCentre, department, idCustomer, idUser)"
                              " VALUES (0, 0, 0, 0, 0, 0, -1, 0, 0, -1, -1, 0, 0, ?, ?)"),
               {customer, idUser});
}

// A known address is left as it is, except that a user of this customer
// that an earlier run left without its settings row (it stopped between
// the two inserts) gets it now.
void completeSettings(WebDbStatements& db, const SqlRows& users, const QVariant& customer)
{
    for (int r = 0; r < users.size(); ++r) {
        // A user that already has settings, or that belongs to another customer, is left alone.
        // Both ids go through webIdParameter, so a text "42" matches the bound number 42.
        if (users.value(r, QStringLiteral("settings")).toLongLong() != 0
            || webIdParameter(textOf(users, r, QStringLiteral("idCustomer"))) != customer)
            continue;
        insertSettings(db, customer, webIdParameter(textOf(users, r, QStringLiteral("idUser"))));
    }
}

} // namespace

Status InsertXmlOtherUsers(TirovanConnection& connection, const QList<CustomerRecord>& otherUsers,
                           const QString& webCustomerId, const QString& defaultPaymentMethod,
                           QString& webDeliveryAddressId, const QString& webAddressId, const QString& companyName)
{
    const int customerType = defaultPaymentMethod.toUpper() == QLatin1String("ACCOUNT") ? 2 : 1;
    const QVariant customer = webIdParameter(webCustomerId);
    WebDbStatements db(connection);
    RefusedRows refused(connection);
    for (const CustomerRecord& other : otherUsers) {
        // Blanks are removed before the emptiness test, so an e-mail of only blanks is skipped and
        // a stored address never holds a blank.
        const QString email = QString(other.Email).remove(QLatin1Char(' '));
        if (email.isEmpty())
            continue;
        try {
            const SqlRows known = db.query(
                QStringLiteral("SELECT u.idUser, u.idCustomer,"
                               " (SELECT COUNT(*) FROM customers_settings s WHERE s.idUser = u.idUser) AS settings"
                               " FROM customers_users u WHERE ")
                    + emailIs(connection, EmailColumn::Users, QStringLiteral("u.email")),
                {emailParameter(email)});
            // A known user is never inserted again, even when it belongs to another customer. Only
            // missing settings of this customer's users are added.
            if (!known.isEmpty()) {
                completeSettings(db, known, customer);
                continue;
            }
            // webDeliveryAddressId is the caller's variable, so filling it here also sets the
            // delivery address of every later user and the caller's own value.
            if (webDeliveryAddressId.isEmpty())
                webDeliveryAddressId = webAddressId;
            const QString company = other.CompanyName.isEmpty() ? companyName : other.CompanyName;
            db.execute(QStringLiteral("INSERT INTO customers_users (name, lastName, userCompanyName, email, password,"
                                      " userPhone, userFax, userMobile, idCustomerType, idAddressDelivery,"
                                      " idAddressInvoice, active, idCostCentre, idDepartment, idCustomer, gender,"
                                      " newsletter) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, ?, ?, ?)"),
                       {EscapeSqlValue(GetField(other.Name, 1, QStringLiteral(" "))),
                        EscapeSqlValue(GetField(other.Name, 2, QStringLiteral(" "), 4)), EscapeSqlValue(company),
                        EscapeSqlValue(email), EscapeSqlValue(other.Password), EscapeSqlValue(other.Telephone),
                        EscapeSqlValue(other.Fax), EscapeSqlValue(other.Mobile), customerType,
                        webIdParameter(webDeliveryAddressId), webIdParameter(webAddressId), customer,
                        genderNumber(other.Gender), other.ReceiveNewsletter == 1 ? -1 : 0});
            // The new user's key is read right after its INSERT on the same connection. If the
            // settings insert then fails, a later run finds the user without settings and
            // completes it.
            insertSettings(db, customer, webIdParameter(db.lastInsertId(QStringLiteral("idUser"))));
        } catch (const WebDbFailure& f) {
            // When RefusedRows does not take the failure as a refused row, the loop ends with that
            // status, and the users inserted earlier stay.
            if (!refused.take(QStringLiteral("user \"") + email + QLatin1Char('"'), f.status))
                return refused.outcome(f.status);
        }
    }
    return refused.outcome();
}

} // namespace quorvel
