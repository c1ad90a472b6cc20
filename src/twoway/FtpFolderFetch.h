#pragma once
// Fetching the files a back office leaves on an FTP server: every file of a
// remote folder is downloaded into a local folder and then removed from the
// server. A file is removed only once its local copy is complete, so a
// failed transfer leaves it on the server for the next run. A name the
// server lists is used only when it names a file inside the local folder.

#include <QList>
#include <QString>

#include <functional>

namespace quorvel {

struct Context;
class FtpClient;
class FtpSession;

struct FetchedFile {
    enum class Outcome {
        Fetched,        // the local file is complete
        UnsafeName,     // the name would leave the local folder; nothing was transferred
        NotTransferred, // the download or the local write failed; the server keeps the file
    };
    QString name; // as the server listed it
    Outcome outcome = Outcome::Fetched;
    QString reason;        // why it was not fetched
    bool removed = false;  // taken off the server (only ever after a complete fetch)
    QString removeFailure; // what the server said when a fetched file could not be removed
};

struct FolderFetch {
    bool listed = false; // the server gave its listing
    QString listFailure; // why not (nothing was fetched then)
    QList<FetchedFile> files;
};

// A name the server listed that may become localFolder/name: a plain name
// (no "/", "\", "." or "..") without control characters. Any other is
// refused (FetchedFile::Outcome::UnsafeName) and stays on the server.
bool isFetchableName(const QString& name);

// Lists `remoteFolder` and fetches each listed name that `wanted` accepts
// (all when it is empty), in the listed order, into localFolder/name: the
// bytes go to a temporary file beside it that replaces any file of that name
// when complete. `ascii` chooses the transfer type (ASCII: lines end in LF).
FolderFetch fetchRemoteFolder(FtpSession& session, const QString& remoteFolder, const QString& localFolder, bool ascii,
                              const std::function<bool(const QString& name)>& wanted = {});

// `text` (a server's reply) with `password` shown as eight asterisks.
QString maskedFtpReply(QString text, const QString& password);

// GetFtpFiles: the XML link's fetch of its remote folder (every file, ASCII)
// into its local folder, before the local folder is read. `server` is
// "host" or "host:port"; nothing is done when it is empty. An empty remote
// folder is the server's root. Each fetched file is logged
// (" - Transferred: "); a failed one is logged (" - Could not transfer file")
// and added to the error text with its remote path (a local write that
// failed gives the system's reason and the local path), and so is a name
// that is refused; past the first ten of each kind one line counts the
// rest. A server that cannot be reached or listed (its listing past
// kFtpListingLimit included) is logged and counts as an empty folder. True
// when no listed file failed.
bool GetFtpFiles(Context& ctx, const QString& server, const QString& login, const QString& password,
                 const QString& localFolder, const QString& remoteFolder);
bool GetFtpFiles(Context& ctx, FtpClient& ftp, const QString& server, const QString& login, const QString& password,
                 const QString& localFolder, const QString& remoteFolder);

} // namespace quorvel
