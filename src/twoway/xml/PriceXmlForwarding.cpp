/*
 * Forwards the price files of a 2-way folder to the platform without reading them.
 * ForwardPriceXmlFile renames each file to the stamped name built by forwardedPriceFileName and
 * hands it over. It then hands the file on to the next site, keeps it in "backup" or deletes it.
 * When sending or handing on fails, the Forwarding helper's giveBack restores a name the price
 * pass lists. recoverStrandedPriceFiles finds leftover stamped names with a pattern of the same
 * format and renames them back.
 */
#include "twoway/xml/PriceXmlForwarding.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/Settings.h"
#include "core/SiteValues.h"
#include "core/TextHelpers.h"
#include "twoway/FileMoves.h"
#include "twoway/PriceFileHandOver.h"
#include "twoway/PriceFileStamp.h"
#include "twoway/xml/XmlFileNames.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quorvel {

namespace {

// Takes one "_"-separated field of the name, as GetField picks it, and removes every ".xml" in any
// letter case, so a last field "ACC1.xml" gives "ACC1".
QString accountField(const QString& name, int field)
{
    QString account = GetField(name, field, QStringLiteral("_"), 1);
    account.remove(QStringLiteral(".xml"), Qt::CaseInsensitive);
    return account;
}

// Holds the site's 2-way folder and one file's incoming name, so every step builds paths in the
// same folder and logs failures under the incoming name.
class Forwarding {
public:
    Forwarding(Context& ctx, const SiteValues& site, const QString& name)
        : m_ctx(ctx), m_folder(site.xml2WayFolder), m_name(name)
    {
    }

    QString path(const QString& name) const { return orderFilePath(m_folder, name); }

    // Always returns false, so a step can end the forwarding with `return f.fail(...)`; the marker
    // in the log line tells which step stopped.
    bool fail(const QString& marker, const QString& description) const
    {
        logStamped(m_ctx, QStringLiteral(" problem processing xml file: ") + controlsShown(path(m_name)) + kCrLf
                              + marker + QStringLiteral(" - ") + description);
        return false;
    }

    // Gives the file under `stamped`, which no pass takes, back a name the
    // price pass takes: its own name when that is free. When a file of that
    // name came during the tries, the same bytes are the same file come
    // again and this copy is dropped, with a line; other bytes take the first
    // free name with a number after the type code ("PRC-1_ACC1.xml"), which
    // the pass lists before the newcomer, so the older prices go first.
    // `keptAs` gets the name it waits under ("" when dropped). "" when
    // done, else what stopped it.
    QString giveBack(const QString& stamped, QString& keptAs) const
    {
        // Preset to the incoming name, so the caller has it even when the move just below fails.
        keptAs = m_name;
        if (!QFile::exists(path(m_name)))
            return moveFileKeepingOthers(path(stamped), path(m_name));
        if (filesHoldTheSameBytes(path(stamped), path(m_name))) {
            if (!QFile::remove(path(stamped)))
                return QStringLiteral("Could not delete ") + path(stamped);
            keptAs.clear();
            logStamped(m_ctx, QLatin1Char(' ') + m_name
                                  + QStringLiteral(" came again, the same bytes, while it was being sent: the copy "
                                                   "under ")
                                  + stamped + QStringLiteral(" is dropped"));
            return QString();
        }
        const QString code = xmlTypeCode(XmlFileKind::Prices);
        // Example: if the type code is "PRC" and the name is "PRC_ACC1.xml", at is 0 and cut is 3,
        // so try 1 gives "PRC-1_ACC1.xml". A name without the code gets the number in front, as
        // "-1" followed by the name.
        const qsizetype at = m_name.indexOf(code);
        const qsizetype cut = at < 0 ? 0 : at + code.size();
        for (int n = 1; n <= kFreeNameTries; ++n) {
            keptAs = m_name.left(cut) + QLatin1Char('-') + QString::number(n) + m_name.mid(cut);
            if (QFile::exists(path(keptAs)))
                continue;
            const QString problem = moveFileKeepingOthers(path(stamped), path(keptAs));
            if (problem.isEmpty())
                logStamped(m_ctx, QLatin1Char(' ') + m_name
                                      + QStringLiteral(" came again, other bytes, while it was being sent: this one "
                                                       "waits as ")
                                      + keptAs + QStringLiteral(", to be sent before it"));
            // Returns at the first free name whether or not the move worked, so a failed move is
            // not tried again under the next number.
            return problem;
        }
        // Reached only when all thousand numbered names already exist; the file then stays under
        // its stamped name.
        return QStringLiteral("No free name for ") + path(stamped);
    }

    void logSent(int attempt, bool handedOn) const
    {
        logStamped(m_ctx, QLatin1Char(' ') + m_name + QStringLiteral("  ftp sent (") + QString::number(attempt)
                              + (handedOn ? QStringLiteral(") ready for next web site") : QStringLiteral(")")));
    }

private:
    static constexpr int kFreeNameTries = 1000;

