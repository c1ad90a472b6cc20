#include "twoway/FtpFolderFetch.h"

#include "adapters/CurlFtpClient.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/TextHelpers.h"

#include <QSaveFile>

namespace quorvel {

namespace {

// How many refused names, and how many failed transfers, one fetch names one
// by one; the rest are counted in one line, so that a server listing a
// million names it may not use cannot flood the log and the error text.
constexpr int kFetchFailuresNamed = 10;

// What stopped the local copy: the system's reason, with the file's path.
QString localFailure(const QString& path, const QFileDevice& local)
{
    return QStringLiteral("Could not write the local file ") + path + QStringLiteral(": ") + local.errorString();
}

FetchedFile fetchOne(FtpSession& session, const QString& remoteFolder, const QString& localFolder, const QString& name,
                     bool ascii)
{
    FetchedFile file;
    file.name = name;
    if (!isFetchableName(name)) {
        file.outcome = FetchedFile::Outcome::UnsafeName;
        file.reason = QStringLiteral("the name would not stay inside the local folder");
        return file;
    }
    file.outcome = FetchedFile::Outcome::NotTransferred;
    const QString path = orderFilePath(localFolder, name);
    // Unbuffered: every block reaches the system as it arrives, so a full
    // disk fails the write that met it, with the system's reason. A buffered
    // file would only meet it when the last block is flushed on commit,
    // which then may still replace the old file with an empty one.
    QSaveFile local(path);
    if (!local.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        file.reason = localFailure(path, local);
        return file;
    }
    const FtpResult got = session.download(remoteFolder, name, local, ascii);
    if (!got.ok()) {
        file.reason = local.error() != QFileDevice::NoError ? localFailure(path, local) : got.description;
        local.cancelWriting();
        return file;
    }
    if (!local.commit()) {
        file.reason = localFailure(path, local);
        return file;
    }
    file.outcome = FetchedFile::Outcome::Fetched;
    const FtpResult removed = session.remove(remoteFolder, name);
    file.removed = removed.ok();
    file.removeFailure = removed.description;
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
                              const std::function<bool(const QString& name)>& wanted)
{
    FolderFetch fetch;
    QStringList names;
    const FtpResult listing = session.listNames(remoteFolder, names);
    fetch.listed = listing.ok();
    fetch.listFailure = listing.description;
    if (!fetch.listed)
        return fetch;
    for (const QString& name : names) {
        if (!wanted || wanted(name))
            fetch.files << fetchOne(session, remoteFolder, localFolder, name, ascii);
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
        switch (file.outcome) {
        case FetchedFile::Outcome::Fetched:
            logStamped(ctx, QStringLiteral(" - Transferred: ") + file.name);
            if (!file.removed)
                logStamped(ctx, QStringLiteral(" - Could not delete the remote file ") + remotePath + kCrLf
                                    + maskedFtpReply(file.removeFailure, password));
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
    }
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
