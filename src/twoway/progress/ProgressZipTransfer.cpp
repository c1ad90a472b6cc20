#include "twoway/progress/ProgressZipTransfer.h"

#include "adapters/FtpClient.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/DeadServers.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/FtpUpload.h"
#include "twoway/FileMoves.h"
#include "twoway/FtpFolderFetch.h"
#include "twoway/progress/ArchiveUnpacking.h"
#include "twoway/progress/ProgressFileNames.h"
#include "twoway/progress/ProlinkOwnFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel {

namespace {

constexpr int kSplitForwardTries = 10;
// Refused names and failed transfers are named one by one up to this many
// a run, then counted.
constexpr int kFailuresNamed = 10;
const QLatin1String kZipEnding = kProgressArchiveEnding;
const ReservedNames kProlinkNames = prolinkReservedName;

QStringList splitMarkersIn(const QString& prolink)
{
    QStringList markers;
    const QLatin1String ending(kSplitMarkerEnding);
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
          m_temp(orderFilePath(m_prolink, QStringLiteral("temp"))),
          m_split(orderFilePath(m_prolink, QStringLiteral("split"))), m_sitePrefix(sitePrefix)
    {
    }

    // False when the server could not be listed or stopped answering part
    // way: the site's files then wait. An archive that alone cannot be
    // fetched stays on the server and holds nothing back.
    bool fetch(const QString& server, const QString& login, const QString& password, const QString& remoteFolder)
    {
        const QString folder = remoteFolder.isEmpty() ? QStringLiteral("/") : normalizeSeparators(remoteFolder);
        auto session = m_ftp.openSession(FtpServer::fromSetting(server, login, password));
        const FolderFetch fetch = fetchRemoteFolder(
            *session, folder, m_prolink, false,
            [](const QString& name) { return name.endsWith(kZipEnding, Qt::CaseInsensitive); },
            [](const QString& path) { return whyNotWholeArchive(path); });
        session.reset();

        if (!fetch.listed) {
            error(QStringLiteral(" - Could not fetch the Progress zip files of ") + remoteFolder
                  + QStringLiteral(" from ") + server + kCrLf + maskedFtpReply(fetch.listFailure, password));
            return false;
        }
        int refused = 0;
        int failed = 0;
        for (const FetchedFile& file : fetch.files) {
            const QString remotePath = remoteFolder + QLatin1Char('/') + controlsShown(file.name);
            switch (file.outcome) {
            case FetchedFile::Outcome::Fetched:
                m_fetched << file.name;
                break;
            case FetchedFile::Outcome::SameAsLocal:
                logStamped(m_ctx, QStringLiteral(" - Dropped from the server: ") + remotePath
                                      + QStringLiteral(" is the archive already in prolink, come again"));
                break;
            case FetchedFile::Outcome::LocalWaiting:
                logStamped(m_ctx, QStringLiteral(" - Left on the server until the archive of that name in prolink is "
                                                 "unpacked: ")
                                      + remotePath);
                break;
            case FetchedFile::Outcome::NotWhole:
                logStamped(m_ctx, QStringLiteral(" - Left on the server for the next cycle: ") + remotePath
                                      + QStringLiteral(": ") + file.reason);
                break;
            case FetchedFile::Outcome::UnsafeName:
                // Refused for good: it stays on the server and holds nothing back.
                if (++refused <= kFailuresNamed)
                    error(QStringLiteral(" - Refused file name from the FTP server, left on the server: ") + remotePath
                          + QStringLiteral(" (") + file.reason + QLatin1Char(')'));
                break;
            case FetchedFile::Outcome::NotTransferred:
                // It stays on the server; the site's other archives go on.
                if (++failed > kFailuresNamed)
                    break;
                m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QStringLiteral(" - Counld not transfer file: ")
                                         + remotePath;
                logStamped(m_ctx, QStringLiteral(" - Could not transfer file") + kCrLf + remotePath
                                      + QStringLiteral(": ") + maskedFtpReply(file.reason, password));
                break;
            }
            const bool taken = file.outcome == FetchedFile::Outcome::Fetched
                               || file.outcome == FetchedFile::Outcome::SameAsLocal;
            if (taken && !file.removed)
                logStamped(m_ctx, QStringLiteral(" - Could not delete the remote file ") + remotePath + kCrLf
                                      + maskedFtpReply(file.removeFailure, password));
        }
        if (refused > kFailuresNamed)
            error(QStringLiteral(" - ") + QString::number(refused - kFailuresNamed)
                  + QStringLiteral(" more refused file names left on the FTP server in ") + remoteFolder);
        if (failed > kFailuresNamed)
            error(QStringLiteral(" - ") + QString::number(failed - kFailuresNamed)
                  + QStringLiteral(" more files not transferred from ") + remoteFolder);
        if (!fetch.serverLost.isEmpty()) {
            error(QStringLiteral(" - The FTP server ") + server + QStringLiteral(" stopped answering while ")
                  + remoteFolder + QStringLiteral(" was fetched; the site's files wait for the next cycle"));
            return false;
        }
        return true;
    }

    // Unpacks and parks each archive waiting in prolink: those an earlier
    // run left there (by name), then those fetched now (as listed).
    bool unpackAll()
    {
        // What stays in the way of temp holds the site back only when an
        // archive is to be parked there.
        const QString tempProblem = clearTemp();
        const QStringList archives = waitingArchives();
        if (archives.isEmpty())
            sayTempProblem(tempProblem);
        if (!archives.isEmpty()) {
            if (!tempProblem.isEmpty())
                return raised(tempProblem);
            if (!QDir(m_temp).exists())
                return raised(QStringLiteral("Path not found: ") + m_temp);
            removeUnfinishedUnpacking(m_prolink);
        }
        bool result = true;
        bool firstArchive = true;
        for (const QString& name : archives) {
            // Split markers left in prolink (by an earlier run, then by the
            // archive before) go first, so that they do not make this
            // archive split too. Only the first time is the folder read for
            // them: after that they are the ones the archive before wrote.
            const Status cleared = firstArchive ? DeleteSplitAccountProductsFiles(m_base) : removeMarkers();
            firstArchive = false;
            if (!cleared)
                return raised(cleared.errorText());
            if (!unpackAndPark(name))
                result = false;
        }
        forwardSplitArchives();
        return result;
    }

    // What is in the way of temp is moved aside whether archives wait or
    // not, with or without a server: the price files write into temp too.
    // "" when nothing is in its way now.
    QString clearTemp()
    {
        if (!ownFolderNameTaken(m_prolink, QStringLiteral("temp")))
            return QString();
        return makeOwnFolder(QStringLiteral("temp"));
    }

    void sayTempProblem(const QString& problem)
    {
        if (!problem.isEmpty())
            error(QStringLiteral(" - Problem getting Progress zip file - ") + problem);
    }

private:
    QString path(const QString& name) const { return orderFilePath(m_prolink, name); }

    // Hidden ones too: an archive whose name starts with "." is an archive
    // like any other.
    QStringList waitingArchives() const
    {
        QStringList archives;
        const QStringList here = QDir(m_prolink).entryList({QLatin1Char('*') + kZipEnding}, QDir::Files | QDir::Hidden,
                                                           QDir::Name);
        for (const QString& name : here) {
            if (name.endsWith(kZipEnding, Qt::CaseInsensitive) && !m_fetched.contains(name))
                archives << name;
        }
        for (const QString& name : m_fetched) {
            if (QFile::exists(path(name)))
                archives << name;
        }
        return archives;
    }

    // The parked archive that holds the same bytes as prolink/name under
    // its name or a numbered form of it (as split or not); "" when none.
    QString sameArchiveParked(const QString& name) const
    {
        const QString splitName = m_sitePrefix + QLatin1Char('_') + name;
        const qint64 size = QFileInfo(path(name)).size();
        for (const QString& folder : {m_temp, m_split}) {
            const QFileInfoList parked = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QFileInfo& info : parked) {
                const bool namesake = isNumberedFormOf(info.fileName(), splitName)
                                      || (folder == m_temp && isNumberedFormOf(info.fileName(), name));
                if (namesake && info.size() == size && filesHoldTheSameBytes(info.filePath(), path(name)))
                    return info.filePath();
            }
        }
        return QString();
    }

