/*
 * Unpacks a zip archive into one folder by streaming each entry through a FolderSink that
 * readZipArchive drives with begin, write and end. begin asks unpackedFileName for the entry's
 * name, records refused entries and opens a QSaveFile in the folder. write appends the bytes, and
 * end commits the file or cancels it. The sink keeps the latest file error as text, which
 * unpackArchiveIntoFolder turns into a failure naming the archive.
 */
#include "twoway/ArchiveUnpacking.h"

#include "adapters/ZipArchive.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderFile.h"

#include <QSaveFile>

#include <memory>

namespace quorvel {

namespace {

class FolderSink final : public ZipEntrySink {
public:
    FolderSink(const QString& folder, UnpackedArchive& result) : m_folder(folder), m_result(result) {}

    bool begin(const ZipEntry& entry) override
    {
        QString reason;
        m_name = unpackedFileName(entry, reason);
        if (m_name.isEmpty()) {
            if (!reason.isEmpty())
                m_result.refused << RefusedEntry{controlsShown(entry.path), reason};
            return false;
        }
        // QSaveFile writes to a temporary file, so an existing file of this name is replaced only
        // when commit succeeds.
        m_file = std::make_unique<QSaveFile>(orderFilePath(m_folder, m_name));
        // An open failure still accepts the entry (true); write then returns false for it, and the
        // failure text is what the caller reports.
        if (!m_file->open(QIODevice::WriteOnly)) {
            m_failure = m_file->fileName() + QStringLiteral(": ") + m_file->errorString();
            m_file.reset();
        }
        return true;
    }
    bool write(const char* data, qsizetype size) override
    {
        if (!m_file)
            return false;
        if (m_file->write(data, size) != size) {
            m_failure = m_file->fileName() + QStringLiteral(": ") + m_file->errorString();
            return false;
        }
        return true;
    }
    void end(bool complete) override
    {
        if (!m_file)
            return;
        // An incomplete entry is cancelled, which discards the temporary file and leaves any
        // earlier file of that name as it was.
        if (!complete) {
            m_file->cancelWriting();
        } else if (m_file->commit()) {
            m_result.written << m_name;
        } else {
            m_failure = m_file->fileName() + QStringLiteral(": ") + m_file->errorString();
        }
        m_file.reset();
    }

    const QString& failure() const { return m_failure; }

private:
    QString m_folder;
    UnpackedArchive& m_result;
    QString m_name;
    std::unique_ptr<QSaveFile> m_file;
    QString m_failure;
};

} // namespace

QString unpackedFileName(const ZipEntry& entry, QString& reason)
{
    reason.clear();
    // A folder entry gets an empty name and an empty reason, so begin skips it without listing it
    // as refused.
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

Status unpackArchiveIntoFolder(const QString& archivePath, const QString& folder, UnpackedArchive& result)
{
    // Clears anything the caller's `result` held, so `written` and `refused` describe only this
    // archive.
    result = UnpackedArchive();
    FolderSink sink(folder, result);
    const Status status = readZipArchive(archivePath, sink);
    // A file error takes precedence over the reader's own status, even when the reader itself
    // succeeded.
    if (!sink.failure().isEmpty())
        return Status::failure(archivePath + QStringLiteral(": ") + sink.failure());
    return status;
}

} // namespace quorvel
