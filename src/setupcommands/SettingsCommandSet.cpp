/*
 * Routes each settings-window button to its click function, passing the shared context and the
 * form as shown. Only the account-prefix update also gets the window's list of previous prefixes,
 * which it may rewrite.
 */
#include "setupcommands/SettingsCommandSet.h"

#include "setupcommands/ConnectionTests.h"
#include "setupcommands/MaintenanceCommands.h"

namespace quorvel {

// Says yes for every button value, so the window sends all of its buttons here.
bool SettingsCommandSet::handles(SettingsButton) const
{
    return true;
}

void SettingsCommandSet::run(SettingsButton button, const SettingsCommandInput& input)
{
    Context& ctx = input.ctx;
    const SettingsForm& shown = input.shown;
    // The switch has no default, so a button value outside these cases does nothing.
    switch (button) {
    case SettingsButton::CheckConnection:
        return cmdCheckConnection_Click(ctx, shown);
    case SettingsButton::TestConnection:
        return cmdTest_Click(ctx, shown);
    case SettingsButton::TestTirovanFtp:
        return cmdTestTirovanFTP_Click(ctx, shown);
    case SettingsButton::TestProgressFtp:
        return cmdPressTest_Click(ctx, shown);
    case SettingsButton::TestTirovanXApiKey:
        return cmdTestTirovanXAPIKey_Click(ctx, shown);
    case SettingsButton::TestMsSql:
        return cmdTestMSSql_Click(ctx, shown);
    case SettingsButton::Check2Way:
        return cmdCheck2Way_Click(ctx, shown);
    case SettingsButton::UploadTest:
        return Command3_Click(ctx, shown);
    case SettingsButton::SetWebOrdersProcessed:
        return cmdSetOPTran_Click(ctx, shown);
    case SettingsButton::SetTiroXOrdersProcessed:
        return cmdSetAllTiroXOrdersToprocessed_Click(ctx, shown);
    case SettingsButton::UpdateContractStructure:
        return cmdPulseUpdateNewContractStructure_Click(ctx, shown);
    case SettingsButton::UpdateAccountPrefixes:
        // The input is const, but this field reaches the command as a writable QString, so the
        // prefixes the command records stay with the window for the next Update.
        return cmdUpdateProgressAccountPrefix_Click(ctx, shown, input.previousNewCustomerPrefix);
    case SettingsButton::FirstPulseLinkTest:
        return cmdtestPulseLink_Click(ctx, shown);
    case SettingsButton::FinalPulseLinkTest:
        return Command1_Click(ctx, shown);
    case SettingsButton::ResetPulseProducts:
        return cmdResetAllPulseProducts_Click(ctx, shown);
    case SettingsButton::ResetPulseCustomers:
        return Command2_Click(ctx, shown);
    }
}

} // namespace quorvel
