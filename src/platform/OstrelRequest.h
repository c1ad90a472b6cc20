#pragma once
// The one request routine of the web platform's REST API (`SubmitToOstrel`)
// and the success test that every caller applies to its replies.

#include "adapters/CurlHttpClient.h"

#include <QString>

namespace quorvel {

struct Context;
struct PlatformConfig;

// The reply of a request that could not be made.
inline constexpr char kQuorvelNothing[] = "Quorvel_Nothing";
// A reply is successful only when it starts with exactly these 19 characters.
inline constexpr char kSuccessPrefix[] = "{\"status\":\"success\"";

bool isSuccessReply(const QString& reply);

// A value taken from data (an id, a file name, an e-mail address) made safe
// for a URL path or query: UTF-8, percent-encoded except A-Z a-z 0-9 - . _ ~.
QString encodeUrlValue(const QString& value);

// The seconds a platform call may take to connect, and may stand without a
// byte moving: platform.ini's PlatformTimeoutSeconds when it is a whole
// number from 1 to 600, else 60.
long platformTimeoutSeconds(const PlatformConfig& platform);

// A whole platform call (connecting, sending, the reply to its last byte)
// may take this many times platformTimeoutSeconds, so that a reply that
// creeps in just fast enough never to stall cannot hold the program longer.
inline constexpr long kPlatformDeadlineTimes = 5;
long platformDeadlineSeconds(const PlatformConfig& platform);

// An HTTP client with the platform's time-outs and deadline.
CurlHttpClient platformHttpClient(const PlatformConfig& platform);

// How the log and the pass's list of dead servers name the platform that
// answers at `baseUrl`: "platform " and its scheme, host and port
// ("platform https://api.example.com").
QString platformServerName(const QString& baseUrl);

// What one request to the platform gave.
struct OstrelExchange {
    bool answered = false; // a reply arrived (whatever its status)
    QString reply;         // its text; "" when none arrived
    int httpStatus = 0;    // its HTTP status; 0 when none arrived
    QString redirect;      // where a 3xx reply's Location points, as far as a log line shows it
    // Why no reply arrived, naming the address but never the key. A reply
    // too large to read counts as arrived-but-unreadable: `answered` stays
    // false and `tooLarge` is set, since the platform did answer.
    QString failure;
    bool tooLarge = false;
};

// The request routine below without its own failure report: the same
// headers, body and throttling, and what came of it. For callers that
// report the failure themselves, once, with the call it belongs to.
OstrelExchange exchangeWithOstrel(Context& ctx, HttpClient& http, const QString& body, const QString& url,
                                  const QString& apiKey, const QString& method);
// The same over a client with the platform's time-outs and deadline.
OstrelExchange exchangeWithOstrel(Context& ctx, const QString& body, const QString& url, const QString& apiKey,
                                  const QString& method);

// Sends `body` (also with GET; empty means none) with `method` to `url` with
// the platform's fixed headers (Accept, "Authorization: Bearer " + key,
// Cache-Control, Content-Type, in that order) and returns the reply text,
// whatever the HTTP status. While the platform answers with an
// X-RateLimit-Remaining of 0 it logs a pause line, sleeps Retry-After + 1
// seconds (15 without a usable Retry-After) through the context's clock and
// sends the same request again. A reply whose header is missing, empty or
// not a whole number gives no count and is not throttled; the log says so
// once per run. When no reply arrives: logged (logOnly) or shown, and the
// result is "Quorvel_Nothing". `httpStatus`, when given, receives the HTTP
// status of the reply returned (0 when none arrived), for callers that log it.
// The client is made with the platform's time-outs and deadline.
QString SubmitToOstrel(Context& ctx, const QString& body, const QString& url, const QString& apiKey,
                       const QString& method, bool logOnly, int* httpStatus = nullptr);
// The same over a given client.
QString SubmitToOstrel(Context& ctx, HttpClient& http, const QString& body, const QString& url, const QString& apiKey,
                       const QString& method, bool logOnly, int* httpStatus = nullptr);

} // namespace quorvel
