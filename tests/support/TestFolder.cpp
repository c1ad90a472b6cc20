/*
 * Reads a whole file into bytes, giving empty bytes when the file cannot be opened, and finds a
 * test program's log file for the fake clock's current date.
 */
#include "support/TestFolder.h"

#include <QFile>

namespace quorvel::testing {

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray TestProgram::logBytes() const
{
    return readFileBytes(dir.path() + QLatin1Char('/') + Log::fileNameFor(clock.now().date()));
}

} // namespace quorvel::testing
