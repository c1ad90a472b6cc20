#include "adapters/ZipArchive.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace quorvel {

namespace {

constexpr size_t kBlockSize = 64 * 1024;

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

ArchivePtr newZipReader()
{
    ArchivePtr a(archive_read_new());
    archive_read_support_format_zip(a.get());
    return a;
}

QString errorOf(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown zip error");
}

QString entryPath(archive_entry* entry)
{
    // Names the archive marks as UTF-8 come as such; others (old Windows
    // tools write the OEM code page) as their bytes.
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QString::fromLatin1(raw) : QString();
}

ZipEntry::Type entryType(archive_entry* entry)
{
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        // A hard link entry is a regular file that names another one.
        return archive_entry_hardlink(entry) ? ZipEntry::Type::Other : ZipEntry::Type::File;
    case AE_IFDIR:
        return ZipEntry::Type::Folder;
    default:
        return ZipEntry::Type::Other;
    }
}

Status readEntries(archive* a, ZipEntrySink& sink)
{
    archive_entry* header = nullptr;
    QByteArray buffer(kBlockSize, Qt::Uninitialized);
    for (;;) {
        const int next = archive_read_next_header(a, &header);
        if (next == ARCHIVE_EOF)
            return Status::success();
        if (next < ARCHIVE_WARN)
            return Status::failure(errorOf(a));
        ZipEntry entry{entryPath(header), entryType(header)};
        if (!sink.begin(entry))
            continue;
        for (;;) {
            const la_ssize_t got = archive_read_data(a, buffer.data(), size_t(buffer.size()));
            if (got == 0)
                break;
            if (got < 0) {
                sink.end(false);
                return Status::failure(entry.path + QStringLiteral(": ") + errorOf(a));
            }
            if (!sink.write(buffer.constData(), qsizetype(got))) {
                sink.end(false);
                return Status::failure(entry.path + QStringLiteral(": could not be written"));
            }
        }
        sink.end(true);
    }
}

} // namespace

Status readZipArchive(const QString& path, ZipEntrySink& sink)
{
    ArchivePtr a = newZipReader();
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), kBlockSize) != ARCHIVE_OK)
        return Status::failure(path + QStringLiteral(": ") + errorOf(a.get()));
    const Status status = readEntries(a.get(), sink);
    if (!status)
        return Status::failure(path + QStringLiteral(": ") + status.errorText());
    return status;
}

Status readZipArchive(const QByteArray& bytes, ZipEntrySink& sink)
{
    ArchivePtr a = newZipReader();
    if (archive_read_open_memory(a.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return Status::failure(errorOf(a.get()));
    return readEntries(a.get(), sink);
}

} // namespace quorvel
