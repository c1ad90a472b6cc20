#pragma once
// Talking to an FTP server: plain FTP, passive mode, as the peers speak it.
// One file is sent in a session of its own (upload); fetching a folder lists,
// downloads and deletes through one session that keeps its login between
// commands. The password never appears in a failure text.

#include "core/ServerFault.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace quorvel {

struct FtpServer {
    QString host;
    int port = 21;
    QString login;
    QString password;

    // "host" or "host:port" as settings hold it.
    static FtpServer fromSetting(const QString& server, const QString& login, const QString& password);
    // How the log names the server: "FTP server host:port".
    QString displayName() const;
};

struct FtpUpload {
    QString remoteDir;  // changed to first when not empty (a failed change fails the upload)
    QString remoteName; // the name the file is stored under, as the server reads it
    QString renameTo;   // when not empty, remoteName is renamed to it after a good put
    QByteArray data;
    bool ascii = true; // ASCII type: every line end (CR LF or LF) goes on the wire as CR LF once
};

struct FtpResult {
    enum class Failure { None, Connect, Login, Folder, Put, Rename, List, Size, Get, Delete };
    Failure failure = Failure::None;
    QString description; // what went wrong, with the server's last reply where there was one
    // The server itself failed rather than the one command: the connection
    // was refused or lost, the login refused, or the server stopped
    // answering within the time-out. Nothing more should be sent to it in
    // this pass.
    bool serverDown = false;
    // What the server did, when it is down: a refused login holds back that
    // login alone.
    ServerFault fault = ServerFault::NoAnswer;

    bool ok() const { return failure == Failure::None; }
};

// Several commands on one server under one login (the connection is made by
// the first command and kept while the session lives). A remote folder is
// taken as the server reads it: relative to the login folder, or absolute
// when it starts with "/"; "" is the login folder itself. A name is a plain
// name inside that folder: one with "/", "\", a line break or NUL is refused
// before anything is sent.
class FtpSession {
public:
    virtual ~FtpSession() = default;

    // The names the server lists in `remoteDir` (NLST): files and folders
    // alike, in the server's order, without "." and "..". A folder that
    // cannot be changed to fails with Failure::Folder.
    virtual FtpResult listNames(const QString& remoteDir, QStringList& names) = 0;
    // The size in bytes of the file remoteDir/name as the server stores it
    // (SIZE, in binary type). A name the server gives no size for (a
    // folder, a missing file) fails with Failure::Size and the server's
    // answer.
    virtual FtpResult fileSize(const QString& remoteDir, const QString& name, qint64& size) = 0;
    // Writes remoteDir/name into `sink`. ASCII type gives the lines with LF
    // alone, as files are kept here; binary type gives the bytes as stored.
    // A sink that refuses a write fails the download (Failure::Get), with
    // the sink's file and the reason it gives ("No space left on device"
    // also for a disk that fills part-way through a block).
    virtual FtpResult download(const QString& remoteDir, const QString& name, QIODevice& sink, bool ascii) = 0;
    // Deletes remoteDir/name on the server.
    virtual FtpResult remove(const QString& remoteDir, const QString& name) = 0;
};

class FtpClient {
public:
    virtual ~FtpClient() = default;
    // One session: log in, change folder, store, rename. Nothing after the
    // first failing step is tried; the connection is closed on every path.
    virtual FtpResult upload(const FtpServer& server, const FtpUpload& upload) = 0;
    // A session on `server`; nothing is sent until its first command.
    virtual std::unique_ptr<FtpSession> openSession(const FtpServer& server) = 0;
};

} // namespace quorvel
