#pragma once
// Order files sent to a back office's FTP server, under the pass's rule that
// one dead server costs one time-out: a server that failed at connection
// level (refused, no answer within the time-out, login refused) earlier in
// the pass is not tried again, and the order waits for the next pass,
// counted for the end-of-pass log line; a server that fails now is
// remembered for the rest of the pass.

#include <QString>

namespace quorvel {

struct Context;
class FtpClient;

// True when `serverName` ("FTP server host:port", "SQL Server host") has not
// failed earlier in this pass, nor refused `login`. Otherwise the order is
// counted as waiting for it and `failure` (when given) says so, with what
// the server did and its reason.
bool serverTakesOrders(Context& ctx, const QString& serverName, const QString& login, QString* failure);

// `server` as the log and the pass's list of dead servers name it.
QString ftpServerName(const QString& server);

struct OrderUpload {
    bool sent = false;
    // The file was not sent because its server failed earlier in the pass.
    bool waiting = false;
    // Why it was not sent: the file, the server and the server's reason
    // (password masked), for the order's error block.
    QString failure;
};

// Sends localFolder/finalName with FtpUploadFile unless its server failed
// earlier in the pass, or refused this login; `ftp` null means the real
// client. A server that fails now is remembered for the rest of the pass
// (a refused login for this login alone). A failed upload is
// logged by FtpUploadFile and, unless `silent`, shown.
OrderUpload uploadOrderFile(Context& ctx, FtpClient* ftp, const QString& finalName, const QString& tempName,
                            const QString& server, const QString& login, const QString& password,
                            const QString& remoteDir, const QString& localFolder, const QString& context, bool silent);

} // namespace quorvel
