/*
 * Unpacks a zip archive into one folder by running readZipArchive with different entry sinks. A
 * first read that skips every entry decides whether the archive is refused whole. FolderSink then
 * writes each accepted entry to a hidden temporary opened with O_EXCL. Its commit syncs the file
 * system once and renames the temporaries to their names, and its destructor removes any
 * temporaries not taken over. NameSink and DiscardingSink reuse the same reader to list the names
 * and to check that an archive reads to its end.
 */
#include "twoway/progress/ArchiveUnpacking.h"

#include "core/OrderFile.h"
#include "core/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Unfinished files start with "." and end unlike any file the links take.
const QLatin1String kUnfinishedStart(".unpacking.");
// These names match removeUnfinishedUnpacking's pattern, and entries named like them are refused,
// so no entry can collide with a temporary or be swept away as one.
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
    // These errors count as a fault of one entry: it is refused and later entries go on. Any other
    // errno fails the whole folder.
    return error == ENAMETOOLONG || error == EISDIR || error == ENOTDIR || error == EINVAL || error == EILSEQ;
}

bool isFolder(const QByteArray& path)
{
    struct stat info {};
    // lstat does not follow a symbolic link, so a link that points at a folder is not counted as
    // one.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file descriptor closed when it goes.
class Descriptor {
public:
    // Takes ownership of fd; a negative value is never closed.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Counts the entries and reads no bytes: what the archive holds before
// anything of it is written.
class EntryCounter final : public ZipEntrySink {
public:
    ZipEntryChoice begin(const ZipEntry&) override { return ZipEntryChoice::Skip; }
    bool write(const char*, qsizetype) override { return false; }
    void end(ZipEntryEnd, const QString&) override {}
};

// The reason the archive is refused whole, before a byte of it is written;
// "" when it is not.
QString refusedWhole(const QString& archivePath, const ZipLimits& limits)
{
    EntryCounter counter;
    ZipReadEnd end = ZipReadEnd::Whole;
    // Only an OverLimit end refuses the archive whole. An unreadable archive passes here and
    // surfaces later as result.unreadable.
    const Status status = readZipArchive(archivePath, counter, limits, &end);
    return end == ZipReadEnd::OverLimit ? status.errorText() : QString();
}

class FolderSink final : public ZipEntrySink {
public:
    FolderSink(const QString& folder, UnpackedArchive& result, const ReservedNames& reserved)
        : m_folder(folder), m_result(result), m_reserved(reserved)
    {
    }
    // Removes the entry still open, plus any temporaries commit never took over, such as those
    // left by a failure before the renames.
    ~FolderSink() override
    {
        discard();
        for (const Unpacked& file : std::as_const(m_unpacked))
            ::unlink(file.temporary.constData());
    }

    ZipEntryChoice begin(const ZipEntry& entry) override
    {
        // After a folder failure, every remaining entry is answered Stop, so nothing more is
        // written.
        if (!m_failure.isEmpty())
            return ZipEntryChoice::Stop;
        // Saved before naming, so every refusal reports the entry's path with its control
        // characters shown.
        m_entryPath = controlsShown(entry.path);
        QString reason;
        m_name = unpackedFileName(entry, reason, m_reserved);
        // An empty reason means a folder entry, which is skipped without being refused.
        if (m_name.isEmpty()) {
            if (!reason.isEmpty())
                refuse(reason);
            return ZipEntryChoice::Skip;
        }
        // m_names holds only entries that ended complete, so an earlier entry that failed does not
        // block its name.
        if (m_names.contains(m_name)) {
            refuse(QStringLiteral("an earlier entry of the archive has that name"));
            return ZipEntryChoice::Skip;
        }
        m_target = QFile::encodeName(orderFilePath(m_folder, m_name));
        if (!openTemporary()) {
            const int error = errno;
            // A name-type error refuses only this entry. Others, such as a full disk or no
            // permission, set m_failure and stop the read.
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
        // write may take fewer bytes than asked, so it loops until size is done, retrying on
        // EINTR.
        for (qsizetype done = 0; done < size;) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A zero return sets no errno, so it is reported as EIO.
                writeFailed(n == 0 ? EIO : errno);
                return false;
            }
            done += n;
        }
        return true;
    }

    void end(ZipEntryEnd how, const QString& reason) override
    {
        // An over-limit entry is refused by name, and every incomplete end drops its partial
        // temporary.
        if (how == ZipEntryEnd::OverLimit)
            refuse(reason);
        if (how != ZipEntryEnd::Complete) {
            discard();
            return;
        }
        // m_fd is cleared before close, so discard cannot close the descriptor a second time when
        // close fails.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            writeFailed(errno);
            discard();
            return;
        }
        // The temporary now belongs to m_unpacked. Clearing m_temporary keeps discard from
        // deleting it.
        m_unpacked << Unpacked{m_temporary, m_target, m_name, m_entryPath};
        m_names.insert(m_name);
        m_temporary.clear();
    }

    // Gives the unpacked files their names: their bytes reach the disk
    // first, all in one sync, and the names after, in one sync of the
    // folder, so that a stop cannot leave an empty file under a name the
    // link then takes as complete. False when the folder failed.
    bool commit()
    {
        // After a read failure, the temporaries still in m_unpacked are left for the destructor to
        // remove.
        if (!m_failure.isEmpty())
            return false;
        if (m_unpacked.isEmpty())
            return true;
        const Descriptor folder(::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // syncfs flushes the whole file system holding the folder, putting every temporary's bytes
        // on disk in one call before any rename.
        if (folder.get() < 0 || ::syncfs(folder.get()) != 0) {
            m_failure =
                QStringLiteral("Cannot write the files of the archive to %1: %2").arg(m_folder, reasonOf(errno));
            return false;
        }
        // Moved out so the destructor no longer unlinks them; from here, this loop answers for
        // each temporary.
        const QList<Unpacked> files = std::exchange(m_unpacked, {});
        for (qsizetype i = 0; i < files.size(); ++i) {
            const Unpacked& file = files.at(i);
            // rename replaces an existing file of the target name in one step, so an older file
            // keeps its bytes until the new one takes its place.
            if (std::rename(file.temporary.constData(), file.target.constData()) == 0) {
                m_result.written << file.name;
                continue;
            }
            const int error = errno;
            if (isNameError(error)) {
                ::unlink(file.temporary.constData());
                // EISDIR, or a folder found at the target, gets a plainer reason than the system
                // text.
                m_result.refused << RefusedEntry{file.entryPath,
                                                 error == EISDIR || isFolder(file.target)
                                                     ? QStringLiteral("a folder of that name is in the way")
                                                     : reasonOf(error)};
                continue;
            }
            m_failure = QStringLiteral("Cannot replace %1: %2").arg(QFile::decodeName(file.target), reasonOf(error));
            // Removes this temporary and every later one. Files already renamed are left for the
            // caller to remove.
            for (qsizetype j = i; j < files.size(); ++j)
                ::unlink(files.at(j).temporary.constData());
            return false;
        }
        // Syncing the folder's own descriptor puts the new names on disk.
        if (::fsync(folder.get()) != 0) {
            m_failure = QStringLiteral("Cannot write the names of the files of the archive to %1: %2")
                            .arg(m_folder, reasonOf(errno));
            return false;
        }
        return true;
    }

    const QString& failure() const { return m_failure; }

private:
    struct Unpacked {
        QByteArray temporary;
        QByteArray target;
        QString name;
        QString entryPath;
    };

    // The name is the unfinished start, a random 64-bit number in base 36, then ".part". O_EXCL
    // means an existing file is never opened or overwritten.
    bool openTemporary()
    {
        for (int i = 0; i < kNameAttempts; ++i) {
            const QByteArray name = QFile::encodeName(
                orderFilePath(m_folder, kUnfinishedStart + QString::number(QRandomGenerator::global()->generate64(), 36)
                                            + kUnfinishedEnd));
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_temporary = name;
                return true;
            }
            // Only a name clash tries again. Any other error returns at once, with errno still set
            // for begin to read.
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

    // The entry in hand goes.
    void discard()
    {
        // Can be called with nothing in hand: it closes and removes only what is open or named.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temporary.isEmpty())
            ::unlink(m_temporary.constData());
        m_temporary.clear();
    }

    QString m_folder;
    UnpackedArchive& m_result;
    const ReservedNames& m_reserved;
    QString m_entryPath;
    QString m_name;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    QString m_failure;
    QList<Unpacked> m_unpacked;
    QSet<QString> m_names;
};

// Reads every file entry's bytes and keeps none.
class DiscardingSink final : public ZipEntrySink {
public:
    ZipEntryChoice begin(const ZipEntry& entry) override
    {
        // Unpacking every file entry makes the reader pass through all of its bytes, which is what
        // whyNotWholeArchive checks.
        return entry.type == ZipEntry::Type::File ? ZipEntryChoice::Unpack : ZipEntryChoice::Skip;
    }
    bool write(const char*, qsizetype) override { return true; }
    void end(ZipEntryEnd, const QString&) override {}
};

// Collects the names of the entries that would be unpacked; reads no bytes.
class NameSink final : public ZipEntrySink {
public:
    explicit NameSink(const ReservedNames& reserved) : m_reserved(reserved) {}

    ZipEntryChoice begin(const ZipEntry& entry) override
    {
        QString reason;
        const QString name = unpackedFileName(entry, reason, m_reserved);
        // Each name is kept once, at its first entry.
        if (!name.isEmpty() && !m_seen.contains(name)) {
            m_seen.insert(name);
            names << name;
        }
        return ZipEntryChoice::Skip;
    }
    bool write(const char*, qsizetype) override { return false; }
    void end(ZipEntryEnd, const QString&) override {}

    QStringList names;

private:
    const ReservedNames& m_reserved;
    QSet<QString> m_seen;
};

} // namespace

QString unpackedFileName(const ZipEntry& entry, QString& reason, const ReservedNames& reserved)
{
    reason.clear();
    // An empty name with an empty reason tells callers there is nothing to write, not that the
    // entry was refused.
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
    // Without this refusal, an entry could take a temporary's form and later be deleted by
    // removeUnfinishedUnpacking.
    if (isUnfinishedUnpackingName(entry.path)) {
        reason = QStringLiteral("it is named like an unfinished file of the unpacking");
        return QString();
    }
    // An empty ReservedNames function reserves nothing.
    if (reserved) {
        reason = reserved(entry.path);
        if (!reason.isEmpty())
            return QString();
    }
    return entry.path;
}

Status unpackArchiveIntoFolder(const QString& archivePath, const QString& folder, UnpackedArchive& result,
                               const ZipLimits& limits, const ReservedNames& reserved)
{
    // The reset means a reused result carries nothing over from an earlier archive.
    result = UnpackedArchive();
    result.refusedWhole = refusedWhole(archivePath, limits);
    // A whole refusal still returns success, because the archive is at fault and not the folder.
    // The reason is in result.refusedWhole.
    if (!result.refusedWhole.isEmpty())
        return Status::success();
    FolderSink sink(folder, result, reserved);
    const Status status = readZipArchive(archivePath, sink, limits);
    // commit runs even after a read that failed part way, so the entries read before the failure
    // still get their names.
    if (!sink.commit()) {
        // The archive is unpacked again once the folder has room: until
        // then none of its files is taken for unpacked.
        for (const QString& name : std::as_const(result.written))
            QFile::remove(orderFilePath(folder, name));
        result.written.clear();
        return Status::failure(archivePath + QStringLiteral(": ") + sink.failure());
    }
    // Reached only once the folder has committed, so a read error here belongs to the archive.
    if (!status)
        result.unreadable = status.errorText();
    return Status::success();
}

QStringList unpackedFileNames(const QString& archivePath, const ZipLimits& limits, const ReservedNames& reserved)
{
    NameSink sink(reserved);
    // The status is ignored because names read before an unreadable point still count.
    ZipReadEnd end = ZipReadEnd::Whole;
    (void)readZipArchive(archivePath, sink, limits, &end);
    // Past its number of entries the archive is refused whole: none of its
    // names will be taken. (No entry's bytes are read here, so no other
    // limit of the archive can stop this reading.)
    if (end == ZipReadEnd::OverLimit)
        return {};
    return sink.names;
}

QString whyNotWholeArchive(const QString& path, const ZipLimits& limits)
{
    DiscardingSink sink;
    ZipReadEnd end = ZipReadEnd::Whole;
    // Any end other than Unreadable, OverLimit included, counts as whole here.
    const Status status = readZipArchive(path, sink, limits, &end);
    if (end != ZipReadEnd::Unreadable)
        return QString();
    // The reason alone: the path is a copy's, not the archive's own.
    QString reason = status.errorText();
    // For example, with path "x.zip" and text "x.zip: truncated", the reason becomes "truncated".
    if (const QString start = path + QStringLiteral(": "); reason.startsWith(start))
        reason.remove(0, start.size());
    return reason;
}

bool isUnfinishedUnpackingName(const QString& name)
{
    // Both ends must match: ".unpacking.abc.part" is such a name, but ".unpacking.abc" is not.
    return name.startsWith(kUnfinishedStart) && name.endsWith(kUnfinishedEnd);
}

void removeUnfinishedUnpacking(const QString& folder)
{
    // QDir::Hidden is needed because the names begin with "."; the pattern has the same start and
    // end as isUnfinishedUnpackingName.
    const QStringList names = QDir(folder).entryList({kUnfinishedStart + QLatin1Char('*') + kUnfinishedEnd},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(orderFilePath(folder, name));
}

} // namespace quorvel
