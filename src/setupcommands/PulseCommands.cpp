// The settings window's Pulse buttons: the two link tests (the database
// opens and its customers can be read; the link's own selections run, each
// timed) and the two resets of the link's waiting flags. The Pulse database
// is the file the path box names, opened with platform.ini's driver.
//
// Their failure messages carry a step text that says how far they got: "4"
// the database did not open, "5" a reset's statement failed, "7" the
// customers could not be read; the final test shows the hint of the
// selection that failed instead.

#include "setupcommands/ConnectionTests.h"
#include "setupcommands/MaintenanceCommands.h"

#include "adapters/Database.h"
#include "adapters/PulseDatabase.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/TextHelpers.h"
#include "settings/SettingsForm.h"

#include <QDateTime>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

const QString kPulseProblem = QStringLiteral("Error encountered in Pulse 2-way Link");

// One selection of the link, with the hint shown when it does not run (one
// of its flag columns is missing from this Pulse database).
struct PulseProbe {
    QString sql;
    QString hint;
    QString title;
};

// The flag columns are compared with "<> 0", as the link compares them:
// Access stores Yes as -1, other drivers as 1.
std::vector<PulseProbe> pulseProbes(bool withContacts)
{
    std::vector<PulseProbe> probes{
        {QStringLiteral("SELECT Customers.* FROM Customers WHERE Customers.WebUpdate <> 0 and Customers.WebAcc <> 0"),
         QStringLiteral("\"Customers.WebUpdate\" or \"Customers.WebAcc\" is probably missing. Contact Heart"),
         QStringLiteral("Pulse 2-way Link OK (Customers)")},
        {QStringLiteral("SELECT ItemCode FROM Items WHERE WebUpdate <> 0"),
         QStringLiteral("\"Items.WebUpdate\" is probably missing. Contact Heart."),
         QStringLiteral("Pulse 2-way Link OK (Products)")},
        {QStringLiteral("SELECT ContractCustID FROM Contract_Prices WHERE WebUpdate <> 0"),
         QStringLiteral("\"Contract_Prices.WebUpdate\" is probably missing.  Contact Heart"),
         QStringLiteral("Pulse 2-way Link OK (Contract_Prices)")},
    };
    if (withContacts)
        probes.push_back({QStringLiteral("SELECT * FROM Contacts WHERE Contacts.WebContact <> 0"),
                          QStringLiteral("\"Contacts.WebContact\" is probably missing.  Contact Heart"),
                          QStringLiteral("Pulse 2-way Link OK (Contacts)")});
    return probes;
}

Status openPulse(Context& ctx, const SettingsForm& shown, Database& db)
{
    return openPulseDatabase(db, ctx.platform.PulseOdbcDriver, shown.text(QStringLiteral("txtPulsePath")));
}

// Whole seconds between two moments, counted as the clock's second
// boundaries crossed (a query from 10:00:00.9 to 10:00:01.1 took "1").
qint64 secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return to.toSecsSinceEpoch() - from.toSecsSinceEpoch();
}

void resetPulseFlags(Context& ctx, const SettingsForm& shown, const QString& question, const QString& sql)
{
    if (!ctx.person.askYesNoAs(question + kCrLf + QStringLiteral("Do you want to continue"), QuestionLook::DefaultNo))
        return;
    const std::unique_ptr<Database> db = createPulseDatabase();
    QString step = QStringLiteral("4");
    Status s = openPulse(ctx, shown, *db);
    if (s) {
        step = QStringLiteral("5");
        s = db->execute(sql, {});
    }
    db->close();
    ctx.person.showMessage(s ? QStringLiteral("Done") : kPulseProblem + kCrLf + step + kCrLf + s.errorText());
}

} // namespace

void cmdtestPulseLink_Click(Context& ctx, const SettingsForm& shown)
{
    const std::unique_ptr<Database> db = createPulseDatabase();
    QString step = QStringLiteral("4");
    Status s = openPulse(ctx, shown, *db);
    SqlRows customers;
    if (s) {
        step = QStringLiteral("7");
        s = db->query(QStringLiteral("SELECT CustID FROM Customers"), {}, customers);
    }
    db->close();
    if (!s) {
        ctx.person.showMessage(kPulseProblem + kCrLf + step + kCrLf + s.errorText());
        return;
    }
    if (customers.isEmpty())
        ctx.person.showMessage(QStringLiteral("There are no customer records set up"));
    ctx.person.showMessage(QStringLiteral("Pulse 2-way Link OK"));
}

void Command1_Click(Context& ctx, const SettingsForm& shown)
{
    const std::unique_ptr<Database> db = createPulseDatabase();
    QString step = QStringLiteral("4");
    Status s = Status::success();
    {
        BusyPointer busy(ctx.person);
        s = openPulse(ctx, shown, *db);
    }
    if (s) {
        for (const PulseProbe& probe : pulseProbes(shown.ticked(QStringLiteral("chkCheckWebContacts")))) {
            const QDateTime started = ctx.clock.now();
            QDateTime finished;
            {
                BusyPointer busy(ctx.person);
                step = probe.hint;
                SqlRows rows;
                s = db->query(probe.sql, {}, rows);
                finished = ctx.clock.now();
            }
            if (!s)
                break;
            ctx.person.showMessage(probe.title + kCrLf + QStringLiteral("Time taken: ")
                                   + QString::number(secondsBetween(started, finished)) + QStringLiteral(" second(s)"));
        }
    }
    db->close();
    if (!s)
        ctx.person.showMessage(kPulseProblem + kCrLf + s.errorText() + kCrLf + kCrLf + kCrLf + step);
}

void cmdResetAllPulseProducts_Click(Context& ctx, const SettingsForm& shown)
{
    resetPulseFlags(ctx, shown,
                    QStringLiteral("This will reset all Tirovan Product updates for Pulse products that are awaiting "
                                   "to be updated to your Tirovan site"),
                    QStringLiteral("UPDATE Items SET WebUpdate = 0"));
}

void Command2_Click(Context& ctx, const SettingsForm& shown)
{
    resetPulseFlags(ctx, shown,
                    QStringLiteral("This will reset all Tirovan Customer updates for Pulse customers that are "
                                   "awaiting to be updated to your Tirovan site"),
                    QStringLiteral("UPDATE Customers SET WebUpdate = 0"));
}

} // namespace quorvel
