/*
 * Writes the shop's group-contract tables in three separate calls. Each one runs its statements
 * through a WebDbStatements on the caller's connection and turns a thrown WebDbFailure into the
 * Status it returns, so no exception leaves this file. A contract is found by its name in
 * group_contracts. LinkCustomerGroupContracts binds that name with EscapeSqlValue, and
 * GetGroupContractId binds it with webText. InsertGroupSpecialPrice takes a contract id of the
 * kind GetGroupContractId returns.
 */
#include "webdb/GroupContracts.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/WebDbLookups.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

#include <cmath>

namespace quorvel {

Status LinkCustomerGroupContracts(TirovanConnection& connection, const QString& webCustomerId,
                                  const QStringList& contractNames)
{
    // The customer id is converted once and bound again in each contract's delete and insert.
    const QVariant customer = webIdParameter(webCustomerId);
    WebDbStatements db(connection);
    try {
        for (const QString& name : contractNames) {
            const QString idContract =
                db.firstText(QStringLiteral("SELECT idContract FROM group_contracts WHERE contractName = ?"),
                             {EscapeSqlValue(name)}, QStringLiteral("idContract"));
            // An empty id means the name matched no contract, so neither statement runs for it.
            if (idContract.isEmpty())
                continue;
            const QVariant contract = webIdParameter(idContract);
            // The old pair is deleted before the insert, so a customer keeps exactly one link per
            // contract. This holds when the link already existed and when the list names the same
            // contract twice.
            db.execute(QStringLiteral("DELETE FROM group_customers WHERE idCustomer = ? AND idContract = ?"),
                       {customer, contract});
            db.execute(QStringLiteral("INSERT INTO group_customers (idContract, idCustomer) VALUES (?, ?)"),
                       {contract, customer});
        }
        return Status::success();
    } catch (const WebDbFailure& f) {
        // Nothing here opens a transaction, so the rows of the names handled before the failing
        // statement stay written.
        return f.status;
    }
}

QString GetGroupContractId(Context& ctx, TirovanConnection& connection, const QString& contractName, Status* failure)
{
    // The end date is worked out once, so the update and the insert below give a contract the same
    // end.
    const QDate today = ctx.clock.now().date();
    const QString end = FormatDateDMY(today.addDays(366));
    const QString priority = ctx.settings.GroupContractPriority;
    WebDbStatements db(connection);
    try {
        QString id = db.firstText(QStringLiteral("SELECT idContract FROM group_contracts WHERE contractName = ?"),
                                  {webText(contractName)}, QStringLiteral("idContract"));
        // For an existing contract only the end and the priority are refreshed; contractStart and
        // active keep their values.
        if (!id.isEmpty()) {
            db.execute(QStringLiteral("UPDATE group_contracts SET contractEnd = ?, contractPriority = ?"
                                      " WHERE idContract = ?"),
                       {end, priority, webIdParameter(id)});
            return id;
        }
        db.execute(QStringLiteral("INSERT INTO group_contracts (contractName, contractStart, contractEnd,"
                                  " contractPriority, active) VALUES (?, ?, ?, ?, -1)"),
                   {webText(contractName), FormatDateDMY(today), end, priority});
        // The new contract's key is read back through the idContract column.
        return db.lastInsertId(QStringLiteral("idContract"));
    } catch (const WebDbFailure& f) {
        // The caller may pass no failure pointer; then the empty id is the only sign that
        // something failed.
        if (failure)
            *failure = f.status;
        return QString();
    }
}

Status InsertGroupSpecialPrice(Context& ctx, TirovanConnection& connection, const QString& idContract,
                               const QString& productCode, const QString& price)
{
    // Text that does not parse, and values such as infinity or NaN, are refused as data before any
    // statement runs.
    const std::optional<double> value = parseNumber(price);
    if (!value || !std::isfinite(*value))
        return webDataRefusal(QStringLiteral("The price \"") + price + QStringLiteral("\" of product ") + productCode
                              + QStringLiteral(" is not a number"));
    WebDbStatements db(connection);
    try {
        const QString idProduct = db.firstText(productIdStatement(false), {webText(productCode)},
                                               QStringLiteral("idProduct"));
        // An unknown product code counts as success and writes nothing.
        if (idProduct.isEmpty())
            return Status::success();
        // Nothing is deleted first, so repeated calls for the same product and contract add
        // several rows.
        db.execute(QStringLiteral("INSERT INTO group_specialprices (idProduct, specialPrice, idContract, date)"
                                  " VALUES (?, ?, ?, ?)"),
                   {webIdParameter(idProduct), formatMoney(*value), webIdParameter(idContract),
                    FormatDateDMY(ctx.clock.now().date())});
        return Status::success();
    } catch (const WebDbFailure& f) {
        return f.status;
    }
}

} // namespace quorvel
