/*
 * Pins a file by bind-mounting it on itself inside the process's own mount namespace, and detaches
 * that mount when the object is destroyed.
 */
#include "support/PinnedFile.h"

#include "support/OwnMountNamespace.h"

#include <QFile>

#include <sys/mount.h>

namespace quorvel::testing {

PinnedFile::PinnedFile(const QString& path) : m_path(path)
{
    if (!enterOwnMountNamespace(m_why))
        return;
    const QByteArray at = QFile::encodeName(m_path);
    if (::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_why = systemError("mounting the file on itself");
        return;
    }
    m_ready = true;
}

PinnedFile::~PinnedFile()
{
    // Only a mount that was made is undone. MNT_DETACH lets it go even while the file is still
    // open.
    if (m_ready)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

} // namespace quorvel::testing
