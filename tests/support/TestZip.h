#pragma once
// Zip archives made in a test, with whatever entries it needs: plain files,
// folders, names that reach outside the folder, links.

#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvel::testing {

struct TestZipEntry {
    enum class Type { File, Folder, Symlink };
    QString path;
    QByteArray data; // a file's bytes, or a link's target
    Type type = Type::File;
};

// The archive's bytes (deflated entries; empty files stored).
QByteArray makeZip(const QList<TestZipEntry>& entries);

// Writes makeZip(entries) to `path`; false when it cannot be written.
bool writeZip(const QString& path, const QList<TestZipEntry>& entries);

} // namespace quorvel::testing
