#include "adapters/CurlFtpClient.h"

#include "adapters/CurlGlobal.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace quorvel {

namespace {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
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

// Keeps the server's last reply line, as a failure text wants it.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    QByteArray line(data, qsizetype(size));
    line = line.trimmed();
    if (!line.isEmpty())
        *static_cast<QByteArray*>(user) = line;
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

SList list(std::initializer_list<QByteArray> lines)
{
    SList l;
    for (const QByteArray& line : lines)
        l.reset(curl_slist_append(l.release(), line.constData()));
    return l;
}

} // namespace

CurlFtpClient::CurlFtpClient(long connectTimeoutSeconds, long stallTimeoutSeconds)
    : m_connectTimeout(connectTimeoutSeconds), m_stallTimeout(stallTimeoutSeconds)
{
}

FtpResult CurlFtpClient::upload(const FtpServer& server, const FtpUpload& upload)
{
    using Failure = FtpResult::Failure;
    FtpResult result;
    if (hasLineBreak(upload.remoteDir) || hasLineBreak(upload.remoteName) || hasLineBreak(upload.renameTo) ||
        upload.remoteName.isEmpty()) {
        result.failure = Failure::Put;
        result.description = QStringLiteral("The remote folder or file name is empty or holds a line break");
        return result;
    }

    ensureCurlInitialised();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        result.failure = Failure::Connect;
        result.description = QStringLiteral("Could not start an FTP session");
        return result;
    }
    CURL* h = easy.get();

    const QString host = server.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + server.host + QLatin1Char(']')
                                                                 : server.host;
    // The name goes into the URL whole ("/" encoded too) and is stored as
    // given, relative to the folder set below or absolute when it starts with "/".
    const QByteArray url = "ftp://" + host.toUtf8() + ":" + QByteArray::number(server.port) + "/" +
                           QUrl::toPercentEncoding(upload.remoteName);
    const QByteArray login = server.login.toUtf8();
    const QByteArray password = server.password.toUtf8();

    Source source;
    source.data = upload.ascii ? forAsciiUpload(upload.data) : upload.data;
    QByteArray lastReply;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERNAME, login.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, m_connectTimeout);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_stallTimeout);
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr); // passive
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, upload.ascii ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readSource);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &lastReply);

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
        return result;

    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
        result.failure = source.started ? Failure::Put : Failure::Connect;
        break;
    case CURLE_LOGIN_DENIED:
        result.failure = Failure::Login;
        break;
    case CURLE_QUOTE_ERROR:
        // Commands before the store change the folder; those after it rename.
        result.failure = source.started ? Failure::Rename : Failure::Folder;
        break;
    default:
        result.failure = Failure::Put;
        break;
    }
    QString why = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
    if (!lastReply.isEmpty())
        why += QStringLiteral(" (server: ") + QString::fromUtf8(lastReply) + QLatin1Char(')');
    result.description = why;
    return result;
}

} // namespace quorvel
