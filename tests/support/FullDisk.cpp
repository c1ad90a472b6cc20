#include "support/FullDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quorvel::testing {

namespace {

QString systemError(const char* step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// A mount namespace of this process's own. Root may make one directly;
// anyone else becomes root of a new user namespace first.
bool enterOwnMountNamespace(QString& why)
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            why = systemError("unshare(CLONE_NEWNS)");
            return false;
        }
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = systemError("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
            return false;
        }
        writeProcFile("/proc/self/setgroups", "deny");
        if (!writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
            why = systemError("writing the user namespace's id maps");
            return false;
        }
    }
    // Mounts made from here on stay in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = systemError("making the mounts private");
        return false;
    }
    return true;
}

} // namespace

FullDisk::FullDisk()
{
    if (!m_mountPoint.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    m_ready = mountTmpfs() && QDir().mkpath(folder()) && fill();
}

FullDisk::~FullDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
}

bool FullDisk::mountTmpfs()
{
    if (!enterOwnMountNamespace(m_why))
        return false;
    const QByteArray at = QFile::encodeName(m_mountPoint.path());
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

// Takes every free block with one file.
bool FullDisk::fill()
{
    QFile filler(m_mountPoint.path() + QStringLiteral("/filler"));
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
