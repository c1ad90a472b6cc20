#include "adapters/CurlFtpClient.h"

#include "adapters/CurlGlobal.h"
#include "adapters/FtpListing.h"
#include "core/WholeWrite.h"

#include <QFileDevice>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

#include <sys/socket.h>

namespace quorvel {

namespace {

using Failure = FtpResult::Failure;

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using SList = std::unique_ptr<curl_slist, ListDeleter>;

struct Source {
    QByteArray data;
    qsizetype position = 0;
    bool started = false; // the server accepted the store command and asked for data
};

size_t readSource(char* buffer, size_t size, size_t count, void* user)
{
    auto* source = static_cast<Source*>(user);
    source->started = true;
    const qsizetype left = source->data.size() - source->position;
    const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
    memcpy(buffer, source->data.constData() + source->position, size_t(n));
    source->position += n;
    return size_t(n);
}

// A listing as it arrives, up to its limit: a server that sends more has
// the transfer stopped there.
struct Listing {
    QByteArray bytes;
    qsizetype limit = 0;
    bool tooLarge = false;
};

size_t writeListing(char* data, size_t size, size_t count, void* user)
{
    auto* listing = static_cast<Listing*>(user);
    const qsizetype n = qsizetype(size * count);
    if (n > listing->limit - listing->bytes.size()) {
        listing->tooLarge = true;
        return 0;
    }
    listing->bytes.append(data, n);
    return size * count;
}

size_t ignoreBytes(char*, size_t size, size_t count, void*)
{
    return size * count;
}

struct Sink {
    QIODevice* device = nullptr;
    QString refusal; // why the device did not take a block; empty while it does
};

size_t writeSink(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    sink->refusal = writeWhole(*sink->device, data, qint64(size * count));
    return sink->refusal.isEmpty() ? size * count : 0;
}

// How a failed local write names its file, when the device is one.
QString localFileShown(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file && !file->fileName().isEmpty() ? QLatin1Char(' ') + file->fileName() : QString();
}

// The server's replies as a failure text wants them: the last one, and
// the one to the SIZE command.
struct Replies {
    QByteArray last;
    QByteArray toSize;
    bool sizeAsked = false;
};

// Keeps the server's last reply line, and the reply to SIZE.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* replies = static_cast<Replies*>(user);
    QByteArray line(data, qsizetype(size));
    line = line.trimmed();
    if (type == CURLINFO_HEADER_OUT) {
        replies->sizeAsked = line.startsWith("SIZE ");
        return 0;
    }
    if (type != CURLINFO_HEADER_IN || line.isEmpty())
        return 0;
    replies->last = line;
    if (replies->sizeAsked)
        replies->toSize = line;
    replies->sizeAsked = false;
    return 0;
}

// libcurl turns every LF of an ASCII upload into CR LF by itself, so lines
// that already end in CR LF are handed over with LF alone.
QByteArray forAsciiUpload(const QByteArray& data)
{
    QByteArray out = data;
    out.replace("\r\n", "\n");
    return out;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A name that would leave its folder, or change the command it is sent in.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !hasLineBreak(name) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

SList list(std::initializer_list<QByteArray> lines)
{
    SList l;
    for (const QByteArray& line : lines)
        l.reset(curl_slist_append(l.release(), line.constData()));
    return l;
}

QByteArray hostPart(const FtpServer& server)
{
    const QString host = server.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + server.host + QLatin1Char(']')
                                                                : server.host;
    return "ftp://" + host.toUtf8() + ":" + QByteArray::number(server.port) + "/";
}

// The URL path of a folder for libcurl's single-CWD method: the whole folder
// goes into one CWD, relative to the login folder unless it starts with "/"
// (which the URL must carry encoded, or it would only separate).
QByteArray folderPath(const QString& remoteDir)
{
    if (remoteDir.isEmpty())
        return QByteArray();
    QByteArray path = QUrl::toPercentEncoding(remoteDir, "/");
    if (path.startsWith('/'))
        path.replace(0, 1, "%2F");
    return path + "/";
}

// The errors that say the server as a whole is out of reach, not that it
// refused one command: nothing reached it, it stopped answering within the
// time-out, the connection broke, or it refused the login.
bool meansServerDown(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return true;
    default:
        return false;
    }
}

// What a server that is down did: refused the login, turned the connection
// away (refused it, or answered 421, as a server does that allows a client
// no more connections; libcurl reports that as a time-out), or did not
// answer.
ServerFault faultOf(CURLcode rc, const QByteArray& lastReply)
{
    if (rc == CURLE_LOGIN_DENIED)
        return ServerFault::LoginRefused;
    if (rc == CURLE_COULDNT_CONNECT || lastReply.startsWith("421"))
        return ServerFault::ConnectionRefused;
    return ServerFault::NoAnswer;
}

// A server that did not answer within the time-out is not asked to say
// goodbye as well: its connection is cut, so closing the handle does not
// wait out a second time-out for the answer to QUIT.
void cutSilentConnection(CURL* h, CURLcode rc)
{
    if (rc != CURLE_OPERATION_TIMEDOUT)
        return;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

FtpResult failure(Failure kind, const QString& description)
{
    FtpResult result;
    result.failure = kind;
    result.description = description;
    return result;
}

// What every command shares: the server, the login, passive mode, time
// limits and the record of the server's last reply.
struct Command {
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    Replies replies;
    CURL* handle = nullptr;
    long deadline = 0;

    void prepare(CURL* h, const FtpServer& server, const QByteArray& url, long connectTimeout, long stallTimeout)
    {
        handle = h;
        deadline = kFtpDeadlineTimes * stallTimeout;
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_USERNAME, server.login.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectTimeout);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallTimeout);
        // The low-speed limit watches transfers only; a server that falls
        // silent between commands (before a rename's answer, say) would
        // otherwise be waited for two minutes per command, closing included.
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallTimeout);
        // Neither watches a transfer that creeps in just fast enough never
        // to stall: the whole command has a deadline as well.
        curl_easy_setopt(h, CURLOPT_TIMEOUT, deadline);
        curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr); // passive
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, onDebug);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, &replies);
    }

    QString why(CURLcode rc) const
    {
        QString text = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
        // libcurl calls a 421 a time-out, though the server answered at once.
        if (rc == CURLE_OPERATION_TIMEDOUT && replies.last.startsWith("421"))
            text = QStringLiteral("The server turned the connection away");
        else if (rc == CURLE_OPERATION_TIMEDOUT && deadlinePassed())
            text = QStringLiteral("Not done within the FTP command's deadline of %1 seconds").arg(deadline);
        if (!replies.last.isEmpty())
            text += QStringLiteral(" (server: ") + QString::fromUtf8(replies.last) + QLatin1Char(')');
        return text;
    }

    // Whether the command took its whole deadline, rather than ending on
    // its connect or stall time-out.
    bool deadlinePassed() const
    {
        curl_off_t micros = 0;
        curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME_T, &micros);
        return micros >= curl_off_t(deadline) * 900000; // its own clock may read a little short
    }

    // The step a failed session command stopped at; `own` is the command's
    // own step (list, get or delete).
    FtpResult failed(CURLcode rc, Failure own) const
    {
        FtpResult result = stepOf(rc, own);
        result.serverDown = meansServerDown(rc);
        result.fault = faultOf(rc, replies.last);
        return result;
    }

    FtpResult stepOf(CURLcode rc, Failure own) const
    {
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_URL_MALFORMAT:
        case CURLE_WEIRD_SERVER_REPLY:
            return failure(Failure::Connect, why(rc));
        case CURLE_LOGIN_DENIED:
            return failure(Failure::Login, why(rc));
        case CURLE_REMOTE_ACCESS_DENIED:
            // libcurl's word for a folder it could not change to.
            return failure(Failure::Folder, why(rc));
        default:
            return failure(own, why(rc));
        }
    }
};

