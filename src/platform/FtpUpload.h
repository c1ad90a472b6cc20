#pragma once
// Every file sent to an FTP server goes through `FtpUploadFile`: it is
// stored under a temporary name and then renamed, so the receiving side
// never picks up a half-written file.

#include "core/ServerFault.h"

#include <QString>

namespace quorvel {

struct Context;
class FtpClient;

// What became of one upload. It converts to true when the file is on the
// server under its final name.
struct FtpUploadOutcome {
    bool sent = false;
    // The server itself failed (connection refused or lost, login refused,
    // no answer within the time-out): the caller sends it nothing more this
    // pass (AppState::deadServers, under `serverName`).
    bool serverDown = false;
    ServerFault fault = ServerFault::NoAnswer; // what the server did, when it is down
    QString serverName;                        // as the log names the server: "FTP server host:port"
    QString reason; // the server's reply or the local failure, password masked; empty when sent

    explicit operator bool() const { return sent; }
};

// Sends localFolder/finalName to `server` ("host" or "host:port") as
// `tempName` in `remoteDir` (empty: the account's start folder), then
// renames it to `finalName` when the names differ.
//
// A failed connection, login, change of folder or put: the failure text
// (context, "ftp failed.", local and remote path, server, login and the
// password as eight asterisks, then the server's reply on a line of its own)
// is logged directly after the time and, unless `logOnly`, also shown; no
// rename is tried. A failed rename is always logged: the time directly followed by
// "Could not rename remote file" and the remote path, then the reply.
//
// Text files go in ASCII mode; an archive or any other binary file in
// binary mode, which keeps its bytes.
enum class FtpTransfer { Ascii, Binary };
FtpUploadOutcome FtpUploadFile(Context& ctx, const QString& finalName, const QString& tempName, const QString& server,
                               const QString& login, const QString& password, const QString& remoteDir,
                               const QString& localFolder, const QString& context, bool logOnly,
                               FtpTransfer transfer = FtpTransfer::Ascii);
FtpUploadOutcome FtpUploadFile(Context& ctx, FtpClient& ftp, const QString& finalName, const QString& tempName,
                               const QString& server, const QString& login, const QString& password,
                               const QString& remoteDir, const QString& localFolder, const QString& context,
                               bool logOnly, FtpTransfer transfer = FtpTransfer::Ascii);

} // namespace quorvel
