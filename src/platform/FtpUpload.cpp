/*
 * Uploads one local file by FTP under a temporary name, renaming it to its final name when the two
 * differ. It fills an outcome with success, server-down state and a masked reason. One overload
 * supplies a curl client; the other takes any FtpClient. Failures are always logged, and a failed
 * put or read is also shown unless logOnly is set.
 */
#include "platform/FtpUpload.h"

#include "adapters/CurlFtpClient.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/Person.h"
#include "core/TextHelpers.h"

#include <QFile>

namespace quorvel {

namespace {

// Stands in for the password in every failure text and in any server reply that repeats it.
const QString kMaskedPassword = QStringLiteral("********");

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// One labelled line per item, each ending in CR LF, with the server's reason appended by the
// caller.
QString putFailureText(const QString& context, const QString& localPath, const QString& remotePath,
                       const QString& server, const QString& login)
{
    return context + kCrLf + QStringLiteral("ftp failed.") + kCrLf + QStringLiteral("Local file & path: ")
           + quoted(localPath) + kCrLf + QStringLiteral("Remote file & path: ") + quoted(remotePath) + kCrLf
           + QStringLiteral("IP address: ") + quoted(server) + kCrLf + QStringLiteral("Login: ") + quoted(login) + kCrLf
           + QStringLiteral("Password: ") + quoted(kMaskedPassword) + kCrLf;
}

} // namespace

FtpUploadOutcome FtpUploadFile(Context& ctx, const QString& finalName, const QString& tempName, const QString& server,
                               const QString& login, const QString& password, const QString& remoteDir,
                               const QString& localFolder, const QString& context, bool logOnly, FtpTransfer transfer)
{
    // Builds a curl client for this one upload and hands everything on to the overload that takes
    // a client.
    CurlFtpClient ftp;
    return FtpUploadFile(ctx, ftp, finalName, tempName, server, login, password, remoteDir, localFolder, context,
                         logOnly, transfer);
}

FtpUploadOutcome FtpUploadFile(Context& ctx, FtpClient& ftp, const QString& finalName, const QString& tempName,
                               const QString& server, const QString& login, const QString& password,
                               const QString& remoteDir, const QString& localFolder, const QString& context,
                               bool logOnly, FtpTransfer transfer)
{
    // The prefix is used only in the paths shown in messages. The upload itself receives the
    // folder in remoteDir.
    const QString remotePrefix = remoteDir.isEmpty() ? QString() : remoteDir + QLatin1Char('/');
    // The local file is read under its final name. The temporary name exists only on the server
    // until the rename.
    const QString localPath = normalizeSeparators(localFolder) + QLatin1Char('/') + finalName;

    FtpUpload upload;
    upload.remoteDir = normalizeSeparators(remoteDir);
    upload.remoteName = tempName;
    // An empty renameTo means the file is uploaded directly under its final name, with no rename
    // step.
    upload.renameTo = finalName == tempName ? QString() : finalName;
    upload.ascii = transfer == FtpTransfer::Ascii;

    const FtpServer target = FtpServer::fromSetting(server, login, password);
    FtpUploadOutcome outcome;
    outcome.serverName = target.displayName();
    FtpResult result;
    QFile file(localPath);
    // The whole file is read into memory before connecting. A file that cannot be opened is
    // reported as a failed put, using the file's own error text.
    if (file.open(QIODevice::ReadOnly)) {
        upload.data = file.readAll();
        file.close();
        result = ftp.upload(target, upload);
    } else {
        result.failure = FtpResult::Failure::Put;
        result.description = file.errorString();
    }
    if (result.ok()) {
        outcome.sent = true;
        return outcome;
    }

    // The server's reply never holds the password, but mask it all the same.
    QString reason = maskEncryptionKey(result.description, ctx.platform.GdprEncryptionKey);
    // Passwords shorter than four characters are not masked. Replacing a one-character password
    // would blank every occurrence of that character in the reason.
    if (password.size() >= 4)
        reason.replace(password, kMaskedPassword);
    outcome.serverDown = result.serverDown;
    outcome.fault = result.fault;
    outcome.reason = reason;

    // The entries are the program's own texts, directly after the time; what
    // the server said follows on a line of its own.
    if (result.failure == FtpResult::Failure::Rename) {
        ctx.log.write(ctx.log.stamp() + QStringLiteral("Could not rename remote file") + remotePrefix + tempName + kCrLf
                      + reason);
        return outcome;
    }
    // A failed connection, login or change of folder shows as a failed put.
    // The log keeps it also when it is shown: a message window on an
    // unattended machine may be closed unread.
    const QString text = putFailureText(context, localPath, remotePrefix + tempName, server, login) + reason;
    ctx.log.write(ctx.log.stamp() + text);
    if (!logOnly)
        ctx.person.showMessage(text);
    return outcome;
}

} // namespace quorvel
