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

} // namespace quorvel