class CurlFtpSession final : public FtpSession {
public:
    CurlFtpSession(FtpServer server, long connectTimeout, long stallTimeout, qsizetype listingLimit)
        : m_server(std::move(server)), m_connectTimeout(connectTimeout), m_stallTimeout(stallTimeout),
          m_listingLimit(listingLimit)
    {
    }
    // Closing the connection still talks to the server (QUIT): the handle must
    // no longer point at the last command's reply record by then.
    ~CurlFtpSession() override
    {
        if (m_easy)
            curl_easy_reset(m_easy.get());
    }

    FtpResult listNames(const QString& remoteDir, QStringList& names) override
    {
        names.clear();
        if (hasLineBreak(remoteDir))
            return failure(Failure::List, QStringLiteral("The remote folder holds a line break"));
        Command command;
        CURL* h = begin(command, folderPath(remoteDir));
        if (!h)
            return noSession();
        Listing listing{QByteArray(), m_listingLimit};
        curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeListing);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
        const CURLcode rc = curl_easy_perform(h);
        cutSilentConnection(h, rc);
        if (listing.tooLarge)
            return failure(Failure::List, QStringLiteral("The listing of ") + remoteDir
                                              + QStringLiteral(" is larger than ") + ftpListingLimitText(m_listingLimit)
                                              + QStringLiteral(": not read"));
        if (rc != CURLE_OK)
            return command.failed(rc, Failure::List);
        names = namesInFtpListing(listing.bytes);
        return {};
    }

    FtpResult fileSize(const QString& remoteDir, const QString& name, qint64& size) override
    {
        size = -1;
        if (hasLineBreak(remoteDir) || !isPlainName(name))
            return failure(Failure::Size, QStringLiteral("Not a plain file name: ") + name);
        Command command;
        CURL* h = begin(command, folderPath(remoteDir) + QUrl::toPercentEncoding(name));
        if (!h)
            return noSession();
        // No transfer: TYPE I, then SIZE; a size the server does not give is
        // no failure to libcurl, only an unknown length.
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
        // libcurl hands the size over as header lines too, to standard
        // output unless told otherwise.
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, ignoreBytes);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, ignoreBytes);
        const CURLcode rc = curl_easy_perform(h);
        if (rc != CURLE_OK) {
            cutSilentConnection(h, rc);
            return command.failed(rc, Failure::Size);
        }
        curl_off_t length = -1;
        if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0
            || !command.replies.toSize.startsWith("213")) {
            const QByteArray answer = command.replies.toSize.isEmpty() ? command.replies.last : command.replies.toSize;
            return failure(Failure::Size, QStringLiteral("The server gives no size for ") + name
                                              + QStringLiteral(" (server: ") + QString::fromUtf8(answer)
                                              + QLatin1Char(')'));
        }
        size = qint64(length);
        return {};
    }

    FtpResult download(const QString& remoteDir, const QString& name, QIODevice& sink, bool ascii) override
    {
        if (hasLineBreak(remoteDir) || !isPlainName(name))
            return failure(Failure::Get, QStringLiteral("Not a plain file name: ") + name);
        Command command;
        CURL* h = begin(command, folderPath(remoteDir) + QUrl::toPercentEncoding(name));
        if (!h)
            return noSession();
        Sink target{&sink};
        // libcurl gives an ASCII download's lines with LF alone on this platform.
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeSink);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
        const CURLcode rc = curl_easy_perform(h);
        if (rc == CURLE_OK)
            return {};
        cutSilentConnection(h, rc);
        if (!target.refusal.isEmpty())
            return failure(Failure::Get, QStringLiteral("Could not write the local file") + localFileShown(sink)
                                             + QStringLiteral(": ") + target.refusal);
        return command.failed(rc, Failure::Get);
    }

    FtpResult remove(const QString& remoteDir, const QString& name) override
    {
        if (hasLineBreak(remoteDir) || !isPlainName(name))
            return failure(Failure::Delete, QStringLiteral("Not a plain file name: ") + name);
        Command command;
        CURL* h = begin(command, folderPath(remoteDir));
        if (!h)
            return noSession();
        // No transfer: change to the folder, then delete there.
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        const SList after = list({"DELE " + name.toUtf8()});
        curl_easy_setopt(h, CURLOPT_POSTQUOTE, after.get());
        const CURLcode rc = curl_easy_perform(h);
        if (rc == CURLE_OK)
            return {};
        cutSilentConnection(h, rc);
        return command.failed(rc, Failure::Delete);
    }

