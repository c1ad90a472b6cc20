#include "twoway/FtpFolderFetch.h"

#include "adapters/CurlFtpClient.h"
#include "adapters/FtpClient.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/TextHelpers.h"
#include "core/WholeWrite.h"
#include "twoway/FileMoves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace quorvel {

namespace {

// How many refused names, and how many failed transfers, one fetch names one
// by one; the rest are counted in one line, so that a server listing a
// million names it may not use cannot flood the log and the error text.
constexpr int kFetchFailuresNamed = 10;

// Copies on their way start with "." and end unlike any file the links take.
const QLatin1String kFetchingStart(".fetching.");
const QLatin1String kFetchingEnd(".part");
constexpr int kNameAttempts = 100;

// The bytes of one download on their way into the local folder: a hidden
// temporary file beside the file's own name, removed unless it takes that
// name. With `lfLines` every CR LF and lone CR becomes LF. It counts the
// bytes as the server sent them.
class LocalCopy final : public QIODevice {
public:
    LocalCopy(const QString& folder, bool lfLines) : m_folder(folder), m_lfLines(lfLines) {}
    ~LocalCopy() override
    {
        m_file.close();
        if (!m_placed && !m_file.fileName().isEmpty())
            QFile::remove(m_file.fileName());
    }

    // Unbuffered: every block reaches the system as it arrives, so a full
    // disk fails the write that met it, with the system's reason.
    bool create()
    {
        for (int i = 0; i < kNameAttempts; ++i) {
            m_file.setFileName(
                orderFilePath(m_folder, kFetchingStart + QString::number(QRandomGenerator::global()->generate64(), 36)
                                            + kFetchingEnd));
            if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            if (!m_file.exists())
                break;
        }
        fail();
        return false;
    }

    QString temporaryPath() const { return m_file.fileName(); }
    qint64 received() const { return m_received; }
    // Why the copy could not be made or written, as the system says it;
    // "" while it could.
    const QString& failure() const { return m_failure; }

    // Closes the copy; false when its bytes could not all be written.
    bool finish()
    {
        QIODevice::close();
        if (m_file.isOpen()) {
            m_file.close();
            if (m_failure.isEmpty() && m_file.error() != QFileDevice::NoError)
                fail();
        }
        return m_failure.isEmpty();
    }

    // Gives the copy `path`, never replacing a file there; "" when done.
    QString placeAs(const QString& path)
    {
        if (!m_file.rename(path))
            return m_file.errorString();
        m_placed = true;
        return QString();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_received += size;
        if (!m_lfLines)
            return put(data, size) ? size : -1;
        QByteArray lines;
        lines.reserve(size);
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n' && m_afterCr) {
                m_afterCr = false;
                continue;
            }
            m_afterCr = c == '\r';
            lines += m_afterCr ? '\n' : c;
        }
        return put(lines.constData(), lines.size()) ? size : -1;
    }

private:
    // Writes a block whole: a disk that fills part-way through it says so.
    bool put(const char* data, qint64 size)
    {
        m_failure = writeWhole(m_file, data, size);
        setErrorString(m_failure);
        return m_failure.isEmpty();
    }

    // Keeps the system's reason before a close can clear it.
    qint64 fail()
    {
        m_failure = m_file.errorString();
        setErrorString(m_failure);
        return -1;
    }

    QString m_folder;
    bool m_lfLines;
    QFile m_file;
    qint64 m_received = 0;
    QString m_failure;
    bool m_afterCr = false; // the last byte was a CR, already written as LF
    bool m_placed = false;
};

// What stopped the local copy: the system's reason, with the file's path.
QString localFailure(const QString& path, const LocalCopy& local)
{
    return QStringLiteral("Could not write the local file ") + path + QStringLiteral(": ") + local.failure();
}

