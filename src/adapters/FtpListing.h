#pragma once
// Reading a name listing (NLST) as an FTP server sends it. The names are the
// server's, so outside input: callers still decide whether a name may become
// a local file name.

#include <QByteArray>
#include <QStringList>

namespace quorvel {

// One name per line (CR LF or LF), UTF-8, in the server's order; empty lines,
// "." and ".." are left out. A name keeps every other character it has.
QStringList namesInFtpListing(const QByteArray& listing);

} // namespace quorvel
