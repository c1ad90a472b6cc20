#pragma once
// How the platform calls report what went wrong. The calls that change
// something (PUT, POST, DELETE) often do not act on their replies, so a
// refusal would pass unnoticed: each one that fails the success test is
// logged with the call and the HTTP status.

#include <QString>

namespace quorvel {

struct Context;

// "Error to tirovanX api call "<method>" "<path>"": how the log names a
// platform call that failed.
QString tirovanXCallText(const QString& method, const QString& path);

// Sends `body` with `method` to baseUrl + path through SubmitToOstrel
// (log-only) and returns the reply. A reply that fails the success test is
// logged: the call text, " - HTTP status " and the status (or " - no reply"),
// CR LF and the reply, with every occurrence of `secret` (when not empty)
// shown as eight asterisks. The body itself is never logged: a user's body
// carries a password.
QString submitTirovanXChange(Context& ctx, const QString& method, const QString& baseUrl, const QString& path,
                             const QString& apiKey, const QString& body, const QString& secret = QString());

// `text` with every occurrence of `secret` (when not empty) shown as eight
// asterisks.
QString maskSecret(const QString& text, const QString& secret);

// The end of a customer call's error handler: the log gets `context` (the
// call's own words), CR LF and the description, then the common reporter
// runs in silent mode with `source` ("modOstrel_" and the routine's name).
// The encryption key never reaches the log.
void reportTirovanXError(Context& ctx, const QString& source, const QString& context, const QString& description);

} // namespace quorvel
