/*
 * Makes a file unreadable to this process for as long as the object lives, by one of two routes
 * chosen by whether the effective user is root, and undoes the identity or mode change when it is
 * destroyed. ownerOf reports a file's owner uid so a test can check it afterwards.
 */
#include "support/AnotherAccountsFile.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::testing {

namespace {

constexpr uid_t kOtherOwner = 4242;

struct Nobody {
    uid_t uid = 65534;
    gid_t gid = 65534;
};

// Falls back to 65534 for both ids when the system has no entry named nobody.
Nobody nobody()
{
    Nobody n;
    if (const passwd* entry = ::getpwnam("nobody")) {
        n.uid = entry->pw_uid;
        n.gid = entry->pw_gid;
    }
    return n;
}

} // namespace

AnotherAccountsFile::AnotherAccountsFile(const QString& path) : m_path(path)
{
    const QByteArray file = QFile::encodeName(path);
    if (::geteuid() != 0) {
        m_modeTaken = ::chmod(file.constData(), 0) == 0;
        if (!m_modeTaken)
            ADD_FAILURE() << "cannot take the reading of " << path.toStdString() << " away";
        return;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const Nobody n = nobody();
    // The group is changed before the user: once the effective user is no longer root, setegid
    // would be refused.
    if (::chown(file.constData(), kOtherOwner, kOtherOwner) != 0 || ::chmod(file.constData(), 0600) != 0
        || ::chmod(folder.constData(), 0777) != 0 || ::setegid(n.gid) != 0 || ::seteuid(n.uid) != 0) {
        ADD_FAILURE() << "cannot give " << path.toStdString() << " to another account";
        return;
    }
    m_asNobody = true;
}

AnotherAccountsFile::~AnotherAccountsFile()
{
    // Root again (the saved identity is still root's), for the rest of the test.
    if (m_asNobody && (::seteuid(0) != 0 || ::setegid(0) != 0))
        ADD_FAILURE() << "cannot be root again";
    // The test may then read what the file holds.
    if (m_modeTaken)
        ::chmod(QFile::encodeName(m_path).constData(), 0600);
}

// Uses lstat, so a symbolic link reports its own owner rather than its target's. Gives -1 when the
// path cannot be examined.
long ownerOf(const QString& path)
{
    struct stat s {};
    if (::lstat(QFile::encodeName(path).constData(), &s) != 0)
        return -1;
    return long(s.st_uid);
}

} // namespace quorvel::testing