    // False when the archive stays in prolink to be unpacked again.
    bool unpackAndPark(const QString& name)
    {
        // The same archive fetched twice (its delete on the server failed):
        // it was unpacked once, and is not unpacked again.
        if (const QString parked = sameArchiveParked(name); !parked.isEmpty()) {
            QFile again(path(name));
            if (!again.remove())
                return parkFailed(name, again.errorString() + QStringLiteral(": ") + path(name));
            logStamped(m_ctx, QStringLiteral(" - The archive ") + name + QStringLiteral(" holds the same bytes as ")
                                  + parked + QStringLiteral(", unpacked already: dropped"));
            return true;
        }
        // A file of the archive would replace one the link has still to
        // process: the archive waits until that one is done with.
        if (const QString waiting = waitingFileReplacedBy(name); !waiting.isEmpty()) {
            error(QStringLiteral(" - Archive kept in prolink, not unpacked until ") + path(waiting)
                  + QStringLiteral(" is processed: ") + name);
            return true;
        }
        UnpackedArchive unpacked;
        const Status status = unpackArchiveIntoFolder(path(name), m_prolink, unpacked, ZipLimits(), kProlinkNames);
        for (const RefusedEntry& entry : std::as_const(unpacked.refused))
            error(QStringLiteral(" - Refused ") + entry.path + QStringLiteral(" of the archive ") + name
                  + QStringLiteral(": ") + entry.reason);
        if (!status) {
            notExtracted(status.errorText() + kCrLf + QStringLiteral("The archive stays in ") + m_prolink
                         + QStringLiteral(" and is unpacked again next cycle."));
            return false;
        }
        if (!unpacked.refusedWhole.isEmpty())
            error(QStringLiteral(" - Refused the archive ") + name + QStringLiteral(", nothing of it unpacked: ")
                  + unpacked.refusedWhole);
        if (!unpacked.unreadable.isEmpty())
            notExtracted(unpacked.unreadable);

        // A name parked already is another export under the same name: this
        // one takes a free name beside it.
        QString parkedName;
        QString parkedFolder;
        m_markers.clear();
        for (const QString& file : std::as_const(unpacked.written)) {
            if (file.endsWith(QLatin1String(kSplitMarkerEnding), Qt::CaseInsensitive))
                m_markers << file;
        }
        // The markers of earlier archives are gone: a marker in prolink now
        // is one this archive wrote.
        if (!m_markers.isEmpty()) {
            parkedFolder = m_split;
            const QString splitName = m_sitePrefix + QLatin1Char('_') + name;
            if (!isSafeFileName(splitName))
                return unparked(name, unpacked, QStringLiteral("Not a plain file name: ") + splitName);
            if (const QString problem = makeOwnFolder(QStringLiteral("split")); !problem.isEmpty())
                return unparked(name, unpacked, problem);
            parkedName = freeNumberedName({m_split, m_temp}, splitName);
        } else {
            parkedFolder = m_temp;
            parkedName = freeNumberedName({m_temp}, name);
        }
        const QString parked = orderFilePath(parkedFolder, parkedName);
        const QString problem = moveFileKeepingOthers(path(name), parked);
        if (!problem.isEmpty())
            return unparked(name, unpacked, problem);
        const bool atFault = !unpacked.refused.isEmpty() || !unpacked.unreadable.isEmpty()
                             || !unpacked.refusedWhole.isEmpty();
        const QString ownName = parkedFolder == m_split ? m_sitePrefix + QLatin1Char('_') + name : name;
        if (parkedName != ownName)
            logStamped(m_ctx, QStringLiteral(" - The archive ") + name
                                  + QStringLiteral(" is a new export under a name parked already: it is kept as ")
                                  + parked);
        else if (atFault)
            logStamped(m_ctx, QStringLiteral(" - The archive ") + name + QStringLiteral(" is kept as ") + parked);
        return true;
    }

