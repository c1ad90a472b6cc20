#pragma once
// A test's own corner of the loopback REST stand-in (tests/servers/rest_standin.py):
// a base URL under a prefix no other test uses, replies scripted for it and
// the requests it received. A missing QUORVEL_TEST_REST_URL fails the test.

#include "adapters/HttpClient.h"
#include "platform/JsonValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::testing {

struct StandInReply {
    int status = 200;
    QByteArray body;
    // A header with no value is left out of the reply (X-RateLimit-Remaining
    // is otherwise sent as 100).
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> headers;
    // The body is sent this many times over (a large reply without a large script).
    int repeat = 1;
    // Sent in chunks, without a Content-Length.
    bool chunked = false;
    // Failures on cue: wait this many seconds before answering (a stalled
    // platform), close the connection without a reply (a lost one).
    double delay = 0;
    bool close = false;
    // A reply that creeps in: the body one byte every `drip` seconds, just
    // fast enough never to count as stalled.
    double drip = 0;
    // A reply broken off on its way: the whole body's length announced, only
    // its first `cut` bytes sent, then the connection closed (-1: not cut).
    int cut = -1;
    // The platform does the work as usual (the model's answer), and only then
    // stalls or closes: a change made whose reply never arrived. Status,
    // body and headers above are then not sent.
    bool pass = false;
};

// The platform's usual answer (the model's), for a call between scripted ones.
inline StandInReply asUsual()
{
    StandInReply r;
    r.pass = true;
    return r;
}

// A stalled call: no reply for `seconds`.
inline StandInReply stall(double seconds)
{
    StandInReply r;
    r.delay = seconds;
    return r;
}
// A reply of `body` sent one byte every `secondsPerByte`.
inline StandInReply drip(const QByteArray& body, double secondsPerByte = 1)
{
    StandInReply r;
    r.body = body;
    r.drip = secondsPerByte;
    return r;
}
// A 200 reply of `body` broken off after its first `bytes`.
inline StandInReply brokenOff(const QByteArray& body, int bytes)
{
    StandInReply r;
    r.body = body;
    r.cut = bytes;
    return r;
}
// The connection closed without a reply, after the platform did the work
// when `done`.
inline StandInReply lostReply(bool done = false)
{
    StandInReply r;
    r.close = true;
    r.pass = done;
    return r;
}

// The platform time-out for tests that do not measure it. The whole suite
// runs at once, beside other builds: a healthy call may then wait seconds
// for its turn on the machine, but never this long.
inline constexpr char kRoomyPlatformTimeout[] = "20";

struct StandInRequest {
    QByteArray method;
    QString path;                    // after the test's prefix, with the query
    std::vector<HttpHeader> headers; // as received, in order
    QByteArray body;

    const QByteArray* header(const QByteArray& name) const;
};

class RestStandIn {
public:
    RestStandIn();

    bool available() const { return !m_server.isEmpty(); }
    // The API endpoint a site of this test would be configured with.
    QString baseUrl() const { return m_server + m_prefix; }
    QString serverUrl() const { return m_server; }
    QString prefix() const { return m_prefix; }

    // Queues replies for `method` and `path` (relative to baseUrl(); with a
    // query it matches only that query).
    void script(const QByteArray& method, const QString& path, const std::vector<StandInReply>& replies);
    // Every request this test made, in order.
    std::vector<StandInRequest> requests() const;
    // The same as "METHOD path" lines, to compare a whole conversation.
    QStringList calls() const;

    // Gives this test's corner a platform that keeps customers and their
    // addresses, cost centres and users (the stand-in's Model), starting
    // from `seed`: {"customers":[...],"addresses":[...],"cost_centers":[...],
    // "users":[...]}. Customer calls are then answered from it.
    void seedModel(const QByteArray& seed);
    // The model's records now, in the seed's shape.
    JsonValue model() const;
    // The model's records as sorted texts, one per item, each named by its
    // customer's account, so that a test sees every item exactly once:
    // "customer <account>", "address <account> <label>" (the address's
    // `addressLabel` field), "cost centre <account> <code>", "user <account>
    // <e-mail>".
    QStringList modelItems(std::string_view addressLabel = "title") const;

private:
    QByteArray control(const QByteArray& method, const QString& path, const QByteArray& body) const;

    QString m_server;
    QString m_prefix;
};

} // namespace quorvel::testing