    Context& m_ctx;
    QString m_folder;
    QString m_name;
};

// How the log names where a file that was not finished waits.
QString keptUnder(const QString& name, const QString& keptAs)
{
    // keptAs equal to the name means giveBack restored the incoming name; an empty keptAs means
    // the copy was dropped because it held the same bytes as the newcomer.
    if (keptAs == name)
        return QStringLiteral("under its own name");
    return keptAs.isEmpty() ? QStringLiteral("as the copy that came again") : QStringLiteral("as ") + keptAs;
}

} // namespace

QString priceFileKind(const Settings& settings, const QString& name)
{
    const QString upper = name.toUpper();
    // The test runs on the upper-cased name, so "acc_Amend_Prices.xml" amends; the name's own word
    // wins over the settings.
    if (upper.endsWith(QLatin1String("AMEND_PRICES.XML")))
        return kAmendPricesKind;
    if (upper.endsWith(QLatin1String("REPLACE_PRICES.XML")))
        return kReplacePricesKind;
    // Only back office "Horizon" with a contract price type other than "1" amends by default;
    // every other setup replaces.
    if (settings.cmbSystem == QLatin1String("Horizon") && settings.optHorizonContractPriceType != QLatin1String("1"))
        return kAmendPricesKind;
    return kReplacePricesKind;
}

QString priceFileAccount(const QString& name)
{
    QString account = accountField(name, 2);
    if (account.isEmpty())
        account = accountField(name, 3);
    // Path separators are removed so the account cannot put a folder into the forwarded name.
    account.remove(QLatin1Char('/'));
    account.remove(QLatin1Char('\\'));
    return account;
}

QString forwardedPriceFileName(const Settings& settings, const QString& name, const QString& databaseName,
                               bool restRoute, const QDateTime& now)
{
    const QString account = priceFileAccount(name);
    // Example: for name "PRC_ACC1.xml" and database "DB" on the FTP route, the result is "DB_",
    // then "ACC1-", the fourteen-digit stamp, "_" and the kind. The REST route leaves out "DB_",
    // and without an account the "ACC1-" part is left out.
    QString newName = restRoute ? QString() : databaseName + QLatin1Char('_');
    if (!account.isEmpty())
        newName += account + QLatin1Char('-');
    return newName + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + priceFileKind(settings, name);
}

bool ForwardPriceXmlFile(Context& ctx, const SiteValues& site, const QString& name, double size, bool silent)
{
    Forwarding f(ctx, site, name);
    // A control character is refused before anything moves, so such a name is never renamed or
    // sent.
    if (hasControlCharacter(name))
        return f.fail(QStringLiteral("1"), QStringLiteral("the name holds a control character"));
    const XmlFolderShare share = xmlFolderShare(ctx.settings, site.siteNumber);
    const bool handsOn = share.handsOn;
    const QString handedOn = handedOnName(name, site.filePrefix, share.nextPrefix);
    // Checked before the rename, so nothing is sent while the next site still has an earlier file
    // of this name to take.
    if (handsOn && QFile::exists(f.path(handedOn))) {
        // The next site's copy of an earlier file of this name is still
        // waiting: this one follows it once that site has taken it.
        logStamped(ctx, QLatin1Char(' ') + name + QStringLiteral(" waits until the next site has taken ") + handedOn);
        return false;
    }
    const bool rest = !site.restApiKey.isEmpty();
    // stampPriceFileName supplies the stamp; the callback turns it into the full name with this
    // file's account and kind.
    const StampedPriceFileName stamped = stampPriceFileName(ctx, [&](const QDateTime& stamp) {
        return forwardedPriceFileName(ctx.settings, name, site.databaseName, rest, stamp);
    });
    const QString& newName = stamped.name;

    QString problem = moveFileKeepingOthers(f.path(name), f.path(newName));
    // Step "4": the stamped name cannot be taken, and nothing has been sent yet.
    if (!problem.isEmpty())
        return f.fail(QStringLiteral("4"), problem);

    const PriceFileHandOver handOver = HandOverPriceFile(ctx, site.xml2WayFolder, newName, size, site.restEndpoint,
                                                         site.restApiKey, silent);
    // Noted whenever at least one try was made, whether or not any try succeeded.
    if (handOver.tries > 0)
        notePriceFileHandedOver(ctx.state, stamped);
    const int attempt = handOver.attempt;
    QString keptAs;
    // Attempt 0 is treated as not sent: the file goes back through giveBack and the result is
    // false.
    if (attempt == 0) {
        // Under its stamped name no pass would take the file again.
        problem = f.giveBack(newName, keptAs);
        if (!problem.isEmpty())
            return f.fail(QStringLiteral("9 - ") + QString::number(handOver.tries), problem);
        // A server given up earlier in the pass is named once, in the pass's last lines.
        if (handOver.tries > 0)
            logStamped(ctx, QLatin1Char(' ') + name + QStringLiteral(" not sent after ")
                                + QString::number(handOver.tries)
                                + (handOver.tries == 1 ? QStringLiteral(" try") : QStringLiteral(" tries"))
                                + QStringLiteral("; kept for the next pass")
                                + (keptAs == name ? QString() : QLatin1Char(' ') + keptUnder(name, keptAs))
                                + QStringLiteral(": ") + handOver.reason);
        return false;
    }

    const QString tries = QString::number(attempt);
    if (handsOn) {
        // Handing on is this rename to the next site's name; no copy is made.
        problem = moveFileKeepingOthers(f.path(newName), f.path(handedOn));
        if (!problem.isEmpty()) {
            // Under its stamped name no site would take it again: under a
            // name of its own kind this site sends it once more and then
            // hands it on.
            const QString back = f.giveBack(newName, keptAs);
            if (!back.isEmpty())
                return f.fail(QStringLiteral("11 - ") + tries, problem + kCrLf + back);
            logStamped(ctx, QLatin1Char(' ') + name + QStringLiteral("  ftp sent (") + tries
                                + QStringLiteral(") but not handed on (") + problem + QStringLiteral("); kept ")
                                + keptUnder(name, keptAs) + QStringLiteral(" for the next pass"));
            return false;
        }
        f.logSent(attempt, true);
        return true;
    }
    // Only "1" keeps a backup; any other value, empty included, deletes the sent file.
    if (ctx.settings.chkSaveOtherBackups != QLatin1String("1")) {
        if (!QFile::remove(f.path(newName)))
            return f.fail(QStringLiteral("13 - ") + tries, QStringLiteral("Could not delete ") + f.path(newName));
    } else {
        const QString backup = f.path(QStringLiteral("backup"));
        if (!QDir().mkpath(backup))
            return f.fail(QStringLiteral("15 - ") + tries, QStringLiteral("Could not create the folder ") + backup);
        problem = moveFileKeepingOthers(f.path(newName), orderFilePath(backup, newName));
        if (!problem.isEmpty())
            return f.fail(QStringLiteral("16 - ") + tries, problem);
    }
    f.logSent(attempt, false);
    return true;
}

