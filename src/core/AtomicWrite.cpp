#include "core/AtomicWrite.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace quorvel {

Status writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    // QTemporaryFile creates its file with owner read/write only (0600).
    QTemporaryFile temp(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return Status::failure(QStringLiteral("Cannot create a temporary file beside %1: %2")
                                   .arg(path, temp.errorString()));
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, temp.errorString()));
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        return Status::failure(QStringLiteral("Cannot replace %1: %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false);
    return Status::success();
}

} // namespace quorvel
