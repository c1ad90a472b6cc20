/*
 * Sets up and tears down a small, full tmpfs. The constructor mounts it in the process's own mount
 * namespace, creates the folder and fills the file system with one filler file. Removing or
 * shrinking that file later gives room back.
 */
#include "support/FullDisk.h"

#include "support/OwnMountNamespace.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>

namespace quorvel::testing {

FullDisk::FullDisk()
{
    if (!m_mountPoint.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    // Short-circuits, so the first step to fail stops the rest and ready stays false.
    m_ready = mountTmpfs() && QDir().mkpath(folder()) && fill();
}

FullDisk::~FullDisk()
{
    // A lazy detach, so the unmount succeeds even while a file on it is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
}

bool FullDisk::mountTmpfs()
{
    if (!enterOwnMountNamespace(m_why))
        return false;
    const QByteArray at = QFile::encodeName(m_mountPoint.path());
    // 256 KiB is far less than the 4 MiB that fill() may write, so the loop is sure to meet the
    // full disk.
    if (::mount("quorvel-full-disk", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
        m_why = systemError("mounting a tmpfs");
        return false;
    }
    m_mounted = true;
    return true;
}

void FullDisk::makeRoom()
{
    QFile::remove(m_mountPoint.path() + QStringLiteral("/filler"));
}

bool FullDisk::fillLeaving(qint64 bytes)
{
    if (!fill())
        return false;
    QFile filler(m_mountPoint.path() + QStringLiteral("/filler"));
    // For example, bytes 8192 shrinks the filler by two 4 KiB pages.
    return filler.resize(filler.size() - bytes);
}

bool FullDisk::leaveRoom(qint64 bytes)
{
    QFile filler(m_mountPoint.path() + QStringLiteral("/filler"));
    return filler.size() >= bytes && filler.resize(filler.size() - bytes);
}

// Takes every free block with one file.
bool FullDisk::fill()
{
    QFile filler(m_mountPoint.path() + QStringLiteral("/filler"));
    // WriteOnly truncates, so fillAgain restarts the filler from empty. Unbuffered makes a write
    // fail at once when the disk is full.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_why = QStringLiteral("cannot create the filler file: ") + filler.errorString();
        return false;
    }
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 1024; ++i) {
        if (filler.write(block) != block.size())
            return true;
    }
    m_why = QStringLiteral("the tmpfs did not fill up");
    return false;
}

} // namespace quorvel::testing