void recoverStrandedPriceFiles(Context& ctx, const SiteValues& site)
{
    const bool rest = !site.restApiKey.isEmpty();
    const XmlFolderShare share = xmlFolderShare(ctx.settings, site.siteNumber);
    // On the REST route a stamped name holds no database name, so only a site with plain names
    // recovers such files, and other REST sites leave them alone.
    if (rest && !share.plainNames)
        return;
    // As forwardedPriceFileName builds them.
    const QRegularExpression stamped(
        QStringLiteral("^") + (rest ? QString() : QRegularExpression::escape(site.databaseName) + QLatin1Char('_'))
        + QStringLiteral("(?:([^_]+)-)?(\\d{14})_((?:replace|amend)_prices\\.xml)$"));
    const QString prefix = share.plainNames ? QString() : site.filePrefix;
    const QString folder = normalizeSeparators(site.xml2WayFolder);
    // Listed in name order, hidden and system files included, so one account's stranded files are
    // taken oldest stamp first.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QRegularExpressionMatch m = stamped.match(name);
        if (!m.hasMatch())
            continue;
        const QString account = m.captured(1);
        // Numbers 1 to 1000 are tried; a file whose numbered names are all taken stays stranded,
        // with no log line.
        for (int n = 1; n <= 1000; ++n) {
            const QString head = prefix + xmlTypeCode(XmlFileKind::Prices) + QLatin1Char('-') + QString::number(n);
            // Without an account the name ends with the stamp and ".xml" and carries no kind, so
            // priceFileKind chooses the kind from the settings when the file is sent again.
            const QString back = account.isEmpty()
                                     ? head + QLatin1Char('-') + m.captured(2) + QStringLiteral(".xml")
                                     : head + QLatin1Char('_') + account + QLatin1Char('_') + m.captured(3);
            if (QFile::exists(orderFilePath(site.xml2WayFolder, back)))
                continue;
            const QString problem = moveFileKeepingOthers(orderFilePath(site.xml2WayFolder, name),
                                                          orderFilePath(site.xml2WayFolder, back));
            logStamped(ctx, QLatin1Char(' ') + name
                                + (problem.isEmpty()
                                       ? QStringLiteral(" was left under its sending name by a run that stopped while "
                                                        "sending it; it waits as ")
                                             + back + QStringLiteral(" to be sent again")
                                       : QStringLiteral(" was left under its sending name and cannot be given back a "
                                                        "name the price pass takes: ")
                                             + problem));
            // Each stranded file gets one move: success or failure, it is logged and the loop goes
            // on to the next listed name.
            break;
        }
    }
}

} // namespace quorvel
