/*
 * Imports one group-contract file in a fixed order: read and parse it, check that it names a
 * contract, look up that contract's id, delete the contract's prices, then insert each usable
 * price. Every failure goes through report, which adds to the state's error text and writes a
 * dated log line.
 */
#include "twoway/xml/GroupContractXmlImport.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "twoway/xml/GroupContractXmlFile.h"
#include "webdb/GroupContracts.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

#include <QFile>

namespace quorvel {

namespace {

// One entry in the error text and one dated line in the log.
void report(Context& ctx, const QString& text)
{
    // kCrLf comes before each entry, so every report starts on its own line after whatever the
    // error text already holds.
    ctx.state.ErrorText += kCrLf + ctx.log.stamp() + QStringLiteral(" - ") + text;
    logStamped(ctx, QLatin1Char(' ') + text);
}

void reportFailure(Context& ctx, const QString& path, const QString& reason)
{
    report(ctx, QStringLiteral("Error encountered in xml group contract import") + kCrLf + path + kCrLf + reason);
}

} // namespace

bool ImportGroupContractXml(Context& ctx, TirovanConnection& connection, const QString& path)
{
    QFile file(path);
    GroupContractXmlFile contract;
    QString reason;
    if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    else if (contract.load(file.readAll(), reason))
        reason.clear();
    if (!reason.isEmpty()) {
        report(ctx,
               QStringLiteral("You have error opening the xml group contract file - ") + path + kCrLf + kCrLf + reason);
        return false;
    }
    if (isBlankText(contract.contractName)) {
        report(ctx, QStringLiteral("No Group Contrcat ID - ") + path);
        return false;
    }

    Status failure = Status::success();
    const QString idContract = GetGroupContractId(ctx, connection, contract.contractName, &failure);
    // An empty id is taken as the lookup's failure, whose text GetGroupContractId left in
    // `failure`.
    if (idContract.isEmpty()) {
        reportFailure(ctx, path, failure.errorText());
        return false;
    }
    // The delete comes before any insert, so the contract ends with only this file's prices; a
    // file whose prices are all skipped leaves it with none.
    try {
        WebDbStatements(connection)
            .execute(QStringLiteral("DELETE FROM group_specialprices WHERE idContract = ?"),
                     {webIdParameter(idContract)});
    } catch (const WebDbFailure& f) {
        reportFailure(ctx, path, f.status.errorText());
        return false;
    }
    for (const GroupContractPrice& price : contract.prices) {
        if (price.productCode.isEmpty() || !parseNumber(price.sellNet))
            continue;
        const Status s = InsertGroupSpecialPrice(ctx, connection, idContract, price.productCode, price.sellNet);
        if (s)
            continue;
        reportFailure(ctx, path, QStringLiteral("Product Code: ") + price.productCode + kCrLf + s.errorText());
        // A write refused for its data is reported and passed over; any other failure stops the
        // import, and the remaining prices go unwritten.
        if (kindOfWebWriteFailure(s, connection) != WebWriteFailure::Refused)
            return false;
    }
    return true;
}

} // namespace quorvel