    // "" when prolink's own folder `name` is there, made now if need be.
    QString makeOwnFolder(const QString& name)
    {
        const OwnFolderMade made = quorvel::makeOwnFolder(m_prolink, name);
        if (!made.keptAs.isEmpty())
            logStamped(m_ctx, QStringLiteral(" - ") + made.inTheWay + QStringLiteral(" was in the way of the folder ")
                                  + path(name) + QStringLiteral(": it is kept as ") + made.keptAs);
        return made.problem;
    }

    QString waitingFileReplacedBy(const QString& archive) const
    {
        const bool replaceFilesProcessed = m_ctx.settings.chkProgressDontProcessReplaceFile != QLatin1String("1");
        for (const QString& name : unpackedFileNames(path(archive), ZipLimits(), kProlinkNames)) {
            if (isProgressFileToProcess(name, replaceFilesProcessed) && QFile::exists(path(name)))
                return name;
        }
        return QString();
    }

    Status removeMarkers()
    {
        for (const QString& name : std::exchange(m_markers, {})) {
            QFile file(path(name));
            if (file.exists() && !file.remove())
                return Status::failure(file.fileName() + QStringLiteral(": ") + file.errorString());
        }
        return Status::success();
    }

    void notExtracted(const QString& reason)
    {
        m_ctx.person.setStatus(QStringLiteral("File could not be extracted."));
        m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + QStringLiteral(" - File could not be extracted") + kCrLf
                                 + reason;
        logStamped(m_ctx, QStringLiteral(" - File could not be extracted") + kCrLf + reason);
    }

