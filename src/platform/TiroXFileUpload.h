#pragma once
// Sending one local file to the web platform (`PostTiroXFile`): below
// 10 MiB as one multipart POST to a path of the caller's choice; from
// 10 MiB on, the platform hands out an upload address and the raw bytes are
// PUT there.

#include <QByteArray>
#include <QString>

namespace quorvel {

struct Context;
class HttpClient;

inline constexpr char kMultipartBoundary[] = "3fbd04f5-b1ed-4060-99b9-fca7ff59c113";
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

// Sends localFolder/fileName; `fileSize` (as the caller measured it) chooses
// the route. True when the platform took the file: on the small route the
// reply is exactly {"status":"success"}; on the large route an upload
// address was handed out and the PUT there was answered with a 2xx status.
// A file that cannot be read, a request that gets no reply, no (usable)
// upload address or a refused PUT are logged (" (name) Could not send log file"),
// whatever `logOnly` says, and give false.
bool PostTiroXFile(Context& ctx, const QString& baseUrl, const QString& remotePath, const QString& apiKey,
                   const QString& localFolder, const QString& fileName, double fileSize, bool logOnly);
bool PostTiroXFile(Context& ctx, HttpClient& http, const QString& baseUrl, const QString& remotePath,
                   const QString& apiKey, const QString& localFolder, const QString& fileName, double fileSize,
                   bool logOnly);

} // namespace quorvel
