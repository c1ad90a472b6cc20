// "Check Connection to Tirovan Server" and "Test Connection".

#include "setupcommands/BuiltInWebAccount.h"
#include "setupcommands/ConnectionTests.h"

#include "adapters/Database.h"
#include "core/Context.h"
#include "core/PasswordScrambling.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "settings/SettingsForm.h"
#include "webdb/TemporaryTables.h"
#include "webdb/TirovanConnection.h"

namespace quorvel {

namespace {

// The check's titles are used by cmdCheckConnection_Click and the test's by cmdTest_Click, each
// for one passed and one failed message.
const QString kCheckPassedTitle = QStringLiteral("Quorvel Connection to the Server is Successful");
const QString kCheckFailedTitle = QStringLiteral("Quorvel Connection Problem");
const QString kTestPassedTitle = QStringLiteral("Quorvel Successful");
const QString kTestFailedTitle = QStringLiteral("Quorvel Problem");

// The code box, blanks removed, unscrambled into DatabasePassword. A code
// that does not decode leaves the password as it was ("Accept" refuses such
// a code with its own message).
void takePasscode(Context& ctx, const SettingsForm& shown)
{
    // Blanks go first, so "AB CD" and "ABCD" decode alike.
    const auto plain = unscramblePassword(shown.text(QStringLiteral("txtPasscode")).remove(QLatin1Char(' ')));
    if (plain)
        ctx.settings.DatabasePassword = *plain;
}

// A password shorter than 4 characters is replaced by the fallback password,
// which then stays in force, as it does for the order pick-up.
Status applyFallbackPassword(Context& ctx)
{
    // Four or more characters are kept; a three-character password is replaced when a fallback
    // exists.
    if (ctx.settings.DatabasePassword.size() >= 4)
        return Status::success();
    // With no fallback, DatabasePassword keeps its short value and the caller gets the failure.
    if (ctx.platform.FallbackDatabasePassword.isEmpty())
        return Status::failure(QStringLiteral("The web database password is shorter than 4 characters and "
                                              "platform.ini holds no FallbackDatabasePassword"));
    ctx.settings.DatabasePassword = ctx.platform.FallbackDatabasePassword;
    return Status::success();
}

// The connection steps both tests share; `step` follows them for the
// failure message.
Status openAndClose(TirovanConnection& connection, const QString& connectionString, QString& step)
{
    // The first three texts are set back to back, so a failed open reports ".CursorLocation OK",
    // the last step set before connection.open.
    step = QStringLiteral(".Connection OK");
    step = QStringLiteral(".ConnectionString OK");
    step = QStringLiteral(".CursorLocation OK");
    if (Status s = connection.open(connectionString); !s)
        return s;
    step = QStringLiteral(".Open OK");
    return Status::success();
}

// One CRLF-led line per box that differs from the account. The code is judged through
// DatabasePassword, the unscrambled or fallback password, not the typed text. With WebDbServer
// "db", the account's port is "3306", so an empty port box is listed.
QString incorrectSettings(Context& ctx, const SettingsForm& shown, const BuiltInWebAccount& account)
{
    QString list;
    if (shown.text(QStringLiteral("txtLogin")) != account.login)
        list += kCrLf + QStringLiteral("Tirovan Login is incorrect    :-(");
    if (ctx.settings.DatabasePassword != account.password)
        list += kCrLf + QStringLiteral("Tirovan Code is incorrect    :-(");
    if (shown.text(QStringLiteral("txtServer")) != account.host)
        list += kCrLf + QStringLiteral("Tirovan Server is incorrect  :-(");
    if (shown.text(QStringLiteral("txtPort")) != account.port)
        list += kCrLf + QStringLiteral("Tirovan Port is incorrect      :-(");
    return list;
}

} // namespace

void cmdCheckConnection_Click(Context& ctx, const SettingsForm& shown)
{
    QString step = QStringLiteral("Started");
    // The code box is read before the fallback, so the length check applies to the code typed now.
    takePasscode(ctx, shown);
    // The check connects with the window's own account: without a fallback
    // a short code is only listed as incorrect.
    applyFallbackPassword(ctx);
    BuiltInWebAccount account;
    // A missing platform.ini key fails here and skips the connection, leaving step at "Started"
    // for the message.
    Status s = builtInWebAccount(ctx.platform, account);
    if (s) {
        TirovanConnection connection;
        // Only the server is opened (empty database), with the driver saved in settings, not the
        // window's driver box.
        s = openAndClose(connection, builtInConnectionString(ctx.settings.cmbODBC, account, QString()), step);
        if (s) {
            connection.close();
            connection.release();
            step = QStringLiteral(".Close OK");
        }
    }
    if (!s) {
        // When the account could not be read its host may be empty, so the raw WebDbServer setting
        // is named instead.
        const QString host = account.host.isEmpty() ? ctx.platform.WebDbServer : account.host;
        // The error text is masked twice, for the account's password and for DatabasePassword,
        // because the two can differ.
        ctx.person.showTitledMessage(QStringLiteral("Problem with connection to Tirovan server") + kCrLf
                                         + QStringLiteral("Check that you can ping ") + host + kCrLf
                                         + QStringLiteral("Also check that the MySQL connector is installed") + kCrLf
                                         + step + kCrLf
                                         + withoutPassword(withoutPassword(s.errorText(), account.password),
                                                           ctx.settings.DatabasePassword),
                                     kCheckFailedTitle);
        return;
    }
    // The connection used platform.ini's account, so this list is the only judgement of the
    // window's own boxes.
    const QString list = incorrectSettings(ctx, shown, account);
    const QString note = list.isEmpty()
                             ? kCrLf
                                   + QStringLiteral("If the \"Test Connection\" button reported an error check "
                                                    "that your database is entered correctly.")
                             : kCrLf + QStringLiteral("The following settings are incorrect:") + kCrLf + list;
    ctx.person.showTitledMessage(QStringLiteral("Quorvel can connect to the server  :-)") + kCrLf + note,
                                 kCheckPassedTitle);
}

// Walks the ";" database list by field number, opening each with the typed boxes and
// DatabasePassword. The first failure breaks out with s failed and step at the last stage reached.
void cmdTest_Click(Context& ctx, const SettingsForm& shown)
{
    QString step = QStringLiteral("Started");
    takePasscode(ctx, shown);
    const QString databases = shown.text(QStringLiteral("txtDatabase"));
    const QString prefixes = shown.text(QStringLiteral("txtPrefix"));
    // count is the number of separators, so "a;b;c" gives 2 for three fields.
    const int count = int(databases.count(QLatin1Char(';')));
    int i = 1;
    QString database = siteField(databases, i);
    // The prefix list is read alongside only to decide, at the loop's end, when the walk stops.
    QString prefix = siteField(prefixes, i);
    // Without a fallback the first database to test fails on it.
    const Status fallback = applyFallbackPassword(ctx);
    Status s = Status::success();
    while (s) {
        if (!database.isEmpty()) {
            // A missing fallback is reported only when a named database is met, so an empty
            // database list ends without any message.
            s = fallback;
            if (!s)
                break;
            TirovanConnection connection;
            // Built from the window's driver, server, port and login boxes, not the built-in
            // account.
            s = openAndClose(connection,
                             webDbConnectionString(shown.text(QStringLiteral("cmbODBC")),
                                                   shown.text(QStringLiteral("txtServer")), database,
                                                   shown.text(QStringLiteral("txtPort")),
                                                   shown.text(QStringLiteral("txtLogin")),
                                                   ctx.settings.DatabasePassword),
                             step);
            if (!s)
                break;
            // The rows are not looked at, so a database with no waiting orders still passes.
            step = QStringLiteral(".Recordset OK");
            SqlRows orders;
            s = connection.query(QStringLiteral("Select idOrder from orders WHERE orderStatus = 0 AND opTran = 0"), {},
                                 orders);
            if (!s)
                break;
            step = QStringLiteral("SELECT OK");
            // The product imports write in batches through temporary tables:
            // an account without the grant works, but one product at a time.
            const Status temporaryTables = checkTemporaryTables(connection);
            // The temporary-table check has already run on the open connection before it is
            // closed.
            connection.close();
            connection.release();
            QString message = QStringLiteral("Tirovan Connection OK for database ") + database;
            // A refused grant adds a note, but the database still passes and the walk goes on.
            if (isTemporaryTablesRefused(temporaryTables))
                message += kCrLf + kCrLf + temporaryTablesRefusedText(database) + QStringLiteral(".") + kCrLf
                           + QStringLiteral("Grant CREATE TEMPORARY TABLES on `") + database
                           + QStringLiteral("`.* to the account ") + shown.text(QStringLiteral("txtLogin"))
                           + QStringLiteral(".");
            ctx.person.showTitledMessage(message, kTestPassedTitle);
        }
        ++i;
        database = siteField(databases, i);
        prefix = siteField(prefixes, i);
        // With databases "a;b" (count 1) and prefixes "x;y", i reaches 3, which is above 2, with
        // an empty prefix, and the walk ends. A longer prefix list keeps it going over empty
        // database fields, which are skipped.
        if (prefix.isEmpty() && i > count + 1)
            return;
    }
    // Reached only by a break, so database names the one that failed.
    ctx.person.showTitledMessage(QStringLiteral("Problem with connection to Tirovan server to database ") + database
                                     + kCrLf + step + kCrLf
                                     + withoutPassword(s.errorText(), ctx.settings.DatabasePassword),
                                 kTestFailedTitle);
}

} // namespace quorvel
