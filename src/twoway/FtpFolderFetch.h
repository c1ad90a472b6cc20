#pragma once
// Fetching the files a back office leaves on an FTP server: every file of a
// remote folder is downloaded into a local folder and then removed from the
// server. A file is removed only once its local copy is whole: as long as
// the server gave its size before the transfer, still that size after it
// (a file still growing is left for the next run), and, where the caller
// asks, readable to its end. A name the server lists is used only when it
// names a file inside the local folder, and a local file is never
// replaced: the same bytes are the same file come again (the server's copy
// is dropped), other bytes wait on the server until the local file of that
// name is gone.

#include <QList>
#include <QString>

#include <functional>

namespace quorvel {

struct Context;
class FtpClient;
class FtpSession;

struct FetchedFile {
    enum class Outcome {
        Fetched,        // the local file is whole and has the name
        UnsafeName,     // the name would leave the local folder; nothing was transferred
        NotTransferred, // the size, the download or the local write failed; the server keeps the file
        NotWhole,       // the copy is not the whole file (still growing, cut short, not readable to
                        // its end); the server keeps it for the next run
        SameAsLocal,    // the local file of that name holds the same bytes: the server's copy is the
                        // same file come again and is dropped
        LocalWaiting,   // another local file has that name: the server's copy waits until it is gone
    };
    QString name; // as the server listed it
    Outcome outcome = Outcome::Fetched;
    QString reason;          // why it was not fetched
    bool serverDown = false; // the failure was the server's as a whole
    bool removed = false;    // taken off the server (only ever after a whole fetch, or the same bytes)
    QString removeFailure;   // what the server said when it could not be removed
};

struct FolderFetch {
    bool listed = false; // the server gave its listing
    QString listFailure; // why not (nothing was fetched then)
    // Why the server stopped answering part way (a lost connection, no
    // answer within the time-out); the listed files after it were not tried.
    QString serverLost;
    QList<FetchedFile> files;
};

// Whether the local copy at `path` is the whole file: "" when it is, else why not.
using WholeCheck = std::function<QString(const QString& path)>;

// A name the server listed that may become localFolder/name: a plain name
// (no "/", "", "." or "..") without control characters. Any other is
// refused (FetchedFile::Outcome::UnsafeName) and stays on the server.
bool isFetchableName(const QString& name);

// Lists `remoteFolder` and fetches each listed name that `wanted` accepts
// (all when it is empty), in the listed order, into localFolder/name as
// above: the bytes go to a hidden temporary file beside it, which takes the
// name only once the copy is whole (`whole`, when given, checks it too) and
// the name is free. `ascii`: the file is a text whose lines end in LF here,
// whatever they end in on the server (CR LF and a lone CR become LF, as an
// ASCII transfer gives them); it still comes in binary, so that its length
// can be held against the size the server gave.
FolderFetch fetchRemoteFolder(FtpSession& session, const QString& remoteFolder, const QString& localFolder, bool ascii,
                              const std::function<bool(const QString& name)>& wanted = {},
                              const WholeCheck& whole = {});

// `text` (a server's reply) with `password` shown as eight asterisks.
QString maskedFtpReply(QString text, const QString& password);

// GetFtpFiles: the XML link's fetch of its remote folder (every file, lines
// ending in LF) into its local folder, before the local folder is read.
// `server` is "host" or "host:port"; nothing is done when it is empty. An
// empty remote folder is the server's root. Each fetched file is logged
// (" - Transferred: "); a failed one is logged (" - Could not transfer file")
// and added to the error text with its remote path (a local write that
// failed gives the system's reason and the local path), and so is a name
// that is refused; past the first ten of each kind one line counts the
// rest. A file that is not whole yet, one the same as the local file of its
// name (dropped from the server) and one waiting for the local file of its
// name to go each get one line. A server that cannot be reached or listed
// (its listing past kFtpListingLimit included) is logged and counts as an
// empty folder. True when no listed file failed.
bool GetFtpFiles(Context& ctx, const QString& server, const QString& login, const QString& password,
                 const QString& localFolder, const QString& remoteFolder);
bool GetFtpFiles(Context& ctx, FtpClient& ftp, const QString& server, const QString& login, const QString& password,
                 const QString& localFolder, const QString& remoteFolder);

} // namespace quorvel
