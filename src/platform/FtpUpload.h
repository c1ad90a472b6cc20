#pragma once
// Every file sent to an FTP server goes through `FtpUploadFile`: it is
// stored under a temporary name and then renamed, so the receiving side
// never picks up a half-written file.

#include <QString>

namespace quorvel {

struct Context;
class FtpClient;

// Sends localFolder/finalName to `server` ("host" or "host:port") as
// `tempName` in `remoteDir` (empty: the account's start folder), then
// renames it to `finalName` when the names differ. True when the file is on
// the server under its final name.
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
bool FtpUploadFile(Context& ctx, const QString& finalName, const QString& tempName, const QString& server,
                   const QString& login, const QString& password, const QString& remoteDir,
                   const QString& localFolder, const QString& context, bool logOnly,
                   FtpTransfer transfer = FtpTransfer::Ascii);
bool FtpUploadFile(Context& ctx, FtpClient& ftp, const QString& finalName, const QString& tempName,
                   const QString& server, const QString& login, const QString& password, const QString& remoteDir,
                   const QString& localFolder, const QString& context, bool logOnly,
                   FtpTransfer transfer = FtpTransfer::Ascii);

} // namespace quorvel