void removeUnfinishedFetches(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({kFetchingStart + QLatin1Char('*') + kFetchingEnd},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(orderFilePath(folder, name));
}

FetchedFile notTransferred(FetchedFile file, const FtpResult& why)
{
    file.outcome = FetchedFile::Outcome::NotTransferred;
    file.reason = why.description;
    file.serverDown = why.serverDown;
    return file;
}

FetchedFile notWhole(FetchedFile file, const QString& why)
{
    file.outcome = FetchedFile::Outcome::NotWhole;
    file.reason = why;
    return file;
}

void removeFromServer(FtpSession& session, const QString& remoteFolder, FetchedFile& file)
{
    const FtpResult removed = session.remove(remoteFolder, file.name);
    file.removed = removed.ok();
    file.removeFailure = removed.description;
}

FetchedFile fetchOne(FtpSession& session, const QString& remoteFolder, const QString& localFolder, const QString& name,
                     bool ascii, const WholeCheck& whole)
{
    FetchedFile file;
    file.name = name;
    if (!isFetchableName(name)) {
        file.outcome = FetchedFile::Outcome::UnsafeName;
        file.reason = QStringLiteral("the name would not stay inside the local folder");
        return file;
    }
    // The size the server gives now is the one the copy must have.
    qint64 listed = -1;
    if (const FtpResult sized = session.fileSize(remoteFolder, name, listed); !sized.ok())
        return notTransferred(file, sized);

    const QString path = orderFilePath(localFolder, name);
    LocalCopy local(localFolder, ascii);
    if (!local.create()) {
        file.outcome = FetchedFile::Outcome::NotTransferred;
        file.reason = localFailure(path, local);
        return file;
    }
    const FtpResult got = session.download(remoteFolder, name, local, false);
    const bool finished = local.finish();
    if (!got.ok() || !finished) {
        file = notTransferred(file, got);
        if (!local.failure().isEmpty()) {
            file.reason = localFailure(path, local);
            file.serverDown = false;
        }
        return file;
    }
    if (local.received() != listed)
        return notWhole(file, QStringLiteral("its size changed between the listing and the transfer (%1 bytes "
                                             "listed, %2 transferred)")
                                  .arg(listed)
                                  .arg(local.received()));
    qint64 now = -1;
    if (const FtpResult sized = session.fileSize(remoteFolder, name, now); !sized.ok())
        return notTransferred(file, sized);
    if (now != listed)
        return notWhole(file, QStringLiteral("it is still growing on the server (%1 bytes listed, %2 bytes there now)")
                                  .arg(listed)
                                  .arg(now));
    if (whole) {
        if (const QString problem = whole(local.temporaryPath()); !problem.isEmpty())
            return notWhole(file, QStringLiteral("it does not read to its end: ") + problem);
    }

    // A local file of that name is never replaced.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (filesHoldTheSameBytes(local.temporaryPath(), path)) {
            file.outcome = FetchedFile::Outcome::SameAsLocal;
            removeFromServer(session, remoteFolder, file);
        } else {
            file.outcome = FetchedFile::Outcome::LocalWaiting;
        }
        return file;
    }
    if (const QString problem = local.placeAs(path); !problem.isEmpty()) {
        file.outcome = FetchedFile::Outcome::NotTransferred;
        file.reason = QStringLiteral("Could not name the local file ") + path + QStringLiteral(": ") + problem;
        return file;
    }
    file.outcome = FetchedFile::Outcome::Fetched;
    removeFromServer(session, remoteFolder, file);
    return file;
}

} // namespace

bool isFetchableName(const QString& name)
{
    return isSafeFileName(name) && !hasControlCharacter(name);
}

// A server's reply never holds the password, but a failure text is masked all the same.
QString maskedFtpReply(QString text, const QString& password)
{
    if (password.size() >= 4)
        text.replace(password, QStringLiteral("********"));
    return text;
}

FolderFetch fetchRemoteFolder(FtpSession& session, const QString& remoteFolder, const QString& localFolder, bool ascii,
                              const std::function<bool(const QString& name)>& wanted, const WholeCheck& whole)
{
    FolderFetch fetch;
    QStringList names;
    const FtpResult listing = session.listNames(remoteFolder, names);
    fetch.listed = listing.ok();
    fetch.listFailure = listing.description;
    if (!fetch.listed)
        return fetch;
    removeUnfinishedFetches(localFolder);
    for (const QString& name : names) {
        if (wanted && !wanted(name))
            continue;
        fetch.files << fetchOne(session, remoteFolder, localFolder, name, ascii, whole);
        // A server that is gone costs one time-out, not one per file.
        if (fetch.files.last().serverDown) {
            fetch.serverLost = fetch.files.last().reason;
            break;
        }
    }
    return fetch;
}

bool GetFtpFiles(Context& ctx, const QString& server, const QString& login, const QString& password,
                 const QString& localFolder, const QString& remoteFolder)
{
    CurlFtpClient ftp;
    return GetFtpFiles(ctx, ftp, server, login, password, localFolder, remoteFolder);
}