    // The archive was unpacked but cannot be parked: its files go again,
    // so that they are not processed until it is parked, and it stays in
    // prolink for the next cycle to unpack again.
    bool unparked(const QString& name, const UnpackedArchive& unpacked, const QString& problem)
    {
        for (const QString& file : unpacked.written)
            QFile::remove(path(file));
        return parkFailed(name, problem);
    }

    bool parkFailed(const QString& name, const QString& problem)
    {
        error(QStringLiteral(" - Problem getting Progress zip file - ") + problem + kCrLf
              + QStringLiteral("The archive ") + name + QStringLiteral(" stays in ") + m_prolink);
        return false;
    }

    void error(const QString& text)
    {
        m_ctx.state.ErrorText += kCrLf + m_ctx.log.stamp() + text;
        logStamped(m_ctx, text);
    }

    // What ended the whole transfer at once; the archives not reached stay
    // in prolink for the next cycle.
    bool raised(const QString& description)
    {
        error(QStringLiteral(" - Problem getting Progress zip file - ") + description);
        return false;
    }

    // The platform's split-archive server takes archives whose replace file
    // was too large for one piece. Each waits in prolink/split, this cycle's
    // and those an earlier cycle could not send, until the server took it;
    // then it is parked.
    void forwardSplitArchives()
    {
        const QStringList names = QDir(m_split).entryList(QDir::Files, QDir::Name);
        if (names.isEmpty())
            return;
        const PlatformConfig& p = m_ctx.platform;
        if (p.SplitArchiveFtpServer.trimmed().isEmpty() || p.SplitArchiveFtpLogin.isEmpty()
            || p.SplitArchiveFtpPassword.isEmpty()) {
            for (const QString& name : names)
                logStamped(m_ctx, QLatin1Char(' ') + name
                                      + QStringLiteral(" split zip not forwarded: the split-archive server is not "
                                                       "set up (platform.ini SplitArchiveFtpServer, "
                                                       "SplitArchiveFtpLogin, SplitArchiveFtpPassword); it waits in ")
                                      + m_split);
            return;
        }
        DeadServers& dead = m_ctx.state.deadServers;
        const QString serverName = FtpServer::fromSetting(p.SplitArchiveFtpServer, p.SplitArchiveFtpLogin,
                                                          p.SplitArchiveFtpPassword)
                                       .displayName();
        for (const QString& name : names) {
            if (dead.isDown(serverName)) {
                dead.countWaiting(serverName, QStringLiteral("split archives"));
                continue;
            }
            if (forward(name))
                park(name);
        }
        // Only while archives wait in it.
        QDir().rmdir(m_split);
    }

