/*
 * Writes a customer's discount bands to the web database under a contract named after its account.
 * The contract is found by that name and, if found, its end is moved to 366 days from today with
 * the configured priority. If it is missing and there are bands, it is created. Then, within one
 * transaction, the customer's discountsmatrix rows for that contract are deleted and one row is
 * inserted per band and catalogue. A failed begin or commit is thrown as WebDbFailure; a
 * WebDbFailure inside the transaction rolls it back and is rethrown.
 */
#include "twoway/pulse/PulseDiscountMatrix.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// E.g. a contract written today runs until the date 366 days on.
constexpr int kContractDays = 366;

void throwOnFailure(const Status& s)
{
    if (!s)
        throw WebDbFailure{s};
}

} // namespace

QString pulseDiscountContractName(const QString& account)
{
    return QStringLiteral("Dravolt Pulse Price Bands (") + account + QLatin1Char(')');
}

void WritePulseDiscountMatrix(PulseRun& run, const QString& webCustomerId, const QString& account,
                              const QList<PulseDiscountRow>& rows)
{
    WebDbStatements web(run.web);
    const QVariant customer = webIdParameter(webCustomerId);
    const QString name = pulseDiscountContractName(account);
    const QDate today = run.ctx.clock.now().date();
    const QDate end = today.addDays(kContractDays);
    const QString priority = run.ctx.settings.txtPulseBandPriority;

    QString idContract = web.firstText(QStringLiteral("SELECT idContract FROM customers_contracts"
                                                      " WHERE idCustomer = ? AND contractName = ?"),
                                       {customer, webText(name)}, QStringLiteral("idContract"));
    // An existing contract is refreshed even with no bands; the delete below then leaves it
    // without rows.
    if (!idContract.isEmpty()) {
        web.execute(QStringLiteral("UPDATE customers_contracts SET contractEnd = ?, contractPriority = ?"
                                   " WHERE idContract = ?"),
                    {end, priority, webIdParameter(idContract)});
    } else if (!rows.isEmpty()) {
        web.execute(QStringLiteral("INSERT INTO customers_contracts"
                                   " (contractName, contractStart, contractEnd, contractPriority, idCustomer, active)"
                                   " VALUES (?, ?, ?, ?, ?, -1)"),
                    {webText(name), today, end, priority, customer});
        // The new contract's id, so its rows can name it.
        idContract = web.lastInsertId(QStringLiteral("idContract"));
    }
    // Reached with no contract only when none existed and there were no bands to write.
    if (idContract.isEmpty())
        return;

    const QVariant contract = webIdParameter(idContract);
    throwOnFailure(run.web.beginTransaction());
    try {
        // Deleting first makes the write a replacement, so a band dropped in Pulse disappears
        // here.
        web.execute(QStringLiteral("DELETE FROM discountsmatrix WHERE idCustomer = ? AND idContract = ?"),
                    {customer, contract});
        for (const PulseDiscountRow& row : rows) {
            // Bands times catalogues rows are written, e.g. 3 bands over 2 catalogues give 6
            // inserts.
            for (const QString& catalogue : run.catalogueIds) {
                web.execute(QStringLiteral(
                                "INSERT INTO discountsmatrix (idCustomer, discountLetter, discountPercentage,"
                                " discountType, idContract, date, catalogue) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                            {customer, webCode(row.letter), row.percentage, row.discountType, contract, today,
                             webIdParameter(catalogue)});
            }
        }
        throwOnFailure(run.web.commit());
    } catch (const WebDbFailure&) {
        run.web.rollback();
        throw;
    }
}

} // namespace quorvel