private:
    // The session's handle, its options cleared and set for `command` on the
    // URL path `path`. The connection stays open in the handle, so later
    // commands need no new login. Null when no handle could be made.
    CURL* begin(Command& command, const QByteArray& path)
    {
        ensureCurlInitialised();
        if (!m_easy)
            m_easy.reset(curl_easy_init());
        else
            curl_easy_reset(m_easy.get());
        CURL* h = m_easy.get();
        if (!h)
            return nullptr;
        command.prepare(h, m_server, hostPart(m_server) + path, m_connectTimeout, m_stallTimeout);
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        return h;
    }

    static FtpResult noSession() { return failure(Failure::Connect, QStringLiteral("Could not start an FTP session")); }

    FtpServer m_server;
    long m_connectTimeout;
    long m_stallTimeout;
    qsizetype m_listingLimit;
    Easy m_easy;
};

} // namespace

CurlFtpClient::CurlFtpClient(long connectTimeoutSeconds, long stallTimeoutSeconds, qsizetype listingLimit)
    : m_connectTimeout(connectTimeoutSeconds), m_stallTimeout(stallTimeoutSeconds), m_listingLimit(listingLimit)
{
}

std::unique_ptr<FtpSession> CurlFtpClient::openSession(const FtpServer& server)
{
    return std::make_unique<CurlFtpSession>(server, m_connectTimeout, m_stallTimeout, m_listingLimit);
}

