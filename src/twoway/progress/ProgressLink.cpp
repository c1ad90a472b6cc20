#include "twoway/progress/ProgressLink.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/SiteValues.h"
#include "core/SiteWalk.h"
#include "core/TextHelpers.h"
#include "twoway/progress/ProgressContractPrices.h"
#include "twoway/progress/ProgressFileNames.h"
#include "twoway/progress/ProgressZipTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorvel {

namespace {

const QString kRemoteFolder = QStringLiteral("/download");

// A folder as the file system names it, so that two spellings of one path
// (a trailing separator, "..", a link) compare equal.
QString canonicalFolder(const QString& folder)
{
    const QFileInfo info(normalizeSeparators(folder));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The other sites whose Progress link the walk runs (a 2-way site with a
// web database or a key) in `site`'s document folder, however it is
// spelled: they take the same files.
QList<SiteValues> sitesSharingFolder(const Settings& settings, const SiteValues& site)
{
    const QString mine = canonicalFolder(site.documentPath);
    const int lastXml = lastXmlSite(settings);
    QList<SiteValues> sharing;
    for (int i = 1; i == 1 || !siteField(settings.txtPrefix, i).isEmpty(); ++i) {
        if (i == site.siteNumber)
            continue;
        const SiteValues other = readSiteValues(settings, i, lastXml);
        if (other.twoWayFlag != QLatin1String("1") || (other.databaseName.isEmpty() && other.restApiKey.isEmpty()))
            continue;
        if (canonicalFolder(other.documentPath) == mine)
            sharing << other;
    }
    return sharing;
}

class SiteCycle {
public:
    SiteCycle(Context& ctx, const SiteValues& site, bool isLastSite, bool silent, FinishedProgressFiles& finished)
        : m_ctx(ctx), m_site(site), m_sharing(sitesSharingFolder(ctx.settings, site)), m_silent(silent),
          m_prolink(orderFilePath(site.documentPath, QStringLiteral("prolink"))), m_finished(finished)
    {
        m_isLastSite = isLastSite || std::none_of(m_sharing.cbegin(), m_sharing.cend(), [&](const SiteValues& other) {
                           return other.siteNumber > site.siteNumber;
                       });
        // This site's go starts: what it finished in its last one counts no more.
        for (auto it = m_finished.begin(); it != m_finished.end();) {
            it->remove(site.siteNumber);
            it = it->isEmpty() ? m_finished.erase(it) : std::next(it);
        }
    }

    const QString& prolink() const { return m_prolink; }

    void goingIn(const QString& what) const
    {
        logStamped(m_ctx, QLatin1Char(' ') + m_site.sitePrefix + QStringLiteral(" - going in to ") + what);
    }

    // What became of a file this site took (`done`: processed whole). The
    // last 2-way site of the folder deletes a processed file once every site
    // before it that shares the folder finished it in this cycle too: a site
    // that did not (its platform did not take a document, its fetch failed,
    // the file came after its listing) takes it in its next go. A site
    // before the last notes that it finished the file. False when it could
    // not be deleted (reported). `deleted` tells whether it was.
    bool settle(const QString& name, bool done, bool namesSite, bool* deleted = nullptr)
    {
        const QString path = orderFilePath(m_prolink, name);
        const QString key = canonicalFolder(m_prolink) + QLatin1Char('/') + name;
        if (!done)
            return true;
        if (!m_isLastSite) {
            m_finished[key].insert(m_site.siteNumber);
            return true;
        }
        const QSet<int> finishedBy = m_finished.value(key);
        const bool waits = std::any_of(m_sharing.cbegin(), m_sharing.cend(), [&](const SiteValues& other) {
            return other.siteNumber < m_site.siteNumber && !finishedBy.contains(other.siteNumber);
        });
        if (waits) {
            logStamped(m_ctx, QLatin1Char(' ') + m_site.sitePrefix + QStringLiteral(" xml file: ") + path
                                  + QStringLiteral(" kept: a site before this one that shares its folder did not"
                                                   " finish it, and takes it again in the next cycle"));
            return true;
        }
        QFile file(path);
        if (!file.remove())
            return fail(path + QStringLiteral(": ") + file.errorString());
        m_finished.remove(key);
        if (deleted)
            *deleted = true;
        logStamped(m_ctx, (namesSite ? QLatin1Char(' ') + m_site.sitePrefix : QString()) + QStringLiteral(" xml file: ")
                              + path + QStringLiteral(" processed OK"));
        return true;
    }

    // The same for a price file. One every document of which was taken is
    // deleted (by the last site of the folder) before its record of the
    // documents taken: a program killed between the two leaves a record
    // without its price file, which the next conversion drops, never the
    // price file without its record, every document of which would go
    // again. A file that stays keeps its record: the record names each
    // document's shop, so the next site sends its own, and the next cycle
    // sends no shop a document it took.
    bool settlePriceFile(const QString& name, bool done, bool namesSite)
    {
        bool deleted = false;
        if (!settle(name, done, namesSite, &deleted))
            return false;
        if (deleted)
            forgetSentPriceDocuments(priceJob(name));
        return true;
    }

    ProgressPriceJob priceJob(const QString& name) const
    {
        ProgressPriceJob job{
            m_site.databaseName, m_prolink,        name, m_silent, m_site.newCustomerPrefix, m_site.restEndpoint,
            m_site.restApiKey,   m_site.sitePrefix};
        // Earlier versions named a shop in the record by its platform's
        // address alone: a line so named is this site's only where no other
        // site of the folder sends to that platform with a key.
        const bool platformIsMine = !m_site.restApiKey.isEmpty()
                                    && std::none_of(m_sharing.cbegin(), m_sharing.cend(), [&](const SiteValues& other) {
                                           return !other.restApiKey.isEmpty()
                                                  && other.restEndpoint == m_site.restEndpoint;
                                       });
        if (platformIsMine)
            job.earlierRecordName = m_site.restEndpoint;
        return job;
    }

    void setMarker(const QString& marker) { m_marker = marker; }

    bool fail(const QString& description)
    {
        const QString text = QStringLiteral("Error encountered in main PROGRESS 2-way block");
        m_ctx.state.ErrorText += kCrLf + kCrLf + text + QLatin1Char(' ') + kCrLf + QStringLiteral("Error ref: ")
                                 + m_marker + kCrLf + description;
        m_ctx.log.write(text + kCrLf + QStringLiteral("Error ref: ") + m_marker + kCrLf + description);
        return false;
    }

private:
    Context& m_ctx;
    const SiteValues& m_site;
    QList<SiteValues> m_sharing; // the other sites of the folder
    bool m_isLastSite = false;   // of those that share the folder
    bool m_silent;
    QString m_prolink;
    FinishedProgressFiles& m_finished;
    QString m_marker = QStringLiteral("1");
};

} // namespace

ProgressLink::ProgressLink(Context& ctx, FtpClient& ftp, ProgressCustomerImport customers)
    : m_ctx(ctx), m_ftp(ftp), m_customers(std::move(customers))
{
}

void ProgressLink::ProcessProgressTwoWay(const SiteValues& site, bool isLastSite, bool silent)
{
    SiteCycle cycle(m_ctx, site, isLastSite, silent, m_finished);
    logStamped(m_ctx, QLatin1Char(' ') + site.sitePrefix + QStringLiteral(" - going in to GetZippedFiles"));
    const bool fetched = GetZippedFiles(m_ctx, m_ftp, site.ftpAddress, site.ftpLogin, site.ftpPassword,
                                        site.documentPath, kRemoteFolder, site.databaseName);
    if (!site.ftpAddress.isEmpty() && !fetched)
        return;

    cycle.setMarker(QStringLiteral("2"));
    const QDir folder(cycle.prolink());
    if (!folder.exists()) {
        cycle.fail(QStringLiteral("Path not found: ") + cycle.prolink());
        return;
    }
    // One listing for all three passes: files an import writes into the
    // folder wait for the next cycle.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const Settings& settings = m_ctx.settings;

    for (const QString& name : names) {
        if (!hasProgressEnding(name, kProgressControlEnding))
            continue;
        cycle.setMarker(QStringLiteral("3"));
        cycle.goingIn(name);
        m_ctx.person.setStatus(QStringLiteral("Processing Progress Customers"));
        if (!m_customers) {
            logStamped(m_ctx, QStringLiteral(" ") + name
                                  + QStringLiteral(" left in the folder: customer files "
                                                   "are not imported in this build"));
            continue;
        }
        if (!cycle.settle(name, m_customers(orderFilePath(cycle.prolink(), name), site, silent), true))
            return;
    }
    for (const QString& name : names) {
        if (!hasProgressEnding(name, kProgressAmendEnding))
            continue;
        cycle.setMarker(QStringLiteral("13"));
        cycle.goingIn(name);
        m_ctx.person.setStatus(QStringLiteral("Processing Progress Contract Prices"));
        if (!cycle.settlePriceFile(name, ConvertProgressAmendPrices(m_ctx, cycle.priceJob(name)), true))
            return;
    }
    for (const QString& name : names) {
        if (!hasProgressEnding(name, kProgressReplaceEnding))
            continue;
        cycle.setMarker(QStringLiteral("7"));
        if (settings.chkProgressDontProcessReplaceFile == QLatin1String("1")) {
            logStamped(m_ctx, QStringLiteral(" - Did not process ") + name);
            continue;
        }
        cycle.goingIn(name);
        m_ctx.person.setStatus(QStringLiteral("Processing Progress Contract Prices"));
        const bool slow = settings.chkProgressUseSlowMethod == QLatin1String("1");
        const ProgressPriceJob job = cycle.priceJob(name);
        const bool done = slow ? ProcessProgressContractPricesSlow(m_ctx, job)
                               : ProcessProgressContractPrices(m_ctx, job);
        if (!cycle.settlePriceFile(name, done, !slow))
            return;
    }
}

} // namespace quorvel
