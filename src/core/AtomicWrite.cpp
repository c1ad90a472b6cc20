#include "core/AtomicWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr int kNameAttempts = 100;

QFileDevice::Permissions permissionsFor(FileAccess access)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (access == FileAccess::OwnerOnly)
        return owner;
    return owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
           QFileDevice::WriteOther;
}

QString temporaryName(const QFileInfo& target)
{
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
           QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36) + QStringLiteral(".tmp");
}

// Opens a new temporary file beside `target`; never takes over an existing one.
bool openTemporary(QFile& temp, const QFileInfo& target, FileAccess access)
{
    for (int i = 0; i < kNameAttempts; ++i) {
        temp.setFileName(temporaryName(target));
        // Created with these permissions (less the umask) from the start, so
        // a secret is never readable by others, not even for a moment.
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, permissionsFor(access)))
            return true;
        if (temp.error() != QFileDevice::OpenError || !QFile::exists(temp.fileName()))
            return false;
    }
    return false;
}

Status failAndRemove(QFile& temp, const QString& text)
{
    temp.close();
    QFile::remove(temp.fileName());
    return Status::failure(text);
}

} // namespace

Status writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access)
{
    const QFileInfo target(path);
    QFile temp;
    if (!openTemporary(temp, target, access))
        return Status::failure(QStringLiteral("Cannot create a temporary file beside %1: %2")
                                   .arg(path, temp.errorString()));
    if (temp.write(bytes) != bytes.size())
        return failAndRemove(temp, QStringLiteral("Cannot write %1: %2").arg(path, temp.errorString()));
    // On disk before the rename, so a crash cannot leave an empty file under the final name.
    if (::fsync(temp.handle()) != 0)
        return failAndRemove(temp, QStringLiteral("Cannot write %1: %2")
                                       .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    temp.close();
    if (temp.error() != QFileDevice::NoError)
        return failAndRemove(temp, QStringLiteral("Cannot write %1: %2").arg(path, temp.errorString()));
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp.fileName());
        return Status::failure(QStringLiteral("Cannot replace %1: %2").arg(path, reason));
    }
    return Status::success();
}

} // namespace quorvel
