/*
 * Inserts one web user for a Pulse customer: first the customers_users row, then its
 * customers_settings row. The second row needs the new user's id, read back with lastInsertId
 * straight after the first insert. A failing statement throws out of here, and the settings row is
 * then not written.
 */
#include "twoway/pulse/PulseWebUsers.h"

#include "core/TextHelpers.h"
#include "webdb/WebDbStatements.h"

#include <QStringList>

namespace quorvel {

void insertPulseWebUser(WebDbStatements& web, const PulseWebUser& user)
{
    // Fixed values sit in the SQL: empty mobile, active -1, cost centre, department and gender 0.
    // The rest are bound in order, texts through webText, the password through webCode and ids
    // through webIdParameter.
    web.execute(QStringLiteral("INSERT INTO customers_users (name, lastName, userCompanyName, email, password,"
                               " userPhone, userFax, userMobile, idCustomerType, idAddressDelivery, idAddressInvoice,"
                               " active, idCostCentre, idDepartment, idCustomer, gender)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, -1, 0, 0, ?, 0)"),
                {webText(user.name.first), webText(user.name.last), webText(user.company), webText(user.email),
                 webCode(user.password), webText(user.phone), webText(user.fax), webIdParameter(user.customerType),
                 webIdParameter(user.deliveryAddressId), webIdParameter(user.invoiceAddressId),
                 webIdParameter(user.webCustomerId)});
    // Read directly after the user insert and before any other insert, so the id belongs to this
    // user.
    const QString idUser = web.lastInsertId(QStringLiteral("idUser"));
    web.execute(QStringLiteral(
                    "INSERT INTO customers_settings (maximumProductOrderValue, maximumLineOrderValue,"
                    " maximumTotalOrderValue, maximumSpendTimeFrame, maximumSpendTimeFrameDate, administrator,"
                    " allowOrders, allowDepartmentSelection, allowCostCentreSelection, allowAddressSelection,"
                    " authoriseAllOrders, costCentre, department, idCustomer, idUser)"
                    " VALUES (0, 0, 0, 0, 0, 0, -1, 0, 0, -1, -1, 0, 0, ?, ?)"),
                {webIdParameter(user.webCustomerId), webIdParameter(idUser)});
}

} // namespace quorvel
