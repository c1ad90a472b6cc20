/*
 * Fetches the Progress zip archives and works them in two passes over one ZipTransfer. fetch lists
 * the remote folder, downloads each .zip into prolink and records the names that arrived in
 * m_fetched. unpackAll then goes through that list: it unpacks each archive, renames and forwards
 * it when a split marker appeared, and moves it into prolink/temp. Every error goes both to the
 * shared ErrorText of the app state and to the log through error(). raised() also marks a failure
 * that stops unpackAll at once. The split-marker helpers look only at the prolink folder and match
 * the marker ending in any case.
 */
#include "twoway/ProgressZipTransfer.h"

#include "adapters/FtpClient.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderFile.h"
#include "platform/FtpUpload.h"
#include "twoway/ArchiveUnpacking.h"
#include "twoway/FileMoves.h"
#include "twoway/FtpFolderFetch.h"

#include <QDir>
#include <QFile>

namespace quorvel {

namespace {

// Upload attempts per split archive before forwardSplitArchive gives up and only logs; the archive
// is parked either way.
constexpr int kSplitForwardTries = 10;

QStringList splitMarkersIn(const QString& prolink)
{
    QStringList markers;
    const QLatin1String ending(kSplitMarkerEnding);
    // Hidden files are listed too, so a marker whose name starts with a dot still counts; the
    // order does not matter because callers only test for emptiness or delete every match.
    for (const QString& name : QDir(prolink).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            markers << name;
    }
    return markers;
}

QString prolinkOf(const QString& baseFolder)
{
    return orderFilePath(baseFolder, QStringLiteral("prolink"));
}

class ZipTransfer {
public:
    ZipTransfer(Context& ctx, FtpClient& ftp, const QString& baseFolder, const QString& sitePrefix)
        : m_ctx(ctx), m_ftp(ftp), m_base(baseFolder), m_prolink(prolinkOf(baseFolder)),
          m_temp(orderFilePath(m_prolink, QStringLiteral("temp"))), m_sitePrefix(sitePrefix)
    {
    }

    bool fetch(const QString& server, const QString& login, const QString& password, const QString& remoteFolder)
    {
        // An empty remote folder means the server's root.
        const QString folder = remoteFolder.isEmpty() ? QStringLiteral("/") : normalizeSeparators(remoteFolder);
        auto session = m_ftp.openSession(FtpServer::fromSetting(server, login, password));
        const FolderFetch fetch = fetchRemoteFolder(*session, folder, m_prolink, false, [](const QString& name) {
            return name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
        });
        session.reset();

        // Without a listing nothing was fetched, so m_fetched stays empty and unpackAll has
        // nothing to work on.
        if (!fetch.listed) {
            error(QStringLiteral(" - Could not fetch the Progress zip files of ") + remoteFolder
                  + QStringLiteral(" from ") + server + kCrLf + maskedFtpReply(fetch.listFailure, password));
            return false;
        }
        bool result = true;
        for (const FetchedFile& file : fetch.files) {
            const QString remotePath = remoteFolder + QLatin1Char('/') + controlsShown(file.name);
            switch (file.outcome) {
            case FetchedFile::Outcome::Fetched:
                m_fetched << file.name;
                // A file whose remote delete failed still counts as fetched and does not make the
                // result false; it is only logged and stays on the server.
                if (!file.removed)
                    logStamped(m_ctx, QStringLiteral(" - Could not delete the remote file ") + remotePath + kCrLf
                                          + maskedFtpReply(file.removeFailure, password));
                break;
            // An unsafe name makes the result false, but the loop goes on with the remaining
            // files.
            case FetchedFile::Outcome::UnsafeName:
                result = false;
                error(QStringLiteral(" - Refused file name from the FTP server: ") + remotePath
                      + QStringLiteral(" (") + file.reason + QLatin1Char(')'));
                break;
            case FetchedFile::Outcome::NotTransferred:
                result = false;
                m_ctx.state.ErrorText +=
                    kCrLf + m_ctx.log.stamp() + QStringLiteral(" - Counld not transfer file: ") + remotePath;
                logStamped(m_ctx, QStringLiteral(" - Could not transfer file") + kCrLf + remotePath
                                      + QStringLiteral(": ") + maskedFtpReply(file.reason, password));
                break;
            }
        }
        return result;
    }

    // Unpacks the fetched archives in the order they were listed.
    bool unpackAll()
    {
        bool result = true;
        // Archives are worked in m_fetched order. One that fails to unpack is skipped and leaves
        // the result false. A failure to clear markers, rename or move returns at once and leaves
        // the later archives unworked in prolink.
        for (const QString& name : std::as_const(m_fetched)) {
            // The previous archive's markers are deleted first, so HasSplitAccountProductsFile
            // below sees only what this archive unpacked.
            const Status cleared = DeleteSplitAccountProductsFiles(m_base);
            if (!cleared)
                return raised(cleared.errorText());
            if (!unpack(name)) {
                result = false;
                continue;
            }
            QString parked = name;
            if (HasSplitAccountProductsFile(m_base)) {
                // Example: sitePrefix shopdb and name prices.zip give shopdb_prices.zip, renamed
                // inside prolink before it is forwarded.
                parked = m_sitePrefix + QLatin1Char('_') + name;
                // The prefix comes from the caller, so the combined name is checked again before
                // it is used as a path.
                if (!isSafeFileName(parked))
                    return raised(QStringLiteral("Not a plain file name: ") + parked);
                const QString problem = moveFileKeepingOthers(path(name), path(parked));
                if (!problem.isEmpty())
                    return raised(problem);
                forwardSplitArchive(parked);
            }
            // parked is the original name unless the archive was split, so both kinds end in
            // prolink/temp under the name they carry now.
            const QString problem = moveFileKeepingOthers(path(parked), orderFilePath(m_temp, parked));
            if (!problem.isEmpty())
                return raised(problem);
        }
        return result;
    }

private:
    QString path(const QString& name) const { return orderFilePath(m_prolink, name); }

