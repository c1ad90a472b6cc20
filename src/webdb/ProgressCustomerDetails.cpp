/*
 * Writes two customer details from the Progress control files into the web database: an address
 * description and a cost centre. Both refuse a blank account before any statement runs. Statements
 * go through WebDbStatements, whose WebDbFailure is caught and returned as the Status.
 */
#include "webdb/ProgressCustomerDetails.h"

#include "core/TextHelpers.h"
#include "webdb/CostCentres.h"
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
        // The description test in the WHERE clause leaves a description the customer chose
        // untouched. Note the binding order: the account is matched against idOP and the reference
        // against BackOfficeAccount.
        const QString idAddress =
            db.firstText(QStringLiteral("SELECT idAddress FROM addresses WHERE idOP = ? AND BackOfficeAccount = ?"
                                        " AND (description = '' OR description = 'Default')"),
                         {webCode(account), webCode(addressReference)}, QStringLiteral("idAddress"));
        // An empty id means no address matched; nothing is written and the call still succeeds.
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
    QString idCustomer;
    WebDbStatements db(connection);
    try {
        // Only the first customer row of the account is used. With none, there is nothing to
        // attach the cost centre to, so it succeeds without writing.
        const SqlRows customers = webCustomersOfAccount(db, account);
        if (customers.isEmpty())
            return Status::success();
        idCustomer = customers.value(0, QStringLiteral("idCustomer")).toString();
    } catch (const WebDbFailure& f) {
        return f.status;
    }
    // The literal text "NULL" stands for no description, so the code is stored in its place: code
    // "CC1" with description "NULL" stores "CC1".
    const QString stored = description == QLatin1String("NULL") ? code : description;
    // Called outside the try block because AddCostCentre reports its own outcome as a Status.
    return AddCostCentre(connection, idCustomer, code, stored, kProgressLinkUser);
}

} // namespace quorvel
