// The account-prefix change of the Progress tab's "Update" button.

#include "setupcommands/BuiltInWebAccount.h"
#include "setupcommands/MaintenanceCommands.h"

#include "core/Context.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/TextHelpers.h"
#include "settings/SettingsForm.h"
#include "webdb/TirovanConnection.h"

#include <QStringList>

namespace quorvel {

namespace {

constexpr int kNewCustomerPrefixLine = 13;

// The old prefix is taken off the codes that start with it and are longer
// than it: a code that is the prefix alone is left whole rather than
// emptied (an empty code counts as none, and would not get the new prefix).
// The prefix's length is bound in characters, as CHAR_LENGTH and RIGHT count.
inline constexpr char kStripCustomersSql[] =
    "UPDATE customers"
    " SET customers.visionaccount = RIGHT(customers.visionaccount,(CHAR_LENGTH(customers.visionaccount)-?))"
    " WHERE customers.visionaccount LIKE ? ESCAPE '!' AND CHAR_LENGTH(customers.visionaccount) > ?";
inline constexpr char kStripAddressesSql[] =
    "UPDATE addresses"
    " SET addresses.idOP = RIGHT(addresses.idOP,(CHAR_LENGTH(addresses.idOP)-?))"
    " WHERE addresses.idOP LIKE ? ESCAPE '!' AND CHAR_LENGTH(addresses.idOP) > ?";
inline constexpr char kPrefixCustomersSql[] = "UPDATE customers"
                                              " SET customers.visionaccount = CONCAT(?, customers.visionaccount)"
                                              " WHERE customers.visionaccount <> ''";
inline constexpr char kPrefixAddressesSql[] = "UPDATE addresses"
                                              " SET addresses.idOP = CONCAT(?, addresses.idOP)"
                                              " WHERE addresses.idOP <> ''";

// "Starts with `prefix`" as a LIKE pattern: "%" and "_" in the prefix match
// only themselves.
QString startsWithPattern(const QString& prefix)
{
    QString pattern;
    for (const QChar c : prefix) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('!');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

// All four statements or none: stripping without prefixing again would
// leave the codes with no prefix at all.
Status changePrefix(Context& ctx, const QString& database, const QString& oldPrefix, const QString& newPrefix)
{
    TirovanConnection connection;
    Status s = openWithBuiltInAccount(ctx, connection, database);
    if (s)
        s = connection.beginTransaction();
    if (s && !oldPrefix.isEmpty()) {
        const int n = int(oldPrefix.size());
        const QVariantList params{n, startsWithPattern(oldPrefix), n};
        s = connection.execute(QLatin1String(kStripCustomersSql), params);
        if (s)
            s = connection.execute(QLatin1String(kStripAddressesSql), params);
    }
    if (s)
        s = connection.execute(QLatin1String(kPrefixCustomersSql), {newPrefix});
    if (s)
        s = connection.execute(QLatin1String(kPrefixAddressesSql), {newPrefix});
    if (s)
        s = connection.commit();
    else if (connection.isOpen())
        connection.rollback();
    connection.close();
    return s;
}

// `list` with its field `field` (from 1) set to `value`, adding empty fields
// where the list is shorter.
QString withSiteField(const QString& list, int field, const QString& value)
{
    QStringList fields = list.isEmpty() ? QStringList() : list.split(QLatin1Char(';'));
    while (fields.size() < field)
        fields << QString();
    fields[field - 1] = value;
    return fields.join(QLatin1Char(';'));
}

// The prefix a database's codes now carry is saved at once, in memory and as
// field `site` of tirovan.ini's "New customer prefix" line, every other byte
// of the file as it was: whatever the window does next (Cancel included),
// the next opening starts from the prefix the codes carry.
Status saveNewPrefix(Context& ctx, int site, const QString& newPrefix)
{
    ctx.settings.txtNewCustomerPrefix = withSiteField(ctx.settings.txtNewCustomerPrefix, site, newPrefix);
    const QString path = settingsFilePath(ctx.programFolder);
    const QStringList lines = storedSettingsLines(path);
    if (lines.size() < kNewCustomerPrefixLine)
        return Status::failure(lines.isEmpty() ? QStringLiteral("the file cannot be read")
                                               : QStringLiteral("the file has no line %1").arg(kNewCustomerPrefixLine));
    return replaceSettingsLine(path, kNewCustomerPrefixLine,
                               withSiteField(lines.at(kNewCustomerPrefixLine - 1), site, newPrefix));
}

} // namespace

void cmdUpdateProgressAccountPrefix_Click(Context& ctx, const SettingsForm& shown, QString& previousPrefixes)
{
    const QString databases = shown.text(QStringLiteral("txtDatabase"));
    const QString newPrefixes = shown.text(QStringLiteral("txtNewCustomerPrefix"));
    for (int i = 1;; ++i) {
        const QString database = siteField(databases, i);
        if (database.isEmpty())
            return;
        const QString newPrefix = siteField(newPrefixes, i);
        const QString oldPrefix = siteField(previousPrefixes, i);
        if (oldPrefix.isEmpty() && newPrefix.isEmpty()) {
            ctx.person.showMessage(QStringLiteral("There is no prefix and it wasn't previously set up for database: ")
                                   + database);
            continue;
        }
        // The codes already carry the prefix (the change was made, and saved,
        // before): doing it again would put a second one on every code that
        // does not start with it.
        if (oldPrefix == newPrefix) {
            ctx.person.showMessage(QStringLiteral("Account Prefixes are already \"") + newPrefix
                                   + QStringLiteral("\" for ") + database + QStringLiteral(": nothing changed"));
            continue;
        }
        const QString change = QStringLiteral("Account Prefixes changed from \"") + oldPrefix
                               + QStringLiteral("\" to \"") + newPrefix + QStringLiteral("\" for ") + database;
        if (!ctx.person.askYesNo(QStringLiteral("Do you want Account Prefixes changed from \"") + oldPrefix
                                 + QStringLiteral("\" to \"") + newPrefix + QStringLiteral("\" for ") + database))
            continue;
        Status s = Status::success();
        {
            BusyPointer busy(ctx.person);
            s = changePrefix(ctx, database, oldPrefix, newPrefix);
        }
        if (!s) {
            ctx.person.showMessage(QStringLiteral("Problem with ther update") + kCrLf + s.errorText());
            return;
        }
        previousPrefixes = withSiteField(previousPrefixes, i, newPrefix);
        const Status saved = saveNewPrefix(ctx, i, newPrefix);
        // "Accept" saves it only where it may write the file.
        const bool acceptSaves = settingsFileReplaceable(settingsFilePath(ctx.programFolder), ctx.settings).ok();
        ctx.person.showMessage(saved ? change
                                     : change + kCrLf
                                           + QStringLiteral("The new prefix could not be saved in "
                                                            "tirovan.ini (")
                                           + saved.errorText()
                                           + (acceptSaves ? QStringLiteral("): \"Accept\" saves it.")
                                                          : QStringLiteral("): put it into line 13 of tirovan.ini "
                                                                           "once the file can be read.")));
    }
}

} // namespace quorvel
