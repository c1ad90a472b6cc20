// "Set all Web Orders to Processed" and "Update New Contract Structure".

#include "setupcommands/BuiltInWebAccount.h"
#include "setupcommands/MaintenanceCommands.h"

#include "core/Context.h"
#include "core/Numbers.h"
#include "core/Person.h"
#include "core/TextHelpers.h"
#include "settings/SettingsForm.h"
#include "webdb/TirovanConnection.h"

namespace quorvel {

namespace {

const QString kUpdateProblem = QStringLiteral("Problem with ther update");

// Every customer that owns its own "Dravolt (<account>)" contract keeps that
// one and its price-band contracts; its other contracts are switched off.
inline constexpr char kNewContractStructureSql[] =
    "UPDATE `customers_contracts` , customers, customers_contracts cc2"
    " SET  customers_contracts.active = 0"
    " Where customers_contracts.idCustomer = customers.idCustomer"
    " and cc2.idcustomer = customers.idcustomer"
    " and cc2.contractname = concat('Dravolt (',customers.visionaccount,')')"
    " and customers_contracts.contractname not like 'Dravolt Price Bands (%'"
    " and customers_contracts.contractname <> concat('Dravolt (',customers.visionaccount,')')";

Status setOrdersTaken(Context& ctx, const QString& database, int opTran)
{
    TirovanConnection connection;
    if (Status s = openWithBuiltInAccount(ctx, connection, database); !s)
        return s;
    const Status s = connection.execute(QStringLiteral("UPDATE orders SET OPTran = ?"), {opTran});
    connection.close();
    return s;
}

} // namespace

void cmdSetOPTran_Click(Context& ctx, const SettingsForm& shown)
{
    if (!ctx.person.askYesNoAs(QStringLiteral("If you answer \"Yes\" to this you will set all orders on your Tirovan "
                                              "web sites to think that they have already been processed.")
                                   + kCrLf + QStringLiteral("Do you want to continue?"),
                               QuestionLook::DefaultYes))
        return;
    const QString channelText = shown.text(QStringLiteral("lblOPTranValue"));
    const std::optional<int16_t> channel = parseInt16(channelText);
    if (!channel) {
        ctx.person.showMessage(kUpdateProblem + kCrLf + QStringLiteral("The Channel \"") + channelText
                               + QStringLiteral("\" is not a whole number"));
        return;
    }
    const QString databases = shown.text(QStringLiteral("txtDatabase"));
    for (int i = 1;; ++i) {
        const QString database = siteField(databases, i);
        if (database.isEmpty())
            return;
        if (Status s = setOrdersTaken(ctx, database, *channel + 1); !s) {
            ctx.person.showMessage(kUpdateProblem + kCrLf + s.errorText());
            return;
        }
    }
}

// It asks first (No being the default), as it switches contracts off for
// good, and says how many it switched off; a failure is shown like the other
// commands' (the statement may not have run, and the person would otherwise
// take it as done).
void cmdPulseUpdateNewContractStructure_Click(Context& ctx, const SettingsForm& shown)
{
    const QString database = siteField(shown.text(QStringLiteral("txtDatabase")), 1);
    if (database.isEmpty()) {
        ctx.person.showMessage(QStringLiteral("There is no web database in \"Tirovan Database\""));
        return;
    }
    if (!ctx.person.askYesNoAs(QStringLiteral("This switches off every contract of each customer in ") + database
                                   + QStringLiteral(" that has its own \"Dravolt (account)\" contract, except that "
                                                    "contract and its \"Dravolt Price Bands\" contracts.")
                                   + kCrLf + QStringLiteral("Do you want to continue?"),
                               QuestionLook::DefaultNo))
        return;
    Status s = Status::success();
    int switchedOff = 0;
    {
        BusyPointer busy(ctx.person);
        TirovanConnection connection;
        s = openWithBuiltInAccount(ctx, connection, database);
        if (s)
            s = connection.execute(QLatin1String(kNewContractStructureSql), {}, &switchedOff);
        connection.close();
    }
    if (!s) {
        ctx.person.showMessage(kUpdateProblem + kCrLf + s.errorText());
        return;
    }
    ctx.person.showMessage(QStringLiteral("Update New Contract Structure: %1 contract(s) switched off in %2")
                               .arg(switchedOff)
                               .arg(database));
}

} // namespace quorvel
