/*
 * Adds cost centres to the shop's customers_costcentres table, with an existence check before each
 * insert. InsertXmlCostCentres calls AddCostCentre for each entry and hands data refusals to
 * RefusedRows, so one refused row does not stop the rest.
 */
#include "webdb/CostCentres.h"

#include "webdb/RefusedRows.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

Status AddCostCentre(TirovanConnection& connection, const QString& idCustomer, const QString& code,
                     const QString& description, int ownerUserId)
{
    const QVariant customer = webIdParameter(idCustomer);
    WebDbStatements db(connection);
    try {
        const QString count = db.firstText(QStringLiteral("SELECT COUNT(*) AS TempCount FROM customers_costcentres"
                                                          " WHERE idCustomer = ? AND costCentreCode = ?"),
                                           {customer, webText(code)}, QStringLiteral("TempCount"));
        // A count of one or more means the customer already has this code; the row is left
        // untouched and the call still succeeds.
        if (count.toInt() != 0)
            return Status::success();
        db.execute(QStringLiteral("INSERT INTO customers_costcentres (costCentreCode, costCentredescription,"
                                  " idCustomer, active, idUser) VALUES (?, ?, ?, '-1', ?)"),
                   {webText(code), webText(description), customer, ownerUserId});
        return Status::success();
    } catch (const WebDbFailure& f) {
        return f.status;
    }
}

Status InsertXmlCostCentres(TirovanConnection& connection, const QString& webCustomerId,
                            const CostCentreList& costCentres)
{
    RefusedRows refused(connection);
    for (const CostCentreEntry& c : costCentres) {
        const Status s = AddCostCentre(connection, webCustomerId, c.Code, c.Description, kXmlLinkUser);
        // A failure that RefusedRows will not take as a data refusal ends the loop, and its
        // outcome reports that status.
        if (!s && !refused.take(QStringLiteral("cost centre \"") + c.Code + QLatin1Char('"'), s))
            return refused.outcome(s);
    }
    return refused.outcome();
}

} // namespace quorvel
