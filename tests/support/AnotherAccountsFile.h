#pragma once
// A file of another account that this program may not read, as a tirovan.ini
// that another user left with mode 0600 is to the program run by a second
// user. For as long as the object lives:
// - run as root, who may read any file: the file belongs to another owner
//   (uid 4242) with mode 0600, the program takes the identity of nobody (its
//   effective user and group), and its folder is open to every account, as a
//   program folder shared by several users is; the system then refuses the
//   reading as it refuses an ordinary account, and lets a file written in
//   the folder replace it;
// - run as an ordinary account, which cannot give a file away: the file is
//   the program's own with mode 0000, which refuses the reading the same way.
// Afterwards the program is itself again; the file keeps its owner, and the
// file of the program's own account its mode before.

#include <QString>
#include <sys/types.h>

namespace quorvel::testing {

class AnotherAccountsFile {
public:
    // Adds a test failure when the file cannot be given away.
    explicit AnotherAccountsFile(const QString& path);
    ~AnotherAccountsFile();
    AnotherAccountsFile(const AnotherAccountsFile&) = delete;
    AnotherAccountsFile& operator=(const AnotherAccountsFile&) = delete;

private:
    QString m_path;
    bool m_asNobody = false;
    bool m_modeTaken = false;
};

// The owner of the file at `path`; -1 when there is none.
long ownerOf(const QString& path);

} // namespace quorvel::testing