FtpResult CurlFtpClient::upload(const FtpServer& server, const FtpUpload& upload)
{
    if (hasLineBreak(upload.remoteDir) || hasLineBreak(upload.remoteName) || hasLineBreak(upload.renameTo)
        || upload.remoteName.isEmpty())
        return failure(Failure::Put, QStringLiteral("The remote folder or file name is empty or holds a line break"));

    ensureCurlInitialised();
    Easy easy(curl_easy_init());
    if (!easy)
        return failure(Failure::Connect, QStringLiteral("Could not start an FTP session"));
    CURL* h = easy.get();

    // The name goes into the URL whole ("/" encoded too) and is stored as
    // given, relative to the folder set below or absolute when it starts with "/".
    Command command;
    command.prepare(h, server, hostPart(server) + QUrl::toPercentEncoding(upload.remoteName), m_connectTimeout,
                    m_stallTimeout);

    Source source;
    source.data = upload.ascii ? forAsciiUpload(upload.data) : upload.data;
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, upload.ascii ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readSource);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);

    SList before;
    if (!upload.remoteDir.isEmpty())
        before = list({"CWD " + upload.remoteDir.toUtf8()});
    curl_easy_setopt(h, CURLOPT_QUOTE, before.get());
    SList after;
    if (!upload.renameTo.isEmpty())
        after = list({"RNFR " + upload.remoteName.toUtf8(), "RNTO " + upload.renameTo.toUtf8()});
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, after.get());

    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK)
        return {};
    cutSilentConnection(h, rc);

    Failure kind = Failure::Put;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
        kind = source.started ? Failure::Put : Failure::Connect;
        break;
    case CURLE_LOGIN_DENIED:
        kind = Failure::Login;
        break;
    case CURLE_QUOTE_ERROR:
        // Commands before the store change the folder; those after it rename.
        kind = source.started ? Failure::Rename : Failure::Folder;
        break;
    default:
        break;
    }
    FtpResult result = failure(kind, command.why(rc));
    result.serverDown = meansServerDown(rc);
    result.fault = faultOf(rc, command.replies.last);
    return result;
}

} // namespace quorvel
