#pragma once
// Sending one local file to the web platform (`PostTiroXFile`): below
// 10 MiB as one multipart POST to a path of the caller's choice; from
// 10 MiB on, the platform hands out an upload address and the raw bytes are
// PUT there.

#include "platform/PlatformAnswer.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

struct Context;
class HttpClient;

inline constexpr char kMultipartBoundary[] = "3fbd04f5-b1ed-4060-99b9-fca7ff59c113";
// What the failure line calls the file sent.
inline const QString kLogFile = QStringLiteral("log file");
inline const QString kPriceFile = QStringLiteral("price file");
// Sizes from this many bytes on take the upload-address route.
inline constexpr double kUploadAddressThreshold = 10485760.0;

// The multipart body of the small route, byte for byte: boundary line,
// Content-Disposition with the file name (Windows-1252), Content-Type, an
// empty line, the content, CR LF and the closing boundary, with no final line
// end.
QByteArray multipartFileBody(const QString& fileName, const QByteArray& content);

// Whether the upload address the platform handed out may be used: https, or
// http only when the configured endpoint is plain http itself.
bool uploadAddressAllowed(const QString& baseUrl, const QString& uploadUrl);

// What became of one upload. It converts to true when the platform took
// the file.
struct TiroXFileUploadOutcome {
    bool sent = false;
    // No reply came at all (connection refused or lost, no answer within the
    // time-out or the call's deadline): the platform, or its upload address,
    // is not answering; or the platform refused the API key (401, 403).
    // Either way it is dead for the pass.
    bool serverDown = false;
    // What the platform's answer meant (platform/PlatformAnswer.h): None
    // when sent, Down with serverDown.
    PlatformFault fault = PlatformFault::Failed;
    QString reason; // why it was not taken; empty when sent

    explicit operator bool() const { return sent; }
};

// Sends localFolder/fileName; `fileSize` (as the caller measured it) chooses
// the route. Sent when the platform took the file: on the small route the
// reply is exactly {"status":"success"} with a 2xx status; on the large
// route an upload address was handed out and the PUT there was answered
// with a 2xx status (platform/PlatformAnswer.h sorts the platform's own
// answers). A file that cannot be read, a request that gets no reply, a
// refused key, no (usable) upload address or a refused PUT are logged
// (" (name) Could not send log file", the file named as `kindOfFile` says: a
// price file is not a log file), whatever `logOnly` says. Any other
// small-route reply is not logged; its status and its first characters are
// the reason. The client is made with the platform's time-outs and deadline.
TiroXFileUploadOutcome PostTiroXFile(Context& ctx, const QString& baseUrl, const QString& remotePath,
                                     const QString& apiKey, const QString& localFolder, const QString& fileName,
                                     double fileSize, bool logOnly, const QString& kindOfFile = kLogFile);
TiroXFileUploadOutcome PostTiroXFile(Context& ctx, HttpClient& http, const QString& baseUrl, const QString& remotePath,
                                     const QString& apiKey, const QString& localFolder, const QString& fileName,
                                     double fileSize, bool logOnly, const QString& kindOfFile = kLogFile);

} // namespace quorvel
