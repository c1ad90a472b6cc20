/*
 * Moves the calling process into a new mount namespace, going through a new user namespace when it
 * is not root. It then makes every mount in the namespace private, so later mounts stay inside.
 * systemError reads errno, so it must run right after the failing call.
 */
#include "support/OwnMountNamespace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quorvel::testing {

namespace {

bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    // One write must take the whole text; a short write counts as failure.
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

} // namespace

QString systemError(const char* step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

bool enterOwnMountNamespace(QString& why)
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            why = systemError("unshare(CLONE_NEWNS)");
            return false;
        }
    } else {
        // The ids are read before unshare, because inside the new user namespace they stay
        // unmapped until the maps below are written.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = systemError("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
            return false;
        }
        // setgroups is denied first, since an unprivileged process may not write gid_map
        // otherwise. Its own result is not checked.
        writeProcFile("/proc/self/setgroups", "deny");
        // Maps id 0 inside to the caller's own id, one id wide; uid 1000 gives the line "0 1000
        // 1".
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

} // namespace quorvel::testing
