#pragma once
// One call of the platform's API, and what became of it. Every step of a
// customer's push (look-ups, creates, updates), the order list and an
// order's mark go through here, so that each returns its outcome, sorted
// as platform/PlatformAnswer.h says, and its caller knows what landed:
//  - a platform that does not answer (connection refused or lost, no answer
//    within the time-out or the call's deadline) or refuses the program's
//    API key is dead for the rest of the pass (AppState::deadServers):
//    nothing more is sent to it, so a dead platform costs one time-out per
//    pass, not one per call;
//  - a platform that fails the call (a redirect, a page, a server error, a
//    reply that cannot be read) has not taken what was sent: the
//    back-office data that carried it stays for the next cycle;
//  - a platform that answers and refuses the data itself (its own reply
//    saying no to a bad request, a conflict, a value it will not take) will
//    refuse it again: that item counts bad and the rest goes on.

#include "platform/PlatformAnswer.h"

#include <QString>

namespace quorvel {

struct Context;

// What became of a call, or of several: the worst fault met and, one per
// line, what went wrong.
struct PlatformOutcome {
    PlatformFault fault = PlatformFault::None;
    QString reason;

    static PlatformOutcome failure(PlatformFault fault, const QString& reason)
    {
        return PlatformOutcome{fault, reason};
    }
    bool ok() const { return fault == PlatformFault::None; }
    // The platform failed, not the data: the source is kept for the next cycle.
    bool targetFailed() const { return fault == PlatformFault::Failed || fault == PlatformFault::Down; }
    bool platformDown() const { return fault == PlatformFault::Down; }
    // Takes in `other`: the worse fault stays, its reason is added on a line
    // of its own.
    void add(const PlatformOutcome& other);
};

// A call's reply with its outcome.
struct TirovanXReply {
    QString text;       // the reply; "" when none arrived or nothing was sent
    int httpStatus = 0; // 0 when no reply arrived
    PlatformOutcome outcome;

    bool ok() const { return outcome.ok(); }
};

// Sends `body` with `method` to baseUrl + path (through the request routine,
// with its throttling) unless the platform is dead for this pass: then
// nothing is sent or logged and the outcome is Down, saying so. The answer
// is ok when it is the `success` the call names. A call that fails is
// logged once: " Error to tirovanX api call "<method>" "<path>"", then
// " - HTTP status <n>" (for a redirect, where it points), CR LF and the
// reply, or " - no reply: " and the cause. `secret` (a password in the
// body) shows as eight asterisks wherever the reply repeats it; the body
// itself is never logged.
TirovanXReply callTirovanX(Context& ctx, const QString& method, const QString& baseUrl, const QString& path,
                           const QString& apiKey, const QString& body = QString(), const QString& secret = QString(),
                           NamedSuccess success = NamedSuccess::StatusPrefix);

// A failure of the program's own reading of a reply the platform gave
// (a member missing or of the wrong kind): the platform did not give what the
// call needs. Failed, with `what` as the reason.
PlatformOutcome unreadableReply(const QString& method, const QString& path, const QString& what);

} // namespace quorvel
