#pragma once
// Sending one file to an FTP server: plain FTP, passive mode, as the peers
// speak it. The password never appears in a failure text.

#include <QByteArray>
#include <QString>

namespace quorvel {

struct FtpServer {
    QString host;
    int port = 21;
    QString login;
    QString password;

    // "host" or "host:port" as settings hold it.
    static FtpServer fromSetting(const QString& server, const QString& login, const QString& password);
};

struct FtpUpload {
    QString remoteDir;   // changed to first when not empty (a failed change fails the upload)
    QString remoteName;  // the name the file is stored under, as the server reads it
    QString renameTo;    // when not empty, remoteName is renamed to it after a good put
    QByteArray data;
    bool ascii = true;   // ASCII type: every line end (CR LF or LF) goes on the wire as CR LF once
};

struct FtpResult {
    enum class Failure { None, Connect, Login, Folder, Put, Rename };
    Failure failure = Failure::None;
    QString description; // what went wrong, with the server's last reply where there was one

    bool ok() const { return failure == Failure::None; }
};

class FtpClient {
public:
    virtual ~FtpClient() = default;
    // One session: log in, change folder, store, rename. Nothing after the
    // first failing step is tried; the connection is closed on every path.
    virtual FtpResult upload(const FtpServer& server, const FtpUpload& upload) = 0;
};

} // namespace quorvel
