#include "webdb/ProgressCustomerDetails.h"

#include "core/TextHelpers.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

namespace quorvel {

Status SetProgressAddressDescription(TirovanConnection& connection, const QString& account,
                                     const QString& addressReference, const QString& description)
{
    if (isBlankText(account))
        return webDataRefusal(QStringLiteral("The description of address ") + addressReference
                              + QStringLiteral(" names no back office account, so it was not written"));
    WebDbStatements db(connection);
    try {
        const QString idAddress =
            db.firstText(QStringLiteral("SELECT idAddress FROM addresses WHERE idOP = ? AND BackOfficeAccount = ?"
                                        " AND (description = '' OR description = 'Default')"),
                         {webCode(account), webCode(addressReference)}, QStringLiteral("idAddress"));
        if (!idAddress.isEmpty())
            db.execute(QStringLiteral("UPDATE addresses SET description = ? WHERE idAddress = ?"),
                       {webText(description), webIdParameter(idAddress)});
        return Status::success();
    } catch (const WebDbFailure& f) {
        return f.status;
    }
}

Status AddCustomerCostCentre(TirovanConnection& connection, const QString& account, const QString& code,
                             const QString& description)
{
    if (isBlankText(account))
        return webDataRefusal(QStringLiteral("The cost centre ") + code
                              + QStringLiteral(" names no back office account, so it was not written"));
    WebDbStatements db(connection);
    try {
        const SqlRows customers = webCustomersOfAccount(db, account);
        if (customers.isEmpty())
            return Status::success();
        const QString idCustomer = customers.value(0, QStringLiteral("idCustomer")).toString();
        const QString stored = description == QLatin1String("NULL") ? code : description;
        const QString count = db.firstText(QStringLiteral("SELECT COUNT(*) AS TempCount FROM customers_costcentres"
                                                          " WHERE idCustomer = ? AND costCentreCode = ?"),
                                           {webIdParameter(idCustomer), webText(code)}, QStringLiteral("TempCount"));
        if (count.toInt() != 0)
            return Status::success();
        db.execute(QStringLiteral("INSERT INTO customers_costcentres (costCentreCode, costCentredescription,"
                                  " idCustomer, active, idUser) VALUES (?, ?, ?, '-1', 3653)"),
                   {webText(code), webText(stored), webIdParameter(idCustomer)});
        return Status::success();
    } catch (const WebDbFailure& f) {
        return f.status;
    }
}

} // namespace quorvel
