#include "webdb/ProgressCustomerDetails.h"

#include "webdb/WebDbStatements.h"

namespace quorvel {

Status SetProgressAddressDescription(TirovanConnection& connection, const QString& account,
                                     const QString& addressReference, const QString& description)
{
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
    WebDbStatements db(connection);
    try {
        const QString idCustomer = db.firstText(QStringLiteral("SELECT idCustomer FROM customers WHERE VisionAccount = ?"),
                                                {webCode(account)}, QStringLiteral("idCustomer"));
        if (idCustomer.isEmpty())
            return Status::success();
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
