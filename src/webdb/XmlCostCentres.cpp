/*
 * Adds the XML cost centres that a web customer lacks, checking each code with a count before
 * inserting it.
 */
#include "webdb/XmlCostCentres.h"

#include "core/TextHelpers.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

Status InsertXmlCostCentres(TirovanConnection& connection, const QString& webCustomerId,
                            const CostCentreList& costCentres)
{
    const QVariant customer = webIdParameter(webCustomerId);
    WebDbStatements db(connection);
    try {
        for (const CostCentreEntry& c : costCentres) {
            // The code is escaped once and used for both the check and the insert, so the check
            // compares against the form the shop stores.
            const QString code = EscapeSqlValue(c.Code);
            const QString count = db.firstText(QStringLiteral("SELECT COUNT(*) AS TempCount FROM customers_costcentres"
                                                              " WHERE idCustomer = ? AND costCentreCode = ?"),
                                               {customer, code}, QStringLiteral("TempCount"));
            // A row already there, whether added by an earlier run or by the shop, is left
            // untouched.
            if (count.toInt() != 0)
                continue;
            db.execute(QStringLiteral("INSERT INTO customers_costcentres (costCentreCode, costCentredescription,"
                                      " idCustomer, active, idUser) VALUES (?, ?, ?, '-1', 3654)"),
                       {code, EscapeSqlValue(c.Description), customer});
        }
        return Status::success();
    } catch (const WebDbFailure& f) {
        // No transaction wraps the loop, so rows inserted before the failing statement stay in
        // place.
        return f.status;
    }
}

} // namespace quorvel