    void error(const QString& text)
    {
        m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + text;
        logStamped(m_ctx, text);
    }

    // What ended the whole transfer at once.
    bool raised(const QString& description)
    {
        error(QStringLiteral(" - Problem getting Progress zip file - ") + description);
        return false;
    }

    bool unpack(const QString& name)
    {
        UnpackedArchive unpacked;
        const Status status = unpackArchiveIntoFolder(path(name), m_prolink, unpacked);
        // Refused entries are reported one by one; they alone do not make unpack return false when
        // the rest unpacked.
        for (const RefusedEntry& entry : std::as_const(unpacked.refused))
            error(QStringLiteral(" - Refused ") + entry.path + QStringLiteral(" of the archive ") + name
                  + QStringLiteral(": ") + entry.reason);
        if (status)
            return true;
        m_ctx.person.setStatus(QStringLiteral("File could not be extracted."));
        m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QStringLiteral(" - File could not be extracted");
        logStamped(m_ctx, QStringLiteral(" - File could not be extracted") + kCrLf + status.errorText());
        return false;
    }

    // The platform's split-archive server takes archives whose replace file
    // was too large for one piece; a failure there leaves the archive parked
    // like any other.
    void forwardSplitArchive(const QString& name)
    {
        const PlatformConfig& p = m_ctx.platform;
        // Any blank setting skips forwarding with a log line. The server name is trimmed before
        // the test, while the login and password need only be non-empty.
        if (p.SplitArchiveFtpServer.trimmed().isEmpty() || p.SplitArchiveFtpLogin.isEmpty()
            || p.SplitArchiveFtpPassword.isEmpty()) {
            logStamped(m_ctx, QLatin1Char(' ') + name
                                  + QStringLiteral(" split zip not forwarded: the split-archive server is not set "
                                                   "up (platform.ini SplitArchiveFtpServer, SplitArchiveFtpLogin, "
                                                   "SplitArchiveFtpPassword)"));
            return;
        }
        QString tempName = name;
        // For shopdb_prices.zip this gives shopdb_prices.tmp, passed to FtpUploadFile beside the
        // real name.
        tempName.replace(QStringLiteral(".zip"), QStringLiteral(".tmp"));
        // Attempts follow one another with no pause; the first success logs its attempt number and
        // ends the loop.
        for (int attempt = 1; attempt <= kSplitForwardTries; ++attempt) {
            if (FtpUploadFile(m_ctx, m_ftp, name, tempName, p.SplitArchiveFtpServer, p.SplitArchiveFtpLogin,
                              p.SplitArchiveFtpPassword, QString(), m_prolink,
                              QStringLiteral("Sending to tirovan server"), true, FtpTransfer::Binary)) {
                logStamped(m_ctx, QLatin1Char(' ') + name + QStringLiteral("\" split zip ftpd (")
                                      + QString::number(attempt) + QLatin1Char(')'));
                return;
            }
        }
        logStamped(m_ctx, QLatin1Char(' ') + name + QStringLiteral(" split zip not forwarded after ")
                              + QString::number(kSplitForwardTries) + QStringLiteral(" tries"));
    }

    Context& m_ctx;
    FtpClient& m_ftp;
    QString m_base;
    QString m_prolink;
    QString m_temp;
    QString m_sitePrefix;
    QStringList m_fetched;
};

} // namespace

bool GetZippedFiles(Context& ctx, FtpClient& ftp, const QString& server, const QString& login,
                    const QString& password, const QString& baseFolder, const QString& remoteFolder,
                    const QString& sitePrefix)
{
    // With no server set there is nothing to fetch, and archives already lying in prolink are not
    // unpacked either.
    if (server.trimmed().isEmpty())
        return true;
    ZipTransfer transfer(ctx, ftp, baseFolder, sitePrefix);
    // fetch must come first because unpackAll works only on the names it recorded. Its result is
    // held, so unpackAll still runs after a partial fetch failure.
    const bool fetched = transfer.fetch(server, login, password, remoteFolder);
    // A failed listing fetched nothing; a failed file still lets the others on.
    return transfer.unpackAll() && fetched;
}

bool HasSplitAccountProductsFile(const QString& baseFolder)
{
    return !splitMarkersIn(prolinkOf(baseFolder)).isEmpty();
}

Status DeleteSplitAccountProductsFiles(const QString& baseFolder)
{
    const QString prolink = prolinkOf(baseFolder);
    for (const QString& name : splitMarkersIn(prolink)) {
        QFile file(orderFilePath(prolink, name));
        // Deleting stops at the first marker that cannot be removed; the markers before it are
        // already gone.
        if (!file.remove())
            return Status::failure(file.fileName() + QStringLiteral(": ") + file.errorString());
    }
    return Status::success();
}

} // namespace quorvel