bool GetFtpFiles(Context& ctx, FtpClient& ftp, const QString& server, const QString& login, const QString& password,
                 const QString& localFolder, const QString& remoteFolder)
{
    if (server.trimmed().isEmpty())
        return true;
    const QString folder = remoteFolder.isEmpty() ? QStringLiteral("/") : normalizeSeparators(remoteFolder);
    auto session = ftp.openSession(FtpServer::fromSetting(server, login, password));
    const FolderFetch fetch = fetchRemoteFolder(*session, folder, localFolder, true);
    session.reset();

    if (!fetch.listed) {
        logStamped(ctx, QStringLiteral(" - Could not list the FTP folder ") + remoteFolder + QStringLiteral(" on ")
                            + server + kCrLf + maskedFtpReply(fetch.listFailure, password));
        return true;
    }
    bool result = true;
    int refused = 0;
    int failed = 0;
    for (const FetchedFile& file : fetch.files) {
        const QString remotePath = remoteFolder + QLatin1Char('/') + controlsShown(file.name);
        const QString localPath = orderFilePath(localFolder, file.name);
        switch (file.outcome) {
        case FetchedFile::Outcome::Fetched:
            logStamped(ctx, QStringLiteral(" - Transferred: ") + file.name);
            break;
        case FetchedFile::Outcome::SameAsLocal:
            logStamped(ctx, QStringLiteral(" - Dropped from the FTP server: ") + remotePath
                                + QStringLiteral(" holds the same bytes as ") + localPath
                                + QStringLiteral(", which waits to be processed"));
            break;
        case FetchedFile::Outcome::LocalWaiting:
            logStamped(ctx, QStringLiteral(" - Left on the FTP server until ") + localPath
                                + QStringLiteral(" is processed: ") + remotePath);
            break;
        case FetchedFile::Outcome::NotWhole:
            logStamped(ctx, QStringLiteral(" - Left on the FTP server for the next cycle: ") + remotePath
                                + QStringLiteral(": ") + maskedFtpReply(file.reason, password));
            break;
        case FetchedFile::Outcome::UnsafeName:
            result = false;
            if (++refused > kFetchFailuresNamed)
                break;
            ctx.state.ErrorText += kCrLf + ctx.log.stamp()
                                   + QStringLiteral(" - Refused file name from the FTP server: ") + remotePath;
            logStamped(ctx, QStringLiteral(" - Refused file name from the FTP server: ") + remotePath
                                + QStringLiteral(" (") + file.reason + QLatin1Char(')'));
            break;
        case FetchedFile::Outcome::NotTransferred:
            result = false;
            if (++failed > kFetchFailuresNamed)
                break;
            ctx.state.ErrorText += kCrLf + ctx.log.stamp() + QStringLiteral(" - Could not transfer file: ")
                                   + remotePath;
            logStamped(ctx, QStringLiteral(" - Could not transfer file") + kCrLf + remotePath + QStringLiteral(": ")
                                + maskedFtpReply(file.reason, password));
            break;
        }
        const bool taken = file.outcome == FetchedFile::Outcome::Fetched
                           || file.outcome == FetchedFile::Outcome::SameAsLocal;
        if (taken && !file.removed)
            logStamped(ctx, QStringLiteral(" - Could not delete the remote file ") + remotePath + kCrLf
                                + maskedFtpReply(file.removeFailure, password));
    }
    if (!fetch.serverLost.isEmpty())
        logStamped(ctx, QStringLiteral(" - The FTP server ") + server
                            + QStringLiteral(" stopped answering; the rest of ") + remoteFolder
                            + QStringLiteral(" waits for the next cycle"));
    const auto countBeyondNamed = [&](int count, const QString& what) {
        if (count <= kFetchFailuresNamed)
            return;
        const QString line = QStringLiteral(" - ") + QString::number(count - kFetchFailuresNamed) + what
                             + QStringLiteral(" in ") + controlsShown(remoteFolder)
                             + QStringLiteral(" (not listed one by one)");
        ctx.state.ErrorText += kCrLf + ctx.log.stamp() + line;
        logStamped(ctx, line);
    };
    countBeyondNamed(refused, QStringLiteral(" more file names from the FTP server refused"));
    countBeyondNamed(failed, QStringLiteral(" more files from the FTP server not transferred"));
    return result;
}

} // namespace quorvel
