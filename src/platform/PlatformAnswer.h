#pragma once
// What an answer of the web platform means for the data a call sent. Every
// platform call sorts its answer here, so that one answer means the same on
// every road (customers, addresses, cost centres, users, price files and
// other uploads, the order list and an order's mark), and each caller acts
// on the kind alone:
//  - None: the success the call names, with a 2xx status: the data landed;
//  - Refused: the platform itself says no to the data: a reply of its own
//    shape (JSON with a "status" member that is not "success") with a 2xx
//    status or 400, 409 or 422. It would say no again, so that item counts
//    bad and the items after it go on;
//  - Down: no answer at all (connection refused or lost, no answer within
//    the time-out or the whole call's deadline), or the API key refused
//    (401, 403): the platform is dead for the rest of the pass;
//  - Failed: every other answer is a failure of the target, and the data
//    stays for the next cycle: a redirect (never followed: the program
//    talks only to the address it was given), an HTML page, an empty,
//    cut-off or unreadable body, 404, 408, 429, 5xx, a 1xx, a reply too
//    large to read.

#include <QString>

namespace quorvel {

struct HttpResponse;
struct OstrelExchange;

enum class PlatformFault {
    None,    // the named success
    Refused, // the platform refused the data
    Failed,  // the platform failed the call
    Down,    // no answer, or the API key refused: dead for the pass
};

// The success a call names.
enum class NamedSuccess {
    StatusPrefix, // the reply starts with exactly {"status":"success" (most calls)
    WholeReply,   // the reply is exactly {"status":"success"} (a file posted to the platform)
    StatusMember, // the reply is read whole and its "status" is "success" (an order's mark)
};

// Whether `reply` is the success `success` names; the HTTP status aside.
bool isNamedSuccess(const QString& reply, NamedSuccess success);

// Whether `reply` is the platform's own word: it reads whole as a JSON
// object with a "status" member that is not "success".
bool isPlatformRefusal(const QString& reply);

// The kind of an answer that arrived with `httpStatus` and `reply`.
PlatformFault sortPlatformAnswer(int httpStatus, const QString& reply, NamedSuccess success);

// The kind of what one exchange through the request routine gave, an
// answer or none.
PlatformFault sortPlatformAnswer(const OstrelExchange& exchange, NamedSuccess success);

// Where a 3xx reply's Location points, on one line and cut to a length a
// log line takes; "" for any other reply.
QString platformRedirect(const HttpResponse& response);

// How a failure's log line and reason name an answer that is not the named
// success: "HTTP status 302, a redirect to https://host/path that is not
// followed", or "HTTP status 500".
QString platformAnswerStatus(int httpStatus, const QString& redirect);

} // namespace quorvel
