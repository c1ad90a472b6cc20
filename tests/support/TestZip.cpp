/*
 * Builds zip archives in memory with libarchive so tests can make archive input, including folders
 * and symbolic links. libarchive writes through the appendTo callback straight into one
 * QByteArray. makeZip writes one header per entry and data only for files. writeZip saves the
 * result to a file.
 */
#include "support/TestZip.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

namespace quorvel::testing {

namespace {

// Appends every block libarchive hands over to the byte array and reports the whole size as
// written, so the writer never retries.
la_ssize_t appendTo(archive*, void* target, const void* data, size_t size)
{
    static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

} // namespace

QByteArray makeZip(const QList<TestZipEntry>& entries)
{
    QByteArray bytes;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // A last block of one byte means libarchive adds no padding after the archive's final bytes.
    archive_write_set_bytes_in_last_block(a, 1);
    // The byte array is passed as the callback's client data, so it must outlive
    // archive_write_close.
    archive_write_open(a, &bytes, nullptr, appendTo, nullptr);
    for (const TestZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        const QByteArray path = e.path.toUtf8();
        archive_entry_set_pathname_utf8(entry, path.constData());
        // A fixed modification time, so the entries' times do not depend on when the test runs.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.type) {
        case TestZipEntry::Type::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size is declared before the header is written; a file entry expects exactly this
            // many data bytes.
            archive_entry_set_size(entry, e.data.size());
            break;
        case TestZipEntry::Type::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case TestZipEntry::Type::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            // For a symbolic link, the entry's data holds the target path. It is passed as a C
            // string, so it ends at its first zero byte.
            archive_entry_set_symlink(entry, e.data.constData());
            break;
        }
        // An empty file is stored: setting up deflate for nothing would
        // cost an archive of many entries far more than its reading.
        if (e.data.isEmpty())
            archive_write_zip_set_compression_store(a);
        else
            archive_write_zip_set_compression_deflate(a);
        // Write results are not checked, so an entry libarchive rejects does not stop the loop.
        archive_write_header(a, entry);
        if (e.type == TestZipEntry::Type::File)
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        // The entry is freed after each iteration, as the header has been written by then.
        archive_entry_free(entry);
    }
    // Closing flushes the archive's central directory through appendTo; freeing before closing
    // would lose it.
    archive_write_close(a);
    archive_write_free(a);
    return bytes;
}

bool writeZip(const QString& path, const QList<TestZipEntry>& entries)
{
    QFile f(path);
    const QByteArray bytes = makeZip(entries);
    // Reports success only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace quorvel::testing
