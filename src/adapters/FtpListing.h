#pragma once
// Reading a name listing (NLST) as an FTP server sends it. The names are the
// server's, so outside input: callers still decide whether a name may become
// a local file name.

#include <QByteArray>
#include <QStringList>

namespace quorvel {

// The most bytes of one listing that are read: a server that sends more (or
// never stops) has its listing refused rather than held in memory.
inline constexpr qsizetype kFtpListingLimit = qsizetype(32) * 1024 * 1024;

// A listing limit as a failure names it: "32 MiB", or "1299 bytes".
QString ftpListingLimitText(qsizetype limit);

// One name per line (CR LF or LF), UTF-8, in the server's order; empty lines,
// "." and ".." are left out. A name keeps every other character it has.
QStringList namesInFtpListing(const QByteArray& listing);

} // namespace quorvel