    bool forward(const QString& name)
    {
        const PlatformConfig& p = m_ctx.platform;
        QString tempName = name;
        tempName.replace(QStringLiteral(".zip"), QStringLiteral(".tmp"));
        int attempt = 1;
        for (; attempt <= kSplitForwardTries; ++attempt) {
            const FtpUploadOutcome sent = FtpUploadFile(m_ctx, m_ftp, name, tempName, p.SplitArchiveFtpServer,
                                                        p.SplitArchiveFtpLogin, p.SplitArchiveFtpPassword, QString(),
                                                        m_split, QStringLiteral("Sending to tirovan server"), true,
                                                        FtpTransfer::Binary);
            if (sent) {
                logStamped(m_ctx, QLatin1Char(' ') + name + QStringLiteral("\" split zip ftpd (")
                                      + QString::number(attempt) + QLatin1Char(')'));
                return true;
            }
            // A server that is down is not asked again this pass.
            if (sent.serverDown) {
                m_ctx.state.deadServers.markDown(sent.serverName, sent.reason);
                break;
            }
        }
        const QString tries = attempt > kSplitForwardTries ? QString::number(kSplitForwardTries)
                                                           : QString::number(attempt);
        error(QLatin1Char(' ') + name + QStringLiteral(" split zip not forwarded after ") + tries
              + (tries == QLatin1String("1") ? QStringLiteral(" try") : QStringLiteral(" tries"))
              + QStringLiteral("; it waits in ") + m_split + QStringLiteral(" for the next cycle"));
        return false;
    }

    void park(const QString& name)
    {
        const QString problem = moveFileKeepingOthers(orderFilePath(m_split, name),
                                                      orderFilePath(m_temp, freeNumberedName({m_temp}, name)));
        if (!problem.isEmpty())
            error(QStringLiteral(" - Problem getting Progress zip file - ") + problem + kCrLf
                  + QStringLiteral("The archive ") + name + QStringLiteral(" was forwarded and stays in ") + m_split);
    }

    Context& m_ctx;
    FtpClient& m_ftp;
    QString m_base;
    QString m_prolink;
    QString m_temp;
    QString m_split;
    QString m_sitePrefix;
    QStringList m_fetched;
    QStringList m_markers; // the split markers the archive last unpacked wrote
};

} // namespace

bool GetZippedFiles(Context& ctx, FtpClient& ftp, const QString& server, const QString& login, const QString& password,
                    const QString& baseFolder, const QString& remoteFolder, const QString& sitePrefix)
{
    ZipTransfer transfer(ctx, ftp, baseFolder, sitePrefix);
    if (server.trimmed().isEmpty()) {
        transfer.sayTempProblem(transfer.clearTemp());
        return true;
    }
    const bool fetched = transfer.fetch(server, login, password, remoteFolder);
    // A failed listing fetched nothing; a failed file still lets the others
    // on, and archives left from earlier runs are unpacked all the same.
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
        if (!file.remove())
            return Status::failure(file.fileName() + QStringLiteral(": ") + file.errorString());
    }
    return Status::success();
}

} // namespace quorvel
