#pragma once
// Windows-1252 at the file boundary: every "ANSI" file (tirovan.ini, the log,
// back-office order files) is converted here and nowhere else.

#include <QByteArray>
#include <QString>

namespace quorvel {

QByteArray encodeWindows1252(const QString& text);
QString decodeWindows1252(const QByteArray& bytes);

// Whether every character of `text` has a Windows-1252 byte.
bool fitsWindows1252(const QString& text);

} // namespace quorvel
