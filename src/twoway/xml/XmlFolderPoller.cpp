#include "twoway/xml/XmlFolderPoller.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/SiteValues.h"
#include "core/TextHelpers.h"
#include "twoway/FileMoves.h"
#include "twoway/FtpFolderFetch.h"
#include "twoway/xml/PriceXmlForwarding.h"
#include "twoway/xml/XmlFileNames.h"
#include "webdb/TirovanConnection.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <optional>

namespace quorvel {

namespace {

struct ListedFile {
    QString name;
    double size = 0.0;
};

// The most files one cycle lists; 0 when there is no limit ("0", or a
// setting that is no whole number above 0).
qsizetype batchSize(const Settings& settings)
{
    bool ok = false;
    const qsizetype n = settings.lblProcessFilesInBatchesOf.trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

// The web database a site's cycle opened is closed when the cycle ends,
// however it ends.
class ClosedAtEnd {
public:
    explicit ClosedAtEnd(TirovanConnection* connection) : m_connection(connection) {}
    ~ClosedAtEnd()
    {
        if (m_connection) {
            m_connection->close();
            m_connection->release();
        }
    }
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

private:
    TirovanConnection* m_connection;
};

// One site's cycle over its listed files.
class Cycle {
public:
    Cycle(Context& ctx, const SiteValues& site)
        : m_ctx(ctx), m_site(site), m_share(xmlFolderShare(ctx.settings, site.siteNumber))
    {
    }

    QString path(const QString& name) const { return orderFilePath(m_site.xml2WayFolder, name); }

    // Lists the folder once; false (reported) when it cannot be read.
    bool list()
    {
        const QDir dir(normalizeSeparators(m_site.xml2WayFolder));
        if (!dir.exists())
            return stop(QStringLiteral("3"), QStringLiteral("Path not found: ") + m_site.xml2WayFolder);
        const qsizetype limit = batchSize(m_ctx.settings);
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            m_files.append({info.fileName(), double(info.size())});
            if (limit > 0 && m_files.size() >= limit)
                break;
        }
        return true;
    }

    const QList<ListedFile>& files() const { return m_files; }

    bool takes(const ListedFile& file, XmlFileKind kind) const
    {
        return isXmlFileOf(file.name, kind, m_site.filePrefix, m_share.plainNames);
    }

    void logFile(const QString& name, const QString& what) const
    {
        logStamped(m_ctx, QLatin1Char(' ') + m_site.sitePrefix + QStringLiteral(" xml file: ")
                              + controlsShown(path(name)) + what);
    }

    // A file whose name holds a control character is left where it is with
    // a line in the log and the error text: such a name would break the log
    // line and the commands it went into. True when `file` is refused.
    bool refusesName(const ListedFile& file) const
    {
        if (!hasControlCharacter(file.name))
            return false;
        const QString what = QStringLiteral(" refused: its name holds a control character");
        m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QLatin1Char(' ') + m_site.sitePrefix
                                 + QStringLiteral(" xml file: ") + controlsShown(path(file.name)) + what;
        logFile(file.name, what);
        return true;
    }

    // A file that would be handed on under a name still taken by the next
    // site's earlier file waits, untouched, until that site has taken it:
    // the next site then gets both, in the order they came. True (logged)
    // when `name` waits.
    bool waitsForNextSite(const QString& name) const
    {
        if (!m_share.handsOn)
            return false;
        const QString next = handedOnName(name, m_site.filePrefix, m_share.nextPrefix);
        if (!QFile::exists(path(next)))
            return false;
        logFile(name, QStringLiteral(" waits until the next site has taken ") + controlsShown(next));
        return true;
    }

    // A product file of a site on the REST route, which has no web database
    // to write it to: handed on unread when a later site shares the folder,
    // else left where it is. False (reported) when it cannot be moved.
    bool passOverProducts(const QString& name)
    {
        const QString why = QStringLiteral(
            ": products go into a web database, and this site is served through the REST API");
        if (!m_share.handsOn) {
            logFile(name, QStringLiteral(" left in place") + why);
            return true;
        }
        const QString problem = moveFileKeepingOthers(path(name), path(handedOn(name)));
        if (!problem.isEmpty())
            return stop(QStringLiteral("26"), problem);
        logFile(name, QStringLiteral(" handed on to the next site") + why);
        return true;
    }

    // A processed product or customer file: handed on under the next site's
    // prefix when the folder is shared and a later site needs it, else
    // deleted. False (reported) when the file cannot be moved or deleted.
    bool finish(const QString& name, XmlFileKind kind)
    {
        const QString marker = kind == XmlFileKind::Customers ? QStringLiteral("16") : QStringLiteral("26");
        if (m_share.handsOn) {
            const QString problem = moveFileKeepingOthers(path(name), path(handedOn(name)));
            if (!problem.isEmpty())
                return stop(marker, problem);
            if (kind == XmlFileKind::Customers)
                logFile(name, QStringLiteral(" processed OK (Not Deleted)"));
            return true;
        }
        if (!QFile::remove(path(name)))
            return stop(marker, QStringLiteral("Could not delete ") + path(name));
        logFile(name, QStringLiteral(" processed OK"));
        return true;
    }

    // The name under which `name` waits for the next site of the folder.
    QString handedOn(const QString& name) const { return handedOnName(name, m_site.filePrefix, m_share.nextPrefix); }

    // Ends the cycle: what went wrong goes to the error text and the log.
    bool stop(const QString& marker, const QString& description)
    {
        const QString heading = QStringLiteral("Error encountered in main xml 2-way block (") + marker
                                + QLatin1Char(')');
        m_ctx.state.ErrorText += kCrLf + kCrLf + heading + kCrLf + description;
        m_ctx.log.write(heading + kCrLf + description);
        return false;
    }

private:
    Context& m_ctx;
    const SiteValues& m_site;
    const XmlFolderShare m_share;
    QList<ListedFile> m_files;
};

const QString kNotImported = QStringLiteral(" left in place: this build has no import for it");

} // namespace

XmlFolderPoller::XmlFolderPoller(Context& ctx, TirovanConnection& connection, FtpClient& ftp, XmlFileImports imports)
    : m_ctx(ctx), m_connection(connection), m_ftp(ftp), m_imports(std::move(imports))
{
}

void XmlFolderPoller::ProcessXmlTwoWayFolder(const SiteValues& site, bool isLastXmlSite, bool silent)
{
    const bool onDatabase = site.restApiKey.isEmpty();
    if (onDatabase) {
        QString database = site.databaseName;
        QString why;
        if (!openTirovan(m_ctx, m_connection, database, silent, QString(), &why)) {
            m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QStringLiteral(" - cannot connect to Tirovan Server");
            logStamped(m_ctx, QLatin1Char(' ') + site.sitePrefix + QStringLiteral(" - cannot connect to Tirovan Server")
                                  + kCrLf + why);
            return;
        }
    }
    const ClosedAtEnd closer(onDatabase ? &m_connection : nullptr);

    GetFtpFiles(m_ctx, m_ftp, site.twoWayFtp.server, site.twoWayFtp.login, site.twoWayFtp.password, site.xml2WayFolder,
                site.twoWayFtp.folder);

    // Who else works this folder decides the hand-on, not the walk's last
    // XML site: that site may have another folder.
    Q_UNUSED(isLastXmlSite);
    if (m_ctx.settings.chkxml2wayincludeprices == QLatin1String("1"))
        recoverStrandedPriceFiles(m_ctx, site);
    Cycle cycle(m_ctx, site);
    if (!cycle.list())
        return;
    Person& person = m_ctx.person;

    // The store number is checked once, before the site's first product
    // file: when the database name gives none, every product file waits.
    std::optional<bool> productsWritable;
    for (const ListedFile& file : cycle.files()) {
        if (!cycle.takes(file, XmlFileKind::Products) || cycle.refusesName(file))
            continue;
        person.setStatus(QStringLiteral("Processing Products"));
        if (!onDatabase) {
            if (!cycle.waitsForNextSite(file.name) && !cycle.passOverProducts(file.name))
                return;
            continue;
        }
        if (!m_imports.products) {
            cycle.logFile(file.name, kNotImported);
            continue;
        }
        if (!productsWritable)
            productsWritable = !m_imports.productsWritable || m_imports.productsWritable(site.databaseName);
        if (!*productsWritable || cycle.waitsForNextSite(file.name))
            continue;
        if (m_imports.products(cycle.path(file.name)) && !cycle.finish(file.name, XmlFileKind::Products))
            return;
    }

    for (const ListedFile& file : cycle.files()) {
        if (!cycle.takes(file, XmlFileKind::Customers) || cycle.refusesName(file))
            continue;
        person.setStatus(QStringLiteral("Processing Customers"));
        if (!m_imports.customers) {
            cycle.logFile(file.name, kNotImported);
            continue;
        }
        if (cycle.waitsForNextSite(file.name))
            continue;
        if (m_imports.customers(cycle.path(file.name), site.restEndpoint, site.restApiKey, silent)
            && !cycle.finish(file.name, XmlFileKind::Customers))
            return;
    }

    for (const ListedFile& file : cycle.files()) {
        if (!cycle.takes(file, XmlFileKind::Prices))
            continue;
        person.setStatus(QStringLiteral("Processing Prices"));
        if (m_ctx.settings.chkxml2wayincludeprices == QLatin1String("1") && !cycle.refusesName(file))
            ForwardPriceXmlFile(m_ctx, site, file.name, file.size, silent);
    }
}

} // namespace quorvel
