#include "core/AtomicWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr int kNameAttempts = 100;

// Every order is written through here, so the file is handled with plain
// system calls rather than a QFile, which asks the system more often and
// makes several objects for each file.

mode_t modeFor(FileAccess access)
{
    return access == FileAccess::OwnerOnly ? S_IRUSR | S_IWUSR
                                           : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
}

// A system error as a QFile words it.
QString reasonOf(int error)
{
    return qt_error_string(error);
}

// A new temporary file beside the target, removed again unless renamed.
class TemporaryFile {
public:
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }

    // Opens a new file under a name of its own in `folder`; never takes over
    // an existing one. Created with these permissions (less the umask) from
    // the start, so a secret is never readable by others, not even for a
    // moment. False with errno set when it cannot.
    bool open(const QString& folder, const QString& fileName, FileAccess access)
    {
        for (int i = 0; i < kNameAttempts; ++i) {
            const QByteArray name = QFile::encodeName(
                folder + QStringLiteral("/.") + fileName + QLatin1Char('.')
                + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36) + QStringLiteral(".tmp"));
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modeFor(access));
            if (m_fd >= 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Writes all of `bytes`; false with errno set when it cannot.
    bool write(const QByteArray& bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return false;
            }
            done += n;
        }
        return true;
    }

    bool sync() { return ::fsync(m_fd) == 0; }

    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

    // Renames the closed file over `target`; it is then no longer removed.
    bool renameTo(const QByteArray& target)
    {
        if (std::rename(m_name.constData(), target.constData()) != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    int m_fd = -1;
    QByteArray m_name;
};

} // namespace

Status writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access)
{
    const QFileInfo target(path);
    TemporaryFile temp;
    if (!temp.open(target.absolutePath(), target.fileName(), access)) {
        const int error = errno;
        return Status::failure(
            QStringLiteral("Cannot create a temporary file beside %1: %2").arg(path, reasonOf(error)));
    }
    if (!temp.write(bytes)) {
        const int error = errno;
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, reasonOf(error)));
    }
    // On disk before the rename, so a crash cannot leave an empty file under the final name.
    if (!temp.sync()) {
        const int error = errno;
        return Status::failure(
            QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    if (!temp.close()) {
        const int error = errno;
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, reasonOf(error)));
    }
    if (!temp.renameTo(QFile::encodeName(target.absoluteFilePath()))) {
        const int error = errno;
        return Status::failure(
            QStringLiteral("Cannot replace %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    return Status::success();
}

} // namespace quorvel
