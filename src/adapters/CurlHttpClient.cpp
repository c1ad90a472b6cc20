#include "adapters/CurlHttpClient.h"

#include "adapters/CurlGlobal.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace quorvel {

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Where the body goes, and whether it outgrew the limit.
struct BodySink {
    QByteArray& body;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    // A reply sent without its length (in chunks) is only known too large here.
    if (size_t(sink->body.size()) + n > size_t(kMaxHttpReplyBytes)) {
        sink->tooLarge = true;
        return 0; // ends the transfer
    }
    sink->body.append(data, qsizetype(n));
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* response = static_cast<HttpResponse*>(user);
    QByteArray line(data, qsizetype(size * count));
    if (line.startsWith("HTTP/")) {
        // A new response begins (after a 100 Continue, say): keep only the last one's headers.
        response->headers.clear();
        response->rawHeaders.clear();
        return size * count;
    }
    QByteArray trimmed = line;
    while (trimmed.endsWith('\n') || trimmed.endsWith('\r'))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return size * count;
    response->rawHeaders += trimmed + "\r\n";
    const qsizetype colon = trimmed.indexOf(':');
    if (colon > 0)
        response->headers.push_back({trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
    return size * count;
}

// Whether the exchange on `h` took its whole deadline, rather than ending
// on its connect or stall time-out.
bool deadlinePassed(CURL* h, long deadlineSeconds)
{
    curl_off_t micros = 0;
    curl_easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &micros);
    return micros >= curl_off_t(deadlineSeconds) * 900000; // its own clock may read a little short
}

bool hasHeader(const HttpRequest& request, const char* name)
{
    for (const HttpHeader& h : request.headers) {
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

CurlHttpClient::CurlHttpClient(long connectTimeoutSeconds, long stallTimeoutSeconds, long deadlineSeconds)
    : m_connectTimeout(connectTimeoutSeconds), m_stallTimeout(stallTimeoutSeconds), m_deadline(deadlineSeconds)
{
}

Status CurlHttpClient::send(const HttpRequest& request, HttpResponse& response)
{
    response = HttpResponse();
    ensureCurlInitialised();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return Status::failure(QStringLiteral("Could not start an HTTP request to %1").arg(request.url));
    CURL* h = easy.get();

    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, m_connectTimeout);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_stallTimeout);
    if (m_deadline > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT, m_deadline);
    // Redirects are answers in their own right: the caller decides what one
    // means, and a request is never carried, key and all, to another address.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    BodySink sink{response.body};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // A reply that announces a larger length is refused before it is read.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxHttpReplyBytes));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response);

    const QByteArray method = request.method.toUpper();
    const bool bodyless = request.body.isEmpty() && (method == "GET" || method == "DELETE");
    if (!bodyless) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
    }
    if (method != "POST" || bodyless)
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
    if (method == "GET" && bodyless)
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto add = [&headers](const QByteArray& line) {
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    };
    for (const HttpHeader& hd : request.headers)
        add(hd.name + ": " + hd.value);
    add("Expect:"); // no "100 Continue" round trip before a body
    if (!hasHeader(request, "Content-Type") && !bodyless)
        add("Content-Type:"); // curl's form default is not ours to send
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode rc = curl_easy_perform(h);
    if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        response.body.clear();
        return Status::failure(QStringLiteral("The reply is larger than %1 MB, more than the program reads (%2 %3)")
                                   .arg(kMaxHttpReplyBytes / (1024 * 1024))
                                   .arg(QString::fromLatin1(method), request.url),
                               QLatin1String(kHttpReplyTooLarge));
    }
    if (rc == CURLE_OPERATION_TIMEDOUT && m_deadline > 0 && deadlinePassed(h, m_deadline)) {
        response.body.clear();
        return Status::failure(QStringLiteral("No whole reply within the call's deadline of %1 seconds (%2 %3)")
                                   .arg(m_deadline)
                                   .arg(QString::fromLatin1(method), request.url));
    }
    if (rc != CURLE_OK) {
        const QString why = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
        return Status::failure(QStringLiteral("%1 (%2 %3)").arg(why, QString::fromLatin1(method), request.url));
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    return Status::success();
}

} // namespace quorvel
