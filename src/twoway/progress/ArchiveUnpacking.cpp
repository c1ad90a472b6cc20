#include "twoway/progress/ArchiveUnpacking.h"

#include "core/OrderFile.h"
#include "core/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Unfinished files start with "." and end unlike any file the links take.
const QLatin1String kUnfinishedStart(".unpacking.");
const QLatin1String kUnfinishedEnd(".part");
constexpr int kNameAttempts = 100;

// A system error as a QFile words it ("No space left on device").
QString reasonOf(int error)
{
    return qt_error_string(error);
}

// Errors that come from the entry's name rather than from the folder.
bool isNameError(int error)
{
    return error == ENAMETOOLONG || error == EISDIR || error == ENOTDIR || error == EINVAL || error == EILSEQ;
}

bool isFolder(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

class FolderSink final : public ZipEntrySink {
public:
    FolderSink(const QString& folder, UnpackedArchive& result) : m_folder(folder), m_result(result) {}
    ~FolderSink() override { discard(); }

    ZipEntryChoice begin(const ZipEntry& entry) override
    {
        if (!m_failure.isEmpty())
            return ZipEntryChoice::Stop;
        m_entryPath = controlsShown(entry.path);
        QString reason;
        m_name = unpackedFileName(entry, reason);
        if (m_name.isEmpty()) {
            if (!reason.isEmpty())
                refuse(reason);
            return ZipEntryChoice::Skip;
        }
        m_target = QFile::encodeName(orderFilePath(m_folder, m_name));
        if (isFolder(m_target)) {
            refuse(QStringLiteral("a folder of that name is in the way"));
            return ZipEntryChoice::Skip;
        }
        if (!openTemporary()) {
            const int error = errno;
            if (isNameError(error)) {
                refuse(reasonOf(error));
                return ZipEntryChoice::Skip;
            }
            m_failure = QStringLiteral("Cannot create a file in %1: %2").arg(m_folder, reasonOf(error));
            return ZipEntryChoice::Stop;
        }
        return ZipEntryChoice::Unpack;
    }

    bool write(const char* data, qsizetype size) override
    {
        for (qsizetype done = 0; done < size;) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                writeFailed(n == 0 ? EIO : errno);
                return false;
            }
            done += n;
        }
        return true;
    }

    void end(ZipEntryEnd how, const QString& reason) override
    {
        if (how == ZipEntryEnd::OverLimit)
            refuse(reason);
        if (how != ZipEntryEnd::Complete) {
            discard();
            return;
        }
        // On disk before it takes the name, so that a stop cannot leave an
        // empty file under a name the link then takes as complete.
        if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
            m_fd = -1;
            writeFailed(errno);
            discard();
            return;
        }
        m_fd = -1;
        if (std::rename(m_temporary.constData(), m_target.constData()) != 0) {
            const int error = errno;
            discard();
            if (isNameError(error))
                refuse(reasonOf(error));
            else
                m_failure = QStringLiteral("Cannot replace %1: %2").arg(QFile::decodeName(m_target), reasonOf(error));
            return;
        }
        m_temporary.clear();
        m_result.written << m_name;
    }

    const QString& failure() const { return m_failure; }

private:
    bool openTemporary()
    {
        for (int i = 0; i < kNameAttempts; ++i) {
            const QByteArray name = QFile::encodeName(
                orderFilePath(m_folder, kUnfinishedStart
                                            + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36)
                                            + kUnfinishedEnd));
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_temporary = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    void writeFailed(int error)
    {
        m_failure = QStringLiteral("Cannot write %1: %2").arg(QFile::decodeName(m_target), reasonOf(error));
    }

    void refuse(const QString& reason) { m_result.refused << RefusedEntry{m_entryPath, reason}; }

    // The unfinished file goes.
    void discard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
        m_temporary.clear();
    }

    QString m_folder;
    UnpackedArchive& m_result;
    QString m_entryPath;
    QString m_name;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    QString m_failure;
};

// Collects the names of the entries that would be unpacked; reads no bytes.
class NameSink final : public ZipEntrySink {
public:
    ZipEntryChoice begin(const ZipEntry& entry) override
    {
        QString reason;
        const QString name = unpackedFileName(entry, reason);
        if (!name.isEmpty())
            names << name;
        return ZipEntryChoice::Skip;
    }
    bool write(const char*, qsizetype) override { return false; }
    void end(ZipEntryEnd, const QString&) override {}

    QStringList names;
};

} // namespace

QString unpackedFileName(const ZipEntry& entry, QString& reason)
{
    reason.clear();
    if (entry.type == ZipEntry::Type::Folder)
        return QString();
    if (entry.type != ZipEntry::Type::File) {
        reason = QStringLiteral("it is a link or a special file");
        return QString();
    }
    if (!isSafeFileName(entry.path) || hasControlCharacter(entry.path)) {
        reason = QStringLiteral("its name would not stay inside the folder");
        return QString();
    }
    return entry.path;
}

Status unpackArchiveIntoFolder(const QString& archivePath, const QString& folder, UnpackedArchive& result,
                               const ZipLimits& limits)
{
    result = UnpackedArchive();
    FolderSink sink(folder, result);
    const Status status = readZipArchive(archivePath, sink, limits);
    if (!sink.failure().isEmpty()) {
        // The archive is unpacked again once the folder has room: until
        // then none of its files is taken for unpacked.
        for (const QString& name : std::as_const(result.written))
            QFile::remove(orderFilePath(folder, name));
        result.written.clear();
        return Status::failure(archivePath + QStringLiteral(": ") + sink.failure());
    }
    if (!status)
        result.unreadable = status.errorText();
    return Status::success();
}

QStringList unpackedFileNames(const QString& archivePath)
{
    NameSink sink;
    (void)readZipArchive(archivePath, sink);
    return sink.names;
}

void removeUnfinishedUnpacking(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({kUnfinishedStart + QLatin1Char('*') + kUnfinishedEnd},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(orderFilePath(folder, name));
}

} // namespace quorvel
