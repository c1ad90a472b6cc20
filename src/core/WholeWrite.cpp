/*
 * Writes a buffer to a device in a loop, continuing after short counts. It returns the device's
 * error text on a failed write. A write that takes nothing is explained by silentStop, which
 * checks for a full volume.
 */
#include "core/WholeWrite.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

namespace quorvel {

namespace {

// Why a device that takes no more bytes stopped, when it does not say.
QString silentStop(const QIODevice& device, qint64 written, qint64 size)
{
    if (const auto* file = qobject_cast<const QFileDevice*>(&device)) {
        const QStorageInfo volume(QFileInfo(file->fileName()).absolutePath());
        // Reports the system's no-space text only when the file's volume shows zero bytes free;
        // otherwise it reports the byte counts.
        if (volume.isValid() && volume.bytesAvailable() == 0)
            return QString::fromLocal8Bit(std::strerror(ENOSPC));
    }
    return QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(size);
}

} // namespace

QString writeWhole(QIODevice& device, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device.write(data + done, size - done);
        if (n < 0)
            return device.errorString();
        // A zero count means no progress, so the loop returns here instead of spinning.
        if (n == 0)
            return silentStop(device, done, size);
        done += n;
    }
    return QString();
}

} // namespace quorvel
