#include "twoway/FileMoves.h"

#include <QFile>

namespace quorvel {

QString moveFileKeepingOthers(const QString& from, const QString& to)
{
    if (QFile::exists(to))
        return QStringLiteral("File already exists: ") + to;
    QFile file(from);
    if (!file.rename(to))
        return file.errorString() + QStringLiteral(": ") + from + QStringLiteral(" -> ") + to;
    return QString();
}

bool filesHoldTheSameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    constexpr qint64 kPiece = 64 * 1024;
    while (!first.atEnd()) {
        const QByteArray mine = first.read(kPiece);
        if (mine.isEmpty() && first.error() != QFileDevice::NoError)
            return false;
        if (second.read(mine.size()) != mine)
            return false;
    }
    return second.atEnd();
}

} // namespace quorvel
