#pragma once
// One blocking HTTP(S) exchange. Certificates and host names are verified;
// only http:// and https:// addresses are accepted.

#include "core/Status.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace quorvel {

struct HttpHeader {
    QByteArray name;
    QByteArray value;
};

struct HttpRequest {
    QByteArray method = "GET"; // GET, POST, PUT, DELETE
    QString url;
    std::vector<HttpHeader> headers; // sent in this order, after Host
    QByteArray body;                 // sent as it stands; an empty body is not sent with GET or DELETE
};

struct HttpResponse {
    int status = 0; // the final response's status code
    QByteArray body;
    std::vector<HttpHeader> headers; // of the final response, in the order received
    QByteArray rawHeaders;           // those header lines as received, each ended by CR LF

    // The value of the first header of that name (compared without case), or
    // nullptr when there is none.
    const QByteArray* header(const QByteArray& name) const;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Sends `request` and waits for the whole reply. Succeeds whenever a reply
    // arrived, whatever its status code; fails when none did (no connection,
    // unknown host, time-out, bad address), with a text naming the address.
    // A reply that arrived but was too large to read fails with the native
    // code kHttpReplyTooLarge: the server answered.
    virtual Status send(const HttpRequest& request, HttpResponse& response) = 0;
};

inline constexpr char kHttpReplyTooLarge[] = "reply too large";

} // namespace quorvel
