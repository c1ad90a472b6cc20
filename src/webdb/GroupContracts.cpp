#include "webdb/GroupContracts.h"

#include "core/TextHelpers.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

Status LinkCustomerGroupContracts(TirovanConnection& connection, const QString& webCustomerId,
                                  const QStringList& contractNames)
{
    const QVariant customer = webIdParameter(webCustomerId);
    WebDbStatements db(connection);
    try {
        for (const QString& name : contractNames) {
            const QString idContract
                = db.firstText(QStringLiteral("SELECT idContract FROM group_contracts WHERE contractName = ?"),
                               {EscapeSqlValue(name)}, QStringLiteral("idContract"));
            if (idContract.isEmpty())
                continue;
            const QVariant contract = webIdParameter(idContract);
            db.execute(QStringLiteral("DELETE FROM group_customers WHERE idCustomer = ? AND idContract = ?"),
                       {customer, contract});
            db.execute(QStringLiteral("INSERT INTO group_customers (idContract, idCustomer) VALUES (?, ?)"),
                       {contract, customer});
        }
        return Status::success();
    } catch (const WebDbFailure& f) {
        return f.status;
    }
}

} // namespace quorvel
