#pragma once
// A folder on a file system with no space left, for tests of what a full
// disk does to a write: a small tmpfs, filled up, mounted in a mount
// namespace of this test process's own, so that nothing outside the process
// sees it and it goes when the process ends. Mounting needs root or
// unprivileged user namespaces; where neither is allowed, ready() is false
// and why() says so.

#include <QString>
#include <QTemporaryDir>

namespace quorvel::testing {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ready() const { return m_ready; }
    const QString& why() const { return m_why; }
    // An empty folder on the full file system.
    QString folder() const { return m_mountPoint.path() + QStringLiteral("/folder"); }

    // Room is made: the file that filled the file system goes.
    void makeRoom();
    // Some room is made: the file that filled the file system gives back
    // `bytes` (the file system counts whole pages of 4 KiB), so that a write
    // of a larger block fits part-way and then meets the full disk, as a
    // disk usually fills. False when it could not.
    bool leaveRoom(qint64 bytes);
    // Full again: every free block is taken once more.
    bool fillAgain() { return fill(); }
    // Full but for `bytes` (whole blocks of 4 KiB): what a write may still
    // take before the disk is full.
    bool fillLeaving(qint64 bytes);

private:
    bool mountTmpfs();
    bool fill();

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    bool m_ready = false;
    QString m_why;
};

} // namespace quorvel::testing
