#pragma once
// The files the platform may ask for with a heartbeat.

#include <QByteArray>
#include <QString>

namespace quorvel {

struct Context;

// Posts, each only when it exists in the program's folder: this month's log
// (with `logOnly`), last month's log and a copy of tirovan.ini whose
// password and key lines are blanked (both with logOnly false).
void uploadHeartbeatLogs(Context& ctx, const QString& baseUrl, const QString& apiKey, bool logOnly);

// tirovan.ini's bytes with the lines that hold a password or an API key
// emptied; every other byte, line ends included, stays as it was.
QByteArray redactedSettingsFile(const QByteArray& contents);

} // namespace quorvel
