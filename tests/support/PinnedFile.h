#pragma once
// A file that cannot be deleted while this object lives, for tests of what
// a program leaves when it stops between two steps (a kill): the file is
// mounted on itself in a mount namespace of this test process's own (see
// OwnMountNamespace.h), and a mount point cannot be unlinked. It can still
// be read and written. Where mounting is not allowed, ready() is false and
// why() says so.

#include <QString>

namespace quorvel::testing {

class PinnedFile {
public:
    explicit PinnedFile(const QString& path);
    ~PinnedFile();
    PinnedFile(const PinnedFile&) = delete;
    PinnedFile& operator=(const PinnedFile&) = delete;

    bool ready() const { return m_ready; }
    const QString& why() const { return m_why; }

private:
    QString m_path;
    bool m_ready = false;
    QString m_why;
};

} // namespace quorvel::testing
