#pragma once
// The settings window's connection tests and maintenance commands, seen from
// the window: each button calls run() with what the controls show at that
// moment. The window works without them (its buttons are then disabled), so
// the tests and commands can live in their own classes.

#include <QString>

namespace quorvel {

struct Context;
class SettingsForm;

enum class SettingsButton {
    // Connection and link tests.
    CheckConnection,    // cmdCheckConnection
    TestConnection,     // cmdTest
    TestTirovanFtp,     // cmdTestTirovanFTP
    TestProgressFtp,    // cmdPressTest
    TestTirovanXApiKey, // cmdTestTirovanXAPIKey
    TestMsSql,          // cmdTestMSSql
    Check2Way,          // cmdCheck2Way
    FirstPulseLinkTest, // cmdtestPulseLink
    FinalPulseLinkTest, // Command1
    UploadTest,         // Command3
    // Maintenance commands.
    SetWebOrdersProcessed,   // cmdSetOPTran
    SetTiroXOrdersProcessed, // cmdSetAllTiroXOrdersToprocessed
    UpdateContractStructure, // cmdPulseUpdateNewContractStructure
    ResetPulseProducts,      // cmdResetAllPulseProducts
    ResetPulseCustomers,     // Command2
    UpdateAccountPrefixes,   // cmdUpdateProgressAccountPrefix
};

// What a test or command works on.
struct SettingsCommandInput {
    Context& ctx;
    // Every control as it stands, typed but not accepted.
    const SettingsForm& shown;
    // "New customer prefix" as it stood when the window opened: the old
    // prefixes of the account-prefix change. The change moves a database's
    // field on to the new prefix once it has rewritten that database (and
    // saves it in the settings and tirovan.ini), so a second "Update" does
    // not prefix the codes again.
    QString& previousNewCustomerPrefix;
};

class SettingsCommands {
public:
    virtual ~SettingsCommands() = default;
    // Whether `button` does something; a button that does not is disabled.
    virtual bool handles(SettingsButton button) const = 0;
    // Runs the button's test or command; it reports through ctx.person.
    virtual void run(SettingsButton button, const SettingsCommandInput& input) = 0;
};

} // namespace quorvel
