#include "webdb/XmlOtherUsers.h"

#include "core/TextHelpers.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

int genderNumber(const QString& gender)
{
    if (gender == QLatin1String("M"))
        return 1;
    if (gender == QLatin1String("F"))
        return 2;
    return 0;
}

} // namespace

Status InsertXmlOtherUsers(TirovanConnection& connection, const QList<CustomerRecord>& otherUsers,
                           const QString& webCustomerId, const QString& defaultPaymentMethod,
                           QString& webDeliveryAddressId, const QString& webAddressId, const QString& companyName)
{
    const int customerType = defaultPaymentMethod.toUpper() == QLatin1String("ACCOUNT") ? 2 : 1;
    const QVariant customer = webIdParameter(webCustomerId);
    WebDbStatements db(connection);
    try {
        for (const CustomerRecord& other : otherUsers) {
            const QString email = QString(other.Email).remove(QLatin1Char(' '));
            if (email.isEmpty())
                continue;
            const QString known = db.firstText(
                QStringLiteral("SELECT COUNT(*) AS Cnt FROM customers_users WHERE UPPER(email) = ?"),
                {EscapeSqlValue(email.toUpper())}, QStringLiteral("Cnt"));
            if (known.toInt() != 0)
                continue;
            if (webDeliveryAddressId.isEmpty())
                webDeliveryAddressId = webAddressId;
            const QString company = other.CompanyName.isEmpty() ? companyName : other.CompanyName;
            db.execute(
                QStringLiteral("INSERT INTO customers_users (name, lastName, userCompanyName, email, password,"
                               " userPhone, userFax, userMobile, idCustomerType, idAddressDelivery,"
                               " idAddressInvoice, active, idCostCentre, idDepartment, idCustomer, gender,"
                               " newsletter) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, ?, ?, ?)"),
                {EscapeSqlValue(GetField(other.Name, 1, QStringLiteral(" "))),
                 EscapeSqlValue(GetField(other.Name, 2, QStringLiteral(" "), 4)), EscapeSqlValue(company),
                 EscapeSqlValue(email), EscapeSqlValue(other.Password), EscapeSqlValue(other.Telephone),
                 EscapeSqlValue(other.Fax), EscapeSqlValue(other.Mobile), customerType,
                 webIdParameter(webDeliveryAddressId), webIdParameter(webAddressId), customer,
                 genderNumber(other.Gender), other.ReceiveNewsletter == 1 ? -1 : 0});
            const QString idUser = db.lastInsertId(QStringLiteral("idUser"));
            db.execute(QStringLiteral("INSERT INTO customers_settings (maximumProductOrderValue,"
                                      " maximumLineOrderValue, maximumTotalOrderValue, maximumSpendTimeFrame,"
                                      " maximumSpendTimeFrameDate, administrator, allowOrders,"
                                      " allowDepartmentSelection, allowCostCentreSelection, allowAddressSelection,"
                                      " authoriseAllOrders, costCentre, department, idCustomer, idUser)"
                                      " VALUES (0, 0, 0, 0, 0, 0, -1, 0, 0, -1, -1, 0, 0, ?, ?)"),
                       {customer, webIdParameter(idUser)});
        }
        return Status::success();
    } catch (const WebDbFailure& f) {
        return f.status;
    }
}

} // namespace quorvel
