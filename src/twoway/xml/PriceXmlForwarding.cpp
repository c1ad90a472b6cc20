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
#include "twoway/xml/XmlFileNames.h"

#include <QDir>
#include <QFile>

namespace quorvel {

namespace {

QString accountField(const QString& name, int field)
{
    QString account = GetField(name, field, QStringLiteral("_"), 1);
    account.remove(QStringLiteral(".xml"), Qt::CaseInsensitive);
    return account;
}

class Forwarding {
public:
    Forwarding(Context& ctx, const SiteValues& site, const QString& name)
        : m_ctx(ctx), m_folder(site.xml2WayFolder), m_name(name)
    {
    }

    QString path(const QString& name) const { return orderFilePath(m_folder, name); }

    bool fail(const QString& marker, const QString& description) const
    {
        logStamped(m_ctx, QStringLiteral(" problem processing xml file: ") + controlsShown(path(m_name)) + kCrLf
                              + marker + QStringLiteral(" - ") + description);
        return false;
    }

    void logSent(int attempt, bool handedOn) const
    {
        logStamped(m_ctx, QLatin1Char(' ') + m_name + QStringLiteral("  ftp sent (") + QString::number(attempt)
                              + (handedOn ? QStringLiteral(") ready for next web site") : QStringLiteral(")")));
    }

private:
    Context& m_ctx;
    QString m_folder;
    QString m_name;
};

} // namespace

QString priceFileKind(const Settings& settings, const QString& name)
{
    const QString upper = name.toUpper();
    if (upper.endsWith(QLatin1String("AMEND_PRICES.XML")))
        return kAmendPricesKind;
    if (upper.endsWith(QLatin1String("REPLACE_PRICES.XML")))
        return kReplacePricesKind;
    if (settings.cmbSystem == QLatin1String("Horizon") && settings.optHorizonContractPriceType != QLatin1String("1"))
        return kAmendPricesKind;
    return kReplacePricesKind;
}

QString priceFileAccount(const QString& name)
{
    QString account = accountField(name, 2);
    if (account.isEmpty())
        account = accountField(name, 3);
    account.remove(QLatin1Char('/'));
    account.remove(QLatin1Char('\\'));
    return account;
}

QString forwardedPriceFileName(const Settings& settings, const QString& name, const QString& databaseName,
                               bool restRoute, const QDateTime& now)
{
    const QString account = priceFileAccount(name);
    QString newName = restRoute ? QString() : databaseName + QLatin1Char('_');
    if (!account.isEmpty())
        newName += account + QLatin1Char('-');
    return newName + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + priceFileKind(settings, name);
}

bool ForwardPriceXmlFile(Context& ctx, const SiteValues& site, const QString& name, double size, bool silent)
{
    Forwarding f(ctx, site, name);
    if (hasControlCharacter(name))
        return f.fail(QStringLiteral("1"), QStringLiteral("the name holds a control character"));
    const XmlFolderShare share = xmlFolderShare(ctx.settings, site.siteNumber);
    const bool handsOn = share.handsOn;
    const QString handedOn = handedOnName(name, site.filePrefix, share.nextPrefix);
    if (handsOn && QFile::exists(f.path(handedOn))) {
        // The next site's copy of an earlier file of this name is still
        // waiting: this one follows it once that site has taken it.
        logStamped(ctx, QLatin1Char(' ') + name + QStringLiteral(" waits until the next site has taken ") + handedOn);
        return false;
    }
    const bool rest = !site.restApiKey.isEmpty();
    const QString newName = forwardedPriceFileName(ctx.settings, name, site.databaseName, rest, ctx.clock.now());

    QString problem = moveFileKeepingOthers(f.path(name), f.path(newName));
    if (!problem.isEmpty())
        return f.fail(QStringLiteral("4"), problem);

    const PriceFileHandOver handOver = HandOverPriceFile(ctx, site.xml2WayFolder, newName, size, site.restEndpoint,
                                                         site.restApiKey, silent);
    const int attempt = handOver.attempt;
    if (attempt == 0) {
        // Under its stamped name no pass would take the file again.
        problem = moveFileKeepingOthers(f.path(newName), f.path(name));
        if (!problem.isEmpty())
            return f.fail(QStringLiteral("9 - ") + QString::number(handOver.tries), problem);
        // A server given up earlier in the pass is named once, in the pass's last lines.
        if (handOver.tries > 0)
            logStamped(ctx, QLatin1Char(' ') + name + QStringLiteral(" not sent after ")
                                + QString::number(handOver.tries)
                                + (handOver.tries == 1 ? QStringLiteral(" try") : QStringLiteral(" tries"))
                                + QStringLiteral("; kept for the next pass: ") + handOver.reason);
        return false;
    }

    const QString tries = QString::number(attempt);
    if (handsOn) {
        problem = moveFileKeepingOthers(f.path(newName), f.path(handedOn));
        if (!problem.isEmpty()) {
            // Under its stamped name no site would take it again: under its
            // own name this site sends it once more and then hands it on.
            const QString back = moveFileKeepingOthers(f.path(newName), f.path(name));
            if (!back.isEmpty())
                return f.fail(QStringLiteral("11 - ") + tries, problem + kCrLf + back);
            logStamped(ctx, QLatin1Char(' ') + name + QStringLiteral("  ftp sent (") + tries
                                + QStringLiteral(") but not handed on (") + problem
                                + QStringLiteral("); kept under its own name for the next pass"));
            return false;
        }
        f.logSent(attempt, true);
        return true;
    }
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

} // namespace quorvel
