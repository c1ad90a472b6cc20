#pragma once
// How the platform calls report what went wrong (the calls themselves:
// TirovanXCall.h).

#include <QString>

namespace quorvel {

struct Context;

// "Error to tirovanX api call "<method>" "<path>"": how the log names a
// platform call that failed.
QString tirovanXCallText(const QString& method, const QString& path);

// `text` with every occurrence of `secret` (when not empty) shown as eight
// asterisks.
QString maskSecret(const QString& text, const QString& secret);

// The end of a customer call's error handler: the log gets `context` (the
// call's own words), CR LF and the description, then the common reporter
// runs in silent mode with `source` ("modOstrel_" and the routine's name).
// The encryption key never reaches the log.
void reportTirovanXError(Context& ctx, const QString& source, const QString& context, const QString& description);

} // namespace quorvel
